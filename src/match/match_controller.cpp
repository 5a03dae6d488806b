/*
 * Implements the match flow: dispatch routes each relayed message by its tag to a handler, and
 * each handler first checks it with accepts() against view(), then changes the session s_ and
 * drives the board, timers, connection and screen through host_. The room owner starts a match in
 * battleCall and sendAnswerAndStart. The challenger sees battleCallRes and then battleStart. Moves
 * go out from cellAction and come in through battleMain and the pending queue that pendingStep
 * drains. claimResult lets only one result stand per session, and sessionEnd resets everything,
 * including resultTaken_. Boxes raised by received messages go through askLater and are checked
 * again against alive_ and the session ID before they act.
 */
#include "match/match_controller.h"

#include "core/errors.h"
#include "core/play_state.h"
#include "core/seams.h"
#include "core/sound_number.h"
#include "match/gameendwindow.h"
#include "match/pending_moves.h"
#include "net/lounge_text.h"

#include <QCoreApplication>

namespace match {

namespace {

// Names and handles from peers are stored without control characters, so
// they cannot add fields to what they are echoed into, and no longer than
// any real one.
QString peerText(const QString &t) { return net::peerText(t, kMaxNameLength); }
// A member ID keeps the BS between its two numbers.
QString peerId(const QString &t) { return net::peerText(t, kMaxNameLength, QString(QChar(8))); }

// The notice is a line or two; nothing longer is shown.
constexpr int kMaxNoticeLength = 2000;

// Boards 1 to kMaxPlayableBoard can be played; 0, the value sessionEnd leaves, fails, so a match
// with no chosen board never starts a game.
bool playableBoard(int board) { return board >= 1 && board <= kMaxPlayableBoard; }

} // namespace

// host_ is a reference, so the host must outlive the controller.
MatchController::MatchController(MatchHost &host) : host_(host) {}

// ------------------------------------------------------------------ what the window and the board tell

void MatchController::useHandle(const QString &name) { s_.p_HandleName = name; }

// Only stored here; battleCall and reversiClick build the session ID from it.
void MatchController::loggedIn(const QString &memberId) { s_.p_JibunID = memberId; }

// Unlike sessionEnd, this sends nothing and stops no timer; it only forgets the IDs and returns
// the play state to the lounge.
void MatchController::loggedOut()
{
    s_.p_GamePlayCheck = core::PlayState::InLounge;
    s_.p_JibunID.clear();
    s_.p_AiteID.clear();
    s_.p_SessionID.clear();
}

// With level 0, battleStart draws a fresh level for each match because p_CPUrandam is set.
void MatchController::computerOn(int level)
{
    s_.p_CPUCheck = true;
    s_.p_CPULevel = level;
    s_.p_CPUrandam = level == 0;
}

// The random-level flag stays as it was: it is read only in computer mode.
void MatchController::computerOff()
{
    s_.p_CPUCheck = false;
    s_.p_CPULevel = -1;
}

// sendAnswerAndStart and reversiClick read this board later; sessionEnd sets it back to 0.
void MatchController::roomBoardChosen(int board) { s_.p_SelectGame = board; }

// p_LastIndex goes back to -1 so a cell taken from the network in the last game is not treated as
// a repeat in cellAction.
void MatchController::boardCleared()
{
    s_.p_GameEndCheck = false;
    s_.p_LastIndex = -1;
}

void MatchController::turnBegan(bool opponentsTurn) { s_.p_Aitenoban = opponentsTurn; }

// A test-and-set. For example, a resignation followed by a time-out: the resignation gets true and
// the time-out gets false, so only one result is written and sent.
bool MatchController::claimResult()
{
    if (resultTaken_)
        return false;
    resultTaken_ = true;
    return true;
}

// The side to move by the turn number: black (2) on even turns; a pass
// counts as a turn, so the parity always names the colour.
bool MatchController::opponentToMove() const
{
    if (!host_.gameRunning())
        return false;
    // Example: at turn 4 the side to move is 2, so with ownPiece 2 this returns false; at turn 5
    // the side is 1, so the opponent is to move.
    const int toMove = host_.turnCount() % 2 == 0 ? 2 : 1;
    return toMove != host_.ownPiece();
}

void MatchController::askLater(const core::seams::Box &box, std::function<void(int)> then)
{
    // Only a weak copy goes into the queued call; once the controller is destroyed its alive_ goes
    // with it, and the call returns without touching `this`.
    std::weak_ptr<int> alive = alive_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive, box, then = std::move(then)] {
            core::errors::guard([&] {
                if (alive.expired())
                    return;
                // A box whose owner ended before its turn came is never shown.
                const int pressed = box.closer && box.closer->closed() ? -1 : host_.ask(box);
                // ask is modal, so the controller can be gone by the time it returns; liveness is
                // tested again before `then`.
                if (!alive.expired())
                    then(pressed);
            });
        },
        Qt::QueuedConnection);
}

