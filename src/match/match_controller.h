#pragma once
// The match flow of one client: the own room and the challenge, the owner's
// answer and the start with the colour draw, moves sent once with their turn
// numbers, the pending-move queue, the line check and its answer time, the
// turn clock's time-out, resignation, abort by agreement, the end button,
// the lounge server's notice, the result report and the session end.
//
// The controller owns the session (match::Session) and is its one writer:
// the window and the board read it, and what they learn (the log-in, the
// computer mode, the board's turns) they tell the controller. It reaches the
// board, the timers, the connection and the screen through a MatchHost.
// Beside the session it keeps what guards a session against a hostile
// lounge member: the one-result flag and the boxes still open. The main
// window is the production host; the tests run two controllers with hosts
// of their own against the scripted lounge, in one process.

#include "match/match_messages.h"
#include "match/room_list.h"
#include "match/session.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

struct MatchSessionAccess;

namespace core::seams {
struct Box;
class BoxCloser;
} // namespace core::seams

namespace match {

// The window's timers that belong to a match.
enum class MatchTimer {
    PendingMoves,    // TaskCashTimer1, 1000 ms
    LineCheck,       // TaisenTimeOutTimer, 60000 ms
    LineCheckAnswer, // AitekakuninTimeOutTimer, 30000 ms
    AbortAnswer,     // ResCheckTimer, 30000 ms
    GameEnd,         // GameEndCheckTimer, 8000 ms
    CheckButton,     // Timer3, 5000 ms
    Cpu,             // CPUTimer, 1000 ms
    Replay,          // ReplayTimer1, 500 ms
};

class MatchHost {
public:
    virtual ~MatchHost() = default;

    // --- lounge connection --------------------------------------------------------
    virtual bool connected() const = 0;
    virtual void send(const QString &data) = 0;
    // The own name colour as the lounge knows it.
    virtual QString memberColor() const = 0;

    // --- timers ---------------------------------------------------------------------
    virtual void startTimer(MatchTimer timer, bool repeating) = 0;
    virtual void stopTimer(MatchTimer timer) = 0;

    // --- game model and board -------------------------------------------------------
    virtual int turnCount() const = 0;
    virtual QVector<int> moveRecord() const = 0;
    virtual bool gameRunning() const = 0; // p_StartCheck
    virtual bool is8x8() const = 0;
    virtual int ownPiece() const = 0;
    virtual bool machiuke() const = 0;
    virtual void setMachiuke(bool on) = 0;
    // Plays a cell for the side to move as a move from the network, a queue
    // or an answer; true when the move was made.
    virtual bool playRemote(int cell) = 0;
    // The board is in its pause between two turns and takes no move yet.
    virtual bool boardBusy() const = 0;
    // The lounge game start (MP_ReversiStart); false when nothing started.
    virtual bool startGame(int role, int piece, int board) = 0;
    virtual void resetGame() = 0;
    virtual void setBattleBoard(const QString &name, const QString &shape) = 0;
    // The board choice's text and the board number of a name (0 none).
    virtual QString boardChoiceText() const = 0;
    virtual int boardNumber(const QString &name) const = 0;
    virtual std::optional<QString> customBoard(const QString &name) const = 0;
    virtual std::optional<QString> specialBoard(const QString &name) const = 0;
    // The pending-move queue ("turn,cell" entries) and the replay queue.
    virtual QStringList &pendingMoves() = 0;
    virtual void appendReplay(int cell) = 0;
    virtual void clearQueues() = 0;

    // --- turn clock -----------------------------------------------------------------
    virtual void stopClock() = 0;
    // Running again, repeating, from the time it had counted.
    virtual void resumeClock() = 0;
    virtual void resetClock() = 0;
    // The remaining-time bar (0..100) and label.
    virtual void showRemaining(int barValue, const QString &label) = 0;

    // --- settings and records -------------------------------------------------------
    virtual QString ownAppId() const = 0;
    virtual int prefTimeLimit() const = 0;
    virtual int prefTimeLimitMode() const = 0;
    virtual int kifuMode() const = 0; // game-record saving mode
    virtual QString gameRecordString() = 0;
    virtual void kifuWrite(const QString &record, const QString &players) = 0;
    virtual void seisekiWrite(const QString &aiteAppId, const QString &aiteName, int resultCode) = 0;
    // Sets the opponent's rating from the member table.
    virtual void aiteRate(const QString &memberId) = 0;
    virtual int randomInRange(int lo, int hi) = 0;

    // --- computer player --------------------------------------------------------------
    virtual void cpuPlay(int cell, int colour) = 0;
    // Stops a running search and resets the computer player.
    virtual void resetCpu() = 0;

    // --- screen -----------------------------------------------------------------------
    virtual void publishStatus(bool hide) = 0;
    virtual void showPage(int page) = 0;
    virtual void focusChat() = 0;
    virtual void setRoomButtonDown(bool down) = 0;
    virtual bool roomButtonDown() const = 0;
    virtual void setRoomButtonCaption(const QString &caption) = 0;
    virtual void setGameSwitchEnabled(bool on) = 0; // the lounge page's "切替"
    virtual void pressGameSwitch() = 0;             // lounge page's "切替": to the game page
    virtual void pressLoungeSwitch() = 0;           // game page's "切替": to the lounge page
    virtual void clearChatLog() = 0;
    virtual void setNotice(const QString &text) = 0; // the red label, made visible
    virtual void setAlert(bool visible) = 0;         // "! ! ! !"
    virtual void resetTimeBar() = 0;                 // hidden, maximum 0, value 100
    virtual void setCheckButtonEnabled(bool on) = 0;
    virtual void showEndSheet() = 0;
    virtual void redraw() = 0;
    virtual void playSound(int number) = 0;
    virtual void beep() = 0;
    virtual void msgPrint(const QString &message, const QString &explanation) = 0;
    // A modal box; the index of the pressed button.
    virtual int ask(const core::seams::Box &box) = 0;

