/*
 * Connects the shell's host interface and the main window's application links to the one main
 * window. MainWindowHost answers the shell by looking the window up through MainWindow::existing
 * at each call, so a closed window gives fallback answers (lounge play state, false, null) instead
 * of a new window; mainWindow, showPage and setRegistrationName go through instance() instead.
 * wireMainWindow fills the window's link table with lambdas that forward board, result, preference
 * and game record reads and writes to the App, finding the game model anew at each call.
 */
#include "app/app.h"
#include "app/menubar.h"
#include "app/shellhost.h"
#include "core/play_state.h"
#include "game/reversi.h"
#include "lounge/chat_commands.h"
#include "mainwindow/mainwindow.h"
#include "match/match_controller.h"
#include "net/towp_socket.h"

#include <QLineEdit>
#include <QPushButton>

namespace app {

namespace {

// The shell's view of the one main window.
class MainWindowHost final : public LoungeShellHost {
public:
    QWidget *mainWindow() override { return &mainwindow::MainWindow::instance(); }
    QWidget *existingMainWindow() override { return mainwindow::MainWindow::existing(); }
    // With no window the shell sees the lounge state, as if no game were running.
    int playState() override { return window() ? window()->session().p_GamePlayCheck : core::PlayState::InLounge; }
    bool computerMode() override { return window() && window()->session().p_CPUCheck; }
    // Logged in is read off PushButton1 being enabled; no window or no button counts as logged
    // out.
    bool loggedIn() override { return window() && window()->PushButton1() && window()->PushButton1()->isEnabled(); }
    bool loginToggleDown() override
    {
        return window() && window()->BevelButton5() && window()->BevelButton5()->Value();
    }
    void showPage(int page) override
    {
        // Unlike the queries above, this goes through instance(), and the page is set only if the
        // window has a page panel.
        if (auto *panel = mainwindow::MainWindow::instance().PagePanel1())
            panel->setValue(page);
    }
    void setRegistrationName(const QString &name) override
    {
        if (auto *field = mainwindow::MainWindow::instance().allEditfield1())
            field->setText(name);
    }
    void propertyChange(bool hide) override
    {
        if (window())
            window()->MP_PropertyChange(hide);
    }
    // The name /sname put aside for /rname.
    void forgetTemporaryName() override { lounge::CMD::g_OldName().clear(); }
    bool leaveMatch() override { return window() && window()->matchFlow().leaveMatch(); }

protected:
    // Null without a window, so lounge traffic has no socket to reach.
    net::TOWPSocket *lounge() override { return window() ? window()->TOWPSocket1() : nullptr; }

private:
    static mainwindow::MainWindow *window() { return mainwindow::MainWindow::existing(); }
};

// The window's game model, or null when no main window exists.
game::reversi *model()
{
    mainwindow::MainWindow *w = mainwindow::MainWindow::existing();
    return w ? w->p_Reversi.get() : nullptr;
}

} // namespace

void wireMainWindow(App &application)
{
    mainwindow::MainWindow::AppLinks &links = mainwindow::MainWindow::appLinks();
    // The lambdas keep this raw pointer, so none of the links may run after the App is destroyed.
    App *a = &application;
    links.menuBar = [] { return Menu::instance(); };
    links.readCustomBoards = [a] {
        // Without a model nothing is read; the write link below still calls the App, passing null
        // when there is no model or no original board.
        if (game::reversi *m = model())
            a->MP_OriginalBoardRead(m->p_OriginalBoard ? &*m->p_OriginalBoard : nullptr);
    };
    links.writeCustomBoards = [a] {
        game::reversi *m = model();
        a->MP_OriginalBoardWrite(m && m->p_OriginalBoard ? &*m->p_OriginalBoard : nullptr);
    };
    links.readResults = [a] {
        if (game::reversi *m = model())
            a->MP_SeisekiRead(m->p_Seiseki);
    };
    links.writeResults = [a] { a->MP_SeisekiWrite(); };
    links.recordResult = [a](const QString &appId, const QString &name, int code) {
        a->recordResult(appId, name, code);
    };
    links.writePreferences = [a] { a->MP_PrefWrete(); };
    links.writeKifu = [a](const QString &record, const QString &players) { a->MP_KifuWrite(record, players); };
    links.writePendingKifu = [a] { a->writePendingKifu(); };
}

} // namespace app

std::shared_ptr<core::ShellHost> core::makeProductionHost() { return std::make_shared<app::MainWindowHost>(); }