// Any exception from the record write is caught and reported through a deferred box with a no-op
// answer, so the resignation handling in battleStop still sends its report and end.
void MatchController::writeKifuGuarded(const QString &record, const QString &players)
{
    try {
        host_.kifuWrite(record, players);
    } catch (...) {
        core::seams::Box box;
        box.icon = core::seams::BoxIcon::Caution;
        box.message = QStringLiteral("棋譜を保存できませんでした");
        askLater(box, [](int) {});
    }
}

void MatchController::failedStart(const QString &why)
{
    host_.msgPrint(QStringLiteral("対戦を開始できませんでした"), why);
}

// Copies only the fields the acceptance rule reads; the rest of s_ stays private to the flow.
SessionView MatchController::view() const
{
    SessionView v;
    v.playState = s_.p_GamePlayCheck;
    v.sessionId = s_.p_SessionID;
    v.ownId = s_.p_JibunID;
    v.aiteId = s_.p_AiteID;
    v.challengePending = s_.p_TaisenCallCheck;
    v.board = s_.p_SelectGame;
    return v;
}

void MatchController::dispatch(const QString &m)
{
    // TSC has no handler of its own here; accepted TSC messages go to the host like the tags
    // below, and Tag::None is dropped.
    const Tag tag = tagOf(m);
    switch (tag) {
    case Tag::TST: battleMain(m); break;
    case Tag::TSF: windowActiv(m); break;
    case Tag::TSB: battleTurnNo(m); break;
    case Tag::TSI: battleInfo(m); break;
    case Tag::TSU: battleInfoRes(m); break;
    case Tag::TSC:
        if (accepts(tag, m, view()))
            host_.otherMessage(tag, m);
        break;
    case Tag::TSR: battleCall(m); break;
    case Tag::TSO: battleCallRes(m); break;
    case Tag::TSS: battleStart(m); break;
    case Tag::TSE: battleEnd(m); break;
    case Tag::TSM: battleStop(m); break;
    case Tag::TSA: battleGoOn(m); break;
    case Tag::TSD: kaisenTimeOut(m); break;
    case Tag::TSK:
    case Tag::TSW:
    case Tag::SPC:
    case Tag::SPT:
    case Tag::LKG:
        // Their handlers test what they need themselves.
        host_.otherMessage(tag, m);
        break;
    case Tag::None: break;
    }
}

// ------------------------------------------------------------------ set-up

void MatchController::battleCall(const QString &m)
{
    // Owner side: a challenge that arrives for the open room.
    if (!accepts(Tag::TSR, m, view()))
        return;
    s_.p_AiteID = peerId(field(m, 4));
    // peerId may strip the whole field; with no opponent ID the call is dropped before anything
    // else changes.
    if (s_.p_AiteID.isEmpty())
        return;
    s_.p_AiteName = peerText(field(m, 5));
    s_.p_AiteAppID = peerText(field(m, 6));
    // The owner's ID comes first. reversiClick builds the challenger's ID as sessionId(aite, own),
    // where aite is the owner, so both sides get the same session ID.
    s_.p_SessionID = sessionId(s_.p_JibunID, s_.p_AiteID);
    // The owner's own preferences become the terms sent to the challenger.
    s_.p_TimeLimit = host_.prefTimeLimit();
    s_.p_TimeLimitMode = host_.prefTimeLimitMode();
    host_.aiteRate(s_.p_AiteID);
    // On refusal nothing is published and the room stays waiting.
    if (!sendAnswerAndStart())
        return;
    host_.publishStatus(false);
}

