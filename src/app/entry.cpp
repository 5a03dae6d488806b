#include "app/entry.h"

#include "app/app.h"
#include "app/computeraccount.h"
#include "app/editorwiring.h"
#include "app/menubar.h"
#include "app/options.h"
#include "app/quitsignals.h"
#include "app/shellhost.h"
#include "core/errors.h"
#include "core/global.h"
#include "core/resources.h"
#include "core/seams.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <unistd.h>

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

// A window needs a display; without one (over ssh, say) the toolkit would
// abort with advice to reinstall. A platform named in the environment or on
// the command line (offscreen in tests, say) is the user's own choice.
bool lacksDisplay(const QStringList &arguments)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || arguments.contains(QLatin1String("-platform")))
        return false;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    Q_UNUSED(arguments);
    return false;
#endif
}

// The program from its application object on; the exit status once the
// application and everything of the toolkit's it made have been torn down.
int runApplication(int argc, char *argv[], const options::Parsed &parsed)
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
        std::unique_ptr<ComputerAccount> computer;
        bool ready = true;
        if (parsed.action == options::Parsed::Action::Computer) {
            computer = std::make_unique<ComputerAccount>(application, parsed.computer);
            ready = computer->prepare();
            QTimer::singleShot(0, &application, [&computer] {
                core::errors::guard([&] {
                    if (!computer->start())
                        QCoreApplication::exit(1);
                });
            });
        } else {
            // The open event is the first thing the event loop delivers.
            QTimer::singleShot(0, &application,
                               [&application] { core::errors::guard([&] { application.Event_Open(); }); });
        }
        status = ready ? QApplication::exec() : 1;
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

} // namespace

int run(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const options::Parsed parsed = options::parse(arguments);
    const QString programName = QString::fromLocal8Bit(argc > 0 ? argv[0] : "quelvar-online").section('/', -1);
    switch (parsed.action) {
    case options::Parsed::Action::Help: std::fputs(qPrintable(options::helpText(programName)), stdout); return 0;
    case options::Parsed::Action::Refused:
        std::fprintf(stderr, "%s: %s (see --help)\n", qPrintable(programName), qPrintable(parsed.error));
        return 2;
    case options::Parsed::Action::Computer:
        // No screen is needed, nor used when there is one.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        break;
    case options::Parsed::Action::Desktop:
        if (lacksDisplay(arguments)) {
            std::fprintf(stderr,
                         "%s: needs a display (DISPLAY and WAYLAND_DISPLAY are unset); what runs without one: "
                         "the lounge server (make lounge) and a computer opponent (%s --computer LEVEL)\n",
                         qPrintable(programName), qPrintable(programName));
            return 1;
        }
        break;
    }

    const int status = runApplication(argc, argv, parsed);
    // The process ends here, not through the C library's exit, which
    // destroys the toolkit's own globals, and one of them can wait for good:
    // the sound effects' sample cache, on its way out, takes its lock and
    // waits for its loading thread to end. That thread may still be loading
    // a sound the run asked for just before the quit, and then needs the
    // same lock (a quit after a signal hung so, until its last resort; a
    // quit through the menu has none), or it may be held up reading a
    // sound file. Everything of the program's own is written and released
    // above: those destructors have nothing left to do for it.
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace app
