#include "cpu/search_board.h"

#include <cstring>

namespace cpu::search {

Position fromBlock(const Block &block)
{
    Position p;
    for (int bit = 0; bit < 64; ++bit) {
        const std::uint8_t v = block[cellOfBit(bit)];
        if (v == kWhite)
            p.white |= Bits{1} << bit;
        else if (v == kBlack)
            p.black |= Bits{1} << bit;
    }
    return p;
}

namespace {
constexpr Block emptyBlock()
{
    Block b{};
    for (int cell = 0; cell < 100; ++cell)
        b[cell] = bitOfCell(cell) < 0 ? 255 : 0;
    return b;
}
constexpr Block kEmptyBlock = emptyBlock();

constexpr std::array<std::uint8_t, 64> cellTable()
{
    std::array<std::uint8_t, 64> t{};
    for (int bit = 0; bit < 64; ++bit)
        t[bit] = static_cast<std::uint8_t>(cellOfBit(bit));
    return t;
}
constexpr std::array<std::uint8_t, 64> kCellOfBit = cellTable();

// Byte j of entry r is 1 exactly when bit j of r is set: one row of a side
// spread out to one byte per cell.
constexpr std::array<std::uint64_t, 256> rowTable()
{
    std::array<std::uint64_t, 256> t{};
    for (int r = 0; r < 256; ++r)
        for (int j = 0; j < 8; ++j)
            if (r >> j & 1)
                t[r] |= std::uint64_t{1} << (8 * j);
    return t;
}
constexpr std::array<std::uint64_t, 256> kRowBytes = rowTable();
} // namespace

// Runs once per evaluated leaf, so it writes each row of eight cells at once.
void toBlock(const Position &p, Block &out)
{
    out = kEmptyBlock;
    if constexpr (std::endian::native == std::endian::little) {
        const Bits white = p.white & ~p.black; // a cell on both sides reads black, as below
        for (int row = 0; row < 8; ++row) {
            const std::uint64_t bytes = kRowBytes[(white >> (8 * row)) & 0xff] * kWhite +
                                        kRowBytes[(p.black >> (8 * row)) & 0xff] * kBlack;
            std::memcpy(out.data() + (row + 1) * 10 + 1, &bytes, 8);
        }
    } else {
        for (Bits w = p.white; w; w &= w - 1)
            out[kCellOfBit[std::countr_zero(w)]] = kWhite;
        for (Bits b = p.black; b; b &= b - 1)
            out[kCellOfBit[std::countr_zero(b)]] = kBlack;
    }
}

Block toBlock(const Position &p)
{
    Block b;
    toBlock(p, b);
    return b;
}

} // namespace cpu::search