// Sends the owner's answer and starts the game as room owner. A board whose
// shape the owner cannot find is refused with the protocol's own answer, so
// the challenger is not left waiting, and the room goes on waiting.
bool MatchController::sendAnswerAndStart()
{
    Terms t;
    t.board = s_.p_SelectGame;
    t.boardName = host_.boardChoiceText();
    t.timeLimit = s_.p_TimeLimit;
    t.timeLimitMode = s_.p_TimeLimitMode;
    // Other boards keep the empty shape. Only boards 51 and 52 look theirs up, and a lookup that
    // gives no value refuses the challenge.
    std::optional<QString> shape = QString();
    if (s_.p_SelectGame == 51)
        shape = host_.customBoard(t.boardName);
    else if (s_.p_SelectGame == 52)
        shape = host_.specialBoard(t.boardName);
    // Clears the opponent and the session but not the play state, so the room is still RoomWaiting
    // after the refusal.
    auto refuse = [&] {
        host_.send(answerMessage(s_.p_SessionID, s_.p_JibunID, refusalText(), s_.p_HandleName, host_.ownAppId()));
        s_.p_AiteID.clear();
        s_.p_AiteName.clear();
        s_.p_AiteAppID.clear();
        s_.p_SessionID.clear();
        return false;
    };
    if (!shape || !playableBoard(s_.p_SelectGame))
        return refuse();
    t.boardShape = *shape;
    host_.setBattleBoard(t.boardName, t.boardShape);
    // The game starts before the answer goes out, so a board that does not
    // start is refused instead of leaving both sides in a match with no game.
    if (!host_.startGame(1, -1, s_.p_SelectGame)) {
        host_.resetGame();
        failedStart(QStringLiteral("盤面を用意できませんでした"));
        return refuse();
    }
    host_.send(answerMessage(s_.p_SessionID, s_.p_JibunID, termsText(t), s_.p_HandleName, host_.ownAppId()));
    // ownPiece is read after startGame, so the challenger gets the other colour: own 1 gives 2,
    // and own 2 gives 1.
    const int challenger = host_.ownPiece() == 1 ? 2 : 1;
    host_.send(startMessage(s_.p_SessionID, s_.p_JibunID, challenger));
    // In computer mode the computer gets a one-shot tick when it holds piece 2.
    if (s_.p_CPUCheck && host_.ownPiece() == 2)
        host_.startTimer(MatchTimer::Cpu, false);
    s_.p_GamePlayCheck = core::PlayState::Playing;
    host_.showPage(0);
    host_.focusChat();
    // Both repeat until sessionEnd stops them; lineCheckTick also stops its own timer once the
    // match is no longer played.
    host_.startTimer(MatchTimer::PendingMoves, true);
    host_.startTimer(MatchTimer::LineCheck, true);
    return true;
}

// Challenger side: the owner's answer to reversiClick's challenge.
void MatchController::battleCallRes(const QString &m)
{
    if (!accepts(Tag::TSO, m, view()))
        return;
    const QString terms = field(m, 4);
    std::optional<Terms> t;
    if (!isRefusal(terms)) {
        t = parseTerms(terms);
        // Terms with numbers out of range are dropped whole.
        if (!t)
            return;
    }
    // The challenge is answered either way, so the call flag is cleared before a refusal ends the
    // session.
    s_.p_TaisenCallCheck = false;
    s_.p_AiteName = peerText(field(m, 5));
    s_.p_AiteAppID = peerText(field(m, 6));
    host_.aiteRate(s_.p_AiteID);
    if (!t) {
        // A refusal ends the challenger's session while it is still in the lounge state, so no end
        // message goes out.
        sessionEnd();
        return;
    }
    s_.p_SelectGame = t->board;
    host_.setBattleBoard(t->boardName, t->boardShape);
    s_.p_TimeLimit = t->timeLimit;
    s_.p_TimeLimitMode = t->timeLimitMode;
}

void MatchController::battleStart(const QString &m)
{
    // Only a client in the lounge state takes a start; a second start during a match is ignored.
    if (s_.p_GamePlayCheck != core::PlayState::InLounge)
        return;
    // The notice is cleared before the acceptance test, so even a start that is dropped clears it.
    host_.setNotice(QString());
    if (!accepts(Tag::TSS, m, view()))
        return;
    const QString pieceText = field(m, 4);
    // Only the exact texts "1" and "2" name a colour.
    const int piece = pieceText == QStringLiteral("1") ? 1 : (pieceText == QStringLiteral("2") ? 2 : 0);
    if (piece == 0)
        return; // no colour to play: the start is dropped
    s_.p_GamePlayCheck = core::PlayState::Playing;
    host_.resetCpu();
    if (s_.p_CPUCheck && s_.p_CPUrandam)
        s_.p_CPULevel = host_.randomInRange(0, 12);
    if (!playableBoard(s_.p_SelectGame) || !host_.startGame(2, piece, s_.p_SelectGame)) {
        // Nobody is left in a match with no game: the owner hears the end.
        failedStart(QStringLiteral("盤面を用意できませんでした"));
        // The play state is already Playing here, so sessionEnd sends the end message.
        sessionEnd();
        return;
    }
    host_.showPage(0);
    host_.publishStatus(false);
    host_.setGameSwitchEnabled(true);
    host_.startTimer(MatchTimer::PendingMoves, true);
    host_.startTimer(MatchTimer::LineCheck, true);
}

