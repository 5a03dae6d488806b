// Online matches: the match messages, the match timers, the on-board
// controls and the session end, handed to the window's match flow.
#include "mainwindow/mainwindow.h"

#include "core/errors.h"
#include "game/reversicanvas.h"
#include "mainwindow/matchhost.h"
#include "match/gameendwindow.h"

namespace mainwindow {

// Ends the own room, the match or the spectating session, whichever is open.
// The flow returns its session fields to their fixed values; the own member
// ID, the handle and the computer-mode properties survive it.
void MainWindow::MP_SessionEnd()
{
    match_->sessionEnd();
    p_AiteRate = 0;
    m_StaticText4->setVisible(false);
}

const match::Session &MainWindow::session() const { return match_->session(); }

void MainWindow::turnBegan(bool opponentsTurn) { match_->turnBegan(opponentsTurn); }

void MainWindow::boardCleared() { match_->boardCleared(); }

bool MainWindow::claimResult() { return match_->claimResult(); }

void MainWindow::matchGameEnded(records::GameResult result, const QString &black, const QString &white,
                                const QString &record)
{
    match_->gameEnded(result, black, white, record);
}

// The end-of-match dialog as a sheet on the window, without waiting.
void MainWindow::showGameEndSheet() { match::GameEndWindow::showSheet(this, *match_); }

// A cell took a move, before its disc is placed: the match reports it to the
// computer player and sends it when it is this client's own.
void MainWindow::reversiCanvas1_Action(int index)
{
    const game::reversiCanvas &cell = *reversiCanvas1(index);
    match_->cellAction(index, cell.AitenobanCheck, cell.PlayPieceColor);
}

// The on-board end button; the press is always taken.
bool MainWindow::RStartButtonCanvas1_MouseDown(int, int) { return match_->endButton(); }

void MainWindow::BevelButton6_Action() { match_->lineCheckButton(); }
void MainWindow::ReplayTimer1_Action() { replayTick(); }
void MainWindow::ResCheckTimer_Action() { match_->abortTimedOut(); }
void MainWindow::GameEndCheckTimer_Action() { match_->gameEndTimedOut(); }
void MainWindow::Timer3_Action() { match_->checkButtonTimedOut(); }

// The turn-number answer is understood but never asked for.
void MainWindow::BattleTurnResTimer_Action() {}
void MainWindow::TurnKakuninTimer_Action() {}

// The clock raises its time-out before it resets itself, so LimitCheck still
// tells whether the time that ran out was this client's own.
void MainWindow::TimeLimitTimer_Action(bool timedOut, qint32 secondsLeft)
{
    match_->clockTick(timedOut, secondsLeft, m_TimeLimitTimer->LimitCheck);
}

void MainWindow::AitekakuninTimeOutTimer_Action() { match_->lineCheckTimedOut(); }
void MainWindow::TaskCashTimer1_Action() { match_->pendingStep(); }
void MainWindow::TaisenTimeOutTimer_Action() { match_->lineCheckTick(); }

// Every relayed data message that is not chat. A failing handler ends only
// its own message.
void MainWindow::MP_TOWP_DD_TS(const QString &data)
{
    core::errors::catchAll(QStringLiteral("MP_TOWP_DD_TS error"), [&] { match_->dispatch(data); });
}

// Kept as the window's design names them: the dispatch above reaches the
// controller directly, so nothing calls these.
void MainWindow::MP_BattleMain(const QString &data) { match_->battleMain(data); }
void MainWindow::MP_BattleCall(const QString &data) { match_->battleCall(data); }
void MainWindow::MP_BattleCallRes(const QString &data) { match_->battleCallRes(data); }
void MainWindow::MP_BattleStart(const QString &data) { match_->battleStart(data); }
void MainWindow::MP_BattleEnd(const QString &data) { match_->battleEnd(data); }
void MainWindow::MP_BattleStop(const QString &data) { match_->battleStop(data); }
void MainWindow::MP_BattleInfo(const QString &data) { match_->battleInfo(data); }
void MainWindow::MP_BattleInfoRes(const QString &data) { match_->battleInfoRes(data); }
void MainWindow::MP_BattleTurnNo(const QString &data) { match_->battleTurnNo(data); }
void MainWindow::MP_BattleKaisenTimeOut(const QString &data) { match_->kaisenTimeOut(data); }
void MainWindow::MP_BattleWindowActiv(const QString &data) { match_->windowActiv(data); }

} // namespace mainwindow
