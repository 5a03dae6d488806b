#pragma once
// What the application shell and the preferences window need of the main
// window and of its lounge connection, behind one small interface so the
// shell can be driven without the whole main window. The shell supplies the
// production host; everything below it sees only this interface.

#include <QString>

#include <memory>

class QWidget;

namespace core {

class ShellHost {
public:
    virtual ~ShellHost() = default;

    // The main window, created (and opened) on first use.
    virtual QWidget *mainWindow() = 0;
    // The main window when it exists already, else null; never creates it.
    virtual QWidget *existingMainWindow() = 0;

    // Session state of the main window.
    virtual int playState() = 0; // a PlayState value
    virtual bool computerMode() = 0;
    virtual bool loggedIn() = 0;         // the lounge's send button is enabled
    virtual bool loginToggleDown() = 0;  // the lounge's log-in toggle is down
    virtual void showPage(int page) = 0; // 4 user registration, 5 ID recovery
    virtual void setRegistrationName(const QString &name) = 0;
    // Re-sends the own member status record with the given hide flag.
    virtual void propertyChange(bool hide) = 0;
    // Forgets the name a chat command put aside for undoing a temporary rename.
    virtual void forgetTemporaryName() = 0;

    // The lounge connection.
    virtual bool loungeConnected() = 0;
    virtual void sendRename(const QString &text) = 0; // name and colour
    virtual void disconnectLounge() = 0;
    // Asks the match flow to tell the opponent that a match this client plays
    // is over (see match::MatchController::leaveMatch); false when no match is
    // on or the lounge is not connected.
    virtual bool leaveMatch() = 0;
};

// The host in use; a production one is made on first use.
ShellHost &host();
// Replaces the host (tests, and the main window once it exists) and returns
// the previous one.
std::shared_ptr<ShellHost> setHost(std::shared_ptr<ShellHost> h);

// Makes the production host; the shell defines it beside the main window.
std::shared_ptr<ShellHost> makeProductionHost();

} // namespace core