void MatchController::battleEnd(const QString &m)
{
    if (!accepts(Tag::TSE, m, view()))
        return;
    // Only a board in 1..kMaxBoard had a game to reset and gets the end sound; the session ends in
    // every case.
    if (s_.p_SelectGame >= 1 && s_.p_SelectGame <= kMaxBoard) {
        host_.resetGame();
        host_.playSound(core::SoundNumber::MatchEnd);
    }
    sessionEnd();
    host_.setGameSwitchEnabled(false);
}

void MatchController::sessionEnd()
{
    // The end or spectator notice goes out first, while the session ID and play state still hold;
    // the reset below clears both.
    if (host_.connected()) {
        if (s_.p_GamePlayCheck == core::PlayState::Playing)
            sendEnd();
        else if (s_.p_GamePlayCheck == core::PlayState::Spectating && s_.p_SelectGame >= 1 &&
                 s_.p_SelectGame <= kMaxBoard)
            host_.send(chatMessage(s_.p_SessionID, s_.p_HandleName, host_.memberColor(),
                                   s_.p_HandleName + QStringLiteral("が観戦を終了します")));
    }
    host_.setRoomButtonDown(false);
    host_.setRoomButtonCaption(QStringLiteral("部屋を作る"));

    // Back to the defaults a new room starts from: no board, a 180-second limit, no call pending.
    s_.p_AiteID.clear();
    s_.p_AiteName.clear();
    s_.p_SessionID.clear();
    s_.p_BattleString.clear();
    s_.p_GamePlayCheck = core::PlayState::InLounge;
    s_.p_SelectGame = 0;
    s_.p_TimeLimit = 180;
    s_.p_TimeLimitMode = 0;
    s_.p_TaisenCallCheck = false;
    s_.p_kyoseiEndCheck = false;

    host_.showPage(1);
    host_.publishStatus(false);
    host_.clearChatLog();
    host_.setNotice(QString());
    s_.p_Aitenoban = false;
    host_.resetTimeBar();
    host_.stopTimer(MatchTimer::Replay);
    host_.resetGame();
    host_.setMachiuke(false);
    s_.p_AiteAppID.clear();
    s_.p_ResCheck = 0;
    host_.stopTimer(MatchTimer::AbortAnswer);
    host_.resetClock();
    host_.stopTimer(MatchTimer::PendingMoves);
    host_.setAlert(false);
    host_.clearQueues();
    host_.resetCpu();
    host_.stopTimer(MatchTimer::LineCheck);
    // Nothing of this match may act in the next one.
    host_.stopTimer(MatchTimer::LineCheckAnswer);
    host_.stopTimer(MatchTimer::GameEnd);
    host_.stopTimer(MatchTimer::Cpu);
    s_.p_GameEndCheck = false;
    s_.p_BattleTurnNoResCheck = true;
    // The end-of-match dialog and the opponent's abort question belong to
    // the session that has just ended.
    GameEndWindow::closeFor(*this);
    if (abortQuestion_) {
        // Marks the closer, so a question still queued in askLater is never shown, and a question
        // already shown can be taken down.
        abortQuestion_->close();
        abortQuestion_.reset();
    }
    // The only place the one-result flag is cleared, so a new session can have its result again.
    resultTaken_ = false;
    host_.redraw();
}

// ------------------------------------------------------------------ moves

void MatchController::cellAction(int cell, bool opponentsMove, int colour)
{
    // A cell equal to the last move taken from the network is not reported or sent again, and
    // nothing is reported or sent outside a played match.
    if (cell == s_.p_LastIndex || s_.p_GamePlayCheck != core::PlayState::Playing)
        return;
    host_.cpuPlay(cell, colour);
    // The computer answers the opponent's move on its one-shot tick; only the own moves go out on
    // the line.
    if (opponentsMove) {
        host_.startTimer(MatchTimer::Cpu, false);
        return;
    }
    // turnCount is still the move's turn here, which is the number battleMain on the other side
    // compares with its own.
    s_.p_BattleString = moveMessage(s_.p_SessionID, s_.p_JibunID, cell, host_.turnCount());
    host_.send(s_.p_BattleString);
}

void MatchController::battleMain(const QString &m)
{
    if (!accepts(Tag::TST, m, view()))
        return;
    // A message whose cell or turn does not parse is dropped whole.
    const auto cell = cellIndex(field(m, 4));
    const auto turn = turnNumber(field(m, 5));
    if (!cell || !turn)
        return;
    if (s_.p_GamePlayCheck == core::PlayState::Spectating) {
        // Spectators replay every move in arrival order, without the turn check.
        host_.appendReplay(*cell);
        return;
    }
    // Any valid move shows the opponent is still there, so a forced end set by a time-out is
    // lifted.
    s_.p_kyoseiEndCheck = false;
    if (*turn == host_.turnCount()) {
        // A move for the own turn is not the opponent's, whoever sent it.
        if (!opponentToMove())
            return;
        if (host_.playRemote(*cell)) {
            s_.p_LastIndex = *cell;
            return;
        }
    }
    // A move for another turn, or one the board would not take yet, waits in the queue for
    // pendingStep.
    queuePendingMove(host_.pendingMoves(), *turn, *cell, host_.turnCount());
}

