#pragma once
// The board rules on masks, plain form: the reference every other form is
// held against. The 64 playing cells as two 64-bit masks (bit (row-1)*8 +
// (col-1) for cell row*10 + col, so ascending bits are ascending cells).
// Used only for blocks in the standard shape (border 255, playing cells 0, 1
// or 2); any other block takes the byte-by-byte rules, so results never
// depend on which path ran. The other forms live one instruction-set family
// to a header (bitboard_sse2.h, bitboard_avx2.h, bitboard_avx512.h); the
// rules take the form the build has from bitboard.h, the one place that
// chooses.

#include "cpu/cpu_board.h"
#include "cpu/form_linkage.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace cpu::bits {

struct Sides {
    std::uint64_t own = 0, opp = 0;
};

QVO_CONSTANT std::uint64_t kNotFileA = 0xfefefefefefefefeULL;   // column 1 cleared
QVO_CONSTANT std::uint64_t kNotFileH = 0x7f7f7f7f7f7f7f7fULL;   // column 8 cleared
QVO_CONSTANT std::uint64_t kInnerFiles = 0x7e7e7e7e7e7e7e7eULL; // columns 2 to 7

constexpr int cellOfBit(int k) { return 11 + k + 2 * (k >> 3); }
constexpr int bitOfCell(int cell) { return (cell / 10 - 1) * 8 + (cell % 10 - 1); }

namespace detail {

// Byte i: 255 on the border (where the block must hold exactly 255) and 0
// on playing cells; the limit is 0 on the border and 2 (the largest piece
// code) on playing cells. A block is in the standard shape when every byte
// XOR template is at most the limit. The "high" tables describe the 64-byte
// window of bytes 36 to 99, the "first" ones bytes 0 to 35.
struct ShapeTables {
    alignas(64) std::uint8_t borderTemplate[128];
    alignas(64) std::uint8_t limit[128];
    alignas(64) std::uint8_t borderTemplateHigh[64];
    alignas(64) std::uint8_t limitHigh[64];
    // Bytes 0 to 35 only (the "first" window): bytes 36 to 63 always pass.
    alignas(64) std::uint8_t borderTemplateFirst[64];
    alignas(64) std::uint8_t limitFirst[64];
    alignas(64) std::uint8_t cellIndex[64]; // byte j of the cells gathered: the block byte of bit j
    // The playing cells among bytes 0 to 35 (21 of them: bits 0 to 20) and
    // among bytes 36 to 99 (bits 21 to 63), as byte positions of each window.
    std::uint64_t playingBytesFirst = 0, playingBytesHigh = 0;
    constexpr ShapeTables()
        : borderTemplate{}, limit{}, borderTemplateHigh{}, limitHigh{}, borderTemplateFirst{}, limitFirst{}, cellIndex{}
    {
        for (int i = 0; i < 64; ++i) {
            if (isPlayingCell(i) && i < 36)
                playingBytesFirst |= std::uint64_t{1} << i;
            if (isPlayingCell(36 + i))
                playingBytesHigh |= std::uint64_t{1} << i;
        }
        for (int i = 0; i < 128; ++i) {
            const bool border = !isPlayingCell(i);
            borderTemplate[i] = border ? 255 : 0;
            limit[i] = border ? 0 : 2;
        }
        for (int j = 0; j < 64; ++j) {
            borderTemplateHigh[j] = borderTemplate[36 + j];
            limitHigh[j] = limit[36 + j];
            borderTemplateFirst[j] = j < 36 ? borderTemplate[j] : 0;
            limitFirst[j] = j < 36 ? limit[j] : 255;
            const int cell = cellOfBit(j);
            // Below 36 from the first window, else from the second.
            cellIndex[j] = static_cast<std::uint8_t>(cell < 36 ? cell : 64 + (cell - 36));
        }
    }
};
QVO_CONSTANT ShapeTables kShape;
static_assert(std::popcount(kShape.playingBytesFirst) == 21 && std::popcount(kShape.playingBytesHigh) == 43 &&
              bitOfCell(36) == 21);

} // namespace detail

