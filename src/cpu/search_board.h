#pragma once
// Bit-set form of a position for the searches. The searches receive and hand
// out 100-byte board blocks, but inside they play millions of moves, so they
// work on two 64-bit sets (one bit per playing cell) and only build a block
// again where an evaluation asks for one.
//
// Bit b stands for row b / 8 + 1 and column b % 8 + 1, i.e. cell
// (b / 8 + 1) * 10 + b % 8 + 1. Ascending bits are therefore ascending cells,
// which keeps every move list in the cell order the rules demand.

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "cpu/bitboard.h"
#include "cpu/cpu_board.h"
#include "cpu/form_linkage.h"

namespace cpu::search {

using Bits = std::uint64_t;
using Block = cpu::Board;

constexpr int cellOfBit(int bit) { return (bit / 8 + 1) * 10 + bit % 8 + 1; }

// -1 for any index that is not one of the 64 playing cells.
constexpr int bitOfCell(int cell)
{
    if (cell < 11 || cell > 88)
        return -1;
    const int row = cell / 10, col = cell % 10;
    if (col < 1 || col > 8)
        return -1;
    return (row - 1) * 8 + (col - 1);
}

struct Position {
    Bits white = 0;
    Bits black = 0;

    constexpr Bits of(int colour) const { return colour == kWhite ? white : black; }
    constexpr Bits &of(int colour) { return colour == kWhite ? white : black; }
    constexpr Bits occupied() const { return white | black; }
    constexpr Bits empty() const { return ~(white | black); }
    bool operator==(const Position &) const = default;
};

namespace detail {
QVO_CONSTANT Bits kNotA = 0xfefefefefefefefeULL; // column 1 cleared
QVO_CONSTANT Bits kNotH = 0x7f7f7f7f7f7f7f7fULL; // column 8 cleared

// Directions in the rules' order: N, NE, E, SE, S, SW, W, NW.
template <int Dir>
constexpr Bits shift(Bits b)
{
    if constexpr (Dir == 0)
        return b >> 8;
    else if constexpr (Dir == 1)
        return (b >> 7) & kNotA;
    else if constexpr (Dir == 2)
        return (b << 1) & kNotA;
    else if constexpr (Dir == 3)
        return (b << 9) & kNotA;
    else if constexpr (Dir == 4)
        return b << 8;
    else if constexpr (Dir == 5)
        return (b << 7) & kNotH;
    else if constexpr (Dir == 6)
        return (b >> 1) & kNotH;
    else
        return (b >> 9) & kNotH;
}

} // namespace detail

// The legal moves and flips are the board rules' own (bitboard.h): one
// plain form each, and the vector forms the build targets.

// Every empty cell where the side holding `own` would capture, plain form.
constexpr Bits legalMovesOf(Bits own, Bits opp) { return bits::legalMovesPlain(own, opp); }

// Every cell where `colour` would capture, as a bit set.
constexpr Bits legalMoves(const Position &p, int colour)
{
    return legalMovesOf(p.of(colour), p.of(opponentOf(colour)));
}

// legalMovesOf as the solvers call it: the fastest form the build has.
[[gnu::always_inline]] inline Bits legal(Bits own, Bits opp) { return bits::legalMovesOf(own, opp); }
inline Bits legal(const Position &p, int colour) { return legal(p.of(colour), p.of(opponentOf(colour))); }

// Discs a disc of the side holding `own` on `bit` would turn, plain form.
constexpr Bits flipsOf(int bit, Bits own, Bits opp) { return bits::flipsPlain(bit, own, opp); }

// flipsOf as the searches call it: the fastest form the build has. Every
// form gives the same bits (tests/cpu/fast_paths_test.cpp and
// tests/cpu/search_board_test.cpp hold each one the processor running the
// tests has against the plain form).
[[gnu::always_inline]] inline Bits flips(int bit, Bits own, Bits opp) { return bits::flipsOf(bit, own, opp); }

// Discs a disc of `colour` on `bit` would turn; 0 when it captures nothing.
constexpr Bits flipsFor(const Position &p, int bit, int colour)
{
    return flipsOf(bit, p.of(colour), p.of(opponentOf(colour)));
}

namespace detail {
constexpr std::array<Bits, 64> neighbourTable()
{
    std::array<Bits, 64> t{};
    for (int bit = 0; bit < 64; ++bit) {
        const Bits b = Bits{1} << bit;
        t[bit] = shift<0>(b) | shift<1>(b) | shift<2>(b) | shift<3>(b) | shift<4>(b) | shift<5>(b) | shift<6>(b) |
                 shift<7>(b);
    }
    return t;
}
} // namespace detail
// The up to eight cells next to each cell: a move there captures nothing
// unless one of them holds an opponent disc.
QVO_CONSTANT std::array<Bits, 64> kNeighbours = detail::neighbourTable();

// The trial move: plays `cell` for `colour` on `p` and returns 0, or returns
// -1 and leaves `p` alone when the cell is not an empty playing cell or the
// disc would capture nothing.
constexpr int tryMove(Position &p, int cell, int colour)
{
    const int bit = bitOfCell(cell);
    if (bit < 0 || !isColour(colour))
        return -1;
    const Bits m = Bits{1} << bit;
    if (p.occupied() & m)
        return -1;
    const Bits own = p.of(colour), opp = p.of(opponentOf(colour));
    Bits f;
    if (std::is_constant_evaluated())
        f = flipsOf(bit, own, opp);
    else
        f = flips(bit, own, opp);
    if (!f)
        return -1;
    p.of(colour) |= m | f;
    p.of(opponentOf(colour)) &= ~f;
    return 0;
}

// The position after a legal move of `colour` on `bit` that turns `flips`
// (non-empty, all the opponent's, the cell empty), built without choosing a
// side by reference: each side only changes by bits it toggles.
constexpr Position played(const Position &p, int colour, int bit, Bits flips)
{
    const Bits m = Bits{1} << bit;
    const Bits toWhite = colour == kWhite ? m : 0;
    return Position{p.white ^ flips ^ toWhite, p.black ^ flips ^ (m ^ toWhite)};
}

// The processor's bit count where the build may use it; otherwise a
// branch-free sum rather than a library call.
constexpr int bitCount(Bits b)
{
#if defined(__POPCNT__)
    return std::popcount(b);
#else
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
#endif
}

constexpr int discs(const Position &p, int colour) { return bitCount(p.of(colour)); }

// A move list as the searches keep it on the stack: cells in list order.
// Only the first n cells are ever set or read: a new list leaves the others
// unset (the searches make one or two per node), and a copy copies only the
// n that are set.
struct CellList {
    int n = 0;
    std::array<int, 64> cells;

