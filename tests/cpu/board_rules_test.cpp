/*
 * Tests ReversiCPU and ReversiCoreCPU on Board, a 100-cell block numbered row times ten plus
 * column, whose outer ring holds 255 and whose inner 8x8 are playing cells, 11 being a1 and 88 h8.
 * Pieces are 1 and 2, empty is 0; boardWith puts 1 on its first list and 2 on its second.
 * MP_hantei appends the legal cells for a colour, MP_Action plays on the player's own p_BanM
 * returning 0, -1 when refused or 1 when the last empty cell is filled, and MP_Kaiten turns the
 * board a quarter. ReversiCoreCPU's MP_Action2 plays on a given block and records an undo list
 * that MP_StoneRevers replays.
 */
#include "cpu_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace cpu;
using cputest::boardWith;
using cputest::ScriptedPlayer;

namespace {

// Row 0, row 9, column 0 and column 9: 19 is a border cell, 18 is not.
bool isBorderIndex(int i) { return i < 10 || i >= 90 || i % 10 == 0 || i % 10 == 9; }

// Border cells must be 255, 44 and 55 hold diag, 45 and 54 hold anti, all else 0.
void expectStart(const Board &b, std::uint8_t diag, std::uint8_t anti)
{
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        const int expected = isBorderIndex(i) ? 255 : (i == 44 || i == 55) ? diag : (i == 45 || i == 54) ? anti : 0;
        EXPECT_EQ(b[i], expected);
    }
}

} // namespace

// With p_8x8kaitenNasi set, 1 stands on 44 and 55; unset, the two colours swap places.
TEST(CpuBoard, ResetGivesStartPositionForBothOrientations)
{
    ReversiCPU p;
    p.p_8x8kaitenNasi = true;
    p.MP_AllInitialize();
    expectStart(p.p_BanM, 1, 2);
    EXPECT_EQ(p.p_Oitakazu, 0);
    EXPECT_FALSE(p.p_TimeOutCheck.load());
    EXPECT_TRUE(p.p_KiokuBan.empty());

    ReversiCPU q; // a new player has false
    q.MP_AllInitialize();
    expectStart(q.p_BanM, 2, 1);
    // 36 border cells, which is 100 minus the 64 playing cells.
    EXPECT_EQ(std::count_if(q.p_BanM.begin(), q.p_BanM.end(), [](auto v) { return v == 255; }), 36);
}

TEST(CpuBoard, NewPlayerHasZeroTablesAndRefusesMovesBeforeReset)
{
    ReversiCPU p;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(p.p_BanHyoka[i], 0);
        EXPECT_EQ(p.p_BanHyoka3[i], 0);
    }
    // Before MP_AllInitialize runs, even a cell legal at the start is refused.
    EXPECT_EQ(p.MP_Action(34, 2), -1);
}