void MatchController::pendingStep()
{
    if (s_.p_GamePlayCheck != core::PlayState::Playing)
        return;
    QStringList &queue = host_.pendingMoves();
    // One step per tick: entries that can never be played are dropped first;
    // an entry for a later turn does not hold up the one for this turn.
    if (dropDeadPendingMoves(queue, host_.turnCount()) > 0)
        return;
    const auto next = findPendingMove(queue, host_.turnCount());
    if (!next)
        return;
    if (!opponentToMove()) {
        // An entry for the own turn is never the opponent's move.
        if (!host_.boardBusy())
            queue.removeAt(*next);
        return;
    }
    const int cell = readPendingEntry(queue[*next])->cell;
    // Read before playRemote, since playing the move changes the board's state; the drop decision
    // uses the state before the attempt.
    const bool busy = host_.boardBusy();
    if (host_.playRemote(cell)) {
        s_.p_LastIndex = cell;
        queue.removeAt(*next);
    } else if (!busy) {
        // A free board refused it in its own turn: it would never be taken,
        // and the line check restores the move that was meant.
        queue.removeAt(*next);
    }
}

void MatchController::battleTurnNo(const QString &m)
{
    // Understood and never sent; nothing waits for it.
    (void)accepts(Tag::TSB, m, view());
}

// ------------------------------------------------------------------ line check

void MatchController::lineCheckTick()
{
    if (s_.p_GamePlayCheck != core::PlayState::Playing) {
        host_.stopTimer(MatchTimer::LineCheck);
        return;
    }
    host_.startTimer(MatchTimer::LineCheckAnswer, false);
    // Marks the question as automatic, so battleInfoRes stays silent when the answer comes.
    s_.p_PingSendCheck = true;
    host_.send(lineCheckMessage(s_.p_SessionID, s_.p_JibunID));
}

// The manual check does not set p_PingSendCheck, so its answer prints a confirmation, and the
// button stays off until checkButtonTimedOut.
void MatchController::lineCheckButton()
{
    if (host_.moveRecord().isEmpty() || s_.p_GamePlayCheck != core::PlayState::Playing) {
        host_.beep();
        return;
    }
    host_.startTimer(MatchTimer::LineCheckAnswer, false);
    host_.send(lineCheckMessage(s_.p_SessionID, s_.p_JibunID));
    host_.setCheckButtonEnabled(false);
    host_.startTimer(MatchTimer::CheckButton, false);
}

void MatchController::checkButtonTimedOut() { host_.setCheckButtonEnabled(true); }

// With no move recorded the answer carries no cell, which battleInfoRes reads as no move.
std::optional<int> MatchController::lastRecordCell() const
{
    const QVector<int> record = host_.moveRecord();
    if (record.isEmpty())
        return std::nullopt;
    return record.last();
}

void MatchController::battleInfo(const QString &m)
{
    if (!accepts(Tag::TSI, m, view()) || !host_.connected())
        return;
    // Answers with the last recorded move, so an opponent that missed it can play it from the
    // answer.
    host_.send(lineCheckAnswerMessage(s_.p_SessionID, s_.p_JibunID, lastRecordCell()));
}

void MatchController::battleInfoRes(const QString &m)
{
    if (!accepts(Tag::TSU, m, view()))
        return;
    // The opponent answered, whatever the cell field holds; an empty one
    // names no move and a bad one is not played.
    host_.stopTimer(MatchTimer::LineCheckAnswer);
    s_.p_kyoseiEndCheck = false;
    const auto cell = cellIndex(field(m, 4));
    if (cell && s_.p_GamePlayCheck == core::PlayState::Playing && opponentToMove() && host_.playRemote(*cell))
        s_.p_LastIndex = *cell;
    // The flag is left alone in computer mode; otherwise each answer resets it for the next
    // question.
    if (!s_.p_CPUCheck) {
        if (!s_.p_PingSendCheck)
            host_.msgPrint(QStringLiteral("相手を確認しました"), QString());
        s_.p_PingSendCheck = false;
    }
}

