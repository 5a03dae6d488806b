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

namespace {
constexpr Block emptyBlock() {
  Block b{};
  for (int cell = 0; cell < 100; ++cell) b[cell] = bitOfCell(cell) < 0 ? 255 : 0;
  return b;
}
constexpr Block kEmptyBlock = emptyBlock();

constexpr std::array<std::uint8_t, 64> cellTable() {
  std::array<std::uint8_t, 64> t{};
  for (int bit = 0; bit < 64; ++bit) t[bit] = static_cast<std::uint8_t>(cellOfBit(bit));
  return t;
}
constexpr std::array<std::uint8_t, 64> kCellOfBit = cellTable();
}  // namespace

// Runs once per evaluated leaf, so it only touches the occupied cells.
void toBlock(const Position& p, Block& out) {
  out = kEmptyBlock;
  for (Bits w = p.white; w; w &= w - 1) out[kCellOfBit[std::countr_zero(w)]] = kWhite;
  for (Bits b = p.black; b; b &= b - 1) out[kCellOfBit[std::countr_zero(b)]] = kBlack;
}

Block toBlock(const Position& p) {
  Block b;
  toBlock(p, b);
  return b;
}

}  // namespace cpu::search
