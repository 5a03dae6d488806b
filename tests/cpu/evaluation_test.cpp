/*
 * Tests the CPU player's board-evaluation pieces: the weight tables MP_BanPoint writes, the
 * disc-count scores, stable-disc counts, edge and corner pattern scores, corner-region sums, and
 * the mode-selected evaluators MP_BanmenHyoka and MP_BanmenHyokaKakucho. Boards and tables are
 * indexed row*10+col, with playing cells 11..88, and the tests loop over all 100 cells when
 * checking the cells around them. ScriptedPlayer supplies a CPU whose reset has already loaded
 * p_BanHyoka3/4/5. The largest test rebuilds every mode from terms computed one by one over
 * random-play positions, so changing a term's weight in a mode means changing the matching formula
 * here.
 */
#include "cpu_test_util.h"

#include <gtest/gtest.h>

#include <random>

using namespace cpu;
using cputest::boardFrom;
using cputest::boardWith;
using cputest::ScriptedPlayer;

namespace {

// Equal to the reset fill, so expectGrid can compare a whole grid directly: an N cell passes only
// if the table left it at -1.
constexpr int N = -1; // a cell the table does not name (the -1 fill shows)

// Expected 8x8 grids after a reset's -1 fill.
constexpr int kTable3[8][8] = {{50, -20, -5, N, N, -5, -20, 50},
                               {-20, -30, -10, -10, -10, -10, -30, -20},
                               {-5, -10, N, N, N, N, -10, -5},
                               {N, -10, N, 0, 0, N, -10, N},
                               {N, -10, N, 0, 0, N, -10, N},
                               {-5, -10, N, N, N, N, -10, -5},
                               {-20, -30, -10, -10, -10, -10, -30, -20},
                               {50, -20, -5, N, N, -5, -20, 50}};
// Has no N: table 5 writes all 64 playing cells, and together with the 14 non-playing cells
// between 11 and 88 that gives the 78 cells counted below.
constexpr int kTable5[8][8] = {{30, -15, -2, -3, -3, -2, -15, 30}, {-15, -20, 0, 0, 0, 0, -20, -15},
                               {-2, 0, 0, 0, 0, 0, 0, -2},         {-3, 0, 0, 0, 0, 0, 0, -3},
                               {-3, 0, 0, 0, 0, 0, 0, -3},         {-2, 0, 0, 0, 0, 0, 0, -2},
                               {-15, -20, 0, 0, 0, 0, -20, -15},   {30, -15, -2, -3, -3, -2, -15, 30}};
// Only the four corner blocks of four cells and the four centre cells are written: 4*4 + 4 = 20,
// the count cellsWritten(6) must give.
constexpr int kTable6[8][8] = {{80, -30, N, N, N, N, -30, 80},   {-30, -40, N, N, N, N, -40, -30},
                               {N, N, N, N, N, N, N, N},         {N, N, N, 0, 0, N, N, N},
                               {N, N, N, 0, 0, N, N, N},         {N, N, N, N, N, N, N, N},
                               {-30, -40, N, N, N, N, -40, -30}, {80, -30, N, N, N, N, -30, 80}};
constexpr int kTable7[8][8] = {{50, -20, 5, 10, 10, 5, -20, 50},   {-20, -30, -5, N, N, -5, -30, -20},
                               {5, -5, N, N, N, N, -5, 5},         {10, N, N, 0, 0, N, N, 10},
                               {10, N, N, 0, 0, N, N, 10},         {5, -5, N, N, N, N, -5, 5},
                               {-20, -30, -5, N, N, -5, -30, -20}, {50, -20, 5, 10, 10, 5, -20, 50}};

// Sets every entry of the table, border cells included, so cells a table does not touch keep v.
CellTable filled(int v)
{
    CellTable t;
    t.fill(v);
    return t;
}

// Checks only the 64 playing cells; border cells are tested separately where they matter.
void expectGrid(const CellTable &t, const int (&grid)[8][8])
{
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c)
            EXPECT_EQ(t[r * 10 + c], grid[r - 1][c - 1]) << "cell " << r * 10 + c;
}

// The 12345 sentinel is one no table uses, so a written -1 or 0 still counts as written. Table 3,
// for example, gives 6+8+4+4+4+4+8+6 = 44 non-N cells in kTable3.
int cellsWritten(int number)
{
    CellTable t = filled(12345);
    ReversiCPU::MP_BanPoint(t, number);
    int n = 0;
    for (int v : t)
        n += v != 12345 ? 1 : 0;
    return n;
}

} // namespace