    CellList() = default;
    CellList(const CellList &other) : n(other.n) { copyCells(other); }
    CellList &operator=(const CellList &other)
    {
        n = other.n;
        copyCells(other);
        return *this;
    }

    void push(int cell) { cells[n++] = cell; }
    int operator[](int i) const { return cells[i]; }
    int &operator[](int i) { return cells[i]; }
    bool empty() const { return n == 0; }
    int size() const { return n; }
    const int *begin() const { return cells.data(); }
    const int *end() const { return cells.data() + n; }

private:
    void copyCells(const CellList &other)
    {
        for (int i = 0; i < n; ++i)
            cells[static_cast<std::size_t>(i)] = other.cells[static_cast<std::size_t>(i)];
    }
};

// Legal cells of `colour`, ascending.
inline CellList moveList(const Position &p, int colour)
{
    CellList list;
    for (Bits m = legalMoves(p, colour); m; m &= m - 1)
        list.push(cellOfBit(std::countr_zero(m)));
    return list;
}

// Reads the 64 playing cells of a block; other bytes on them count as empty.
Position fromBlock(const Block &block);
// A block with the border at 255 and the 64 playing cells of `p`.
Block toBlock(const Position &p);
void toBlock(const Position &p, Block &out);

} // namespace cpu::search
