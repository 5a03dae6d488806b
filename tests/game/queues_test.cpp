// The replay queue of a watched game.

#include "game/testhost.h"

#include <gtest/gtest.h>

using gametest::TestHost;

TEST(Replay, AWatchedGameIsReplayedOneMovePerFreeTick)
{
    TestHost h;
    h.state = 3;
    ASSERT_TRUE(h.model->MP_ReversiStart(3, 1, 1));
    h.replay.MP_Initialize();
    // After MP_Initialize the replay Count is -1. After each replayed move it holds that move's
    // cell, as the checks for 34 and 32 below show.
    EXPECT_EQ(h.replay.Count, -1);
    EXPECT_EQ(h.replay.appendMoveList(QStringLiteral("34,33,32,")), 3);
    h.replayTick();
    EXPECT_EQ(h.replay.Count, 34);
    // The first move's turn change is still pending, so this tick plays nothing and both remaining
    // moves stay queued. Only after settle() runs the turn timers can the next tick take a move.
    h.replayTick(); // busy after the move: waits
    EXPECT_EQ(h.replay.p_ReplayData.size(), 2);
    h.settle();
    h.replayTick();
    h.settle();
    h.replayTick();
    h.settle();
    EXPECT_EQ(h.model->p_Record, (QVector<int>{34, 33, 32}));
    EXPECT_EQ(h.replay.Count, 32);
    EXPECT_TRUE(h.replay.p_ReplayData.isEmpty());
}

TEST(Replay, MoveListsKeepOnlyCellIndexesAndRefusedMovesAreNotRetried)
{
    game::ReplayTimer r;
    r.MP_Initialize();
    EXPECT_EQ(r.appendMoveList(QString()), 0);
    // Only 34 and 33 are kept. "abc", 100 (past cell 99) and -3 are dropped, and the final 5 has
    // no closing comma.
    EXPECT_EQ(r.appendMoveList(QStringLiteral("34,abc,100,-3,33,5")), 2); // "5" is not terminated
    EXPECT_EQ(r.p_ReplayData, (QVector<int>{34, 33}));

    TestHost h;
    h.state = 3;
    ASSERT_TRUE(h.model->MP_ReversiStart(3, 1, 1));
    // Cell 0 cannot be played on the opening position. One tick removes it from the queue without
    // a move (the turn count stays 0), and the next tick plays 34 for black.
    h.replay.p_ReplayData = {0, 34};
    h.replayTick();
    EXPECT_EQ(h.replay.p_ReplayData, QVector<int>{34});
    EXPECT_EQ(h.model->p_TurnCount, 0);
    h.replayTick();
    EXPECT_EQ(h.piece(34), 2);
}
