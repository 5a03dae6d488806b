#pragma once
// The midgame searches' own move steps: the same results as tryMove and
// moveList, with the flips and the legal moves of the solvers (the vector
// forms where the build has them) and none of the general forms' checks.
// A midgame node plays most of its moves one ply above a leaf, so the flips
// are most of what it does.

#include <bit>
#include <cstddef>

#include "cpu/bitboard.h"
#include "cpu/search_board.h"

namespace cpu::search::midplay {

// 0 played, -1 not played (`p` unchanged): not an empty playing cell, not a
// colour, or nothing captured.
[[gnu::always_inline]] inline int play(Position &p, int cell, int colour)
{
    if (static_cast<unsigned>(cell) >= 100u || !isColour(colour))
        return -1;
    const int bit = bits::kBitOfCell[static_cast<std::size_t>(cell)];
    if (bit < 0)
        return -1;
    const Bits m = Bits{1} << bit;
    if (p.occupied() & m)
        return -1;
    const bool white = colour == kWhite;
    const Bits own = white ? p.white : p.black, opp = white ? p.black : p.white;
    const Bits f = flips(bit, own, opp);
    if (!f)
        return -1;
    p = played(p, colour, bit, f);
    return 0;
}

[[gnu::always_inline]] inline Bits legalOf(const Position &p, int colour)
{
    const bool white = colour == kWhite;
    return legal(white ? p.white : p.black, white ? p.black : p.white);
}

// The legal cells of `colour`, ascending, replacing what `list` held.
[[gnu::always_inline]] inline void listMoves(const Position &p, int colour, CellList &list)
{
    Bits m = legalOf(p, colour);
    list.n = 0;
    for (; m; m &= m - 1)
        list.cells[list.n++] = bits::kCellOfBit[static_cast<std::size_t>(std::countr_zero(m))];
}

} // namespace cpu::search::midplay