// Byte by byte: fills the white and black masks and returns true when the
// block is in the standard shape.
inline bool splitPlain(const Board &b, std::uint64_t &white, std::uint64_t &black)
{
    std::uint64_t w = 0, k = 0;
    for (int i = 0; i < 100; ++i) {
        const std::uint8_t v = b[static_cast<std::size_t>(i)];
        if (!isPlayingCell(i)) {
            if (v != kBorder)
                return false;
            continue;
        }
        if (v > 2)
            return false;
        const std::uint64_t bit = std::uint64_t{1} << bitOfCell(i);
        if (v == kWhite)
            w |= bit;
        else if (v == kBlack)
            k |= bit;
    }
    white = w;
    black = k;
    return true;
}

// The same with the widest vector instructions the build has. Only the

// Writes a block in the standard shape from the masks (a cell in both reads
// black). Only the 100 bytes of `out` are written.
inline void writeBlockPlain(std::uint64_t white, std::uint64_t black, Board &out)
{
    for (int i = 0; i < 100; ++i)
        out[static_cast<std::size_t>(i)] = isPlayingCell(i) ? kEmpty : kBorder;
    for (int k = 0; k < 64; ++k) {
        const std::uint64_t bit = std::uint64_t{1} << k;
        if (black & bit)
            out[static_cast<std::size_t>(cellOfBit(k))] = kBlack;
        else if (white & bit)
            out[static_cast<std::size_t>(cellOfBit(k))] = kWhite;
    }
}

// One step of direction D (direction-number order) for every bit.
template <int D>
constexpr std::uint64_t step(std::uint64_t x)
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

namespace detail {

// Shift by S cells (left for S > 0, right for S < 0), no edge masks.
template <int S>
constexpr std::uint64_t shiftBy(std::uint64_t x)
{
    if constexpr (S > 0)
        return x << S;
    else
        return x >> -S;
}

// Empty cells reached over a run of `o` discs from `own` with shift S. A
// run that goes sideways never holds a disc of an edge column, so the
// caller masks those out of `o` once, which also keeps the shifts from
// wrapping into the next row; the run is grown two cells at a time.
template <int S>
constexpr std::uint64_t movesAlong(std::uint64_t own, std::uint64_t o, std::uint64_t empty)
{
    std::uint64_t t = o & shiftBy<S>(own);
    t |= o & shiftBy<S>(t);
    const std::uint64_t pairs = o & shiftBy<S>(o);
    t |= pairs & shiftBy<2 * S>(t);
    t |= pairs & shiftBy<2 * S>(t);
    return shiftBy<S>(t) & empty;
}

} // namespace detail

// Every empty cell where the side holding `own` captures, plain form.
constexpr std::uint64_t legalMovesPlain(std::uint64_t own, std::uint64_t opp)
{
    using detail::movesAlong;
    const std::uint64_t empty = ~(own | opp);
    const std::uint64_t inner = opp & kInnerFiles;
    return movesAlong<8>(own, opp, empty) | movesAlong<-8>(own, opp, empty) | movesAlong<1>(own, inner, empty) |
           movesAlong<-1>(own, inner, empty) | movesAlong<7>(own, inner, empty) | movesAlong<-7>(own, inner, empty) |
           movesAlong<9>(own, inner, empty) | movesAlong<-9>(own, inner, empty);
}

// ---- Flips of one move ------------------------------------------------------

namespace detail {

template <int D>
constexpr std::uint64_t rayFrom(int bit)
{
    std::uint64_t r = 0;
    for (std::uint64_t x = step<D>(std::uint64_t{1} << bit); x; x = step<D>(x))
        r |= x;
    return r;
}

template <std::size_t... D>
constexpr std::array<std::array<std::uint64_t, 8>, 64> rayTable(std::index_sequence<D...>)
{
    std::array<std::array<std::uint64_t, 8>, 64> t{};
    for (int bit = 0; bit < 64; ++bit)
        ((t[static_cast<std::size_t>(bit)][D] = rayFrom<static_cast<int>(D)>(bit)), ...);
    return t;
}

// kRays[bit][D]: the cells a disc on `bit` looks along in direction D, up
// to the edge; the eight of a cell share one cache line.
alignas(64) QVO_CONSTANT std::array<std::array<std::uint64_t, 8>, 64> kRays = rayTable(std::make_index_sequence<8>{});

} // namespace detail