TEST(CpuBoard, SquareClassTableMatchesGrid)
{
    ScriptedPlayer s;
    // grid[r][c] is compared with p_BanHyoka[r * 10 + c].
    const int grid[10][10] = {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, {-1, 4, 0, 3, 3, 3, 3, 0, 4, -1},
                              {-1, 0, 1, 2, 2, 2, 2, 1, 0, -1},         {-1, 3, 2, 2, 2, 2, 2, 2, 3, -1},
                              {-1, 3, 2, 2, -1, -1, 2, 2, 3, -1},       {-1, 3, 2, 2, -1, -1, 2, 2, 3, -1},
                              {-1, 3, 2, 2, 2, 2, 2, 2, 3, -1},         {-1, 0, 1, 2, 2, 2, 2, 1, 0, -1},
                              {-1, 4, 0, 3, 3, 3, 3, 0, 4, -1},         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(s.cpu.p_BanHyoka[i], grid[i / 10][i % 10]) << i;
}

TEST(CpuBoard, MoveListsFromStartInAscendingOrder)
{
    ScriptedPlayer s;
    MoveList black, white;
    // Colour 2 has four moves from the start, listed in ascending cell order.
    ReversiCPU::MP_hantei(black, s.cpu.p_BanM, 2);
    ReversiCPU::MP_hantei(white, s.cpu.p_BanM, 1);
    EXPECT_EQ(black, (MoveList{34, 43, 56, 65}));
    EXPECT_EQ(white, (MoveList{35, 46, 53, 64}));

    // The list is not emptied first; a side without moves appends nothing.
    MoveList kept{7, 8};
    ReversiCPU::MP_hantei(kept, s.cpu.p_BanM, 2);
    EXPECT_EQ(kept, (MoveList{7, 8, 34, 43, 56, 65}));
    MoveList none{5};
    // Only a colour-1 disc on 44 and no colour-2 disc, so colour 2 has nothing to close a line
    // with.
    ReversiCPU::MP_hantei(none, boardWith({44}, {}), 2);
    EXPECT_EQ(none, (MoveList{5}));
    // A colour that is no piece code has no moves.
    MoveList bad;
    ReversiCPU::MP_hantei(bad, s.cpu.p_BanM, 3);
    EXPECT_TRUE(bad.empty());
}

TEST(CpuBoard, PlayingAMoveFlipsAndCounts)
{
    ScriptedPlayer s;
    // 56 by colour 2 turns 55 over and is counted in p_Oitakazu and p_OitaColor.
    EXPECT_EQ(s.cpu.MP_Action(56, 2), 0);
    EXPECT_EQ(s.cpu.p_BanM[55], 2);
    EXPECT_EQ(s.cpu.p_BanM[56], 2);
    EXPECT_EQ(s.cpu.p_Oitakazu, 1);
    EXPECT_EQ(s.cpu.p_OitaColor, (MoveList{2}));
    MoveList replies;
    ReversiCPU::MP_hantei(replies, s.cpu.p_BanM, 1);
    EXPECT_EQ(replies, (MoveList{46, 64, 66}));
}

TEST(CpuBoard, RefusedMovesChangeNothing)
{
    ScriptedPlayer s;
    const Board before = s.cpu.p_BanM;
    struct Case {
        int cell, colour;
    } cases[] = {{34, 1}, {44, 2}, {10, 2}, {0, 1}, {99, 2}, {-1, 2}, {100, 2}, {56, 0}, {56, 3}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell << "/" << c.colour);
        EXPECT_EQ(s.cpu.MP_Action(c.cell, c.colour), -1);
        EXPECT_EQ(s.cpu.p_BanM, before);
        EXPECT_EQ(s.cpu.p_Oitakazu, 0);
    }
}

TEST(CpuBoard, MultiDirectionCaptureStopsAtOwnDisc)
{
    // Black on 44 captures north (34,24 up to 14), east (45,46 up to 47),
    // south (54 up to 64) and north-west (33 up to 22); west ends on empty 42.
    ScriptedPlayer s;
    s.cpu.p_BanM = boardWith({34, 24, 45, 46, 54, 33, 43, 15}, {14, 47, 64, 22, 16});
    EXPECT_EQ(s.cpu.MP_Action(44, 2), 0);
    for (int c : {44, 34, 24, 45, 46, 54, 33})
        EXPECT_EQ(s.cpu.p_BanM[c], 2) << c;
    EXPECT_EQ(s.cpu.p_BanM[43], 1);
    // 15 lies past 14, the colour-2 disc that closes the north line, so it stays 1.
    EXPECT_EQ(s.cpu.p_BanM[15], 1); // beyond the closing disc's line
}

TEST(CpuBoard, WalkThroughOpponentToEmptyOrBorderCapturesNothing)
{
    // MP_DirectionCheck2 asks whether the colour placed on the cell would capture along some line.
    EXPECT_FALSE(ReversiCPU::MP_DirectionCheck2(boardWith({12, 13}, {}), 11, 2)); // ends on empty 14
    // Seven colour-1 discs run 12 to 18 and then meet the border at 19.
    EXPECT_FALSE(ReversiCPU::MP_DirectionCheck2(boardWith({12, 13, 14, 15, 16, 17, 18}, {}), 11, 2)); // border
    EXPECT_TRUE(ReversiCPU::MP_DirectionCheck2(boardWith({12, 13}, {14}), 11, 2));
}

TEST(CpuBoard, DirectionCheckIgnoresTheCellsOwnByteAndBorderWalksEnd)
{
    ScriptedPlayer s;
    Board b = boardWith({45}, {46, 44});
    // 44 holds colour 2, yet the check answers as if it were empty.
    EXPECT_TRUE(ReversiCPU::MP_DirectionCheck2(b, 44, 2)); // occupied, judged as if empty
    // Border cells at the block's outer corners: walks leaving 0..99 end.
    for (int cell : {0, 9, 90, 99, 10, 89})
        EXPECT_FALSE(ReversiCPU::MP_DirectionCheck2(s.cpu.p_BanM, cell, 1)) << cell;
    // The member check also refuses a cell outside 0..99.
    EXPECT_FALSE(s.cpu.MP_DirectionCheck(-5, 1));
    EXPECT_FALSE(s.cpu.MP_DirectionCheck(250, 1));
}