// ---- Weight tables and disc counts -------------------------------------------

TEST(CpuWeights, EveryTableOverTheResetFill)
{
    // Table 4 has no full grid here; it is checked only by its count and as an overlay on table 3.
    const struct {
        int number;
        const int (*grid)[8][8];
    } tables[] = {{3, &kTable3}, {5, &kTable5}, {6, &kTable6}, {7, &kTable7}};
    for (auto t : tables) {
        SCOPED_TRACE(t.number);
        CellTable table = filled(-1);
        ReversiCPU::MP_BanPoint(table, t.number);
        expectGrid(table, *t.grid);
    }
    // 44 matches the non-N cells of kTable3 and kTable7, 78 is 64 playing plus 14 border cells,
    // and 20 is table 6's corner and centre cells.
    EXPECT_EQ(cellsWritten(3), 44);
    EXPECT_EQ(cellsWritten(4), 44);
    EXPECT_EQ(cellsWritten(5), 78);
    EXPECT_EQ(cellsWritten(6), 20);
    EXPECT_EQ(cellsWritten(7), 44);
    // Table 5 writes the border cells inside 11..88 but nothing else.
    CellTable five = filled(-1);
    ReversiCPU::MP_BanPoint(five, 5);
    // Cells 0..10 and 89..99 must keep the fill, while non-playing cells inside that range, such
    // as 19 and 20, must be set to 0.
    for (int i = 0; i < 100; ++i) {
        if (i <= 10 || i >= 89) {
            EXPECT_EQ(five[i], -1) << i;
        } else if (!isPlayingCell(i)) {
            EXPECT_EQ(five[i], 0) << i;
        }
    }
}

TEST(CpuWeights, UnknownNumbersWriteNothingAndTablesOverlay)
{
    // Numbers outside 3..7, negative ones included, must leave every cell as it was.
    for (int number : {0, 1, 2, 8, -1}) {
        CellTable t = filled(7);
        ReversiCPU::MP_BanPoint(t, number);
        EXPECT_EQ(t, filled(7)) << number;
    }
    CellTable t = filled(-1);
    ReversiCPU::MP_BanPoint(t, 3);
    const CellTable three = t;
    // Loading table 4 over table 3 changes only the eight second-ring cells next to the C-squares,
    // to -15; every other cell keeps its table-3 value.
    ReversiCPU::MP_BanPoint(t, 4);
    for (int i = 0; i < 100; ++i) {
        const bool ringEnd = i == 23 || i == 26 || i == 32 || i == 37 || i == 62 || i == 67 || i == 73 || i == 76;
        EXPECT_EQ(t[i], ringEnd ? -15 : three[i]) << i;
    }
    // Reloading table 3 must restore those eight cells, so table 3 writes each of them.
    ReversiCPU::MP_BanPoint(t, 3);
    EXPECT_EQ(t, three);

    // Table 6 overwrites the corner (11 becomes 80), but cells it does not write, such as 13, 14
    // and 23, keep table 7's values.
    CellTable seven = filled(-1);
    ReversiCPU::MP_BanPoint(seven, 7);
    ReversiCPU::MP_BanPoint(seven, 6);
    EXPECT_EQ(seven[13], 5);
    EXPECT_EQ(seven[14], 10);
    EXPECT_EQ(seven[23], -5);
    EXPECT_EQ(seven[11], 80);
}

TEST(CpuWeights, ResetLoadsTablesThreeSixSeven)
{
    ScriptedPlayer s;
    // After reset p_BanHyoka3 holds table 3, p_BanHyoka4 table 6 (11 is 80, 13 and 23 left at -1)
    // and p_BanHyoka5 table 7; every non-playing cell being -1 shows the reset fills with -1
    // before writing.
    const auto &t3 = s.cpu.p_BanHyoka3;
    EXPECT_EQ(t3[11], 50);
    EXPECT_EQ(t3[12], -20);
    EXPECT_EQ(t3[13], -5);
    EXPECT_EQ(t3[14], -1);
    EXPECT_EQ(t3[22], -30);
    EXPECT_EQ(t3[23], -10);
    EXPECT_EQ(t3[24], -10);
    EXPECT_EQ(t3[33], -1);
    EXPECT_EQ(t3[44], 0);
    for (int i = 0; i < 100; ++i)
        if (!isPlayingCell(i)) {
            EXPECT_EQ(t3[i], -1) << i;
        }
    EXPECT_EQ(s.cpu.p_BanHyoka4[11], 80);
    EXPECT_EQ(s.cpu.p_BanHyoka4[13], -1);
    EXPECT_EQ(s.cpu.p_BanHyoka4[23], -1);
    EXPECT_EQ(s.cpu.p_BanHyoka5[14], 10);
    EXPECT_EQ(s.cpu.p_BanHyoka5[23], -5);
    EXPECT_EQ(s.cpu.p_BanHyoka5[24], -1);
}

