// The pending-move queue of a match and the replay queue of a watched game.

#include "game/testhost.h"

#include <gtest/gtest.h>

using gametest::TestHost;

namespace {

// Own black in a running match on the standard board.
void startMatch(TestHost &h)
{
    h.state = 2;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
}

} // namespace

TEST(PendingMoves, AnEarlyMoveWaitsForItsTurnAndAFreeBoard)
{
    TestHost h;
    startMatch(h);
    h.cash.myTrun << QStringLiteral("1,33"); // white's answer, before black has moved
    h.pendingMoveTick();
    EXPECT_EQ(h.cash.myTrun.size(), 1);
    EXPECT_EQ(h.piece(33), 0);
    ASSERT_TRUE(h.click(34));
    // Turn 1 now, but the board is busy until the next turn begins.
    h.pendingMoveTick();
    EXPECT_EQ(h.cash.myTrun.size(), 1);
    h.settle();
    h.pendingMoveTick();
    EXPECT_TRUE(h.cash.myTrun.isEmpty());
    EXPECT_EQ(h.piece(33), 1);
    EXPECT_EQ(h.last, 33);
    EXPECT_EQ(h.model->p_TurnCount, 2);
}

TEST(PendingMoves, EntriesArePlayedInArrivalOrderOnePerTick)
{
    TestHost h;
    startMatch(h);
    h.cash.myTrun << QStringLiteral("0,34") << QStringLiteral("1,33");
    h.pendingMoveTick(); // plays black's 34 (a remote move of the own colour here)
    EXPECT_EQ(h.cash.myTrun, QStringList{QStringLiteral("1,33")});
    h.pendingMoveTick(); // busy: waits
    h.settle();
    h.pendingMoveTick();
    EXPECT_TRUE(h.cash.myTrun.isEmpty());
    EXPECT_EQ(h.model->p_Record, (QVector<int>{34, 33}));
}

TEST(PendingMoves, EntriesThatCanNeverPlayAreDroppedSoTheQueueMovesOn)
{
    const struct {
        QString head;
        const char *why;
    } dead[] = {
        {QString(), "empty"},
        {QStringLiteral("0,100"), "cell outside the grid"},
        {QStringLiteral("0,-1"), "negative cell"},
        {QStringLiteral("0,xx"), "not a number"},
        {QStringLiteral("0,0"), "cell outside the board, board free"},
        {QStringLiteral("0,44"), "occupied cell, board free"},
    };
    for (const auto &d : dead) {
        TestHost h;
        startMatch(h);
        h.cash.myTrun << d.head << QStringLiteral("0,34");
        h.pendingMoveTick();
        EXPECT_EQ(h.cash.myTrun, QStringList{QStringLiteral("0,34")}) << d.why;
        h.pendingMoveTick();
        EXPECT_EQ(h.piece(34), 2) << d.why;
    }
    // A turn already past is dropped too.
    TestHost h;
    startMatch(h);
    h.play(34);
    h.cell(33).MouseDownCheck = true;
    h.cell(33).MP_Action(true);
    h.settle();
    h.cash.myTrun << QStringLiteral("1,33");
    h.pendingMoveTick();
    EXPECT_TRUE(h.cash.myTrun.isEmpty());
}

TEST(PendingMoves, NothingHappensOutsideAMatch)
{
    TestHost h;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    h.cash.myTrun << QStringLiteral("0,34");
    h.pendingMoveTick();
    EXPECT_EQ(h.cash.myTrun.size(), 1);
    EXPECT_EQ(h.piece(34), 0);
}

TEST(Replay, AWatchedGameIsReplayedOneMovePerFreeTick)
{
    TestHost h;
    h.state = 3;
    ASSERT_TRUE(h.model->MP_ReversiStart(3, 1, 1));
    h.replay.MP_Initialize();
    EXPECT_EQ(h.replay.Count, -1);
    EXPECT_EQ(h.replay.appendMoveList(QStringLiteral("34,33,32,")), 3);
    h.replayTick();
    EXPECT_EQ(h.replay.Count, 34);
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
    ReplayTimer r;
    r.MP_Initialize();
    EXPECT_EQ(r.appendMoveList(QString()), 0);
    EXPECT_EQ(r.appendMoveList(QStringLiteral("34,abc,100,-3,33,5")), 2); // "5" is not terminated
    EXPECT_EQ(r.p_ReplayData, (QVector<int>{34, 33}));

    TestHost h;
    h.state = 3;
    ASSERT_TRUE(h.model->MP_ReversiStart(3, 1, 1));
    h.replay.p_ReplayData = {0, 34};
    h.replayTick();
    EXPECT_EQ(h.replay.p_ReplayData, QVector<int>{34});
    EXPECT_EQ(h.model->p_TurnCount, 0);
    h.replayTick();
    EXPECT_EQ(h.piece(34), 2);
}
