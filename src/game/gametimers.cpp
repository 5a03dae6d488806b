#include "game/gametimers.h"

#include <algorithm>

#include "core/errors.h"
#include "core/play_state.h"
#include "core/preference.h"
#include "game/gamehost.h"

namespace game {

myTimeLimitTimer::myTimeLimitTimer(QObject *parent) : ModeTimer(parent)
{
    setInterval(period_);
    // Each tick counts; the window only has to connect the timer.
    connect(this, &QTimer::timeout, this, [this] { core::errors::guard([this] { Event_Action(); }); });
}

void myTimeLimitTimer::setPeriod(int ms)
{
    if (ms == period_)
        return;
    period_ = ms;
    if (!isActive()) {
        carriedMs_ = 0;
        setInterval(ms);
        return;
    }
    // Setting the interval of a running timer restarts its countdown from now.
    const int sinceTick = carriedMs_ + std::max(0, interval() - std::max(0, remainingTime()));
    carriedMs_ = sinceTick;
    setInterval(std::max(0, ms - sinceTick));
}

void myTimeLimitTimer::setMode(int mode)
{
    carriedMs_ = 0;
    setInterval(period_);
    ModeTimer::setMode(mode);
}

void myTimeLimitTimer::Event_Action()
{
    // After a shortened countdown the ticks go back to the whole period.
    carriedMs_ = 0;
    if (interval() != period_)
        setInterval(period_);
    // A running sum of 0.1, not ticks x 0.1: the time-out falls on the tick
    // at which the sum first reaches the limit (1801 ticks for 180 s).
    p_Count += 0.1;
    const int left = static_cast<int>(TimeOutSeconds - p_Count);
    if (p_Count < TimeOutSeconds) {
        Q_EMIT Action(false, left);
    } else {
        Q_EMIT Action(true, left);
        MP_Initialize();
    }
}

void myTimeLimitTimer::MP_Initialize()
{
    p_Count = 0;
    TimeOutSeconds = 180.0;
    LimitCheck = false;
    setMode(controls::TimerMode::Off);
}

TaskCashTimer::TaskCashTimer(QObject *parent) : ModeTimer(parent) { setInterval(1000); }

ReplayTimer::ReplayTimer(QObject *parent) : ModeTimer(parent) { setInterval(500); }

void ReplayTimer::MP_Initialize()
{
    p_ReplayData.clear();
    Count = -1;
}

bool ReplayTimer::MP_Append(int cell)
{
    if (cell < 0 || cell > 99 || p_ReplayData.size() >= kMaxQueued)
        return false;
    p_ReplayData.append(cell);
    return true;
}

int ReplayTimer::appendMoveList(const QString &moves)
{
    int added = 0;
    const QStringList entries = moves.split(QLatin1Char(','));
    // Only comma-terminated entries count: the text after the last comma is
    // not a whole entry.
    for (int i = 0; i + 1 < entries.size(); ++i) {
        bool ok = false;
        const int cell = entries[i].toInt(&ok);
        if (ok && MP_Append(cell))
            ++added;
    }
    return added;
}

} // namespace game

namespace game::gameClock {

void ownClockStart(GameHost &host)
{
    myTimeLimitTimer &clock = host.timeLimitTimer();
    if (host.timeLimitMode() == 1) {
        clock.MP_Initialize();
        host.setTimeBarValue(100);
    }
    host.setTimeLabelText(QString());
    host.setTimeLabelVisible(true);
    clock.TimeOutSeconds = host.timeLimit();
    clock.LimitCheck = true;
    // Repeating; a clock already counting keeps its rhythm.
    if (clock.Mode() != controls::TimerMode::Multiple)
        clock.setMode(controls::TimerMode::Multiple);
    if (host.playState() == core::PlayState::Spectating)
        host.setTimeLabelVisible(false);
    else if (host.pref().NokorijikanBar == 1)
        host.setTimeBarVisible(true);
    host.turnBegan(false);
}

void ownClockStop(GameHost &host)
{
    myTimeLimitTimer &clock = host.timeLimitTimer();
    if (host.timeLimitMode() == 1) {
        // Time per move: the count goes on hidden; only a time-out during it
        // still matters to the match layer.
        host.setTimeLabelText(QString());
        host.setTimeLabelVisible(false);
        host.setTimeBarVisible(false);
    } else {
        clock.setMode(controls::TimerMode::Off);
    }
    clock.LimitCheck = false;
    if (host.playState() == core::PlayState::Spectating)
        host.setTimeLabelVisible(false);
    host.turnBegan(true);
}

} // namespace game::gameClock