namespace {

// A full board with `white` white discs first in cell order, black after.
Board fullBoard(int white)
{
    // Playing cells are filled in row-major order, so fullBoard(33) puts white on 11..18, 21..28,
    // 31..38, 41..48 and 51, then 31 black discs.
    Board b = emptyBoard();
    int n = 0;
    for (int i = 11; i <= 88; ++i)
        if (isPlayingCell(i))
            b[i] = (n++ < white) ? kWhite : kBlack;
    return b;
}

} // namespace

// MP_BanmenHyoka3 gives 1 only for a strict win and -1 otherwise, so a 32-32 draw and an empty
// board also give -1. MP_BanmenHyoka2 gives own discs minus opponent's: fullBoard(31) scored for
// black is 33 - 31 = 2.
TEST(CpuDiscCounts, WinLossLeafAndPlainDifference)
{
    struct Case {
        Board board;
        int colour, winLoss, diff;
    } cases[] = {
        {fullBoard(33), 1, 1, 2},
        {fullBoard(32), 1, -1, 0},
        {boardWith({}, {11, 12, 13, 14, 15}), 1, -1, -5},
        {boardWith({11, 12, 13, 14, 15}, {}), 1, 1, 5},
        {emptyBoard(), 1, -1, 0},
        {fullBoard(31), 2, 1, 2}, // colour 2 scores the black discs
        {fullBoard(0), 1, -1, -64},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ReversiCPU::MP_BanmenHyoka3(c.board, 0, 0, 0, c.colour), c.winLoss);
        EXPECT_EQ(ReversiCPU::MP_BanmenHyoka2(c.board, 0, 0, 0, c.colour), c.diff);
    }
}

// ---- Stable discs ---------------------------------------------------------------

