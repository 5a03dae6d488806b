#pragma once
// The shell's side of the host: the lounge half on a real lounge connection
// and the wiring of the main window's links to the application object.

#include "core/shellhost.h"

namespace app {

class App;

} // namespace app
namespace net {
class TOWPSocket;
}

namespace app {

// The lounge half of a host, on a real lounge connection.
class LoungeShellHost : public core::ShellHost {
public:
    bool loungeConnected() override;
    void sendRename(const QString &text) override;
    void disconnectLounge() override;

protected:
    // The lounge connection, or null when there is none.
    virtual net::TOWPSocket *lounge() = 0;
};

// Points the main window's links (menu bar, data files, preferences) at the
// application object; call before the main window is first made.
void wireMainWindow(App &application);

} // namespace app
