// How the window opens and closes, and what it does when the application
// loses or regains activation and when the pointer enters or leaves it.
#include "mainwindow/mainwindow.h"

#include "core/errors.h"
#include "core/global.h"
#include "core/play_state.h"
#include "core/seams.h"
#include "match/match_controller.h"

#include <QCloseEvent>

namespace mainwindow {

// ---------------------------------------------------------------- open

void MainWindow::Event_Open()
{
    m_PagePanel1->setValue(1);
    createGameModel();
    m_BackgroundCanvas->resize(m_BackgroundCanvas->width(), 400);
    createBoardDictionaries();
    if (appLinks().readCustomBoards)
        appLinks().readCustomBoards();
    buildBoardList();
    if (appLinks().readResults)
        appLinks().readResults();
    printResults();

    core::Preference &pref = core::myGlobal::Pref();
    if (pref.WindowPosTop > 0) {
        // Applied as stored, without testing them against the screens.
        move(pref.WindowPosLeft, y());
        move(x(), pref.WindowPosTop);
    }
    show();

    if (pref.UserName.isEmpty())
        m_PagePanel1->setValue(4);

    QStringList &servers = core::myGlobal::g_ServerList();
    // The site's default lounge servers, as they stand (a run-time override
    // may name others).
    if (servers.isEmpty())
        servers = core::seams::site().builtInServers;
    m_PopupMenu3->deleteAllRows();
    for (const QString &entry : std::as_const(servers))
        m_PopupMenu3->addRow(entry.section(QLatin1Char(':'), 0, 0));
    m_PopupMenu3->setListIndex(0);

    createComputerPlayer();
}

// ---------------------------------------------------------------- close

bool MainWindow::Event_CancelClose(bool)
{
    core::Preference &pref = core::myGlobal::Pref();
    pref.WindowPosLeft = x();
    pref.WindowPosTop = y();

    if (!loungeConnected())
        return false;
    if (session().p_GamePlayCheck == core::PlayState::Playing) {
        // With the result in there is nothing left to choose.
        if (gameStarted() && session().p_ResCheck < 1 && !match_->resultTaken() && !closingUnasked_) {
            // The dialog lets the player abort, resign or go on; the window stays.
            showGameEndSheet();
            return true;
        }
        match_->leaveMatch();
    }
    disconnectLounge();
    return false;
}

// One step of the close; a failure is reported and the next step still runs,
// so one file that cannot be written never costs the others.
void MainWindow::runAppStep(const char *place, const std::function<void()> &step, bool reportFailure)
{
    if (!step)
        return;
    try {
        step();
    } catch (const std::exception &e) {
        if (!reportFailure) {
            core::errors::reportUnhandled(e);
            return;
        }
        core::seams::Box box;
        box.icon = core::seams::BoxIcon::Stop;
        box.message = QString::fromLatin1(place);
        box.explanation = QString::fromLocal8Bit(e.what());
        core::seams::presenter().show(this, box);
    } catch (...) {
        core::errors::reportUnhandled(core::errors::RuntimeException(place));
    }
}

void MainWindow::Event_Close()
{
    runAppStep(
        "Session End Error", [this] { MP_SessionEnd(); }, false);
    runAppStep("Preferences Write Error", appLinks().writePreferences, true);
    saveCustomBoards();
    runAppStep("Results Write Error", appLinks().writeResults, true);
    runAppStep("Game Record Write Error", appLinks().writePendingKifu, true);
}

void MainWindow::saveCustomBoards() { runAppStep("Custom Boards Write Error", appLinks().writeCustomBoards, true); }

bool MainWindow::requestClose() { return close(); }

void MainWindow::closeUnasked()
{
    closingUnasked_ = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    bool keep = false;
    core::errors::guard([&] { keep = Event_CancelClose(false); });
    if (keep) {
        e->ignore();
        return;
    }
    Event_Close();
    // A closed window is gone: the next use of the accessor makes a new one.
    if (s_instance == this)
        s_instance = nullptr;
    e->accept();
}

// ---------------------------------------------------------------- activity

void MainWindow::sendActivityNotice(bool inactive)
{
    if (session().p_GamePlayCheck != core::PlayState::Playing || session().p_CPUCheck)
        return;
    sendDataMessage(match::activityMessage(session().p_SessionID, session().p_JibunID, inactive));
}

void MainWindow::Event_Deactivate() { sendActivityNotice(true); }

void MainWindow::Event_Activate() { sendActivityNotice(false); }

// Only a change to or from another application counts: opening one of the
// program's own dialogs leaves the application active and sends nothing.
void MainWindow::applicationStateChanged(Qt::ApplicationState state)
{
    const bool inactive = state != Qt::ApplicationActive;
    if (inactive == appInactive_)
        return;
    appInactive_ = inactive;
    if (inactive)
        Event_Deactivate();
    else
        Event_Activate();
}

void MainWindow::MP_zenmen()
{
    raise();
    activateWindow();
}

// ---------------------------------------------------------------- pointer

// The turn clock ticks every 100 ms while the pointer is over the window and
// every 30 ms while it is outside; each tick counts 0.1 s either way.
void MainWindow::Event_MouseEnter() { clockPointerEntered(); }

void MainWindow::Event_MouseExit() { clockPointerLeft(); }

void MainWindow::enterEvent(QEnterEvent *e)
{
    QMainWindow::enterEvent(e);
    core::errors::guard([this] { Event_MouseEnter(); });
}

void MainWindow::leaveEvent(QEvent *e)
{
    QMainWindow::leaveEvent(e);
    core::errors::guard([this] { Event_MouseExit(); });
}

} // namespace mainwindow
