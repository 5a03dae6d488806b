// Online matches: the match messages, the match timers and the session end.
#include "mainwindow/mainwindow.h"

namespace {
const QChar STX(2);
}

// Ends the own room, the match or the spectating session, whichever is open,
// and returns the session state to its fixed values; the own member ID, the
// handle and the computer-mode properties survive it.
void MainWindow::MP_SessionEnd()
{
    if (loungeConnected() && p_GamePlayCheck == 2)
        sendDataMessage(QStringLiteral("TSE") + STX + p_SessionID + STX + p_JibunID);

    m_BevelButton1->setValue(false);
    m_BevelButton1->setText(QStringLiteral("部屋を作る"));

    p_AiteID.clear();
    p_AiteName.clear();
    p_AiteAppID.clear();
    p_SessionID.clear();
    p_BattleString.clear();
    p_GamePlayCheck = 0;
    p_SelectGame = 0;
    p_AiteRate = 0;
    p_TimeLimitMode = 0;
    p_ResCheck = 0;
    p_TimeLimit = 180;
    p_TaisenCallCheck = false;
    p_kyoseiEndCheck = false;
    p_Aitenoban = false;
    p_BattleTurnNoResCheck = true;

    m_PagePanel1->setValue(1);
    MP_PropertyChange(false);
    resetGameModel();

    m_ReplayTimer1->setMode(0);
    m_ResCheckTimer->setMode(0);
    m_TaskCashTimer1->setMode(0);
    m_TaisenTimeOutTimer->setMode(0);
    m_TimeLimitTimer->setMode(0);

    m_StaticText4->setVisible(false);
    m_EditField4->clear();

    if (m_CPUThread1->isRunning())
        m_CPUThread1->kill();
    resetComputerPlayer();
}

// The end-of-match dialog as a sheet on the window, without waiting.
void MainWindow::showGameEndSheet() {}

void MainWindow::reversiCanvas1_Action(int) {}

// The on-board button; the press is always taken.
bool MainWindow::RStartButtonCanvas1_MouseDown(int, int) { return true; }

void MainWindow::BevelButton6_Action() {}
void MainWindow::ReplayTimer1_Action() { replayTick(); }
void MainWindow::ResCheckTimer_Action() {}
void MainWindow::GameEndCheckTimer_Action() {}

void MainWindow::Timer3_Action() { m_BevelButton6->setEnabled(true); }

void MainWindow::BattleTurnResTimer_Action() {}
void MainWindow::TimeLimitTimer_Action(bool, qint32 secondsLeft) { gameClock::showRemaining(*this, secondsLeft); }
void MainWindow::AitekakuninTimeOutTimer_Action() {}
void MainWindow::TurnKakuninTimer_Action() {}
void MainWindow::TaskCashTimer1_Action() { pendingMoveTick(); }

// Every minute of a match: ask the opponent for its last move and arm the
// answer's time-out. Once the match is over the timer switches itself off.
void MainWindow::TaisenTimeOutTimer_Action()
{
    if (p_GamePlayCheck != 2) {
        m_TaisenTimeOutTimer->setMode(0);
        return;
    }
    m_AitekakuninTimeOutTimer->setMode(1);
    p_PingSendCheck = true;
    sendDataMessage(QStringLiteral("TSI") + STX + p_SessionID + STX + p_JibunID + STX);
}

void MainWindow::MP_TOWP_DD_TS(const QString &) {}
void MainWindow::MP_BattleChat(const QString &) {}
void MainWindow::MP_BattleMain(const QString &) {}
void MainWindow::MP_BattleCall(const QString &) {}
void MainWindow::MP_BattleCallRes(const QString &) {}
void MainWindow::MP_BattleStart(const QString &) {}
void MainWindow::MP_BattleEnd(const QString &) {}
void MainWindow::MP_BattleWatchCall(const QString &) {}
void MainWindow::MP_BattleWatchCallRes(const QString &) {}
void MainWindow::MP_BattleStop(const QString &) {}
void MainWindow::MP_BattleInfo(const QString &) {}
void MainWindow::MP_BattleInfoRes(const QString &) {}
void MainWindow::MP_BattleTurnNo(const QString &) {}
void MainWindow::MP_BattleKaisenTimeOut(const QString &) {}
void MainWindow::MP_BattleWindowActiv(const QString &) {}