TEST(CpuBoard, FillingTheLastCellReturnsOne)
{
    ScriptedPlayer s;
    // Every playing cell black but 88 (empty) and 81 (white).
    Board b = emptyBoard();
    for (int i = 11; i <= 88; ++i)
        if (isPlayingCell(i))
            b[i] = 2;
    b[88] = 0;
    b[81] = 1;
    s.cpu.p_BanM = b;
    // Colour 1 on 88 captures west through 87..82 to 81, and no empty cell is left, so the result
    // is 1.
    EXPECT_EQ(s.cpu.MP_Action(88, 1), 1);
    EXPECT_EQ(s.cpu.p_BanM[88], 1);
}

TEST(CpuBoard, QuarterTurnMovesPlayingCellsOnly)
{
    Board b;
    // Each cell starts holding its own index, so after a turn t[i] tells which cell moved to i: 81
    // came to 11, 11 to 18, 12 to 28.
    std::iota(b.begin(), b.end(), 0);
    Board t = b;
    EXPECT_TRUE(ReversiCPU::MP_Kaiten(t));
    EXPECT_EQ(t[11], 81);
    EXPECT_EQ(t[18], 11);
    EXPECT_EQ(t[28], 12);
    for (int i = 0; i < 100; ++i) {
        if (isBorderIndex(i)) {
            EXPECT_EQ(t[i], i);
        }
    }
    // Four quarter turns in all restore the block.
    ReversiCPU::MP_Kaiten(t);
    ReversiCPU::MP_Kaiten(t);
    ReversiCPU::MP_Kaiten(t);
    EXPECT_EQ(t, b);

    Board start = startBoard(true);
    ReversiCPU::MP_Kaiten(start);
    // One turn of the start with the flag set gives the start with it unset.
    EXPECT_EQ(start, startBoard(false));

    // A disc on 12 visits 28, 87 and 71, and rotatedCell must agree at each turn.
    Board disc = boardWith({12}, {});
    const int expected[] = {28, 87, 71};
    for (int turn = 0; turn < 3; ++turn) {
        ReversiCPU::MP_Kaiten(disc);
        EXPECT_EQ(disc[expected[turn]], 1);
        EXPECT_EQ(rotatedCell(12, turn + 1), expected[turn]);
    }
}

TEST(CpuBoard, SquareNamesToCells)
{
    struct Case {
        const char *text;
        int cell;
    } cases[] = {{"f5", 56}, {"F5", 56}, {"a1", 11}, {"h8", 88},  {"d3", 34},   {"c4", 43}, {"e6", 65}, {"i5", 0},
                 {"z1", 0},  {"5f", 0},  {"", 0},    {"f12", 26}, {"axx2", 21}, {"f9", 96}, {"f0", 6},  {"f", 6}};
    for (auto c : cases)
        EXPECT_EQ(ReversiCPU::MP_KifuHenkan(c.text), c.cell) << c.text;
}

// ---- Trial-move engine ---------------------------------------------------

TEST(CpuEngine, NewEngineAndResetOrientations)
{
    ReversiCoreCPU e;
    // A new engine has no flip flags set, an empty undo list and zero p_OitaBasyoSave.
    EXPECT_TRUE(std::none_of(e.p_ReversBasyo.begin(), e.p_ReversBasyo.end(), [](bool f) { return f; }));
    EXPECT_TRUE(e.p_ReversSave.empty());
    EXPECT_EQ(e.p_OitaBasyoSave, 0);
    e.MP_AllInitialize();
    EXPECT_EQ(e.p_BanM, startBoard(false));
    e.p_8x8kaitenNasi = true;
    e.MP_AllInitialize();
    EXPECT_EQ(e.p_BanM, startBoard(true));
}

