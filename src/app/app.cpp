#include "app/app.h"

#include "app/aboutwindow.h"
#include "app/menubar.h"
#include "app/shellhost.h"
#include "app/startupgate.h"
#include "core/errors.h"
#include "core/global.h"
#include "core/seams.h"
#include "core/write_notices.h"
#include "mainwindow/mainwindow.h"
#include "settings/preffile.h"
#include "settings/prefwindow.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoopLocker>
#include <QWidget>

#include <cstdio>

namespace app {

namespace {
App *&theApp()
{
    static App *a = nullptr;
    return a;
}
} // namespace

App::App(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("App"));
    quit_ = [](int code) { QCoreApplication::exit(code); };
    if (!theApp())
        theApp() = this;
}

App::~App()
{
    if (theApp() == this)
        theApp() = nullptr;
}

App *App::instance() { return theApp(); }

void App::installMenu(Menu *menu)
{
    connect(menu, &Menu::itemChosen, this,
            [this](const QString &name) { core::errors::guard([&] { menuItemChosen(name); }); });
    connect(menu, &Menu::refreshing, this, [this] { core::errors::guard([this] { Event_EnableMenuItems(); }); });
    menu->refresh();
}

void App::menuItemChosen(const QString &name)
{
    if (name == QLatin1String("menu_EditBoard"))
        _menu_EditBoard_Action();
    else if (name == QLatin1String("menuPref"))
        _menuPref_Action();
    else if (name == QLatin1String("menu_Apple"))
        _menu_Apple_Action();
    else if (name == QLatin1String("menu_WEB"))
        _menu_WEB_Action();
    else if (name == QLatin1String("menu_kifuFolderOpen"))
        _menu_kifuFolderOpen_Action();
    else if (name == QLatin1String("FileQuit"))
        FileQuit_Action();
}

void App::Event_EnableMenuItems()
{
    Menu *menu = Menu::existing();
    if (!menu)
        return;
    for (const char *name : {"menu_Apple", "menu_EditBoard", "menuPref", "menu_WEB", "menu_kifuFolderOpen"})
        if (QAction *a = menu->item(QString::fromLatin1(name)))
            a->setEnabled(true);
}

void App::Event_Open()
{
    // A box answered here (the preferences reader's notices) would be the
    // last counted window when it closes; the gate holds the run from its
    // creation on.
    QEventLoopLocker holdUntilGate;
    QApplication::setQuitOnLastWindowClosed(true);
    core::myGlobal::createPref();
    if (!MP_PrefRead()) {
        quit_(0);
        return;
    }
    applemenu *about = applemenu::instance();
    about->show();
    about->p_OpenCheck = true;
    about->MP_VerUpCheck();
    auto *gate = new StartupTimer(this);
    gate->openMainWindow = [this] { openMainWindow(); };
    gate->quit = [this](int code) { quit_(code); };
    openTimer_ = gate;
    gate->start();
}

void App::openMainWindow()
{
    QWidget *w = core::host().mainWindow();
    if (!w)
        return;
    w->show();
    w->raise();
    w->activateWindow();
}

bool App::_menu_EditBoard_Action()
{
    if (makeEditor_) {
        if (QWidget *editor = makeEditor_())
            editor->show();
    }
    return false;
}

bool App::_menuPref_Action()
{
    QWidget *main = core::host().mainWindow();
    settings::PrefWindow::instance(main)->showSheet();
    return false;
}

bool App::_menu_Apple_Action()
{
    applemenu *about = applemenu::instance();
    about->show();
    about->raise();
    return false;
}

bool App::_menu_WEB_Action()
{
    core::seams::services().desktop->openUrl(QUrl(core::seams::site().makerPageUrl()));
    return false;
}

bool App::_menu_kifuFolderOpen_Action()
{
    MP_KifuFolderOpen();
    return false;
}

bool App::FileQuit_Action()
{
    if (QWidget *main = core::host().existingMainWindow()) {
        if (main->isVisible() && !main->close())
            return false; // the main window kept itself open (a match is running)
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow() && !w->close())
            return false;
    }
    quit_(0);
    return true;
}

void App::quitForSignal()
{
    // No one may be there to answer: from here on every box goes to standard
    // error. The signal's own last resort (QuitSignals) ends the program in
    // time even if something still waits.
    core::seams::setNoOneAtScreen(true);
    // The boxes already up (a deferred notice, a box a queued call opened)
    // go first, so no event loop of theirs holds the quit.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QDialog *>(w); box && box->isVisible())
            box->done(-1);
    if (mainwindow::MainWindow *main = mainwindow::MainWindow::existing()) {
        main->closeUnasked();
    } else {
        // Before the main window there is no close to write the files. A
        // start that could not write them promised a write at the end: this
        // is it, and what still cannot be written is named.
        if (!mainwindow::MainWindow::unwrittenAtClose().isEmpty()) {
            core::fileWrite::setClosing(true);
            MP_PrefWrete();
            for (const core::fileWrite::Failure &f : mainwindow::MainWindow::unwrittenAtClose())
                std::fprintf(stderr, "%s\n", qPrintable(mainwindow::MainWindow::lostAtCloseLine(f)));
            core::fileWrite::setClosing(false);
        }
    }
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow())
            w->close();
    quit_(0);
}

bool App::MP_PrefRead()
{
    return settings::prefs::MP_PrefRead(core::myGlobal::Pref()) == settings::prefs::ReadResult::Ready;
}

void App::MP_PrefWrete() { settings::prefs::MP_PrefWrete(core::myGlobal::Pref()); }

void App::MP_KifuWrite(const QString &kifu, const QString &players)
{
    files_.MP_KifuWrite(kifu, players, core::myGlobal::Pref().KifuKiroku);
}

} // namespace app
