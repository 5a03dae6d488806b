// qvo-program-driver MODE: the program itself (its start-up, services, real
// sound player and quit paths) with a scripted user in place of a person.
// Once the main window is up it logs in to the first lounge server, plays
// every sound effect, puts a custom board in memory only (so only a close
// can write it), records a game and prints "ready" (the close waits for the
// result's write and writes what still waits). Then, by MODE:
//   menu    chooses 終了 from the menu
//   close   closes the main window, the last window
//   signal  waits (the test sends SIGTERM, SIGHUP or SIGINT)
//   record  records a second game against one opponent, prints "recorded"
//           once the results file holds it and waits (the test sends
//           SIGKILL)
//   apply   opens the board editor from the menu, adds "kill-board" to its
//           list and applies it, prints "applied" and waits (the test sends
//           SIGKILL)
//   stuck   prints "stuck" and blocks the window's thread for good, so its
//           event loop never runs the quit (the test sends a quit signal)
//   notice  does none of the above: once a box is up before the main
//           window (a start on a full disk tells what it could not write),
//           keeps the main window from opening, prints "notice" and waits
//           (the test sends a quit signal)
//   challenge  (in place of the steps above) challenges the first open room
//           of the lounge, lets the computer player move for it at level 1,
//           prints "played APPID" (its own AppID) once the match is over and
//           its result is in the results file, and waits (the test sends
//           SIGTERM)
// QVO_DRIVER_LAST_RESORT_S sets the quit's last resort (default 4 s).
// The quit test starts it as its own process; see tests/app/program_quit_test.cpp.

#include "app/app.h"
#include "app/entry.h"
#include "app/menubar.h"
#include "app/quitsignals.h"
#include "app/startupgate.h"
#include "core/global.h"
#include "core/play_state.h"
#include "editor/editwindow.h"
#include "game/boardshape.h"
#include "game/reversi.h"
#include "mainwindow/mainwindow.h"
#include "match/match_controller.h"
#include "records/data_files.h"
#include "records/results.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const char *g_mode = "";

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void actOnce(mainwindow::MainWindow &w)
{
    for (int n = 0; n <= 12; ++n)
        w.MP_Sound(n);
    // Before the board put in memory only below: the board lists do not
    // know that one, so an apply after it would stop to ask first.
    if (!std::strcmp(g_mode, "apply")) {
        app::Menu::instance()->item(QStringLiteral("menu_EditBoard"))->trigger();
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *e = qobject_cast<editor::EditWindow *>(top); e && e->isVisible()) {
                e->EditField1()->setText(QStringLiteral("kill-board"));
                e->PushButton4()->click();
                e->PushButton6()->click();
                say("applied");
                return;
            }
        }
        say("no editor");
        return;
    }
    w.p_Reversi->p_OriginalBoard->insert(QStringLiteral("quit-board"), game::boardShape::builtInString(1));
    w.seisekiWrite(QStringLiteral("RQUITABCDEFGH"), QStringLiteral("quitter"), records::Won);
    if (!std::strcmp(g_mode, "record")) {
        w.seisekiWrite(QStringLiteral("RKILLABCDEFGH"), QStringLiteral("killed"), records::Won);
        w.seisekiWrite(QStringLiteral("RKILLABCDEFGH"), QStringLiteral("killed"), records::Lost);
        // The file is written off the window's thread: "recorded" once it
        // is there.
        auto *poll = new QTimer(QCoreApplication::instance());
        QObject::connect(poll, &QTimer::timeout, poll, [poll] {
            QFile f(records::DataFiles::resultsFilePath());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("RKILLABCDEFGH,killed,2,1,1,0,\n")) {
                poll->stop();
                say("recorded");
            }
        });
        poll->start(20);
        return;
    }
    say("ready");
    if (!std::strcmp(g_mode, "stuck")) {
        say("stuck");
        for (;;)
            ::pause();
    }
    if (!std::strcmp(g_mode, "menu"))
        app::Menu::instance()->item(QStringLiteral("FileQuit"))->trigger();
    else if (!std::strcmp(g_mode, "close"))
        w.close();
}

