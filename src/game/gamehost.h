#pragma once
// What the board cells and the game model need from the window that holds
// them: the cells and display controls, the session fields (read only: the
// match layer owns them, and hears of the board's turns and resets through
// this host), the timers, the sound, the match's result and the record keepers. The main window
// implements it; tests use a small host of their own.
//
// The handlers of cell events and of the turn-cycle and queue timers are
// the board's own logic, so they live here as ready-made members that the
// cells call and that the window's timer actions run.

#include "records/results.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace core {
class Preference;
}
namespace view {
class BackgroundCanvas;
class MassageCanvas;
class InfoCanvas;
class RStartButtonCanvas;
} // namespace view

namespace game {

class BoardDisplay;
class reversi;
class reversiCanvas;
class myTimeLimitTimer;
class TaskCashTimer;
class ReplayTimer;

class GameHost {
public:
    virtual ~GameHost() = default;

    // --- cells, model and display controls ---------------------------------
    // Cell i of the grid, or null for an index outside 0..99.
    virtual reversiCanvas *boardCell(int index) = 0;
    // The game model; null before the window has made it.
    virtual reversi *gameModel() = 0;
    virtual view::BackgroundCanvas *backgroundCanvas() = 0;
    virtual view::MassageCanvas *massageCanvas1() = 0;
    virtual view::InfoCanvas *infoCanvas1() = 0;
    virtual view::RStartButtonCanvas *rStartButtonCanvas1() = 0;
    // The board's picture, its texts and disc faces; the model and the cells
    // reach the view only through it.
    virtual BoardDisplay &boardDisplay() = 0;

    // --- the settings record and resources --------------------------------
    virtual core::Preference &pref() = 0;
    // A resource picture by its accessor name ("reversi11", "GameButton" …);
    // a null image when the picture cannot be had.
    virtual QImage resourcePicture(const QString &name) = 0;

    // --- session fields, read --------------------------------------------------
    virtual int playState() const = 0; // p_GamePlayCheck, a PlayState value
    virtual QString handleName() const = 0;
    virtual QString aiteName() const = 0;
    virtual int timeLimit() const = 0;
    virtual int timeLimitMode() const = 0;
    virtual bool aitenoban() const = 0; // the opponent is to move

    // --- what the board tells the session's owner --------------------------------
    // The turn changed hands: the opponent's when true (p_Aitenoban).
    virtual void turnBegan(bool opponentsTurn) = 0;
    // The board was cleared for a new game or a reset: no game end and no
    // last move of this game (p_GameEndCheck, p_LastIndex).
    virtual void boardCleared() = 0;

    // --- timers (owned by the window, all created switched off) -------------
    // Each starts the window's timer of that name once (one-shot).
    virtual void startNextTurnTimer() = 0;     // 50 ms, then nextTurnAction
    virtual void startTurnSkipTimer() = 0;     // 50 ms, then turnSkipAction
    virtual void startCPUTimer() = 0;          // 1000 ms, the computer's move
    virtual void startGameEndCheckTimer() = 0; // 8000 ms, the finished match may be left
    virtual myTimeLimitTimer &timeLimitTimer() = 0;
    virtual TaskCashTimer &taskCashTimer1() = 0;
    virtual ReplayTimer &replayTimer1() = 0;

    // --- the game page's remaining-time label and bar ------------------------
    virtual void setTimeLabelText(const QString &text) = 0;
    virtual void setTimeLabelVisible(bool visible) = 0;
    virtual void setTimeBarValue(int value) = 0; // maximum 100
    virtual void setTimeBarVisible(bool visible) = 0;

    // --- the outside world ---------------------------------------------------
    // Plays a sound number when sound is on (MP_Sound).
    virtual void playSound(int number) = 0;
    // The deferred message box (MG_MsgPrint).
    virtual void messagePrint(const QString &message, const QString &explanation) = 0;
    // Replaces the rows of the lounge's board choice and selects the first.
    virtual void setBoardChoice(const QStringList &rows) = 0;

    // --- record keepers (the game-record and results subsystem) --------------
    // The game-record string of the current move record (MP_GetKifu).
    virtual QString gameRecordString() = 0;
    // Appends a finished game to the game-record files (App.MP_KifuWrite).
    virtual void kifuWrite(const QString &record, const QString &players) = 0;
    // A match's game ended on the board with this side's result: the match
    // layer records it against the opponent and reports it to the lounge.
    // The players' names and the game-record string are empty unless the
    // game was on the 8x8 board.
    virtual void matchGameEnded(records::GameResult result, const QString &black, const QString &white,
                                const QString &record) = 0;
    // A match has one result: true for the first game end, resignation or
    // time-out of the session, false once one was recorded.
    virtual bool claimResult() { return true; }

    // --- handlers of cell events ---------------------------------------------
    // Action: the board's part clears every last-move mark and notes that a
    // move was made in this turn. The match layer overrides it to report and
    // send the move, calling this first.
    virtual void cellAction(reversiCanvas &cell);
    // TurnEnd: appends the move to the record and ends the turn.
    void cellTurnEnd(reversiCanvas &cell);
    // ReverseSound: the flip sound.
    void cellReverseSound(reversiCanvas &cell);

    // --- timer actions -------------------------------------------------------
    void nextTurnAction();
    void turnSkipAction();
    void replayTick();
    // Paint of the board canvas: compose the board picture afresh.
    void paintBoard();
    // Pointer entering or leaving the window sets the clock's period.
    void clockPointerEntered();
    void clockPointerLeft();

    // The game model, or a NilObjectException when there is none yet.
    reversi &model();
    // Cell i, or a NilObjectException for an index outside 0..99.
    reversiCanvas &cell(int index);
};

} // namespace game