void MatchController::lineCheckTimedOut()
{
    if (s_.p_GamePlayCheck != core::PlayState::Playing)
        return;
    // With this set, endButton sends the end at once instead of opening the dialog.
    s_.p_kyoseiEndCheck = true;
    // In computer mode nobody is there to press the end button, so the session ends here.
    if (s_.p_CPUCheck) {
        sendEnd();
        host_.resetGame();
        sessionEnd();
        return;
    }
    host_.msgPrint(QStringLiteral("相手を確認できませんでした"),
                   QStringLiteral("終了ボタンを押してゲームを終了してください"));
}

// ------------------------------------------------------------------ ending

void MatchController::sendEnd() { host_.send(endMessage(s_.p_SessionID, s_.p_JibunID)); }

bool MatchController::leaveMatch()
{
    // The session itself is left as it is; whoever goes on ends it.
    if (s_.p_GamePlayCheck != core::PlayState::Playing || !host_.connected())
        return false;
    sendEnd();
    return true;
}

void MatchController::gameEnded(records::GameResult result, const QString &black, const QString &white,
                                const QString &record)
{
    // gameEndReport gives no value when this side is not the one to report, but the result is
    // written on both sides.
    if (const std::optional<QString> report = gameEndReport(result, host_.machiuke(), s_.p_SelectGame, s_.p_HandleName,
                                                            host_.ownAppId(), s_.p_AiteName, s_.p_AiteAppID,
                                                            recordPart(black, white, record)))
        host_.send(*report);
    host_.seisekiWrite(s_.p_AiteAppID, s_.p_AiteName, result);
}

void MatchController::clockTick(bool timedOut, int secondsLeft, bool limitCheck)
{
    if (timedOut && s_.p_GamePlayCheck == core::PlayState::Playing) {
        // A time-out counts as the own resignation, written with code 1 like endSheetResign; with
        // limitCheck false only the forced-end flag is set.
        if (limitCheck && claimResult()) {
            host_.send(stopMessage(s_.p_SessionID, s_.p_JibunID, true));
            host_.seisekiWrite(s_.p_AiteAppID, s_.p_AiteName, 1);
            if (!s_.p_CPUCheck)
                host_.msgPrint(QStringLiteral("時間切れのため「まいった」しました"), QString());
        }
        s_.p_kyoseiEndCheck = true;
    }
    // A time limit of 0 has no share to show: the bar stays empty.
    const int bar = s_.p_TimeLimit > 0 ? static_cast<int>(static_cast<long long>(secondsLeft) * 100 / s_.p_TimeLimit)
                                       : 0;
    host_.showRemaining(bar, QStringLiteral("残り") + QString::number(secondsLeft) + QStringLiteral("秒"));
}

void MatchController::battleStop(const QString &m)
{
    if (!accepts(Tag::TSM, m, view()))
        return;
    const QString code = field(m, 4);
    // After the first result a further resignation or abort request is noise.
    if (resultTaken_)
        return;
    // Code "1" is the opponent's resignation, written with result code 0; code "0" is an abort
    // request, and any other code is ignored.
    if (code == QStringLiteral("1")) {
        claimResult();
        QString part;
        if (host_.is8x8()) {
            // Black is piece 2, so own piece 1 means the own side plays white and the opponent's
            // name goes first.
            const bool ownWhite = host_.ownPiece() == 1;
            const QString black = ownWhite ? s_.p_AiteName : s_.p_HandleName;
            const QString white = ownWhite ? s_.p_HandleName : s_.p_AiteName;
            const QString record = host_.gameRecordString();
            if (host_.kifuMode() > 0)
                writeKifuGuarded(record, black + QChar(kTab) + white);
            part = recordPart(black, white, record);
        }
        host_.send(resultReport(s_.p_SelectGame, QStringLiteral("0"), s_.p_HandleName, host_.ownAppId(), s_.p_AiteName,
                                s_.p_AiteAppID, part));
        sendEnd();
        host_.seisekiWrite(s_.p_AiteAppID, s_.p_AiteName, 0);
        if (!s_.p_CPUCheck)
            host_.msgPrint(QStringLiteral("相手が「まいった」しました"), QString());
        return;
    }
    if (code != QStringLiteral("0"))
        return;
    if (s_.p_CPUCheck) {
        // The computer refuses an abort once more than 10 moves are recorded: with 8 moves it
        // accepts and ends, with 11 it asks to go on.
        if (host_.moveRecord().size() > 10) {
            host_.send(goOnMessage(s_.p_SessionID, s_.p_JibunID));
        } else {
            claimResult();
            sendEnd();
        }
        return;
    }
    // One question at a time, asked from the event loop; the answer counts
    // only for the session that asked it.
    if (abortQuestionOpen_)
        return;
    abortQuestionOpen_ = true;
    core::seams::Box box;
    box.icon = core::seams::BoxIcon::Note;
    box.message = QStringLiteral("相手が対戦中止を希望しています");
    box.buttons = {QStringLiteral("中止"), QStringLiteral("続行")};
    abortQuestion_ = std::make_shared<core::seams::BoxCloser>();
    box.closer = abortQuestion_;
    // The answer acts only in the same session, still played, with no result yet; button 0 accepts
    // and ends, any other value asks to go on.
    askLater(box, [this, sid = s_.p_SessionID, closer = abortQuestion_](int pressed) {
        abortQuestionOpen_ = false;
        // A newer question may have replaced this one; only its own closer is released.
        if (abortQuestion_ == closer)
            abortQuestion_.reset();
        if (s_.p_GamePlayCheck != core::PlayState::Playing || s_.p_SessionID != sid || resultTaken_)
            return;
        if (pressed == 0) {
            claimResult();
            sendEnd();
        } else {
            host_.send(goOnMessage(s_.p_SessionID, s_.p_JibunID));
        }
    });
}