// A box up before the main window: the start-up gate stops, so the main
// window never opens under it.
void watchForNotice()
{
    auto *poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        if (mainwindow::MainWindow::existing()) {
            poll->stop();
            say("main window first");
            return;
        }
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(top) && top->isVisible()) {
                app::App *a = app::App::instance();
                if (!a || !a->OpenTimer())
                    return;
                a->OpenTimer()->stop();
                poll->stop();
                say("notice");
                return;
            }
        }
    });
    poll->start(20);
}

// Challenges the first open room, plays through the computer player and
// says so once the result is recorded.
void challengeAndPlay(mainwindow::MainWindow &window)
{
    QPointer<mainwindow::MainWindow> w(&window);
    auto *poll = new QTimer(QCoreApplication::instance());
    auto opponent = std::make_shared<QString>();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, w, opponent] {
        if (!w)
            return;
        const match::Session &s = w->session();
        if (s.p_GamePlayCheck == core::PlayState::Playing) {
            if (opponent->isEmpty()) {
                *opponent = s.p_AiteAppID;
                // A computer account is always the room's owner, so its
                // player starts only after a move of the other side; the
                // challenger's first move as black is started here.
                if (w->p_Reversi && w->p_Reversi->p_JibunPiece == 2 && w->p_Reversi->p_TurnCount == 0)
                    w->startCPUTimer();
            }
            return;
        }
        if (opponent->isEmpty()) {
            // Not yet playing: a challenge still waiting for its answer is
            // left alone; otherwise the first open room is asked.
            if (s.p_GamePlayCheck != core::PlayState::InLounge || s.p_TaisenCallCheck)
                return;
            controls::ListBox *rooms = w->ReversiListBox1();
            for (int row = 0; row < rooms->rowCount(); ++row) {
                if (rooms->cell(row, 3) == QLatin1String("1")) {
                    rooms->setListIndex(row);
                    w->matchFlow().computerOn(1);
                    w->BevelButton4_Action();
                    return;
                }
            }
            return;
        }
        QFile f(records::DataFiles::resultsFilePath());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains((*opponent + u',').toUtf8())) {
            poll->stop();
            say(qPrintable(QStringLiteral("played ") + core::myGlobal::Pref().AppID));
        }
    });
    poll->start(50);
}

void startDriver()
{
    if (!std::strcmp(g_mode, "notice")) {
        watchForNotice();
        return;
    }
    auto *poll = new QTimer(QCoreApplication::instance());
    auto *since = new QElapsedTimer;
    auto state = std::make_shared<int>(0); // 0 waiting, 1 logging in, 2 done
    QObject::connect(poll, &QTimer::timeout, poll, [poll, since, state] {
        mainwindow::MainWindow *w = mainwindow::MainWindow::existing();
        if (!w || !w->isVisible() || *state == 2)
            return;
        if (*state == 0) {
            core::myGlobal::Pref().UserName = QStringLiteral("driver");
            w->BevelButton5()->click();
            since->start();
            *state = 1;
            return;
        }
        // Logged in, or given up after a while: the quit must not depend on
        // it. The while is long: a loaded machine can take seconds to log in,
        // and the tests check that it did.
        if (!w->loungeConnected() && since->elapsed() < 30000)
            return;
        *state = 2;
        poll->stop();
        delete since;
        if (!std::strcmp(g_mode, "challenge"))
            challengeAndPlay(*w);
        else
            actOnce(*w);
    });
    poll->start(50);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvo-program-driver menu|close|signal|record|apply|stuck|notice|challenge\n");
        return 2;
    }
    g_mode = argv[1];
    // A quit that must end cleanly never races the last resort on a loaded
    // machine: the test gives it as long as it likes.
    if (const QByteArray limit = qgetenv("QVO_DRIVER_LAST_RESORT_S"); limit.toUInt() > 0)
        app::setLastResortSeconds(limit.toUInt());
    qAddPreRoutine(startDriver);
    return app::run(argc, argv);
}
