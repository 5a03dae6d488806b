#include "cpu_test_util.h"

#include <gtest/gtest.h>

using namespace cpu;
using cputest::boardFrom;
using cputest::boardWith;
using cputest::ScriptedPlayer;

namespace {

Board turned(Board b, int turns)
{
    for (int t = 0; t < turns; ++t)
        ReversiCPU::MP_Kaiten(b);
    return b;
}

MoveList legal(const Board &b, int colour)
{
    MoveList m;
    ReversiCPU::MP_hantei(m, b, colour);
    return m;
}

} // namespace

// ---- Edge judgement ------------------------------------------------------------

TEST(CpuEdgeJudgement, EachClassOnAllFourEdges)
{
    // Black (2) moves; every board is drawn for the top edge and then turned.
    struct Case {
        const char *name;
        Board board;
        int cell, first, second; // MP_HenHyoka, MP_HenHyoka2
    } cases[] = {
        {"occupied cell", boardWith({13}, {12}), 12, 0, 0},
        {"flips nothing", boardWith({13}, {12}), 15, 0, 0},
        {"C-square beside an empty corner and A-square", boardWith({22}, {32}), 12, 0, 0},
        {"opponent takes the corner", boardWith({13, 15, 26}, {12, 36}), 14, 0, 0},
        {"opponent reply leaves no move", boardWith({13, 15}, {12}), 14, 1, 1},
        {"opponent disc stays on the edge", boardWith({13, 16}, {12}), 14, 2, 2},
        {"clean edge", boardWith({13}, {12}), 14, 3, 3},
        {"early wall behind the edge", boardWith({14}, {15, 23, 24, 25, 26}), 13, 3, 1},
        {"no wall once 14 discs stand", boardWith({14}, {15, 23, 24, 25, 26, 61, 62, 63, 64, 65, 66, 67, 68}), 13, 3,
         3},
        {"C-square: own run broken once (12)", boardWith({22}, {13, 14, 16, 32}), 12, 0, 0},
        {"C-square: run not broken", boardWith({22}, {13, 14, 32}), 12, 3, 3},
        {"C-square: own run broken once (17)", boardWith({27}, {12, 14, 15, 16, 37}), 17, 0, 0},
        {"C-square next to a taken corner", boardWith({22, 18}, {11, 32}), 12, 2, 2},
    };
    for (const auto &c : cases) {
        for (int turns = 0; turns < 4; ++turns) {
            SCOPED_TRACE(testing::Message() << c.name << ", turned " << turns);
            ScriptedPlayer s;
            s.cpu.p_BanM = turned(c.board, turns);
            const Board before = s.cpu.p_BanM;
            const int cell = rotatedCell(c.cell, turns);
            EXPECT_EQ(s.cpu.MP_HenHyoka(cell, 2), c.first);
            EXPECT_EQ(s.cpu.MP_HenHyoka2(cell, 2), c.second);
            EXPECT_EQ(s.cpu.p_BanM, before);
        }
    }
}

TEST(CpuEdgeJudgement, ReplyOrderDecides)
{
    // After black 14 the row reads . B B B W . . . and white's first reply,
    // the corner 11, takes the run. With black still able to move (16, over
    // 26) that is a corner reply: class 0. Without black's 36 the same reply
    // leaves black no move, and the pass-forcing reply gives class 1.
    ScriptedPlayer s;
    s.cpu.p_BanM = boardWith({13, 15, 26}, {12, 36});
    EXPECT_EQ(s.cpu.MP_HenHyoka(14, 2), 0);
    s.cpu.p_BanM = boardWith({13, 15}, {12});
    EXPECT_EQ(s.cpu.MP_HenHyoka(14, 2), 1);
}

TEST(CpuEdgeJudgement, TrialMoveHelper)
{
    Board b = startBoard(true);
    const Board before = b;
    EXPECT_EQ(ReversiCPU::MP_IteSaki(b, 34, 1), -1);
    EXPECT_EQ(b, before);
    EXPECT_EQ(ReversiCPU::MP_IteSaki(b, 34, 2), 0);
    EXPECT_EQ(b[44], 2);
    Board last = boardWith({13}, {12});
    EXPECT_EQ(ReversiCPU::MP_IteSaki(last, 14, 2), 1); // white has no disc left
}

// ---- Levels 1 to 3 --------------------------------------------------------------

