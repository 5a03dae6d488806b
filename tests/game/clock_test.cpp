// The turn clock: time-out tick counts, the two time-limit modes, the
// hand-over at moves and passes, and the faster count outside the window.

#include "game/shapes.h"
#include "game/testhost.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using gametest::TestHost;

namespace {

struct Ticks {
    int count = 0;
    bool timedOut = false;
    int lastLeft = -1;
};

Ticks tickUntilTimeOut(TestHost &h, int limit)
{
    Ticks t;
    QObject::connect(&h.clock, &game::myTimeLimitTimer::Action, &h.page, [&t](bool out, int left) {
        ++t.count;
        t.timedOut = t.timedOut || out;
        t.lastLeft = left;
    });
    for (int i = 0; i < limit * 20 && !t.timedOut; ++i)
        h.clock.Event_Action();
    return t;
}

} // namespace

TEST(Clock, TimeOutComesOnTheTickWhoseSumReachesTheLimit)
{
    const struct {
        int limit, ticks;
    } cases[] = {{10, 101}, {30, 300}, {60, 600}, {180, 1801}};
    for (const auto &c : cases) {
        TestHost h;
        h.state = 2;
        h.limit = c.limit;
        game::gameClock::ownClockStart(h);
        EXPECT_TRUE(h.clock.isActive());
        EXPECT_TRUE(h.clock.LimitCheck);
        const Ticks t = tickUntilTimeOut(h, c.limit);
        EXPECT_EQ(t.count, c.ticks) << c.limit;
        EXPECT_EQ(t.lastLeft, 0);
        // The time-out resets the clock.
        EXPECT_FALSE(h.clock.isActive());
        EXPECT_FALSE(h.clock.LimitCheck);
        EXPECT_EQ(h.clock.TimeOutSeconds, 180.0);
        EXPECT_EQ(h.clock.count(), 0.0);
    }
}

TEST(Clock, TotalTimeCarriesOverFromTurnToTurn)
{
    TestHost h;
    h.state = 2;
    h.limit = 30;
    h.limitMode = 0;
    game::gameClock::ownClockStart(h);
    for (int i = 0; i < 120; ++i)
        h.clock.Event_Action();
    game::gameClock::ownClockStop(h);
    EXPECT_FALSE(h.clock.isActive());
    EXPECT_FALSE(h.clock.LimitCheck);
    EXPECT_TRUE(h.aiteNoBan);
    EXPECT_NEAR(h.clock.count(), 12.0, 1e-9);
    game::gameClock::ownClockStart(h);
    EXPECT_EQ(h.clock.TimeOutSeconds, 30.0);
    EXPECT_FALSE(h.aiteNoBan);
    // 300 counted ticks in the game, however they are spread.
    EXPECT_EQ(tickUntilTimeOut(h, 30).count, 180);
}

TEST(Clock, TimePerMoveRestartsAtEveryOwnTurnAndCountsHiddenMeanwhile)
{
    TestHost h;
    h.state = 2;
    h.limit = 30;
    h.limitMode = 1;
    h.prefs.NokorijikanBar = 1;
    game::gameClock::ownClockStart(h);
    EXPECT_EQ(h.barValue, 100);
    EXPECT_TRUE(h.barVisible);
    EXPECT_TRUE(h.labelVisible);
    for (int i = 0; i < 120; ++i)
        h.clock.Event_Action();
    game::gameClock::ownClockStop(h);
    EXPECT_TRUE(h.clock.isActive()) << "goes on counting, hidden";
    EXPECT_FALSE(h.clock.LimitCheck);
    EXPECT_FALSE(h.labelVisible);
    EXPECT_FALSE(h.barVisible);
    h.barValue = 0;
    game::gameClock::ownClockStart(h);
    EXPECT_EQ(h.clock.count(), 0.0);
    EXPECT_EQ(h.barValue, 100);
    EXPECT_EQ(tickUntilTimeOut(h, 30).count, 300);
}

TEST(Clock, PointerOutsideTheWindowTicksFaster)
{
    TestHost h;
    h.state = 2;
    h.limit = 60;
    game::gameClock::ownClockStart(h);
    EXPECT_EQ(h.clock.Period(), 100);
    h.clockPointerLeft();
    EXPECT_EQ(h.clock.Period(), 30);
    EXPECT_TRUE(h.clock.isActive());
    // 100 ticks of 30 ms (3 s) count as 10 s.
    for (int i = 0; i < 100; ++i)
        h.clock.Event_Action();
    EXPECT_NEAR(h.clock.count(), 10.0, 1e-9);
    h.clockPointerEntered();
    EXPECT_EQ(h.clock.Period(), 100);
}

