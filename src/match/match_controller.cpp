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

bool playableBoard(int board) { return board >= 1 && board <= kMaxPlayableBoard; }

} // namespace

MatchController::MatchController(SessionFields fields, MatchHost &host) : s_(fields), host_(host) {}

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
    const int toMove = host_.turnCount() % 2 == 0 ? 2 : 1;
    return toMove != host_.ownPiece();
}

void MatchController::askLater(const core::seams::Box &box, std::function<void(int)> then)
{
    std::weak_ptr<int> alive = alive_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive, box, then = std::move(then)] {
            core::errors::guard([&] {
                if (alive.expired())
                    return;
                // A box whose owner ended before its turn came is never shown.
                const int pressed = box.closer && box.closer->closed() ? -1 : host_.ask(box);
                if (!alive.expired())
                    then(pressed);
            });
        },
        Qt::QueuedConnection);
}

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

SessionView MatchController::view() const
{
    SessionView v;
    v.playState = s_.playState;
    v.sessionId = s_.sessionId;
    v.ownId = s_.jibunId;
    v.aiteId = s_.aiteId;
    v.challengePending = s_.taisenCallCheck;
    v.board = s_.selectGame;
    return v;
}

void MatchController::dispatch(const QString &m)
{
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
    if (!accepts(Tag::TSR, m, view()))
        return;
    s_.aiteId = peerId(field(m, 4));
    if (s_.aiteId.isEmpty())
        return;
    s_.aiteName = peerText(field(m, 5));
    s_.aiteAppId = peerText(field(m, 6));
    s_.sessionId = sessionId(s_.jibunId, s_.aiteId);
    s_.timeLimit = host_.prefTimeLimit();
    s_.timeLimitMode = host_.prefTimeLimitMode();
    host_.aiteRate(s_.aiteId);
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
    t.board = s_.selectGame;
    t.boardName = host_.boardChoiceText();
    t.timeLimit = s_.timeLimit;
    t.timeLimitMode = s_.timeLimitMode;
    std::optional<QString> shape = QString();
    if (s_.selectGame == 51)
        shape = host_.customBoard(t.boardName);
    else if (s_.selectGame == 52)
        shape = host_.specialBoard(t.boardName);
    auto refuse = [&] {
        host_.send(answerMessage(s_.sessionId, s_.jibunId, refusalText(), s_.handleName, host_.ownAppId()));
        s_.aiteId.clear();
        s_.aiteName.clear();
        s_.aiteAppId.clear();
        s_.sessionId.clear();
        return false;
    };
    if (!shape || !playableBoard(s_.selectGame))
        return refuse();
    t.boardShape = *shape;
    host_.setBattleBoard(t.boardName, t.boardShape);
    // The game starts before the answer goes out, so a board that does not
    // start is refused instead of leaving both sides in a match with no game.
    if (!host_.startGame(1, -1, s_.selectGame)) {
        host_.resetGame();
        failedStart(QStringLiteral("盤面を用意できませんでした"));
        return refuse();
    }
    host_.send(answerMessage(s_.sessionId, s_.jibunId, termsText(t), s_.handleName, host_.ownAppId()));
    const int challenger = host_.ownPiece() == 1 ? 2 : 1;
    host_.send(startMessage(s_.sessionId, s_.jibunId, challenger));
    if (s_.cpuCheck && host_.ownPiece() == 2)
        host_.startTimer(MatchTimer::Cpu, false);
    s_.playState = core::PlayState::Playing;
    host_.showPage(0);
    host_.focusChat();
    host_.startTimer(MatchTimer::PendingMoves, true);
    host_.startTimer(MatchTimer::LineCheck, true);
    return true;
}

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
    s_.taisenCallCheck = false;
    s_.aiteName = peerText(field(m, 5));
    s_.aiteAppId = peerText(field(m, 6));
    host_.aiteRate(s_.aiteId);
    if (!t) {
        sessionEnd();
        return;
    }
    s_.selectGame = t->board;
    host_.setBattleBoard(t->boardName, t->boardShape);
    s_.timeLimit = t->timeLimit;
    s_.timeLimitMode = t->timeLimitMode;
}