TEST(CpuStableDiscs, WorkedShapesWithBothCornerWeights)
{
    // MP_Kakuteiseki2 weighs a stable corner 10 and other stable discs 1, and MP_Kakuteiseki
    // counts each as 1; opponent discs subtract. For "filled edge counts both", white has 11 plus
    // five others (15) and black has 18 plus 14 (11), so 15 - 11 = 4, and the plain count is 6 - 2
    // = 4.
    struct Case {
        const char *name;
        Board board;
        int weight10, weight1;
    } cases[] = {
        {"start", startBoard(true), 0, 0},
        {"corners empty, edges full", boardWith({12, 13, 14, 15, 16, 17, 21, 31}, {82, 83}), 0, 0},
        {"corner alone", boardWith({11}, {12, 21}), 10, 1},
        {"corner with runs", boardWith({11, 12, 13, 21}, {}), 13, 4},
        {"run stops at opponent", boardWith({11, 12, 14, 15}, {13}), 11, 2},
        {"whole top edge", boardWith({11, 12, 13, 14, 15, 16, 17, 18}, {}), 26, 8},
        {"top edge without 18", boardWith({11, 12, 13, 14, 15, 16, 17}, {}), 16, 7},
        {"whole left edge", boardWith({11, 21, 31, 41, 51, 61, 71, 81}, {}), 26, 8},
        {"filled edge counts both", boardWith({11, 12, 13, 15, 16, 17}, {14, 18}), 4, 4},
        {"halves", boardWith({11, 12, 13, 14}, {15, 16, 17, 18}), 0, 0},
        {"black corner and neighbour", boardWith({}, {88, 87}), -11, -2},
        {"one gap is no filled edge", boardWith({11, 12, 14, 15, 16, 18}, {13}), 21, 3},
        {"filled edge, both corners the colour's", boardWith({11, 12, 13, 15, 16, 17, 18}, {14}), 24, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int extra = 77;
        // A run from a corner is stable only up to the first cell not of its colour; a gap of one
        // empty cell (17) keeps the edge from being treated as filled, so black's 13 then counts
        // for nothing.
        EXPECT_EQ(ReversiCPU::MP_Kakuteiseki2(c.board, 1, 2, extra), c.weight10);
        EXPECT_EQ(ReversiCPU::MP_Kakuteiseki(c.board, 1, 2, extra), c.weight1);
        // The fourth argument must come back unchanged from both calls.
        EXPECT_EQ(extra, 77);
    }
    // An all-white board gives 28, the number of perimeter cells, so interior discs are never
    // counted here; swapping the colours only flips the sign.
    EXPECT_EQ(ReversiCPU::MP_Kakuteiseki(fullBoard(64), 1, 2), 28);
    EXPECT_EQ(ReversiCPU::MP_Kakuteiseki(fullBoard(64), 2, 1), -28);
}

// ---- Edge patterns ----------------------------------------------------------------

TEST(CpuEdgePatterns, MiddleOfEdgeShapes)
{
    // MP_PatternPoint scores shapes in the middle of an edge and on the second ring; an opponent's
    // full shape gives -7, not -11, and an opponent's penalty shape gives +10, so the score is not
    // symmetric between colours.
    struct Case {
        const char *name;
        Board board;
        int score;
    } cases[] = {
        {"start", startBoard(true), 0},
        {"full shape", boardWith({12, 13, 14, 15, 16, 17, 23, 24, 25, 26}, {}), 11},
        {"second-ring middle not both", boardWith({12, 13, 14, 15, 16, 17, 23, 24, 26}, {}), 8},
        {"second-ring end missing", boardWith({12, 13, 14, 15, 16, 17, 24, 25, 26}, {}), 5},
        {"one C-square and the far end", boardWith({12, 13, 14, 15, 16, 26}, {}), -10},
        {"one C-square, far end not held", boardWith({12, 13, 14, 15, 16, 23}, {}), 0},
        {"opponent on the missing C-square", boardWith({12, 13, 14, 15, 16, 26}, {17}), -10},
        {"no C-square", boardWith({13, 14, 15, 16, 23, 24, 25, 26}, {}), 0},
        {"opponent's full shape", boardWith({}, {12, 13, 14, 15, 16, 17, 23, 24, 25, 26}), -7},
        {"opponent's penalty", boardWith({}, {12, 13, 14, 15, 16, 26}), 10},
        {"corners do not matter", boardWith({11, 12, 13, 14, 15, 16, 17, 23, 24, 25, 26}, {18}), 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReversiCPU::MP_PatternPoint(c.board, 1, 2), c.score);
        // The same on every edge: turn the board three times.
        Board turned = c.board;
        // Each MP_Kaiten turns the board in place, so the three turns bring the top-edge shapes
        // onto each other edge and the score must not change.
        for (int t = 0; t < 3; ++t) {
            ReversiCPU::MP_Kaiten(turned);
            EXPECT_EQ(ReversiCPU::MP_PatternPoint(turned, 1, 2), c.score) << "after " << t + 1 << " turns";
        }
    }
}

TEST(CpuEdgePatterns, CornerWalks)
{
    // White on all 28 perimeter cells, corners included; it scores 640, four times the 160 a
    // single whole edge adds inside "one whole edge".
    const Board allEdges = [] {
        Board b = emptyBoard();
        for (int i = 11; i <= 88; ++i)
            if (isEdgeNonCorner(i) || isCorner(i))
                b[i] = kWhite;
        return b;
    }();
    struct Case {
        const char *name;
        Board board;
        int white, black;
    } cases[] = {
        {"every edge cell", allEdges, 640, 0},
        {"one whole edge", boardWith({11, 12, 13, 14, 15, 16, 17, 18}, {}), 160 + 10 + 10, 0},
        // Walk 1 -100 (13 closed off by 14..17), walk 2 +10, walk 3 0.
        {"closed-off opponent disc", boardWith({11, 12, 14, 15, 16, 17}, {13}), -90, 0},
        {"not closed off", boardWith({11, 12, 14, 15, 16}, {13}), 20, 0},
        {"run of six", boardWith({11, 12, 13, 14, 15, 16}, {17}), 70, 0},
        {"run of seven, far corner opponent's", boardWith({11, 12, 13, 14, 15, 16, 17}, {18}), 80, 0 + 10},
        {"two closed-off walks", boardWith({11, 13, 14, 15, 16, 17, 31, 41, 51, 61, 71}, {12, 21}), -200, 0},
        {"corner of the opponent", boardWith({12, 13}, {11}), 0, 0 + 10},
    };
    // Each colour is scored in its own call; the evaluators later use white's value minus black's.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReversiCPU::MP_PatternPoint2(c.board, 1, 2), c.white);
        EXPECT_EQ(ReversiCPU::MP_PatternPoint2(c.board, 2, 1), c.black);
    }
}

