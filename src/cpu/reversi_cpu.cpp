/*
 * Carries out the computer player's reset, its moves on its own board p_BanM, legality tests and
 * random picks, and the hand-over of the search memory to a copy of the player. MP_AllInitialize
 * must run before play: it puts the start position on the board and fills the square-class and
 * weight tables that the levels and evaluations read.
 */
#include "cpu/reversi_cpu.h"
#include "cpu/form_table.h"

#include <utility>

namespace cpu {

namespace {

// Border cells keep the -1 of the fill. For a playing cell, the first test that matches decides
// its class, so the order of the branches sets the result wherever two tests would both hold.
CellTable squareClassTable()
{
    CellTable t;
    t.fill(-1);
    for (int i = 11; i <= 88; ++i) {
        if (!isPlayingCell(i))
            continue;
        if (i == 44 || i == 45 || i == 54 || i == 55)
            t[static_cast<std::size_t>(i)] = -1;
        else if (isCorner(i))
            t[static_cast<std::size_t>(i)] = 4;
        else if (isCSquare(i))
            t[static_cast<std::size_t>(i)] = 0;
        else if (isEdgeNonCorner(i))
            t[static_cast<std::size_t>(i)] = 3;
        else if (isXSquare(i))
            t[static_cast<std::size_t>(i)] = 1;
        else
            t[static_cast<std::size_t>(i)] = 2;
    }
    return t;
}

} // namespace

// A null generator is replaced here and in setRandom, so m_random is never null when MP_Rand and
// MP_Rand2 dereference it.
ReversiCPU::ReversiCPU(std::shared_ptr<CpuRandom> random) : m_random(std::move(random))
{
    if (!m_random)
        m_random = makeDefaultRandom();
}

void ReversiCPU::setRandom(std::shared_ptr<CpuRandom> random)
{
    m_random = random ? std::move(random) : makeDefaultRandom();
}

void ReversiCPU::MP_AllInitialize()
{
    p_BanM = startBoard(p_8x8kaitenNasi);
    // MP_BanPoint writes only the cells a table names, so the -1 fill is what every other cell of
    // tables 3, 6 and 7 holds.
    p_BanHyoka3.fill(-1);
    p_BanHyoka4.fill(-1);
    p_BanHyoka5.fill(-1);
    p_BanHyoka = squareClassTable();
    MP_BanPoint(p_BanHyoka3, 3);
    MP_BanPoint(p_BanHyoka4, 6);
    MP_BanPoint(p_BanHyoka5, 7);
    // The engine keeps its own orientation flag (false); every user of it
    // plays on boards it is handed, not on its start position.
    p_ReversiCoreCPU = ReversiCoreCPU();
    p_ReversiCoreCPU.MP_AllInitialize();
    p_Oitakazu = 0;
    p_OitaColor.clear();
    p_KiokuBan.clear();
    p_TimeOutCheck = false;
}

std::int32_t ReversiCPU::MP_Action(std::int32_t cell, std::int32_t colour)
{
    // MP_Reverse does not look at the cell's own byte, so the empty-cell test here is what stops a
    // move onto an occupied cell.
    if (!isCellIndex(cell) || !isColour(colour) || p_BanM[static_cast<std::size_t>(cell)] != kEmpty)
        return -1;
    if (!MP_Reverse(cell, colour))
        return -1;
    // Only a move that was played is counted and has its colour recorded.
    ++p_Oitakazu;
    p_OitaColor.push_back(colour);
    return hasLegalMove(p_BanM, opponentOf(colour)) ? 0 : 1;
}

bool ReversiCPU::MP_DirectionCheck(std::int32_t cell, std::int32_t colour) const
{
    return isColour(colour) && isCellIndex(cell) && capturesAny(p_BanM, cell, colour);
}

bool ReversiCPU::MP_Reverse(std::int32_t cell, std::int32_t colour)
{
    return isColour(colour) && isCellIndex(cell) && placeAndFlip(p_BanM, cell, colour);
}

void ReversiCPU::MP_hantei(MoveList &moves, const Board &board, std::int32_t colour)
{
    QVO_FORM_CALL_STATIC(hantei, moves, board, colour);
    if (isColour(colour))
        appendLegalMoves(moves, board, colour);
}

bool ReversiCPU::MP_DirectionCheck2(const Board &board, std::int32_t cell, std::int32_t colour)
{
    return isColour(colour) && isCellIndex(cell) && capturesAny(board, cell, colour);
}

std::int32_t ReversiCPU::MP_KifuHenkan(std::string_view text) { return squareNameToCell(text); }

bool ReversiCPU::MP_Kaiten(Board &board)
{
    rotateQuarter(board);
    return true;
}

std::int32_t ReversiCPU::MP_Rand(const MoveList &list) const
{
    if (list.empty())
        return -1;
    // For a list of 3 this draws one of 0, 1 or 2.
    return m_random->inRange(0, static_cast<int>(list.size()) - 1);
}

bool ReversiCPU::MP_Rand2() const { return m_random->inRange(0, 1) == 1; }

void lendForSearch(ReversiCPU &owner, ReversiCPU &searcher)
{
    // The memory is moved out before the copy, so the assignment copies an empty memory instead of
    // every stored entry.
    search::SearchMemory memory = std::move(owner.p_KiokuBan);
    searcher = owner; // the memory it copies is empty now
    searcher.p_KiokuBan = std::move(memory);
}

void takeBackFromSearch(ReversiCPU &owner, ReversiCPU &searcher)
{
    // Only table 3 and the memory come back from the searcher; the rest of its state is left
    // behind.
    owner.p_BanHyoka3 = searcher.p_BanHyoka3;
    owner.p_KiokuBan = std::move(searcher.p_KiokuBan);
}

} // namespace cpu
