/*
 * Checks that an armed CPUTimeoutTimer returns true on each tick before its limit. On the limiting
 * tick it sets the player's timeout flag, returns false and stops. With no player it still counts
 * to the limit and switches off.
 */
#include <gtest/gtest.h>

#include "cpu/timeout_timer.h"

using cpu::search::CPUTimeoutTimer;

TEST(TimeoutTimer, SetsTheFlagOnTheLimitingTickAndStops)
{
    cpu::ReversiCPU player;
    CPUTimeoutTimer t;
    EXPECT_FALSE(t.running());
    t.arm(&player, 30);
    for (int tick = 1; tick < 30; ++tick) {
        EXPECT_TRUE(t.Event_Action()) << tick;
        EXPECT_FALSE(player.p_TimeOutCheck.load());
    }
    EXPECT_FALSE(t.Event_Action()); // the 30th tick, not the 31st
    EXPECT_TRUE(player.p_TimeOutCheck.load());
    EXPECT_EQ(t.TimeOutCount, 30);
}

TEST(TimeoutTimer, WithoutAPlayerItStillCountsAndTurnsItselfOff)
{
    CPUTimeoutTimer t;
    t.arm(nullptr, 2);
    EXPECT_TRUE(t.Event_Action());
    EXPECT_FALSE(t.Event_Action());
    EXPECT_EQ(t.TimeOutCount, 2);
    EXPECT_FALSE(t.running());
}