TEST(CpuEdgePatterns, OpenEdgeVariantIgnoresEdgesWithACorner)
{
    // On an open edge MP_PatternPoint3 agrees with MP_PatternPoint (11), but any disc on that
    // edge's corner, of either colour, makes the edge score 0.
    const Board shape = boardWith({12, 13, 14, 15, 16, 17, 23, 24, 25, 26}, {});
    EXPECT_EQ(ReversiCPU::MP_PatternPoint3(shape, 1, 2), 11);
    Board withCorner = shape;
    withCorner[18] = kBlack;
    EXPECT_EQ(ReversiCPU::MP_PatternPoint3(withCorner, 1, 2), 0);
    // The penalty needs the missing C-square empty here.
    EXPECT_EQ(ReversiCPU::MP_PatternPoint3(boardWith({12, 13, 14, 15, 16, 26}, {}), 1, 2), -10);
    // Unlike MP_PatternPoint, an opponent disc on the missing C-square removes the -10 penalty.
    EXPECT_EQ(ReversiCPU::MP_PatternPoint3(boardWith({12, 13, 14, 15, 16, 26}, {17}), 1, 2), 0);
}

TEST(CpuEdgeShapes, TurnedBoardJudgements)
{
    struct Case {
        const char *name;
        Board board;
        int henhyoka4, henhyoka3;
    } cases[] = {
        {"start", startBoard(true), 0, 0},
        {"six own edge cells", boardWith({12, 13, 14, 15, 16, 17}, {}), 40, 12},
        {"six with both second-ring ends", boardWith({12, 13, 14, 15, 16, 17, 23, 26}, {}), 44, 16},
        {"three in the middle", boardWith({13, 14, 15}, {}), 10, 6},
        {"middle four", boardWith({13, 14, 15, 16}, {}), 10, 0},
        {"middle four and second ring", boardWith({13, 14, 15, 16, 23, 24, 25, 26}, {}), 20, 0},
        {"five short of the corner with 26", boardWith({12, 13, 14, 15, 16, 26}, {}), -20, 0},
        {"five short of the corner", boardWith({12, 13, 14, 15, 16}, {}), 0, 0},
        {"later edge replaces", boardWith({13, 14, 15, 71, 61, 51, 41, 31, 21}, {}), 40, 12},
        {"corner taken", boardWith({11, 13, 14, 15}, {}), 0, 20},
        {"gap of one", boardWith({12, 14}, {}), 0, 0},
        {"two on the left edge", boardWith({61, 51}, {}), 0, 3},
        {"opponent on an earlier edge", boardWith({61, 51}, {14}), 0, 0},
        {"own corner runs", boardWith({11, 12, 13}, {14}), 0, 24},
    };
    // The final check ensures neither call leaves the board changed. "later edge replaces" scores
    // 40 and 12, the same as six edge cells alone, not that plus the top edge's 10 and 6.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Board before = c.board;
        EXPECT_EQ(ReversiCPU::MP_Henhyoka4(c.board, 1, 2), c.henhyoka4);
        EXPECT_EQ(ReversiCPU::MP_Henhyoka3(c.board, 1, 2), c.henhyoka3);
        EXPECT_EQ(c.board, before);
    }
}

// ---- Corner regions --------------------------------------------------------------

TEST(CpuCornerRegions, HighestRegionSum)
{
    // MP_KadoPoint reads the board from the member p_BanM rather than taking it as an argument,
    // and ignores disc colour.
    struct Case {
        const char *name;
        Board board;
        int score;
    } cases[] = {
        {"start", startBoard(true), 0},
        {"one corner", boardWith({}, {81}), 10},
        {"colour does not matter", boardWith({22}, {12}), 12},
        {"maximum not sum", boardWith({11, 22, 12, 21, 88, 77}, {78, 87, 68}), 31},
        {"full board", fullBoard(20), 50},
        {"centre cells only", boardWith({34, 35, 43, 44, 45, 46}, {53, 54, 55, 56, 64, 65}), 0},
    };
    for (const auto &c : cases) {
        ScriptedPlayer s;
        s.cpu.p_BanM = c.board;
        EXPECT_EQ(s.cpu.MP_KadoPoint(), c.score) << c.name;
    }
}

// ---- Evaluation by mode ----------------------------------------------------------

