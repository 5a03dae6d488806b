// Edge judgement: the class 0 (worst) to 3 (best) of a move on an A-, B- or
// C-square, judged by the edge it leaves. The move is played on a turned copy
// of the board so that its edge is always the top row (cells 11..18) and one
// set of rules serves all four edges.
#include "cpu/form_table.h"
#include "cpu/reversi_cpu.h"

#include <initializer_list>

namespace cpu {

std::int32_t ReversiCPU::MP_IteSaki(Board &board, std::int32_t cell, std::int32_t colour)
{
    ReversiCoreCPU engine;
    engine.MP_AllInitialize();
    engine.p_BanM = board;
    const std::int32_t result = engine.MP_Action(cell, colour);
    board = engine.p_BanM;
    return result;
}

namespace {

// Quarter turns that bring the edge of `cell` to the top row.
int turnsToTop(int cell)
{
    if (cell >= 12 && cell <= 17)
        return 0;
    if (cell % 10 == 1 && cell >= 21 && cell <= 71)
        return 1;
    if (cell >= 82 && cell <= 87)
        return 2;
    if (cell % 10 == 8 && cell >= 28 && cell <= 78)
        return 3;
    return 0;
}

bool all(const Board &b, std::initializer_list<int> cells, std::uint8_t value)
{
    for (int c : cells)
        if (b[static_cast<std::size_t>(c)] != value)
            return false;
    return true;
}

// The C-square shapes after the move that give class 0: the corner beside
// the examined C-square empty and either the A-square beside it empty, or the
// own run from it broken by exactly one empty cell with an own disc behind.
bool badCSquareShape(const Board &b, int examined, std::uint8_t own)
{
    const auto at = [&b](int c) { return b[static_cast<std::size_t>(c)]; };
    if (examined == 12) {
        if (at(11) != kEmpty)
            return false;
        if (at(13) == kEmpty)
            return true;
        if (all(b, {13, 14, 16}, own) && at(15) == kEmpty)
            return true;
        if (all(b, {13, 14, 15, 17}, own) && at(16) == kEmpty)
            return true;
    } else if (examined == 17) {
        if (at(18) != kEmpty)
            return false;
        if (at(16) == kEmpty)
            return true;
        if (all(b, {16, 15, 13}, own) && at(14) == kEmpty)
            return true;
        if (all(b, {16, 15, 14, 12}, own) && at(13) == kEmpty)
            return true;
    }
    return false;
}

std::int32_t judgeEdge(const Board &cpuBoard, int cell, int colour, bool earlyWallTest)
{
    if (!isCellIndex(cell) || !isColour(colour))
        return 0;
    const int opponent = opponentOf(colour);
    const auto own = static_cast<std::uint8_t>(colour);

    Board judged = cpuBoard;
    const int turns = turnsToTop(cell);
    for (int t = 0; t < turns; ++t)
        rotateQuarter(judged);
    const int examined = rotatedCell(cell, turns);

    if (ReversiCPU::MP_IteSaki(judged, examined, colour) == -1)
        return 0;

    if (earlyWallTest) {
        // Border bytes count too, so "below 50" means at most 13 discs.
        int filled = 0;
        for (auto v : cpuBoard)
            filled += (v > 0) ? 1 : 0;
        if (filled < 50 && all(judged, {23, 24, 25, 26}, own))
            return 1;
    }

    if (badCSquareShape(judged, examined, own))
        return 0;

    for (int i = 11; i <= 18; ++i) {
        Board reply = judged;
        const std::int32_t r = ReversiCPU::MP_IteSaki(reply, i, opponent);
        if (r == 1)
            return 1;
        if (r == 0 && (i == 11 || i == 18))
            return 0;
    }

    int opponentOnEdge = 0;
    for (int i = 11; i <= 18; ++i)
        opponentOnEdge += (judged[static_cast<std::size_t>(i)] == opponent) ? 1 : 0;
    return opponentOnEdge >= 1 ? 2 : 3;
}

} // namespace

std::int32_t ReversiCPU::MP_HenHyoka(std::int32_t cell, std::int32_t colour) const
{
    QVO_FORM_CALL(henHyoka, cell, colour);
    return judgeEdge(p_BanM, cell, colour, false);
}

std::int32_t ReversiCPU::MP_HenHyoka2(std::int32_t cell, std::int32_t colour) const
{
    QVO_FORM_CALL(henHyoka2, cell, colour);
    return judgeEdge(p_BanM, cell, colour, true);
}

} // namespace cpu
