// The main window's side of the match flow.
#include "mainwindow/matchhost.h"

#include "core/errors.h"
#include "core/global.h"
#include "core/seams.h"
#include "cpu/reversi_cpu.h"
#include "game/reversi.h"
#include "game/reversicanvas.h"
#include "mainwindow/mainwindow.h"

#include <QGuiApplication>

namespace mainwindow {

namespace {

// Maps each match timer to the window's timer control; a value the switch does not list gives
// nullptr, which startTimer and stopTimer then skip without effect.
controls::WindowTimer *timerOf(MainWindow &w, match::MatchTimer t)
{
    using match::MatchTimer;
    switch (t) {
    case MatchTimer::PendingMoves: return w.TaskCashTimer1();
    case MatchTimer::LineCheck: return w.TaisenTimeOutTimer();
    case MatchTimer::LineCheckAnswer: return w.AitekakuninTimeOutTimer();
    case MatchTimer::AbortAnswer: return w.ResCheckTimer();
    case MatchTimer::GameEnd: return w.GameEndCheckTimer();
    case MatchTimer::CheckButton: return w.Timer3();
    case MatchTimer::Cpu: return w.CPUTimer();
    case MatchTimer::Replay: return w.ReplayTimer1();
    }
    return nullptr;
}

// Every accessor below that reads or writes the game model goes through this check, except
// gameRunning and redraw, which test p_Reversi themselves so that a window without a model answers
// false or only repaints.
game::reversi &model(MainWindow &w) { return *core::errors::checkedPtr(w.p_Reversi.get(), "game model"); }

} // namespace

bool MainWindowMatchHost::connected() const { return w_.loungeConnected(); }
void MainWindowMatchHost::send(const QString &data) { w_.sendDataMessage(data); }
QString MainWindowMatchHost::memberColor() const { return w_.TOWPSocket1()->p_MemberColor; }

// A timer is started by its mode: repeating gives Multiple, which fires on every period until
// stopped, and otherwise Single, which fires once.
void MainWindowMatchHost::startTimer(match::MatchTimer timer, bool repeating)
{
    if (controls::WindowTimer *t = timerOf(w_, timer))
        t->setMode(repeating ? controls::TimerMode::Multiple : controls::TimerMode::Single);
}

// Off stops the timer; stopping one that is not running just sets Off again.
void MainWindowMatchHost::stopTimer(match::MatchTimer timer)
{
    if (controls::WindowTimer *t = timerOf(w_, timer))
        t->setMode(controls::TimerMode::Off);
}

int MainWindowMatchHost::turnCount() const { return model(w_).p_TurnCount; }
QVector<int> MainWindowMatchHost::moveRecord() const { return model(w_).p_Record; }
// No model at all counts as no game running, so this is the one model query that does not go
// through model().
bool MainWindowMatchHost::gameRunning() const { return w_.p_Reversi && w_.p_Reversi->p_StartCheck; }
bool MainWindowMatchHost::is8x8() const { return model(w_).p_8x8Check; }
int MainWindowMatchHost::ownPiece() const { return model(w_).p_JibunPiece; }
bool MainWindowMatchHost::machiuke() const { return model(w_).p_Machiuke; }
void MainWindowMatchHost::setMachiuke(bool on) { model(w_).p_Machiuke = on; }

// A move from the network goes through the same cell operation as a click,
// on its remote path, and only on the opponent's turn: a move played on the
// own turn would be sent out as this client's own.
bool MainWindowMatchHost::playRemote(int cell)
{
    // Indices outside 0 to 99 are refused before any canvas is looked up, so a malformed cell
    // number from the network is rejected here.
    if (cell < 0 || cell > 99)
        return false;
    game::reversiCanvas &c = *w_.reversiCanvas1(cell);
    // AitenobanCheck is false on the own turn, so the move is refused and the caller gets false.
    if (!c.AitenobanCheck)
        return false;
    // The pressed flag is set first, and the result is whatever MP_Action returns on its remote
    // path.
    c.MouseDownCheck = true;
    return c.MP_Action(true);
}

// Between a move or pass and the next turn every cell waits.
bool MainWindowMatchHost::boardBusy() const { return w_.reversiCanvas1(0)->WaitCheck; }

// Role, piece and board go unchanged to the model, and its answer tells the caller whether the
// game started.
bool MainWindowMatchHost::startGame(int role, int piece, int board)
{
    return model(w_).MP_ReversiStart(role, piece, board);
}

void MainWindowMatchHost::resetGame() { w_.resetGameModel(); }

void MainWindowMatchHost::setBattleBoard(const QString &name, const QString &shape)
{
    game::reversi &m = model(w_);
    m.p_BattleBoardName = name;
    m.p_BattleBoard = shape;
}

QString MainWindowMatchHost::boardChoiceText() const { return w_.PopupMenu1()->currentText(); }
int MainWindowMatchHost::boardNumber(const QString &name) const { return model(w_).boardNumber(name); }

// Returns nullopt both when there is no custom-board dictionary and when the name is not in it;
// only a present name gives its stored shape, so a caller can tell a missing board from an empty
// shape.
std::optional<QString> MainWindowMatchHost::customBoard(const QString &name) const
{
    const auto &dict = model(w_).p_OriginalBoard;
    if (!dict || !dict->contains(name))
        return std::nullopt;
    return dict->value(name);
}

// Same lookup as customBoard, over the special-board dictionary.
std::optional<QString> MainWindowMatchHost::specialBoard(const QString &name) const
{
    const auto &dict = model(w_).p_SpecialBoard;
    if (!dict || !dict->contains(name))
        return std::nullopt;
    return dict->value(name);
}

// A reference into the pending-move timer's list, so the match flow queues and takes moves in
// place; clearQueues empties this list and the replay data together.
QStringList &MainWindowMatchHost::pendingMoves() { return w_.TaskCashTimer1()->myTrun; }
void MainWindowMatchHost::appendReplay(int cell) { w_.ReplayTimer1()->MP_Append(cell); }

void MainWindowMatchHost::clearQueues()
{
    w_.TaskCashTimer1()->myTrun.clear();
    w_.ReplayTimer1()->p_ReplayData.clear();
}

// Paused: the count it reached is kept for the resume.
void MainWindowMatchHost::stopClock() { w_.TimeLimitTimer()->setMode(controls::TimerMode::Off); }
// Multiple mode restarts the clock from the count kept at the pause.
void MainWindowMatchHost::resumeClock() { w_.TimeLimitTimer()->setMode(controls::TimerMode::Multiple); }
void MainWindowMatchHost::resetClock() { w_.TimeLimitTimer()->MP_Initialize(); }

void MainWindowMatchHost::showRemaining(int barValue, const QString &label)
{
    w_.setTimeBarValue(barValue);
    w_.setTimeLabelText(label);
}

// The preferences are read on each call, so a changed setting applies to the next query.
QString MainWindowMatchHost::ownAppId() const { return core::myGlobal::Pref().AppID; }
int MainWindowMatchHost::prefTimeLimit() const { return core::myGlobal::Pref().TimeLimit; }
int MainWindowMatchHost::prefTimeLimitMode() const { return core::myGlobal::Pref().TimeLimitMode; }
int MainWindowMatchHost::kifuMode() const { return core::myGlobal::Pref().KifuKiroku; }
QString MainWindowMatchHost::gameRecordString() { return w_.gameRecordString(); }
void MainWindowMatchHost::kifuWrite(const QString &record, const QString &players) { w_.kifuWrite(record, players); }

void MainWindowMatchHost::seisekiWrite(const QString &aiteAppId, const QString &aiteName, int resultCode)
{
    w_.seisekiWrite(aiteAppId, aiteName, resultCode);
}

void MainWindowMatchHost::aiteRate(const QString &memberId) { w_.MP_AiteRate(memberId); }

// The random source is made on first use and kept in random_, so later calls draw from the same
// source.
int MainWindowMatchHost::randomInRange(int lo, int hi)
{
    if (!random_)
        random_ = core::seams::makeRandom();
    return random_->inRange(lo, hi);
}

// Every disc of the match is laid on the computer player's own board too.
void MainWindowMatchHost::cpuPlay(int cell, int colour)
{
    // Without a computer player the disc is not mirrored, and nothing else happens.
    if (w_.p_ReversiCPU)
        w_.p_ReversiCPU->MP_Action(cell, colour);
}

// Stops a search (dropping a result it has already queued) and resets.
void MainWindowMatchHost::resetCpu() { w_.resetComputerPlayer(); }

void MainWindowMatchHost::publishStatus(bool hide) { w_.MP_PropertyChange(hide); }
void MainWindowMatchHost::showPage(int page) { w_.PagePanel1()->setValue(page); }
void MainWindowMatchHost::focusChat() { w_.EditField3()->setFocus(); }
void MainWindowMatchHost::setRoomButtonDown(bool down) { w_.BevelButton1()->setValue(down); }
bool MainWindowMatchHost::roomButtonDown() const { return w_.BevelButton1()->Value(); }
void MainWindowMatchHost::setRoomButtonCaption(const QString &caption) { w_.BevelButton1()->setText(caption); }
void MainWindowMatchHost::setGameSwitchEnabled(bool on) { w_.PushButton2()->setEnabled(on); }
// Runs the same handler as a press of the game switch, rather than only changing its state.
void MainWindowMatchHost::pressGameSwitch() { w_.PushButton2_Action(); }
void MainWindowMatchHost::pressLoungeSwitch() { w_.PushButton3_Action(); }
void MainWindowMatchHost::clearChatLog() { w_.EditField4()->clear(); }

// The remaining-time label doubles as the match's notice line.
void MainWindowMatchHost::setNotice(const QString &text)
{
    w_.setTimeLabelText(text);
    w_.setTimeLabelVisible(true);
}

void MainWindowMatchHost::setAlert(bool visible) { w_.StaticText4()->setVisible(visible); }

// The bar is hidden first, then its maximum is set to 0 and its value to 100, in that order.
void MainWindowMatchHost::resetTimeBar()
{
    QProgressBar *bar = w_.ProgressBar1();
    bar->setVisible(false);
    bar->setMaximum(0);
    bar->setValue(100);
}

void MainWindowMatchHost::setCheckButtonEnabled(bool on) { w_.BevelButton6()->setEnabled(on); }
void MainWindowMatchHost::showEndSheet() { w_.showGameEndSheet(); }

// The model's background is reset only when a model exists; the window is repainted in every case.
void MainWindowMatchHost::redraw()
{
    if (w_.p_Reversi)
        w_.p_Reversi->MP_BackSet();
    w_.update();
}

void MainWindowMatchHost::playSound(int number) { w_.MP_Sound(number); }
void MainWindowMatchHost::beep() { core::seams::services().beeper->beep(); }

void MainWindowMatchHost::msgPrint(const QString &message, const QString &explanation)
{
    core::myGlobal::MG_MsgPrint(message, explanation);
}

// The presenter shows the box over the main window, and its return value is passed to the caller
// unchanged.
int MainWindowMatchHost::ask(const core::seams::Box &box) { return core::seams::presenter().show(&w_, box); }

// Only six tags are routed from here; SPC adds special boards with the sound on, SPT starts the
// special-board fetch, LKG starts a ranking-list request, and any other tag is dropped.
void MainWindowMatchHost::otherMessage(match::Tag tag, const QString &message)
{
    switch (tag) {
    case match::Tag::TSC: w_.MP_BattleChat(message); break;
    case match::Tag::TSK: w_.MP_BattleWatchCall(message); break;
    case match::Tag::TSW: w_.MP_BattleWatchCallRes(message); break;
    case match::Tag::SPC: w_.MP_SpecialBoard(message, true); break;
    case match::Tag::SPT: w_.MP_SpecialBoardNotice(message); break;
    case match::Tag::LKG: w_.MP_Lanking(message); break;
    default: break;
    }
}

} // namespace mainwindow