// The discs a disc on `bit` turns in direction D: those before the first
// cell of the ray that holds no `opp` disc, when that cell holds an `own`
// disc. Directions 2 to 5 run towards higher bits, so that cell is the
// ray's lowest such bit; the others take the highest.
template <int D>
constexpr std::uint64_t flipsAlong(const std::uint64_t *rays, std::uint64_t own, std::uint64_t opp)
{
    const std::uint64_t ray = rays[D];
    const std::uint64_t stop = ray & ~opp;
    if constexpr (D >= 2 && D <= 5) {
        const std::uint64_t first = stop & (std::uint64_t{0} - stop) & own;
        return (first - static_cast<std::uint64_t>(first != 0)) & ray;
    } else {
        // The highest bit of `stop`, none when it is empty, without the
        // branch a library call would take.
        const std::uint64_t highest = ((std::uint64_t{1} << 63) >> std::countl_zero(stop | 1)) &
                                      (std::uint64_t{0} - static_cast<std::uint64_t>(stop != 0));
        const std::uint64_t first = highest & own;
        return ray & (std::uint64_t{0} - (first << 1));
    }
}

// The flips of all eight directions of a disc of `own` on `bit`, in
// direction order, plain form.
constexpr void flipsByDirectionPlain(int bit, std::uint64_t own, std::uint64_t opp, std::uint64_t (&out)[8])
{
    const std::uint64_t *rays = detail::kRays[static_cast<std::size_t>(bit)].data();
    out[0] = flipsAlong<0>(rays, own, opp);
    out[1] = flipsAlong<1>(rays, own, opp);
    out[2] = flipsAlong<2>(rays, own, opp);
    out[3] = flipsAlong<3>(rays, own, opp);
    out[4] = flipsAlong<4>(rays, own, opp);
    out[5] = flipsAlong<5>(rays, own, opp);
    out[6] = flipsAlong<6>(rays, own, opp);
    out[7] = flipsAlong<7>(rays, own, opp);
}

// The flips of all eight directions together, plain form.
constexpr std::uint64_t flipsPlain(int bit, std::uint64_t own, std::uint64_t opp)
{
    std::uint64_t f[8]{};
    flipsByDirectionPlain(bit, own, opp, f);
    return f[0] | f[1] | f[2] | f[3] | f[4] | f[5] | f[6] | f[7];
}

namespace detail {
// i * step of direction D, for i = 0 to 7.
alignas(64) QVO_CONSTANT std::array<std::array<std::int32_t, 8>, 8> kStepMultiples = [] {
    std::array<std::array<std::int32_t, 8>, 8> t{};
    for (std::size_t d = 0; d < 8; ++d)
        for (int i = 0; i < 8; ++i)
            t[d][static_cast<std::size_t>(i)] = i * kDirectionStep[d];
    return t;
}();
} // namespace detail

// Bit of each cell index, -1 for the border and anything outside the block.
QVO_CONSTANT std::array<std::int8_t, 100> kBitOfCell = [] {
    std::array<std::int8_t, 100> t{};
    for (int c = 0; c < 100; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(isPlayingCell(c) ? bitOfCell(c) : -1);
    return t;
}();

QVO_CONSTANT std::array<std::uint8_t, 64> kCellOfBit = [] {
    std::array<std::uint8_t, 64> t{};
    for (int k = 0; k < 64; ++k)
        t[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(cellOfBit(k));
    return t;
}();

inline int bitCount(std::uint64_t x) { return std::popcount(x); }

// Stores cell + i * step for i = 0 to 7 at `out`.
inline void storeStepRunPlain(std::int32_t *out, int cell, const std::array<std::int32_t, 8> &multiples)
{
    for (std::size_t i = 0; i < 8; ++i)
        out[i] = cell + multiples[i];
}

// What the rules' one move on a block did: NotStandard (the block is not in
// the standard shape, nothing read or written), Nothing (no disc captured),
// Played (the bytes are written).
enum class Played { NotStandard, Nothing, Played };

} // namespace cpu::bits
