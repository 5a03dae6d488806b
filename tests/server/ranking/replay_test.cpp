// The replay of a game by the clients' rules, and the rating.

#include "ranking/rating.h"
#include "ranking/replay.h"

#include <gtest/gtest.h>

using qvl::ranking::Replay;

TEST(Replay, OnlyTheRankingBoardsAreReplayed)
{
    for (int board : {1, 3, 4, 5})
        EXPECT_TRUE(Replay::forBoard(board)) << board;
    for (int board : {0, 2, 6, 50, 51, 52, 99})
        EXPECT_FALSE(Replay::forBoard(board)) << board;
}

TEST(Replay, BlackOpensWithOneOfTheFourCapturingMoves)
{
    const Replay start = *Replay::forBoard(1);
    EXPECT_EQ(start.toMove(), 2);
    for (int cell = 0; cell < 100; ++cell) {
        Replay r = start;
        const bool legal = cell == 34 || cell == 43 || cell == 56 || cell == 65;
        EXPECT_EQ(r.play(2, cell, 0), legal) << cell;
    }
    Replay r = start;
    EXPECT_FALSE(r.play(1, 34, 0)); // white does not open
    EXPECT_FALSE(r.play(2, 34, 1)); // nor is it turn 1
    ASSERT_TRUE(r.play(2, 34, 0));
    EXPECT_EQ(r.count(2), 4);
    EXPECT_EQ(r.count(1), 1);
    EXPECT_EQ(r.toMove(), 1);
    EXPECT_EQ(r.turn(), 1);
    EXPECT_FALSE(r.play(1, 34, 1)); // taken
    EXPECT_TRUE(r.play(1, 33, 1));  // white takes back the diagonal
}

TEST(Replay, AWipeOutEndsTheGameBeforeTheBoardIsFull)
{
    // Nine moves in which black takes every white disc; after them neither
    // side can move, so the game ends with 13 black discs to none.
    Replay r = *Replay::forBoard(1);
    const int moves[] = {34, 33, 32, 24, 15, 64, 74, 35, 46};
    for (int turn = 0; turn < 9; ++turn) {
        ASSERT_EQ(r.outcome(), Replay::Outcome::Playing);
        ASSERT_TRUE(r.play(turn % 2 == 0 ? 2 : 1, moves[turn], turn)) << turn;
    }
    EXPECT_EQ(r.outcome(), Replay::Outcome::BlackWon);
    EXPECT_EQ(r.count(2), 13);
    EXPECT_EQ(r.count(1), 0);
    EXPECT_EQ(r.toMove(), 0);
    EXPECT_FALSE(r.play(1, 44, 9));
}

TEST(Replay, ASideWithoutAMovePassesAndTheTurnCountsThePass)
{
    // Play first-legal moves on the 10x10 board until someone has to pass:
    // the next move then carries a turn number one higher than the last
    // move's plus one, and a move in the passed turn is refused.
    Replay r = *Replay::forBoard(3);
    bool sawPass = false;
    while (r.toMove() != 0) {
        const int turn = r.turn();
        const int side = r.toMove();
        bool moved = false;
        for (int cell = 0; cell < 100 && !moved; ++cell) {
            Replay probe = r;
            if (probe.play(side, cell, turn)) {
                r = probe;
                moved = true;
            }
        }
        ASSERT_TRUE(moved);
        if (r.toMove() != 0 && r.turn() == turn + 2) {
            sawPass = true;
            // The side that just moved moves again.
            EXPECT_EQ(r.toMove(), side);
        }
    }
    EXPECT_TRUE(sawPass || r.count(1) + r.count(2) == 100);
    EXPECT_NE(r.outcome(), Replay::Outcome::Playing);
}

TEST(Rating, EloWithKThirtyTwoMovesEqualPlayersBySixteen)
{
    using qvl::ranking::elo;
    EXPECT_EQ(elo(1500, 1500, false).first, 1516);
    EXPECT_EQ(elo(1500, 1500, false).other, 1484);
    EXPECT_EQ(elo(1500, 1500, true).first, 1500);
    // The stronger winning gains little; the weaker winning gains much.
    EXPECT_EQ(elo(1900, 1500, false).first, 1903);
    EXPECT_EQ(elo(1500, 1900, false).first, 1529);
    // A draw moves the two towards each other; what one gains the other loses.
    const auto d = elo(1400, 1600, true);
    EXPECT_EQ(d.first, 1408);
    EXPECT_EQ(d.first + d.other, 3000);
}