TEST(CpuLevels, LineTest)
{
    ScriptedPlayer s;
    s.cpu.p_BanM = boardWith({}, {13, 14, 15, 16, 17});
    EXPECT_FALSE(s.cpu.MP_LineReverse(0, 2)); // all five the mover's
    EXPECT_TRUE(s.cpu.MP_LineReverse(0, 1));
    s.cpu.p_BanM = boardWith({17}, {13, 14, 15, 16});
    EXPECT_TRUE(s.cpu.MP_LineReverse(0, 2));
    s.cpu.p_BanM = boardWith({11}, {});
    EXPECT_FALSE(s.cpu.MP_LineReverse(0, 2)); // corner taken
    EXPECT_FALSE(s.cpu.MP_LineReverse(1, 2));
    EXPECT_TRUE(s.cpu.MP_LineReverse(5, 2));
    EXPECT_FALSE(s.cpu.MP_LineReverse(-1, 2));
    EXPECT_FALSE(s.cpu.MP_LineReverse(8, 2));
    EXPECT_TRUE(ReversiCPU::MP_HenCheck(13));
    EXPECT_TRUE(ReversiCPU::MP_HenCheck(85));
    EXPECT_FALSE(ReversiCPU::MP_HenCheck(12));
    EXPECT_FALSE(ReversiCPU::MP_HenCheck(11));
}

TEST(CpuLevels, EmptyListAndForeignCellsGiveNoMove)
{
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        ScriptedPlayer s;
        const Board before = s.cpu.p_BanM;
        const auto call = [&](const MoveList &m, int colour) {
            switch (level) {
            case 1: return s.cpu.MP_Level01(m, colour);
            case 2: return s.cpu.MP_Level02(m, colour);
            case 3: return s.cpu.MP_Level03(m, colour);
            case 4: return s.cpu.MP_Level04(m, colour);
            default: return s.cpu.MP_Level05(m, colour);
            }
        };
        EXPECT_EQ(call(MoveList{}, 2), 0);
        EXPECT_EQ(call(MoveList{-7, 150, 1000}, 2), 0);
        EXPECT_EQ(call(MoveList{34}, 0), 0);
        EXPECT_EQ(call(MoveList{34}, 3), 0);
        EXPECT_TRUE(s.rng->intDraws.empty());
        EXPECT_EQ(s.cpu.p_BanM, before);
        EXPECT_EQ(s.cpu.p_Oitakazu, 0);
        // A single legal move is returned; levels 2 to 5 leave the board.
        const MoveList one{34};
        EXPECT_EQ(call(one, 2), 34);
        EXPECT_EQ(one, (MoveList{34}));
        EXPECT_EQ(s.cpu.p_Oitakazu, level == 1 ? 1 : 0);
    }
}

TEST(CpuLevels, LevelOnePlaysARandomCornerFirst)
{
    // Black can take 11 and 88 (and inner cells).
    const Board b = boardWith({22, 77, 44, 55}, {33, 66, 45, 54});
    const MoveList moves = legal(b, 2);
    ASSERT_NE(std::find(moves.begin(), moves.end(), 11), moves.end());
    ASSERT_NE(std::find(moves.begin(), moves.end(), 88), moves.end());
    for (int pick : {0, 1}) {
        ScriptedPlayer s;
        s.cpu.p_BanM = b;
        s.rng->ints = {pick};
        const int cell = s.cpu.MP_Level01(moves, 2);
        EXPECT_EQ(cell, pick == 0 ? 11 : 88);
        EXPECT_EQ(s.rng->intDraws, (std::vector<std::pair<int, int>>{{0, 1}}));
        EXPECT_EQ(s.cpu.p_BanM[cell], 2);
        EXPECT_EQ(s.cpu.p_Oitakazu, 1);
        // The main window's later play of the same disc is refused.
        EXPECT_EQ(s.cpu.MP_Action(cell, 2), -1);
    }
}

