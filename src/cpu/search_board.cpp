#include "cpu/search_board.h"

namespace cpu::search {

Position fromBlock(const Block& block) {
  Position p;
  for (int bit = 0; bit < 64; ++bit) {
    const std::uint8_t v = block[cellOfBit(bit)];
    if (v == kWhite) p.white |= Bits{1} << bit;
    else if (v == kBlack) p.black |= Bits{1} << bit;
  }
  return p;
}

void toBlock(const Position& p, Block& out) {
  out.fill(255);
  for (int bit = 0; bit < 64; ++bit) {
    const Bits m = Bits{1} << bit;
    out[cellOfBit(bit)] = (p.white & m) ? kWhite : (p.black & m) ? kBlack : 0;
  }
}

Block toBlock(const Position& p) {
  Block b;
  toBlock(p, b);
  return b;
}

}  // namespace cpu::search