TEST(CpuEngine, OwnBoardMoveSetsFlipFlagsOnly)
{
    ReversiCoreCPU e;
    e.p_8x8kaitenNasi = true;
    e.MP_AllInitialize();
    // Only 55, the one disc turned, is flagged in p_ReversBasyo.
    EXPECT_EQ(e.MP_Action(56, 2), 0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(e.p_ReversBasyo[i], i == 55) << i;
    // A refused move clears every flag.
    EXPECT_EQ(e.MP_Action(34, 1), -1);
    EXPECT_TRUE(std::none_of(e.p_ReversBasyo.begin(), e.p_ReversBasyo.end(), [](bool f) { return f; }));
}

TEST(CpuEngine, NeighbourCheck)
{
    ReversiCoreCPU e;
    e.p_8x8kaitenNasi = true;
    e.MP_AllInitialize();
    ASSERT_EQ(e.MP_Action(43, 2), 0);
    EXPECT_TRUE(e.p_ReversBasyo[44]);
    // After colour 2 takes 43 and turns 44, the check on 44 from 43 holds for colour 1 and not for
    // 2.
    EXPECT_TRUE(e.MP_8houkouCheck(44, 43, 1));
    EXPECT_FALSE(e.MP_8houkouCheck(44, 43, 2));
}

TEST(CpuEngine, TrialMoveOnGivenBlockRecordsUndoList)
{
    ReversiCoreCPU e;
    e.MP_AllInitialize();
    const Board own = e.p_BanM;
    Board b = startBoard(true);
    // MP_Action2 acts on the block passed in; the engine's own p_BanM stays as it was.
    EXPECT_EQ(e.MP_Action2(b, 43, 2), 0);
    EXPECT_EQ(b[43], 2);
    EXPECT_EQ(b[44], 2);
    EXPECT_EQ(b[45], 2);
    EXPECT_EQ(e.p_ReversSave, (MoveList{43, 44}));
    EXPECT_EQ(e.p_OitaBasyoSave, 43);
    EXPECT_EQ(e.p_BanM, own);

    Board m = boardWith({34, 24, 45, 46, 54, 33, 43}, {14, 47, 64, 22});
    EXPECT_EQ(e.MP_Action2(m, 44, 2), 0);
    // Per capturing direction the list holds the placed cell, then the cells turned: 44,34,24,
    // then 44,45,46, then 44,54, then 44,33.
    EXPECT_EQ(e.p_ReversSave, (MoveList{44, 34, 24, 44, 45, 46, 44, 54, 44, 33}));
    EXPECT_EQ(m[43], 1);

    // A taken cell keeps the previous undo list but records the cell.
    const Board mBefore = m;
    // Refused on a taken cell: p_OitaBasyoSave takes the cell, p_ReversSave keeps its ten entries.
    EXPECT_EQ(e.MP_Action2(m, 45, 1), -1);
    EXPECT_EQ(e.p_OitaBasyoSave, 45);
    EXPECT_EQ(e.p_ReversSave.size(), 10u);
    EXPECT_EQ(m, mBefore);
    // An empty cell that captures nothing empties it.
    EXPECT_EQ(e.MP_Action2(m, 11, 1), -1);
    EXPECT_TRUE(e.p_ReversSave.empty());
    EXPECT_EQ(m, mBefore);
    // Out-of-range cells and colours are refused without touching the block.
    EXPECT_EQ(e.MP_Action2(m, 100, 1), -1);
    EXPECT_EQ(e.MP_Action2(m, -3, 1), -1);
    EXPECT_EQ(e.MP_Action2(m, 35, 7), -1);
    EXPECT_EQ(m, mBefore);
}

TEST(CpuEngine, TakeBackRestoresOwnBoard)
{
    ReversiCoreCPU e;
    e.p_BanM = boardWith({34, 24, 45, 46, 54, 33, 43}, {14, 47, 64, 22});
    const Board before = e.p_BanM;
    ASSERT_EQ(e.MP_Action2(e.p_BanM, 44, 2), 0);
    // Replaying the undo list on p_BanM brings back the block as it was before the trial.
    e.MP_StoneRevers();
    EXPECT_EQ(e.p_BanM, before);
}

TEST(CpuEngine, LastEmptyCellReturnsOne)
{
    ReversiCoreCPU e;
    for (int i = 11; i <= 88; ++i)
        if (isPlayingCell(i))
            e.p_BanM[i] = 2;
    e.p_BanM[11] = 0;
    e.p_BanM[12] = 1;
    e.p_BanM[13] = 2;
    EXPECT_EQ(e.MP_Action(11, 1), -1); // 12 is own: nothing captured east; south 21.. all black to border
    e.p_BanM[81] = 1;
    // Now 81 closes column 1, so colour 1 on 11 captures 21..71, fills the last empty cell and
    // returns 1.
    EXPECT_EQ(e.MP_Action(11, 1), 1);
}