void MatchController::battleStart(const QString &m)
{
    if (s_.playState != core::PlayState::InLounge)
        return;
    host_.setNotice(QString());
    if (!accepts(Tag::TSS, m, view()))
        return;
    const QString pieceText = field(m, 4);
    const int piece = pieceText == QStringLiteral("1") ? 1 : (pieceText == QStringLiteral("2") ? 2 : 0);
    if (piece == 0)
        return; // no colour to play: the start is dropped
    s_.playState = core::PlayState::Playing;
    host_.resetCpu();
    if (s_.cpuCheck && s_.cpuRandam)
        s_.cpuLevel = host_.randomInRange(0, 12);
    if (!playableBoard(s_.selectGame) || !host_.startGame(2, piece, s_.selectGame)) {
        // Nobody is left in a match with no game: the owner hears the end.
        failedStart(QStringLiteral("盤面を用意できませんでした"));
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
    if (s_.selectGame >= 1 && s_.selectGame <= kMaxBoard) {
        host_.resetGame();
        host_.playSound(core::SoundNumber::MatchEnd);
    }
    sessionEnd();
    host_.setGameSwitchEnabled(false);
}

void MatchController::sessionEnd()
{
    if (host_.connected()) {
        if (s_.playState == core::PlayState::Playing)
            host_.send(endMessage(s_.sessionId, s_.jibunId));
        else if (s_.playState == core::PlayState::Spectating && s_.selectGame >= 1 && s_.selectGame <= kMaxBoard)
            host_.send(chatMessage(s_.sessionId, s_.handleName, host_.memberColor(),
                                   s_.handleName + QStringLiteral("が観戦を終了します")));
    }
    host_.setRoomButtonDown(false);
    host_.setRoomButtonCaption(QStringLiteral("部屋を作る"));

    s_.aiteId.clear();
    s_.aiteName.clear();
    s_.sessionId.clear();
    s_.battleString.clear();
    s_.playState = core::PlayState::InLounge;
    s_.selectGame = 0;
    s_.timeLimit = 180;
    s_.timeLimitMode = 0;
    s_.taisenCallCheck = false;
    s_.kyoseiEndCheck = false;

    host_.showPage(1);
    host_.publishStatus(false);
    host_.clearChatLog();
    host_.setNotice(QString());
    s_.aitenoban = false;
    host_.resetTimeBar();
    host_.stopTimer(MatchTimer::Replay);
    host_.resetGame();
    host_.setMachiuke(false);
    s_.aiteAppId.clear();
    s_.resCheck = 0;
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
    s_.gameEndCheck = false;
    // The end-of-match dialog and the opponent's abort question belong to
    // the session that has just ended.
    GameEndWindow::closeFor(*this);
    if (abortQuestion_) {
        abortQuestion_->close();
        abortQuestion_.reset();
    }
    resultTaken_ = false;
    host_.redraw();
}

// ------------------------------------------------------------------ moves

void MatchController::cellAction(int cell, bool opponentsMove, int colour)
{
    if (cell == s_.lastIndex || s_.playState != core::PlayState::Playing)
        return;
    host_.cpuPlay(cell, colour);
    if (opponentsMove) {
        host_.startTimer(MatchTimer::Cpu, false);
        return;
    }
    s_.battleString = moveMessage(s_.sessionId, s_.jibunId, cell, host_.turnCount());
    host_.send(s_.battleString);
}

void MatchController::battleMain(const QString &m)
{
    if (!accepts(Tag::TST, m, view()))
        return;
    const auto cell = cellIndex(field(m, 4));
    const auto turn = turnNumber(field(m, 5));
    if (!cell || !turn)
        return;
    if (s_.playState == core::PlayState::Spectating) {
        host_.appendReplay(*cell);
        return;
    }
    s_.kyoseiEndCheck = false;
    if (*turn == host_.turnCount()) {
        // A move for the own turn is not the opponent's, whoever sent it.
        if (!opponentToMove())
            return;
        if (host_.playRemote(*cell)) {
            s_.lastIndex = *cell;
            return;
        }
    }
    queuePendingMove(host_.pendingMoves(), *turn, *cell, host_.turnCount());
}

void MatchController::pendingStep()
{
    if (s_.playState != core::PlayState::Playing)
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
    const bool busy = host_.boardBusy();
    if (host_.playRemote(cell)) {
        s_.lastIndex = cell;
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
    if (s_.playState != core::PlayState::Playing) {
        host_.stopTimer(MatchTimer::LineCheck);
        return;
    }
    host_.startTimer(MatchTimer::LineCheckAnswer, false);
    s_.pingSendCheck = true;
    host_.send(lineCheckMessage(s_.sessionId, s_.jibunId));
}

void MatchController::lineCheckButton()
{
    if (host_.moveRecord().isEmpty() || s_.playState != core::PlayState::Playing) {
        host_.beep();
        return;
    }
    host_.startTimer(MatchTimer::LineCheckAnswer, false);
    host_.send(lineCheckMessage(s_.sessionId, s_.jibunId));
    host_.setCheckButtonEnabled(false);
    host_.startTimer(MatchTimer::CheckButton, false);
}

void MatchController::checkButtonTimedOut() { host_.setCheckButtonEnabled(true); }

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
    host_.send(lineCheckAnswerMessage(s_.sessionId, s_.jibunId, lastRecordCell()));
}

void MatchController::battleInfoRes(const QString &m)
{
    if (!accepts(Tag::TSU, m, view()))
        return;
    // The opponent answered, whatever the cell field holds; an empty one
    // names no move and a bad one is not played.
    host_.stopTimer(MatchTimer::LineCheckAnswer);
    s_.kyoseiEndCheck = false;
    const auto cell = cellIndex(field(m, 4));
    if (cell && s_.playState == core::PlayState::Playing && opponentToMove() && host_.playRemote(*cell))
        s_.lastIndex = *cell;
    if (!s_.cpuCheck) {
        if (!s_.pingSendCheck)
            host_.msgPrint(QStringLiteral("相手を確認しました"), QString());
        s_.pingSendCheck = false;
    }
}

void MatchController::lineCheckTimedOut()
{
    if (s_.playState != core::PlayState::Playing)
        return;
    s_.kyoseiEndCheck = true;
    if (s_.cpuCheck) {
        sendEnd();
        host_.resetGame();
        sessionEnd();
        return;
    }
    host_.msgPrint(QStringLiteral("相手を確認できませんでした"),
                   QStringLiteral("終了ボタンを押してゲームを終了してください"));
}

// ------------------------------------------------------------------ ending

void MatchController::sendEnd() { host_.send(endMessage(s_.sessionId, s_.jibunId)); }

void MatchController::gameEnded(records::GameResult result, const QString &black, const QString &white,
                                const QString &record)
{
    if (const std::optional<QString> report = gameEndReport(result, host_.machiuke(), s_.selectGame, s_.handleName,
                                                            host_.ownAppId(), s_.aiteName, s_.aiteAppId,
                                                            recordPart(black, white, record)))
        host_.send(*report);
    host_.seisekiWrite(s_.aiteAppId, s_.aiteName, result);
}

void MatchController::clockTick(bool timedOut, int secondsLeft, bool limitCheck)
{
    if (timedOut && s_.playState == core::PlayState::Playing) {
        if (limitCheck && claimResult()) {
            host_.send(stopMessage(s_.sessionId, s_.jibunId, true));
            host_.seisekiWrite(s_.aiteAppId, s_.aiteName, 1);
            if (!s_.cpuCheck)
                host_.msgPrint(QStringLiteral("時間切れのため「まいった」しました"), QString());
        }
        s_.kyoseiEndCheck = true;
    }
    // A time limit of 0 has no share to show: the bar stays empty.
    const int bar = s_.timeLimit > 0 ? static_cast<int>(static_cast<long long>(secondsLeft) * 100 / s_.timeLimit) : 0;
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
    if (code == QStringLiteral("1")) {
        claimResult();
        QString part;
        if (host_.is8x8()) {
            const bool ownWhite = host_.ownPiece() == 1;
            const QString black = ownWhite ? s_.aiteName : s_.handleName;
            const QString white = ownWhite ? s_.handleName : s_.aiteName;
            const QString record = host_.gameRecordString();
            if (host_.kifuMode() > 0)
                writeKifuGuarded(record, black + QChar(kTab) + white);
            part = recordPart(black, white, record);
        }
        host_.send(resultReport(s_.selectGame, QStringLiteral("0"), s_.handleName, host_.ownAppId(), s_.aiteName,
                                s_.aiteAppId, part));
        sendEnd();
        host_.seisekiWrite(s_.aiteAppId, s_.aiteName, 0);
        if (!s_.cpuCheck)
            host_.msgPrint(QStringLiteral("相手が「まいった」しました"), QString());
        return;
    }
    if (code != QStringLiteral("0"))
        return;
    if (s_.cpuCheck) {
        if (host_.moveRecord().size() > 10) {
            host_.send(goOnMessage(s_.sessionId, s_.jibunId));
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
    askLater(box, [this, sid = s_.sessionId, closer = abortQuestion_](int pressed) {
        abortQuestionOpen_ = false;
        if (abortQuestion_ == closer)
            abortQuestion_.reset();
        if (s_.playState != core::PlayState::Playing || s_.sessionId != sid || resultTaken_)
            return;
        if (pressed == 0) {
            claimResult();
            sendEnd();
        } else {
            host_.send(goOnMessage(s_.sessionId, s_.jibunId));
        }
    });
}

void MatchController::battleGoOn(const QString &m)
{
    if (!accepts(Tag::TSA, m, view()))
        return;
    host_.stopTimer(MatchTimer::AbortAnswer);
    host_.msgPrint(QStringLiteral("相手は対戦続行を希望しています"), QString());
    // The clock measures only the own turn.
    if (s_.playState == core::PlayState::Playing && !s_.aitenoban)
        host_.resumeClock();
}

void MatchController::abortTimedOut()
{
    s_.resCheck = 1;
    if (host_.connected() && s_.playState == core::PlayState::Playing) {
        core::seams::Box box;
        box.icon = core::seams::BoxIcon::Caution;
        box.message = QStringLiteral("相手からの返事がありませんので対戦を終了します");
        host_.ask(box);
        sendEnd();
    }
}

void MatchController::gameEndTimedOut()
{
    s_.gameEndCheck = true;
    host_.setNotice(QStringLiteral("終了できます"));
    if (!s_.cpuCheck)
        return;
    if (s_.kyoseiEndCheck || resultTaken_) {
        sendEnd();
    } else if (host_.gameRunning()) {
        host_.pressLoungeSwitch();
        host_.showEndSheet();
    } else {
        sendEnd();
    }
}

bool MatchController::endButton()
{
    if (s_.playState == core::PlayState::Playing) {
        if (s_.kyoseiEndCheck) {
            sendEnd();
        } else if (host_.gameRunning()) {
            // With the result in, the dialog has nothing left to offer.
            if (resultTaken_) {
                sendEnd();
            } else {
                host_.pressLoungeSwitch();
                host_.showEndSheet();
            }
        } else if (s_.gameEndCheck) {
            sendEnd();
        } else {
            host_.beep();
        }
    } else if (s_.playState == core::PlayState::Spectating) {
        host_.resetGame();
        sessionEnd();
    }
    return true;
}

void MatchController::kaisenTimeOut(const QString &m)
{
    if (!accepts(Tag::TSD, m, view()))
        return;
    if (s_.cpuCheck) {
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
    askLater(box, [this, sid = s_.sessionId](int) {
        noticeOpen_ = false;
        if (s_.playState == core::PlayState::Playing && s_.sessionId == sid)
            sendEnd();
    });
}

void MatchController::windowActiv(const QString &m)
{
    if (!accepts(Tag::TSF, m, view()))
        return;
    const QString flag = field(m, 4);
    if (flag == QStringLiteral("1"))
        host_.setAlert(true);
    else if (flag == QStringLiteral("0"))
        host_.setAlert(false);
}

// ------------------------------------------------------------------ the dialog

void MatchController::endSheetOpened() { host_.stopClock(); }

void MatchController::endSheetAbort()
{
    if (s_.playState != core::PlayState::Playing)
        return;
    host_.send(stopMessage(s_.sessionId, s_.jibunId, false));
    host_.startTimer(MatchTimer::AbortAnswer, false);
}

void MatchController::endSheetResign()
{
    if (s_.playState != core::PlayState::Playing || !claimResult())
        return;
    host_.send(stopMessage(s_.sessionId, s_.jibunId, true));
    host_.seisekiWrite(s_.aiteAppId, s_.aiteName, 1);
}

void MatchController::endSheetCancel()
{
    // After the match ended meanwhile there is no clock to run.
    if (s_.playState == core::PlayState::Playing && !s_.aitenoban)
        host_.resumeClock();
}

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
    if (s_.playState == core::PlayState::Playing || s_.playState == core::PlayState::Spectating) {
        host_.setRoomButtonDown(!host_.roomButtonDown());
        return;
    }
    s_.timeLimit = host_.prefTimeLimit();
    s_.timeLimitMode = host_.prefTimeLimitMode();
    host_.setRoomButtonCaption(QStringLiteral("部屋取り消し"));
    if (s_.playState == core::PlayState::RoomWaiting) {
        sessionEnd();
        return;
    }
    if (selected) {
        reversiClick(selected);
        host_.setRoomButtonDown(true);
        return;
    }
    if (host_.roomButtonDown()) {
        const int board = host_.boardNumber(host_.boardChoiceText());
        if (board > 0)
            s_.selectGame = board;
        s_.playState = core::PlayState::RoomWaiting;
        host_.setMachiuke(true);
    } else {
        sessionEnd();
    }
    host_.publishStatus(shift);
}

void MatchController::reversiClick(const RoomRow *row)
{
    if (s_.playState == core::PlayState::RoomWaiting) {
        refuse(QStringLiteral("部屋を取り消してください"));
        return;
    }
    if (s_.playState == core::PlayState::Playing) {
        host_.beep();
        return;
    }
    if (s_.playState == core::PlayState::Spectating)
        return;
    if (s_.selectGame != 0) {
        refuse(QStringLiteral("部屋を取り消してください"));
        return;
    }
    if (!row)
        return;
    const QString &state = (*row)[3];
    if (state == QStringLiteral("2")) {
        s_.sessionId = (*row)[6];
        host_.publishStatus(false);
        host_.send(watchRequestMessage(s_.sessionId, s_.jibunId, s_.handleName));
    } else if (state == QStringLiteral("1")) {
        if (s_.taisenCallCheck) {
            refuse(QStringLiteral("対戦呼びかけ中です"));
            return;
        }
        s_.taisenCallCheck = true;
        s_.aiteId = (*row)[2];
        s_.sessionId = sessionId(s_.aiteId, s_.jibunId);
        host_.publishStatus(false);
        host_.send(challengeMessage(s_.aiteId, s_.selectGame, s_.jibunId, s_.handleName, host_.ownAppId()));
    }
}

} // namespace match
