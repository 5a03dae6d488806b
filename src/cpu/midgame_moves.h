#pragma once
// The midgame searches' trial move and move list on the board rules' own
// mask tables: the same results as tryMove and moveList, without the
// divisions and branches of the general forms.

#include <bit>
#include <cstddef>

#include "cpu/bitboard.h"
#include "cpu/search_board.h"

namespace cpu::search::midgame {

// 0 played, -1 not played (`p` unchanged): not an empty playing cell, not a
// colour, or nothing captured.
inline int playOn(Position& p, int cell, int colour) {
  if (static_cast<unsigned>(cell) >= 100u || !isColour(colour)) return -1;
  const int bit = bits::kBitOfCell[static_cast<std::size_t>(cell)];
  if (bit < 0) return -1;
  const Bits m = Bits{1} << bit;
  if (p.occupied() & m) return -1;
  Bits& own = colour == kWhite ? p.white : p.black;
  Bits& opp = colour == kWhite ? p.black : p.white;
  const Bits f = bits::flipsOf(bit, own, opp);
  if (!f) return -1;
  own |= m | f;
  opp &= ~f;
  return 0;
}

inline Bits legalOf(const Position& p, int colour) {
  const bool white = colour == kWhite;
  return bits::legalMovesOf(white ? p.white : p.black, white ? p.black : p.white);
}

// The legal cells of `colour`, ascending, replacing what `list` held.
inline void listMoves(const Position& p, int colour, CellList& list) {
  Bits m = legalOf(p, colour);
  list.n = 0;
  for (; m; m &= m - 1) list.cells[list.n++] = bits::kCellOfBit[static_cast<std::size_t>(std::countr_zero(m))];
}

}  // namespace cpu::search::midgame
