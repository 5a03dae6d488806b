// The five numbered square-weight tables. A table is an overlay: loading it
// writes only the cells it names, so cells it leaves out keep what the table
// held before (-1 after a reset).
#include "cpu/reversi_cpu.h"

#include <initializer_list>

namespace cpu {

namespace {

constexpr std::array<int, 8> kSecondRingEnds = {23, 26, 32, 37, 62, 67, 73, 76};
constexpr std::array<int, 8> kSecondRingMiddle = {24, 25, 42, 47, 52, 57, 74, 75};
constexpr std::array<int, 4> kCentre = {44, 45, 54, 55};

template <std::size_t N>
void put(CellTable &t, const std::array<int, N> &cells, std::int32_t value)
{
    for (int c : cells)
        t[static_cast<std::size_t>(c)] = value;
}

struct TableValues {
    std::int32_t corner, c, x, a, b, ringEnd, ringMiddle;
    bool hasA, hasB, hasRingEnd, hasRingMiddle;
};

void writeTable(CellTable &t, const TableValues &v)
{
    put(t, kCorners, v.corner);
    put(t, kCSquares, v.c);
    put(t, kXSquares, v.x);
    if (v.hasA)
        put(t, kASquares, v.a);
    if (v.hasB)
        put(t, kBSquares, v.b);
    if (v.hasRingEnd)
        put(t, kSecondRingEnds, v.ringEnd);
    if (v.hasRingMiddle)
        put(t, kSecondRingMiddle, v.ringMiddle);
    put(t, kCentre, 0);
}

} // namespace

void ReversiCPU::MP_BanPoint(CellTable &table, std::int32_t number)
{
    switch (number) {
    case 3: writeTable(table, {50, -20, -30, -5, 0, -10, -10, true, false, true, true}); break;
    case 4: writeTable(table, {50, -20, -30, -5, 0, -15, -10, true, false, true, true}); break;
    case 5:
        // The only table that writes every cell 11..88, the border cells
        // among them included.
        for (int i = 11; i <= 88; ++i)
            table[static_cast<std::size_t>(i)] = 0;
        writeTable(table, {30, -15, -20, -2, -3, 0, 0, true, true, true, true});
        break;
    case 6: writeTable(table, {80, -30, -40, 0, 0, 0, 0, false, false, false, false}); break;
    case 7: writeTable(table, {50, -20, -30, 5, 10, -5, 0, true, true, true, false}); break;
    default: break;
    }
}

} // namespace cpu