namespace {

int moveCount(const Board &b, int colour)
{
    // MP_hantei fills m with the colour's legal moves; the count is moves, not discs they would
    // flip.
    MoveList m;
    ReversiCPU::MP_hantei(m, b, colour);
    return static_cast<int>(m.size());
}

int weights(const Board &b, const CellTable &t, int colour)
{
    // Own discs add the cell weight, opponent discs subtract it, and cells holding neither colour
    // add nothing.
    int sum = 0;
    for (int i = 11; i <= 88; ++i) {
        if (b[i] == colour)
            sum += t[i];
        else if (b[i] == opponentOf(colour))
            sum -= t[i];
    }
    return sum;
}

// Positions from seeded random play, both colours to score.
std::vector<Board> samplePositions()
{
    std::vector<Board> out;
    // The fixed seed makes the sampled positions the same on every run, so a failure can be
    // reproduced.
    std::mt19937 rng(2024);
    for (int game = 0; game < 40; ++game) {
        Board b = startBoard(true);
        // Black (2) moves first from the start board.
        int colour = 2;
        for (int ply = 0; ply < 64; ++ply) {
            MoveList m;
            ReversiCPU::MP_hantei(m, b, colour);
            // A side with no move passes; the pass still uses up one ply, and the game ends when
            // neither side can move.
            if (m.empty()) {
                colour = opponentOf(colour);
                MoveList other;
                ReversiCPU::MP_hantei(other, b, colour);
                if (other.empty())
                    break;
                continue;
            }
            // Picks one of the legal moves at random and plays it on b.
            placeAndFlip(b, m[rng() % m.size()], colour);
            colour = opponentOf(colour);
            // Keeps the position after plies 0, 5, 10 and so on, plus each game's final position
            // below.
            if (ply % 5 == 0)
                out.push_back(b);
        }
        out.push_back(b);
    }
    return out;
}

// Found by search: black (2) has 3 moves, white 5, and black's stable
// discs, edge runs and table-3 weights are all 0.
const Board kMobilityOnly = boardFrom({
    "........",
    ".....B..",
    "....B...",
    ".WWWW...",
    "..WWB...",
    ".....B..",
    "........",
    "........",
});

} // namespace

// One side having no discs gives -10000 for that side and +10000 for the other in both evaluators,
// whatever the mode, including unknown modes such as -1 and 42.
TEST(CpuEvaluation, WipeOutValuesInEveryMode)
{
    ScriptedPlayer s;
    const Board noWhite = boardWith({}, {44, 45});
    const Board noDiscs = emptyBoard();
    for (int mode : {0, 1, 3, 5, 6, 7, 8, 9, 14, 15, -1, 42}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(s.cpu.MP_BanmenHyoka(noWhite, 0, 0, mode, 1), -10000);
        EXPECT_EQ(s.cpu.MP_BanmenHyoka(noWhite, 0, 0, mode, 2), 10000);
        EXPECT_EQ(s.cpu.MP_BanmenHyoka(noDiscs, 0, 0, mode, 2), -10000);
        EXPECT_EQ(s.cpu.MP_BanmenHyokaKakucho(noWhite, 0, 0, mode, 1), -10000);
        EXPECT_EQ(s.cpu.MP_BanmenHyokaKakucho(noWhite, 0, 0, mode, 2), 10000);
        EXPECT_EQ(s.cpu.MP_BanmenHyokaKakucho(noDiscs, 0, 0, mode, 1), -10000);
    }
    EXPECT_EQ(ReversiCPU::MP_BanmenHyokaStoneCount(noDiscs, 0, 0, 0, 1), -10000);
    // fullBoard(40) has 40 white and 24 black, so the plain difference is 16.
    EXPECT_EQ(ReversiCPU::MP_BanmenHyokaStoneCount(fullBoard(40), 0, 0, 0, 1), 16);
}

// On kMobilityOnly black's mobility term M is 3 - 5 = -2, so a mode that used it would not give 0;
// these modes give 0 for any board with both colours on it.
TEST(CpuEvaluation, ModesOutsideTheTablesScoreZero)
{
    ScriptedPlayer s;
    const Board b = kMobilityOnly;
    for (int mode : {2, 3, 4, 7, 10, -1, 100})
        EXPECT_EQ(s.cpu.MP_BanmenHyoka(b, 0, 0, mode, 2), 0) << mode;
    for (int mode : {15, -1, 99})
        EXPECT_EQ(s.cpu.MP_BanmenHyokaKakucho(b, 0, 0, mode, 2), 0) << mode;
    // A colour that is no piece code has no score.
    EXPECT_EQ(s.cpu.MP_BanmenHyoka(b, 0, 0, 8, 0), 0);
    EXPECT_EQ(s.cpu.MP_BanmenHyokaKakucho(b, 0, 0, 0, 3), 0);
}

