/*
 * A scratch board that plays one move at a time: MP_Action validates and places a move, flips the
 * captured discs and marks in p_ReversBasyo every changed cell other than the placed one, which
 * callers read as the turned discs. MP_StoneRevers swaps the colours of the cells in p_ReversSave
 * and empties p_OitaBasyoSave.
 */
#include "cpu/reversi_core_cpu.h"

namespace cpu {

ReversiCoreCPU::ReversiCoreCPU() = default;

void ReversiCoreCPU::MP_AllInitialize()
{
    p_BanM = startBoard(p_8x8kaitenNasi);
    p_ReversBasyo.fill(false);
    p_ReversSave.clear();
    p_OitaBasyoSave = 0;
}

std::int32_t ReversiCoreCPU::MP_Action(std::int32_t cell, std::int32_t colour)
{
    const Board before = p_BanM;
    // The snapshot and the cleared marks come before validation, so a refused move (-1) leaves
    // p_ReversBasyo all false.
    p_ReversBasyo.fill(false);
    if (!isCellIndex(cell) || !isColour(colour) || p_BanM[static_cast<std::size_t>(cell)] != kEmpty)
        return -1;
    if (!MP_Reverse(cell, colour))
        return -1;
    const bool opponentCanMove = hasLegalMove(p_BanM, opponentOf(colour));
    for (int i = 0; i < 100; ++i)
        if (i != cell && p_BanM[static_cast<std::size_t>(i)] != before[static_cast<std::size_t>(i)])
            p_ReversBasyo[static_cast<std::size_t>(i)] = true;
    // 1 when the opponent has no legal move after this one, else 0.
    return opponentCanMove ? 0 : 1;
}

bool ReversiCoreCPU::MP_DirectionCheck(std::int32_t cell, std::int32_t colour) const
{
    return isColour(colour) && capturesAny(p_BanM, cell, colour);
}

bool ReversiCoreCPU::MP_Reverse(std::int32_t cell, std::int32_t colour)
{
    return isColour(colour) && placeAndFlip(p_BanM, cell, colour);
}

bool ReversiCoreCPU::MP_8houkouCheck(std::int32_t cell, std::int32_t excluded, std::int32_t colour) const
{
    // Looks at the eight neighbours from kDirectionStep, skipping `excluded`, for a square where
    // colour captures.
    for (int step : kDirectionStep) {
        const int n = cell + step;
        if (n != excluded && MP_DirectionCheck(n, colour))
            return true;
    }
    return false;
}

void ReversiCoreCPU::MP_StoneRevers()
{
    for (int c : p_ReversSave) {
        if (!isCellIndex(c))
            continue;
        auto &v = p_BanM[static_cast<std::size_t>(c)];
        v = (v == kWhite) ? kBlack : kWhite;
    }
    if (isCellIndex(p_OitaBasyoSave))
        p_BanM[static_cast<std::size_t>(p_OitaBasyoSave)] = kEmpty;
}

} // namespace cpu