TEST(CpuLevels, CAndXSquaresOnlyWhenNothingElse)
{
    // Black's only moves are 12 (a C-square) and 77 (an X-square).
    const Board cx = boardWith({13, 66}, {14, 55});
    MoveList moves = legal(cx, 2);
    ASSERT_EQ(moves, (MoveList{12, 77}));
    ScriptedPlayer s;
    s.cpu.p_BanM = cx;
    s.rng->ints = {1};
    EXPECT_EQ(s.cpu.MP_Level01(moves, 2), 77);
    EXPECT_EQ(s.rng->intDraws, (std::vector<std::pair<int, int>>{{0, 1}}));
    // With an inner move as well, levels 1 and 2 take it.
    const Board more = boardWith({13, 66, 45}, {14, 55, 46});
    moves = legal(more, 2);
    ASSERT_EQ(moves, (MoveList{12, 35, 44, 77}));
    for (int level : {1, 2}) {
        for (int pick : {0, 1}) {
            ScriptedPlayer t;
            t.cpu.p_BanM = more;
            t.rng->ints = {pick};
            const int cell = level == 1 ? t.cpu.MP_Level01(moves, 2) : t.cpu.MP_Level02(moves, 2);
            EXPECT_EQ(cell, pick == 0 ? 35 : 44);
            EXPECT_EQ(t.rng->intDraws, (std::vector<std::pair<int, int>>{{0, 1}}));
        }
    }
}

TEST(CpuLevels, LevelThreeRanksSafeCSquaresAfterCorners)
{
    // Black on 13..17 with the corner 11 empty: 12 goes to bucket 3 and is
    // preferred to the inner move 44, whatever 18 holds.
    for (int corner18 : {0, 1, 2}) {
        Board b = boardWith({22, 45}, {13, 14, 15, 16, 17, 32, 46});
        b[18] = static_cast<std::uint8_t>(corner18);
        const MoveList moves = legal(b, 2);
        ASSERT_NE(std::find(moves.begin(), moves.end(), 12), moves.end());
        ASSERT_NE(std::find(moves.begin(), moves.end(), 44), moves.end());
        ScriptedPlayer s;
        s.cpu.p_BanM = b;
        EXPECT_EQ(s.cpu.MP_Level03(moves, 2), 12) << corner18;
        EXPECT_NE(s.cpu.MP_Level02(moves, 2), 12);
    }
    // With 13 not the mover's the C-square ranks last again.
    const Board unsafe = boardWith({22, 45, 13}, {32, 46, 14});
    const MoveList moves = legal(unsafe, 2);
    ASSERT_NE(std::find(moves.begin(), moves.end(), 12), moves.end());
    ScriptedPlayer s;
    s.cpu.p_BanM = unsafe;
    EXPECT_NE(s.cpu.MP_Level03(moves, 2), 12);
}

// ---- Levels 4 and 5 --------------------------------------------------------------

TEST(CpuLevels, LevelsFourAndFivePreferCornersThenJudgedEdges)
{
    // A legal corner is always played.
    const Board b = boardWith({22, 77, 44, 55}, {33, 66, 45, 54});
    const MoveList moves = legal(b, 2);
    for (int level : {4, 5}) {
        ScriptedPlayer s;
        s.cpu.p_BanM = b;
        s.rng->ints = {0, 0, 0};
        const int cell = level == 4 ? s.cpu.MP_Level04(moves, 2) : s.cpu.MP_Level05(moves, 2);
        EXPECT_TRUE(cell == 11 || cell == 88) << level;
        EXPECT_EQ(s.cpu.p_BanM, b);
    }
    // An edge move judged 3 competes with the inner moves; an X-square only
    // when nothing better exists. Black: 14 (clean edge, class 3) and 22 (X).
    const Board edge = boardWith({13, 23}, {12, 24, 34});
    const MoveList em = legal(edge, 2);
    ASSERT_EQ(em, (MoveList{14, 22}));
    ScriptedPlayer s;
    s.cpu.p_BanM = edge;
    EXPECT_EQ(s.cpu.MP_HenHyoka(14, 2), 3);
    EXPECT_EQ(s.cpu.MP_Level04(em, 2), 14);
    EXPECT_EQ(s.cpu.MP_Level05(em, 2), 14);
}

TEST(CpuLevels, EdgeMoveJudgedZeroRanksWithXSquares)
{
    // Black: 12 (C-square beside an empty corner and A-square: class 0) and
    // 27 (X-square): both in bucket 0, so the picker chooses between them.
    const Board b = boardWith({22, 26}, {32, 25});
    const MoveList moves = legal(b, 2);
    ASSERT_EQ(moves, (MoveList{12, 27}));
    ScriptedPlayer s;
    s.cpu.p_BanM = b;
    ASSERT_EQ(s.cpu.MP_HenHyoka(12, 2), 0);
    const int cell = s.cpu.MP_Level04(moves, 2);
    EXPECT_TRUE(cell == 12 || cell == 27);
}
