#include "app/entry.h"

#include "app/app.h"
#include "app/editorwiring.h"
#include "app/menubar.h"
#include "app/quitsignals.h"
#include "app/shellhost.h"
#include "core/errors.h"
#include "core/global.h"
#include "core/resources.h"
#include "core/seams.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace app {

QvoApplication::QvoApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool QvoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        core::errors::reportUnhandled(e);
    } catch (...) {
        core::errors::reportUnhandled(core::errors::RuntimeException("unknown"));
    }
    return false;
}

namespace {

// Every window still there when the loop ends (the editor, the About window,
// a main window a quit could not close) and every deletion still queued goes
// now, while the application object exists: the search thread stops with
// its window and nothing of Qt outlives the application.
void releaseWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            windows << w;
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int run(int argc, char *argv[])
{
    QvoApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelvar Online"));
    core::myGlobal::g_ServerList().clear();

    int status = 0;
    {
        App application;
        core::errors::setUnhandledHandler([](const std::exception &e) {
            if (App *a = App::instance())
                a->Event_UnhandledException(e);
        });
        application.installMenu(Menu::instance());
        wireMainWindow(application);
        wireEditor(application);
        QuitSignals quitSignals([&application] { application.quitForSignal(); });
        // The open event is the first thing the event loop delivers.
        QTimer::singleShot(0, &application, [&application] { core::errors::guard([&] { application.Event_Open(); }); });
        status = QApplication::exec();
        core::errors::setUnhandledHandler({});
        releaseWindows();
    }
    delete Menu::existing();
    core::myGlobal::releaseAll();
    core::resources::releaseSounds();
    // The sound effects and every other object of the services go while the
    // application object still exists: torn down after it, the platform's
    // audio has no event loop left to finish on and the process never ends.
    core::seams::releaseServices();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

} // namespace app