    // --- messages of other parts (chat, spectating, boards, ranking) ---------------
    virtual void otherMessage(Tag tag, const QString &message) = 0;
};

class MatchController {
public:
    explicit MatchController(MatchHost &host);

    // The session, for reading. The match flow (this class and Spectate)
    // writes it; tests set one up through tests/support/session_access.h.
    const Session &session() const { return s_; }

    // --- what the window and the board tell the session ------------------------
    // The handle the log-in goes out under (also a computer account's name).
    void useHandle(const QString &name);
    // The lounge server gave this client its member ID.
    void loggedIn(const QString &memberId);
    // The lounge connection is gone: no session and no own member ID.
    void loggedOut();
    // The computer plays this account at a level (0: a new random level for
    // every match), or no longer does.
    void computerOn(int level);
    void computerOff();
    // The board choice moved the own open room to another board.
    void roomBoardChosen(int board);
    // The board was cleared for a new game or a reset: no game end and no
    // move from the network of this game yet.
    void boardCleared();
    // The turn changed hands on the board: the opponent's when true.
    void turnBegan(bool opponentsTurn);

    // The dispatcher: every relayed data message that is not chat.
    void dispatch(const QString &message);

    // Handlers by tag (each tests acceptance itself).
    void battleMain(const QString &m);    // TST
    void windowActiv(const QString &m);   // TSF
    void battleTurnNo(const QString &m);  // TSB
    void battleInfo(const QString &m);    // TSI
    void battleInfoRes(const QString &m); // TSU
    void battleCall(const QString &m);    // TSR
    void battleCallRes(const QString &m); // TSO
    void battleStart(const QString &m);   // TSS
    void battleEnd(const QString &m);     // TSE
    void battleStop(const QString &m);    // TSM
    void battleGoOn(const QString &m);    // TSA
    void kaisenTimeOut(const QString &m); // TSD (the whole message)

    // Ends whatever session is open; callable in every play state.
    void sessionEnd();
    // This client is going (its window closes, or an error is being
    // reported) with a match on: tells the opponent the match is over, and
    // leaves the rest of the session end to whoever goes on. False, sending
    // nothing, when no match is played or the lounge is not connected.
    bool leaveMatch();

    // A game of the match ended on the board with this side's result (the
    // players' names and record empty off the 8x8 board): reports it to the
    // lounge when this side is the one to, and records it.
    void gameEnded(records::GameResult result, const QString &black, const QString &white, const QString &record);

    // A cell accepted a move, before its disc is placed (the turn number is
    // still the move's): reports it to the computer player and sends it when
    // it is this client's own.
    void cellAction(int cell, bool opponentsMove, int colour);

    // Timer actions.
    void pendingStep();         // TaskCashTimer1
    void lineCheckTick();       // TaisenTimeOutTimer
    void lineCheckTimedOut();   // AitekakuninTimeOutTimer
    void abortTimedOut();       // ResCheckTimer
    void gameEndTimedOut();     // GameEndCheckTimer
    void checkButtonTimedOut(); // Timer3
    // One tick of the turn clock.
    void clockTick(bool timedOut, int secondsLeft, bool limitCheck);

    // Controls.
    void lineCheckButton(); // the opponent-check button
    bool endButton();       // the end button on the board picture
    // The create-room toggle after the click has flipped it; `selected` is
    // the room list's selected row, if any.
    void taisenmachi(const RoomRow *selected, bool shift);
    // Acts on the selected room-list row: challenge or watch request.
    void reversiClick(const RoomRow *selected);

    // The end-of-match dialog.
    void endSheetOpened();
    void endSheetAbort();
    void endSheetResign();
    void endSheetCancel();
    void endSheetClosed();

    // The session state as the acceptance rule reads it.
    SessionView view() const;

    // One result per session: the first caller (game over on the board,
    // time-out, resignation either way, abort accepted) gets true and sets
    // the flag; every later one gets false until the session ends.
    bool claimResult();
    bool resultTaken() const { return resultTaken_; }

private:
    friend class Spectate;
    friend struct ::MatchSessionAccess; // tests/support/session_access.h

    // A move from the network is played only while the opponent is to move.
    bool opponentToMove() const;
    // Shows a box raised by a received message from the event loop, never
    // from inside the receive path; `then` gets the pressed button unless the
    // controller is gone by then.
    void askLater(const core::seams::Box &box, std::function<void(int)> then);
    // A failed game-record write is told once; the game end goes on.
    void writeKifuGuarded(const QString &record, const QString &players);
    // A match that cannot start on this side ends at once.
    void failedStart(const QString &why);
    void sendEnd();
    void refuse(const QString &message);
    bool sendAnswerAndStart();
    std::optional<int> lastRecordCell() const;

    Session s_;
    MatchHost &host_;
    bool resultTaken_ = false;
    bool noticeOpen_ = false;                               // the lounge server's notice
    bool abortQuestionOpen_ = false;                        // the opponent's abort request
    std::shared_ptr<core::seams::BoxCloser> abortQuestion_; // takes it down when the session ends
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace match