// The pointer running along the window edge switches the period many times a
// second; each switch keeps the time since the last tick, so the clock goes
// on at the mixed rate instead of stalling. Setting the same period again
// (pointer enter after pointer enter) leaves the countdown alone.
TEST(Clock, PointerCrossingTheEdgeEvery20msKeepsTheClockGoing)
{
    // Entering 20 ms after a tick moves the next one to 100 ms after it;
    // leaving 20 ms later, 40 ms after the tick, makes it due at once (the
    // 30 ms have passed): one tick every 40 ms. A clock that restarted its
    // countdown at every switch would never tick. How many ticks a second
    // come depends on the machine's load, so only what no load changes is
    // checked: the ticks come, and never faster than the shortest period
    // allows (no tick before a whole period since the last).
    const struct {
        const char *name;
        bool alternate; // enter, leave, enter, ... or enter every time
        int shortestMs; // the shortest period the switching sets
    } cases[] = {{"enter and leave", true, 30}, {"enter only", false, 100}};
    for (const auto &c : cases) {
        TestHost h;
        h.state = 2;
        h.limit = 600;
        game::gameClock::ownClockStart(h);
        int ticks = 0;
        QObject::connect(&h.clock, &game::myTimeLimitTimer::Action, &h.page, [&ticks] { ++ticks; });
        QTimer pointer;
        pointer.setTimerType(Qt::PreciseTimer);
        bool outside = false;
        QObject::connect(&pointer, &QTimer::timeout, &h.page, [&] {
            if (c.alternate && !outside)
                h.clockPointerLeft();
            else
                h.clockPointerEntered();
            outside = c.alternate && !outside;
        });
        QElapsedTimer ran;
        ran.start();
        pointer.start(20);
        // The ceiling only fails a stalled clock.
        const bool came = QTest::qWaitFor([&] { return ticks >= 10; }, 60000);
        pointer.stop();
        const int counted = ticks;
        const qint64 elapsed = ran.elapsed();
        EXPECT_TRUE(came) << c.name << ": the clock stalled at " << counted << " ticks";
        // Qt's coarse timers may fire up to 5 % early.
        EXPECT_LE(counted, static_cast<int>(elapsed / (c.shortestMs * 0.95)) + 1)
            << c.name << " in " << elapsed << " ms";
        EXPECT_NEAR(h.clock.count(), counted * 0.1, 1e-9) << c.name;
    }
}

// A countdown shortened by the pointer crossing the edge belongs to the turn
// it was measured in: after a stop, the next start waits a whole period
// before its first tick, and so does a resume.
TEST(Clock, TheFirstTickAfterARestartComesAfterAWholePeriod)
{
    for (const char *restart : {"stop and start", "stop and resume"}) {
        TestHost h;
        h.state = 2;
        h.limit = 60;
        game::gameClock::ownClockStart(h);
        // Time passes since the start while the event loop stands still, so
        // no tick can come between and the countdown is surely shortened.
        QThread::msleep(20);
        h.clockPointerLeft();
        h.clockPointerEntered();
        ASSERT_LT(h.clock.interval(), 100) << restart; // shortened by the time since the tick
        if (QByteArray(restart) == "stop and start") {
            game::gameClock::ownClockStop(h);
            game::gameClock::ownClockStart(h);
        } else {
            h.clock.setMode(0);
            h.clock.setMode(2);
        }
        // A whole period from the restart on: what the shortened countdown
        // had left is not carried over. (When the tick comes is the
        // machine's business; it only has to come.)
        EXPECT_EQ(h.clock.interval(), 100) << restart;
        EXPECT_TRUE(h.clock.isActive()) << restart;
        int ticks = 0;
        QObject::connect(&h.clock, &game::myTimeLimitTimer::Action, &h.page, [&] { ++ticks; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 1; }, 15000)) << restart;
        EXPECT_NEAR(h.clock.count(), ticks * 0.1, 1e-9) << restart;
    }
}

TEST(Clock, MovesAndPassesHandTheClockOver)
{
    TestHost h;
    h.state = 2;
    h.limit = 60;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    EXPECT_FALSE(h.clock.isActive()) << "black's first move is not timed";
    ASSERT_TRUE(h.play(34));
    EXPECT_FALSE(h.clock.isActive());
    EXPECT_TRUE(h.aiteNoBan);
    h.cell(33).MouseDownCheck = true;
    ASSERT_TRUE(h.cell(33).MP_Action(true));
    EXPECT_TRUE(h.clock.isActive());
    EXPECT_TRUE(h.clock.LimitCheck);
    EXPECT_FALSE(h.aiteNoBan);
    EXPECT_EQ(h.clock.TimeOutSeconds, 60.0);

    // The opponent (white) passes: the own clock starts and the computer's timer too.
    TestHost p;
    p.state = 2;
    p.model->p_BattleBoard = gametest::shapeWithCells({41, 42, 43, 44}, QStringLiteral("142,243,"));
    ASSERT_TRUE(p.model->MP_ReversiStart(2, 2, 51));
    ASSERT_TRUE(p.click(41));
    EXPECT_FALSE(p.clock.isActive());
    p.next.stop();
    p.nextTurnAction(); // white cannot move
    EXPECT_TRUE(p.clock.isActive());
    EXPECT_TRUE(p.cpu.isActive());
    p.skip.stop();
    p.turnSkipAction();
    p.next.stop();
    p.nextTurnAction(); // black cannot move either: the game ends, clock reset
    EXPECT_FALSE(p.clock.isActive());
    EXPECT_EQ(p.clock.TimeOutSeconds, 180.0);
    EXPECT_TRUE(p.label.isEmpty());
}

TEST(Clock, SpectatorNeverSeesTheLabel)
{
    TestHost h;
    h.state = 3;
    game::gameClock::ownClockStart(h);
    EXPECT_FALSE(h.labelVisible);
    game::gameClock::ownClockStop(h);
    EXPECT_FALSE(h.labelVisible);
}