// The start position is symmetric, so these modes give 0 with either table 3 or table 4 loaded
// into p_BanHyoka3. Mode 13 of the extended evaluator gives 3: black or white has 4 moves, less
// one, and table 7 weighs the four centre cells 0.
TEST(CpuEvaluation, StartPositionScoresZeroWithTablesThreeAndFour)
{
    ScriptedPlayer s;
    for (int table : {3, 4}) {
        ReversiCPU::MP_BanPoint(s.cpu.p_BanHyoka3, table);
        for (int colour : {1, 2}) {
            EXPECT_EQ(s.cpu.MP_BanmenHyoka(s.cpu.p_BanM, 0, 0, 5, colour), 0);
            EXPECT_EQ(s.cpu.MP_BanmenHyoka(s.cpu.p_BanM, 0, 0, 6, colour), 0);
            EXPECT_EQ(s.cpu.MP_BanmenHyokaKakucho(s.cpu.p_BanM, 0, 0, 9, colour), 0);
            EXPECT_EQ(s.cpu.MP_BanmenHyokaKakucho(s.cpu.p_BanM, 0, 0, 13, colour), 3);
        }
    }
}

// Every term but mobility is 0 for black here, so basic mode 8 gives 5 * (3 - 5) = -10 and mode 5
// gives 2 * (-2) = -4.
TEST(CpuEvaluation, MobilityOnlyPosition)
{
    ScriptedPlayer s;
    ASSERT_EQ(moveCount(kMobilityOnly, 2), 3);
    ASSERT_EQ(moveCount(kMobilityOnly, 1), 5);
    EXPECT_EQ(s.cpu.MP_BanmenHyoka(kMobilityOnly, 0, 0, 8, 2), -10);
    EXPECT_EQ(s.cpu.MP_BanmenHyoka(kMobilityOnly, 0, 0, 5, 2), -4);
    // Mobility counts moves, not flips; 9 is mobility alone, 13 own moves less one.
    EXPECT_EQ(s.cpu.MP_BanmenHyokaKakucho(kMobilityOnly, 0, 0, 9, 2), -2);
    EXPECT_EQ(s.cpu.MP_BanmenHyokaKakucho(kMobilityOnly, 0, 0, 13, 2),
              2 + weights(kMobilityOnly, s.cpu.p_BanHyoka5, 2));
}

// Mode 6 scores the table-3 weights plus a base: +1000, 0 or -1000 for a win, draw or loss when
// the board is full or neither side can move, and otherwise 3 times own discs less opponent's. In
// the last case black has 1 disc and white 2, so the base is -3.
TEST(CpuEvaluation, EndOfGameFormOfModeSix)
{
    ScriptedPlayer s;
    const CellTable &t3 = s.cpu.p_BanHyoka3;
    struct Case {
        Board board;
        int colour, base;
    } cases[] = {
        {fullBoard(33), 1, 1000},
        {fullBoard(32), 1, 0},
        {fullBoard(31), 1, -1000},
        {boardWith({88}, {11, 12}), 2, 1000}, // neither can move, not full
        {boardWith({88}, {11, 12}), 1, -1000},
        {boardWith({12}, {11}), 1, 0},      // white cannot move, black can: 3D
        {boardWith({12}, {11}), 2, 0},      // black can move, white cannot: 3D
        {boardWith({44, 45}, {54}), 2, -3}, // moves left: 3D
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.cpu.MP_BanmenHyoka(c.board, 0, 0, 6, c.colour), c.base + weights(c.board, t3, c.colour));
}

