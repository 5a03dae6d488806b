#include "app/entry.h"

#include "app/app.h"
#include "app/menubar.h"
#include "app/shellhost.h"
#include "core/errors.h"
#include "core/global.h"
#include "core/resources.h"

#include <QTimer>

namespace app {

QvoApplication::QvoApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool QvoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        errors::reportUnhandled(e);
    } catch (...) {
        errors::reportUnhandled(errors::RuntimeException("unknown"));
    }
    return false;
}

int run(int argc, char *argv[])
{
    QvoApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelvar Online"));
    myGlobal::g_ServerList().clear();

    int status = 0;
    {
        App application;
        errors::setUnhandledHandler([](const std::exception &e) {
            if (App *a = App::instance())
                a->Event_UnhandledException(e);
        });
        application.installMenu(Menu::instance());
        wireMainWindow(application);
        // The open event is the first thing the event loop delivers.
        QTimer::singleShot(0, &application, [&application] { errors::guard([&] { application.Event_Open(); }); });
        status = QApplication::exec();
        errors::setUnhandledHandler({});
    }
    delete Menu::existing();
    myGlobal::releaseAll();
    resources::releaseSounds();
    return status;
}

} // namespace app
