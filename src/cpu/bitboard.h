#pragma once
// A faster inside for the board rules: the 64 playing cells as two 64-bit
// masks (bit (row-1)*8 + (col-1) for cell row*10 + col, so ascending bits
// are ascending cells). Used only for blocks in the standard shape (border
// 255, playing cells 0, 1 or 2); any other block takes the byte-by-byte
// rules, so results never depend on which path ran.

#include "cpu/cpu_board.h"

#include <bit>
#include <cstdint>

namespace cpu::bits {

struct Sides {
    std::uint64_t own = 0, opp = 0;
};

// Fills `s` for `colour` and returns true when the block is in the
// standard shape.
bool split(const Board &b, int colour, Sides &s);

inline constexpr std::uint64_t kNotFileA = 0xfefefefefefefefeULL; // column 1 cleared
inline constexpr std::uint64_t kNotFileH = 0x7f7f7f7f7f7f7f7fULL; // column 8 cleared

// One step of direction D (direction-number order) for every bit.
template <int D>
inline std::uint64_t step(std::uint64_t x)
{
    if constexpr (D == 0)
        return x >> 8;
    else if constexpr (D == 1)
        return (x >> 7) & kNotFileA;
    else if constexpr (D == 2)
        return (x << 1) & kNotFileA;
    else if constexpr (D == 3)
        return (x << 9) & kNotFileA;
    else if constexpr (D == 4)
        return x << 8;
    else if constexpr (D == 5)
        return (x << 7) & kNotFileH;
    else if constexpr (D == 6)
        return (x >> 1) & kNotFileH;
    else
        return (x >> 9) & kNotFileH;
}

// The run of `opp` discs that starts next to `from` in direction D.
template <int D>
inline std::uint64_t run(std::uint64_t from, std::uint64_t opp)
{
    std::uint64_t x = step<D>(from) & opp;
    x |= step<D>(x) & opp;
    x |= step<D>(x) & opp;
    x |= step<D>(x) & opp;
    x |= step<D>(x) & opp;
    x |= step<D>(x) & opp;
    return x;
}

// Cells (as bits) where `own` captures at least one disc of `opp`,
// empty or not.
inline std::uint64_t capturingSquares(std::uint64_t own, std::uint64_t opp)
{
    return step<0>(run<0>(own, opp)) | step<1>(run<1>(own, opp)) | step<2>(run<2>(own, opp)) |
           step<3>(run<3>(own, opp)) | step<4>(run<4>(own, opp)) | step<5>(run<5>(own, opp)) |
           step<6>(run<6>(own, opp)) | step<7>(run<7>(own, opp));
}

inline std::uint64_t legalMoves(const Sides &s) { return capturingSquares(s.own, s.opp) & ~(s.own | s.opp); }

// The discs a disc on `move` (one bit) turns in direction D.
template <int D>
inline std::uint64_t flipsInDirection(const Sides &s, std::uint64_t move)
{
    const std::uint64_t x = run<D>(move, s.opp);
    // Branch-free: keep the run only when the mover's disc closes it.
    const std::uint64_t closed = (step<D>(x) & s.own) ? ~std::uint64_t{0} : 0;
    return x & closed;
}

// The flips of all eight directions, in direction order.
inline void flipsByDirection(const Sides &s, std::uint64_t move, std::uint64_t (&out)[8])
{
    out[0] = flipsInDirection<0>(s, move);
    out[1] = flipsInDirection<1>(s, move);
    out[2] = flipsInDirection<2>(s, move);
    out[3] = flipsInDirection<3>(s, move);
    out[4] = flipsInDirection<4>(s, move);
    out[5] = flipsInDirection<5>(s, move);
    out[6] = flipsInDirection<6>(s, move);
    out[7] = flipsInDirection<7>(s, move);
}

inline int cellOfBit(int k) { return 11 + k + 2 * (k >> 3); }
inline int bitOfCell(int cell) { return (cell / 10 - 1) * 8 + (cell % 10 - 1); }

} // namespace cpu::bits