// Each mode is rebuilt from separately computed terms: M is the move-count difference, S and S10
// the stable-disc scores, W, W6 and W7 the three table weights, R the corner-walk difference, P
// the middle-of-edge score and E3, E4 the edge judgements.
TEST(CpuEvaluation, EveryModeIsItsWeightedSumOfTerms)
{
    ScriptedPlayer s;
    const ReversiCPU &p = s.cpu;
    int checked = 0;
    for (const Board &b : samplePositions()) {
        for (int c : {1, 2}) {
            const int o = opponentOf(c);
            const int d = ReversiCPU::MP_BanmenHyokaStoneCount(b, 0, 0, 0, c);
            // Positions where one side has no discs are skipped, since every mode returns the
            // ±10000 wipe-out value there instead of its formula.
            if (d == 10000 || d == -10000)
                continue;
            ++checked;
            const int M = moveCount(b, c) - moveCount(b, o);
            const int S = ReversiCPU::MP_Kakuteiseki(b, c, o);
            const int S10 = ReversiCPU::MP_Kakuteiseki2(b, c, o);
            const int W = weights(b, p.p_BanHyoka3, c), W6 = weights(b, p.p_BanHyoka4, c),
                      W7 = weights(b, p.p_BanHyoka5, c);
            const int R = ReversiCPU::MP_PatternPoint2(b, c, o) - ReversiCPU::MP_PatternPoint2(b, o, c);
            const int P = ReversiCPU::MP_PatternPoint(b, c, o);
            const int E3 = ReversiCPU::MP_Henhyoka3(b, c, o), E4 = ReversiCPU::MP_Henhyoka4(b, c, o);
            // Modes 6 and any mode not listed are left out here; mode 6 is checked by
            // EndOfGameFormOfModeSix.
            const int basic[][2] = {{0, S + 2 * R},
                                    {1, 2 * M + 10 * S + E4 + W + 10 * R},
                                    {5, 2 * M + 10 * S + 3 * P + W},
                                    {8, 5 * M + 100 * S + W + 10 * R},
                                    {9, 2 * M + 10 * S + 2 * E3 + W + 10 * R}};
            for (auto [mode, value] : basic) {
                EXPECT_EQ(p.MP_BanmenHyoka(b, 0, 0, mode, c), value) << "basic mode " << mode;
                // The cell and the mover never change the score.
                EXPECT_EQ(p.MP_BanmenHyoka(b, 55, o, mode, c), value);
            }
            const int extended[][2] = {{0, 2 * M + 10 * S + 3 * P + W},
                                       {1, 2 * M + W6},
                                       {2, 2 * M + 10 * S + W6},
                                       {3, 10 * S + 3 * P + W6},
                                       {4, 10 * S + W6},
                                       {5, 2 * M + 10 * S},
                                       {6, 10 * S},
                                       {7, d + W},
                                       {8, d - M + 10 * S + W6},
                                       {9, M},
                                       {10, M + 5 * S10},
                                       {11, M + 10 * S10},
                                       {12, 7 * S10 + 3 * P + W6},
                                       {13, moveCount(b, c) - 1 + W7},
                                       {14, P + W7}};
            for (auto [mode, value] : extended) {
                EXPECT_EQ(p.MP_BanmenHyokaKakucho(b, 0, 0, mode, c), value) << "extended mode " << mode;
                EXPECT_EQ(p.MP_BanmenHyokaKakucho(b, 37, c, mode, c), value);
            }
        }
    }
    // Ensures the random play produced enough usable positions for the comparison to mean
    // something.
    EXPECT_GT(checked, 200);
}

TEST(CpuEvaluation, ScoringTheOtherColourIsNotJustTheNegative)
{
    // The same top-edge shape, scored for each colour, gives +11 and -7, so the two scores do not
    // cancel.
    ScriptedPlayer s;
    // White's full shape on the top edge: +11 for white, -7 for black.
    Board b = boardWith({12, 13, 14, 15, 16, 17, 23, 24, 25, 26}, {44, 45, 54, 55});
    EXPECT_EQ(ReversiCPU::MP_PatternPoint(b, 1, 2), 11);
    EXPECT_EQ(ReversiCPU::MP_PatternPoint(b, 2, 1), -7);
}

TEST(CpuEvaluation, SmallHelpers)
{
    // MP_StoneCount counts only discs of the given colour.
    EXPECT_EQ(ReversiCPU::MP_StoneCount(boardWith({88}, {}), 1), 1);
    EXPECT_EQ(ReversiCPU::MP_StoneCount(boardWith({88}, {}), 2), 0);
    // On the start board with cell 11, the fourth argument 0 gives 3 and 1 gives 0.
    EXPECT_EQ(ReversiCPU::MP_BanmenHyoka1(startBoard(true), 11, 0, 0, 1), 3);
    EXPECT_EQ(ReversiCPU::MP_BanmenHyoka1(startBoard(true), 11, 0, 1, 1), 0);
    // A side without discs and moves sets the base; the opponent's test wins.
    EXPECT_EQ(ReversiCPU::MP_BanmenHyoka1(boardWith({44}, {}), 45, 0, 0, 2), 1000 + 7);
    EXPECT_EQ(ReversiCPU::MP_BanmenHyoka1(boardWith({44}, {}), 45, 0, 0, 1), -1000 + 7);
    // With no discs at all, black and white both lack discs and moves, and the score for colour 1
    // again uses the -1000 base.
    EXPECT_EQ(ReversiCPU::MP_BanmenHyoka1(emptyBoard(), 45, 0, 0, 1), -1000 + 8);
}
