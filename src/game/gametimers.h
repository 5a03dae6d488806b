#pragma once
// The timers of the game: the turn clock and the two move queues.

#include "controls/controls.h"
#include <QString>
#include <QStringList>

#include <QTimer>
#include <QVector>

namespace game {

class GameHost;

// The window's timers share three modes (controls::TimerMode).
using ModeTimer = controls::WindowTimer;

// The turn clock: counts the own side's thinking time in steps of 0.1 s per
// tick, whatever the period, and reports the seconds left at every tick.
class myTimeLimitTimer : public ModeTimer {
    Q_OBJECT
public:
    explicit myTimeLimitTimer(QObject *parent = nullptr);

    double TimeOutSeconds = 0;
    bool LimitCheck = false;
    double count() const { return p_Count; }

    // One tick (connected to the timer's timeout; tests call it directly).
    void Event_Action();
    // Back to the reset state: count 0, limit 180, LimitCheck off, timer off.
    void MP_Initialize();

    // The period follows the pointer across the window edge many times a
    // second, so a change must not restart the countdown to the next tick:
    // the time since the last tick is kept and the next tick falls one new
    // period after it (at once when that has passed). The same period again
    // changes nothing.
    void setPeriod(int ms);
    int Period() const { return period_; }
    // Stopping or starting the clock begins a whole period: a countdown that
    // a period change shortened belongs to the turn it was measured in.
    // Every caller reaches the clock as this class, so this is the setMode
    // they call.
    void setMode(int mode);

Q_SIGNALS:
    void Action(bool timedOut, int secondsLeft);

private:
    double p_Count = 0;
    int period_ = 100;
    // Time since the last tick that the timer's current countdown does not
    // cover: set when a period change shortens the countdown to the next
    // tick, cleared by the tick.
    int carriedMs_ = 0;
};

// Pending-move queue: entries "turn,cell" exactly as the move message carried them.
class TaskCashTimer : public ModeTimer {
    Q_OBJECT
public:
    explicit TaskCashTimer(QObject *parent = nullptr);
    QStringList myTrun;
};

// Replay queue of a watched game.
class ReplayTimer : public ModeTimer {
    Q_OBJECT
public:
    explicit ReplayTimer(QObject *parent = nullptr);
    QVector<int> p_ReplayData;
    int Count = 0; // cell of the last move replayed; -1 after MP_Initialize
    // A real game has at most 100 moves; a longer queue is a peer's flood.
    static constexpr int kMaxQueued = 256;
    void MP_Initialize();
    // Appends a cell index 0..99 while the queue has room; false otherwise.
    bool MP_Append(int cell);
    // Appends every comma-terminated cell index of a move list; entries that
    // are not a cell index 0..99 are left out. Returns how many were added.
    int appendMoveList(const QString &moves);
};

} // namespace game

namespace game::gameClock {
// The move passed to this client (after the opponent's move or pass).
void ownClockStart(GameHost &host);
// This client has moved or passed.
void ownClockStop(GameHost &host);
} // namespace game::gameClock