void MatchController::battleGoOn(const QString &m)
{
    if (!accepts(Tag::TSA, m, view()))
        return;
    // Stops the answer timer that endSheetAbort started, so abortTimedOut does not end the match.
    host_.stopTimer(MatchTimer::AbortAnswer);
    host_.msgPrint(QStringLiteral("相手は対戦続行を希望しています"), QString());
    // The clock measures only the own turn.
    if (s_.p_GamePlayCheck == core::PlayState::Playing && !s_.p_Aitenoban)
        host_.resumeClock();
}

void MatchController::abortTimedOut()
{
    // Set even when no match is on; only a connected, played match gets the box and the end.
    s_.p_ResCheck = 1;
    if (host_.connected() && s_.p_GamePlayCheck == core::PlayState::Playing) {
        core::seams::Box box;
        box.icon = core::seams::BoxIcon::Caution;
        box.message = QStringLiteral("相手からの返事がありませんので対戦を終了します");
        // Runs from a timer and not the receive path, so the box is shown directly.
        host_.ask(box);
        sendEnd();
    }
}

void MatchController::gameEndTimedOut()
{
    // From here on endButton may end a finished game with the end message.
    s_.p_GameEndCheck = true;
    host_.setNotice(QStringLiteral("終了できます"));
    if (!s_.p_CPUCheck)
        return;
    // In computer mode the flow ends a finished or forced game itself and opens the dialog only
    // while the game still runs.
    if (s_.p_kyoseiEndCheck || resultTaken_) {
        sendEnd();
    } else if (host_.gameRunning()) {
        host_.pressLoungeSwitch();
        host_.showEndSheet();
    } else {
        sendEnd();
    }
}

// Returns true in every case; a state other than Playing or Spectating does nothing.
bool MatchController::endButton()
{
    if (s_.p_GamePlayCheck == core::PlayState::Playing) {
        if (s_.p_kyoseiEndCheck) {
            sendEnd();
        } else if (host_.gameRunning()) {
            // With the result in, the dialog has nothing left to offer.
            if (resultTaken_) {
                sendEnd();
            } else {
                host_.pressLoungeSwitch();
                host_.showEndSheet();
            }
        } else if (s_.p_GameEndCheck) {
            sendEnd();
        } else {
            host_.beep();
        }
    } else if (s_.p_GamePlayCheck == core::PlayState::Spectating) {
        host_.resetGame();
        sessionEnd();
    }
    return true;
}

void MatchController::kaisenTimeOut(const QString &m)
{
    if (!accepts(Tag::TSD, m, view()))
        return;
    // The computer ends the match at once; a person sees the notice first and the end goes out
    // after OK.
    if (s_.p_CPUCheck) {
        sendEnd();
        return;
    }
    // The relay does not mark who sent the notice, so anyone can repeat it:
    // one box at a time, opened from the event loop.
    if (noticeOpen_)
        return;
    noticeOpen_ = true;
    core::seams::Box box;
    box.icon = core::seams::BoxIcon::Note;
    box.message = field(m, 3).left(kMaxNoticeLength); // shown as plain text by the presenter
    box.buttons = {QStringLiteral("OK")};
    // The end goes out only if the same session is still being played when the box closes.
    askLater(box, [this, sid = s_.p_SessionID](int) {
        noticeOpen_ = false;
        if (s_.p_GamePlayCheck == core::PlayState::Playing && s_.p_SessionID == sid)
            sendEnd();
    });
}

void MatchController::windowActiv(const QString &m)
{
    if (!accepts(Tag::TSF, m, view()))
        return;
    const QString flag = field(m, 4);
    // Texts other than "1" and "0" leave the alert as it is.
    if (flag == QStringLiteral("1"))
        host_.setAlert(true);
    else if (flag == QStringLiteral("0"))
        host_.setAlert(false);
}

