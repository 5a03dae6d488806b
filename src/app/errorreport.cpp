#include "app/app.h"

#include "app/shellhost.h"
#include "core/errors.h"
#include "core/seams.h"

namespace app {

bool App::Event_UnhandledException(const std::exception &e)
{
    core::ShellHost &h = core::host();
    // A main window that does not exist yet has no match to leave; making
    // one here could fail again with the very error being reported.
    if (h.existingMainWindow() && h.leaveMatch())
        h.disconnectLounge();
    core::seams::Box box;
    box.message = core::errors::reportText(e);
    core::seams::presenter().show(nullptr, box);
    return true;
}

} // namespace app