// ------------------------------------------------------------------ the dialog

void MatchController::endSheetOpened() { host_.stopClock(); }

// A request, not a result: claimResult is not called, and the opponent's go-on or abortTimedOut
// settles it.
void MatchController::endSheetAbort()
{
    if (s_.p_GamePlayCheck != core::PlayState::Playing)
        return;
    host_.send(stopMessage(s_.p_SessionID, s_.p_JibunID, false));
    host_.startTimer(MatchTimer::AbortAnswer, false);
}

void MatchController::endSheetResign()
{
    // claimResult makes a second resignation, or one after another result, do nothing.
    if (s_.p_GamePlayCheck != core::PlayState::Playing || !claimResult())
        return;
    host_.send(stopMessage(s_.p_SessionID, s_.p_JibunID, true));
    host_.seisekiWrite(s_.p_AiteAppID, s_.p_AiteName, 1);
}

void MatchController::endSheetCancel()
{
    // After the match ended meanwhile there is no clock to run.
    if (s_.p_GamePlayCheck == core::PlayState::Playing && !s_.p_Aitenoban)
        host_.resumeClock();
}

// Runs on every close of the dialog, however it comes, and returns to the game page.
void MatchController::endSheetClosed()
{
    host_.pressGameSwitch();
    host_.redraw();
}

// ------------------------------------------------------------------ rooms

void MatchController::refuse(const QString &message)
{
    core::seams::Box box;
    box.icon = core::seams::BoxIcon::Caution;
    box.message = message;
    host_.ask(box);
}

void MatchController::taisenmachi(const RoomRow *selected, bool shift)
{
    // During a match or while watching, the click is undone by flipping the button back.
    if (s_.p_GamePlayCheck == core::PlayState::Playing || s_.p_GamePlayCheck == core::PlayState::Spectating) {
        host_.setRoomButtonDown(!host_.roomButtonDown());
        return;
    }
    s_.p_TimeLimit = host_.prefTimeLimit();
    s_.p_TimeLimitMode = host_.prefTimeLimitMode();
    host_.setRoomButtonCaption(QStringLiteral("部屋取り消し"));
    // A second click on a waiting room cancels it.
    if (s_.p_GamePlayCheck == core::PlayState::RoomWaiting) {
        sessionEnd();
        return;
    }
    if (selected) {
        reversiClick(selected);
        host_.setRoomButtonDown(true);
        return;
    }
    if (host_.roomButtonDown()) {
        // A board name with no number keeps the board already chosen.
        const int board = host_.boardNumber(host_.boardChoiceText());
        if (board > 0)
            s_.p_SelectGame = board;
        s_.p_GamePlayCheck = core::PlayState::RoomWaiting;
        host_.setMachiuke(true);
    } else {
        // The button went up without a room waiting, so whatever session is open ends.
        sessionEnd();
    }
    host_.publishStatus(shift);
}

void MatchController::reversiClick(const RoomRow *row)
{
    // Each of these states keeps the click from acting on a row; an own room with a chosen board
    // also counts as busy.
    if (s_.p_GamePlayCheck == core::PlayState::RoomWaiting) {
        refuse(QStringLiteral("部屋を取り消してください"));
        return;
    }
    if (s_.p_GamePlayCheck == core::PlayState::Playing) {
        host_.beep();
        return;
    }
    if (s_.p_GamePlayCheck == core::PlayState::Spectating)
        return;
    if (s_.p_SelectGame != 0) {
        refuse(QStringLiteral("部屋を取り消してください"));
        return;
    }
    if (!row)
        return;
    const QString &state = (*row)[3];
    // Row state "2" sends a watch request under that row's session ID; state "1" sends a challenge
    // to the row's member; other states do nothing.
    if (state == QStringLiteral("2")) {
        s_.p_SessionID = (*row)[6];
        host_.publishStatus(false);
        host_.send(watchRequestMessage(s_.p_SessionID, s_.p_JibunID, s_.p_HandleName));
    } else if (state == QStringLiteral("1")) {
        // Only one challenge at a time; battleCallRes clears the flag when the answer comes.
        if (s_.p_TaisenCallCheck) {
            refuse(QStringLiteral("対戦呼びかけ中です"));
            return;
        }
        s_.p_TaisenCallCheck = true;
        s_.p_AiteID = (*row)[2];
        s_.p_SessionID = sessionId(s_.p_AiteID, s_.p_JibunID);
        host_.publishStatus(false);
        host_.send(challengeMessage(s_.p_AiteID, s_.p_SelectGame, s_.p_JibunID, s_.p_HandleName, host_.ownAppId()));
    }
}

} // namespace match
