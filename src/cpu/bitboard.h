#pragma once
// A faster inside for the board rules: the 64 playing cells as two 64-bit
// masks (bit (row-1)*8 + (col-1) for cell row*10 + col, so ascending bits
// are ascending cells). Used only for blocks in the standard shape (border
// 255, playing cells 0, 1 or 2); any other block takes the byte-by-byte
// rules, so results never depend on which path ran.
//
// Several steps come in a wide form for processors that have the vector
// instructions (chosen at compile time) and a plain form for every other
// build. The plain forms stay callable in every build, so a test or a
// benchmark can hold the two against each other on the machine it runs on.

#include "cpu/cpu_board.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace cpu::bits {

struct Sides {
    std::uint64_t own = 0, opp = 0;
};

inline constexpr std::uint64_t kNotFileA = 0xfefefefefefefefeULL; // column 1 cleared
inline constexpr std::uint64_t kNotFileH = 0x7f7f7f7f7f7f7f7fULL; // column 8 cleared
inline constexpr std::uint64_t kInnerFiles = 0x7e7e7e7e7e7e7e7eULL; // columns 2 to 7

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
        : borderTemplate{}, limit{}, borderTemplateHigh{}, limitHigh{}, borderTemplateFirst{}, limitFirst{},
          cellIndex{}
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
inline constexpr ShapeTables kShape;
static_assert(std::popcount(kShape.playingBytesFirst) == 21 && std::popcount(kShape.playingBytesHigh) == 43 &&
              bitOfCell(36) == 21);

#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
// The block in two registers: bytes 0 to 35 (the first window's other
// bytes are never looked at) and bytes 36 to 99. A block has most often just
// been copied (two 64-byte stores at bytes 0 and 36) or written by
// storeWindows; a load of bytes 0 to 63 would need two stores and wait for
// them to reach the cache, while every load here lies inside one store, so
// its bytes come straight from it.
struct Windows {
    __m512i first, high;
};
inline Windows loadWindows(const std::uint8_t *p)
{
    std::uint32_t tail;
    std::memcpy(&tail, p + 32, 4);
    const __m512i head = _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
    return {_mm512_mask_set1_epi32(head, 1 << 8, static_cast<int>(tail)), _mm512_loadu_si512(p + 36)};
}
// Writes the windows back as bytes 0 to 31, 32 to 35 and 36 to 99, the
// pieces loadWindows reads: a later read then takes each piece straight from
// its store, wherever the block lies.
inline void storeWindows(std::uint8_t *p, __m512i first, __m512i high)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), _mm512_maskz_extracti64x4_epi64(0xf, first, 0));
    _mm_storeu_si32(p + 32, _mm512_maskz_extracti32x4_epi32(0xf, first, 2));
    _mm512_storeu_si512(p + 36, high);
}
// True when every byte of both windows fits the standard shape.
inline bool windowsStandard(const Windows &w)
{
    const __mmask64 badFirst =
        _mm512_cmpgt_epu8_mask(_mm512_xor_si512(w.first, _mm512_load_si512(kShape.borderTemplateFirst)),
                               _mm512_load_si512(kShape.limitFirst));
    const __mmask64 badHigh = _mm512_cmpgt_epu8_mask(
        _mm512_xor_si512(w.high, _mm512_load_si512(kShape.borderTemplateHigh)), _mm512_load_si512(kShape.limitHigh));
    return _kortestz_mask64_u8(badFirst, badHigh) != 0;
}
// The 64 playing cells in bit order.
inline __m512i gatherCells(const Windows &w)
{
    return _mm512_permutex2var_epi8(w.first, _mm512_load_si512(kShape.cellIndex), w.high);
}
#endif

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
// 100 bytes of the block are read.
inline bool splitColours(const Board &b, std::uint64_t &white, std::uint64_t &black)
{
    const std::uint8_t *p = b.data();
#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
    const detail::Windows w = detail::loadWindows(p);
    if (!detail::windowsStandard(w))
        return false;
    const __m512i cells = detail::gatherCells(w);
    white = _mm512_cmpeq_epi8_mask(cells, _mm512_set1_epi8(1));
    black = _mm512_cmpeq_epi8_mask(cells, _mm512_set1_epi8(2));
    return true;
#elif defined(__SSE2__)
    using detail::kShape;
    // Windows at 0, 16, ..., 80 and 84: the last one overlaps so that no
    // byte past the block is read.
    __m128i bad = _mm_setzero_si128();
    for (int o : {0, 16, 32, 48, 64, 80, 84}) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + o));
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kShape.borderTemplate + o));
        const __m128i lim = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kShape.limit + o));
        bad = _mm_or_si128(bad, _mm_subs_epu8(_mm_xor_si128(v, t), lim));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) != 0xffff)
        return false;
    // Piece codes 1 and 2 are bits 0 and 1 of the byte: shifted to the top
    // of each byte, one movemask reads a whole pair of rows.
    std::uint64_t w = 0, k = 0;
    for (int pair = 0; pair < 4; ++pair) {
        const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 11 + 20 * pair));
        const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 21 + 20 * pair));
        const __m128i rows = _mm_unpacklo_epi64(lo, hi);
        w |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi16(rows, 7))))
             << (16 * pair);
        k |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi16(rows, 6))))
             << (16 * pair);
    }
    white = w;
    black = k;
    return true;
#else
    (void)p;
    return splitPlain(b, white, black);
#endif
}

// Fills `s` for `colour` (1 or 2) and returns true when the block is in the
// standard shape.
inline bool split(const Board &b, int colour, Sides &s)
{
    std::uint64_t w, k;
    if (!splitColours(b, w, k))
        return false;
    s.own = colour == kWhite ? w : k;
    s.opp = colour == kWhite ? k : w;
    return true;
}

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

#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
namespace detail {
// For each byte of the two windows (0 to 63, 36 to 99): the bit of its cell
// in the 64 gathered cells, or 64 + anything (a lane of all 255) for the
// border.
struct BlockIndex {
    alignas(64) std::uint8_t low[64];
    alignas(64) std::uint8_t high[64];
    constexpr BlockIndex() : low{}, high{}
    {
        for (int i = 0; i < 64; ++i) {
            low[i] = static_cast<std::uint8_t>(isPlayingCell(i) ? bitOfCell(i) : 64);
            high[i] = static_cast<std::uint8_t>(isPlayingCell(36 + i) ? bitOfCell(36 + i) : 64);
        }
    }
};
inline constexpr BlockIndex kBlockIndex;
} // namespace detail
#endif

// The same with the widest vector instructions the build has.
inline void writeBlock(std::uint64_t white, std::uint64_t black, Board &out)
{
#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
    const __m512i pieces = _mm512_mask_blend_epi8(black, _mm512_maskz_set1_epi8(white, 1), _mm512_set1_epi8(2));
    const __m512i border = _mm512_set1_epi8(static_cast<char>(-1));
    detail::storeWindows(out.data(),
                         _mm512_permutex2var_epi8(pieces, _mm512_load_si512(detail::kBlockIndex.low), border),
                         _mm512_permutex2var_epi8(pieces, _mm512_load_si512(detail::kBlockIndex.high), border));
#else
    writeBlockPlain(white, black, out);
#endif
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
           movesAlong<-1>(own, inner, empty) | movesAlong<7>(own, inner, empty) |
           movesAlong<-7>(own, inner, empty) | movesAlong<9>(own, inner, empty) | movesAlong<-9>(own, inner, empty);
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
alignas(64) inline constexpr std::array<std::array<std::uint64_t, 8>, 64> kRays =
    rayTable(std::make_index_sequence<8>{});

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
alignas(64) inline constexpr std::array<std::array<std::int32_t, 8>, 8> kStepMultiples = [] {
    std::array<std::array<std::int32_t, 8>, 8> t{};
    for (std::size_t d = 0; d < 8; ++d)
        for (int i = 0; i < 8; ++i)
            t[d][static_cast<std::size_t>(i)] = i * kDirectionStep[d];
    return t;
}();
} // namespace detail

// ---- Vector forms -------------------------------------------------------------
//
// Built for their instruction sets whatever the build's own target, so a
// test can hold each one against the plain form on any processor that has
// it (tests/cpu/fast_paths_test.cpp); the rules call them only where the
// build targets that set, and then they are inlined.

#if defined(__x86_64__)
#define QVO_VECTOR_FLIPS 1
namespace detail {

// The four lanes ORed together.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t unionOfLanes(__m256i all)
{
    const __m128i half = _mm_or_si128(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_or_si128(half, _mm_unpackhi_epi64(half, half))));
}

// legalMovesPlain four directions to a vector, each lane running its
// direction both ways.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t legalMovesAvx2(std::uint64_t own, std::uint64_t opp)
{
    const __m256i shift = _mm256_set_epi64x(9, 7, 8, 1);
    const __m256i shift2 = _mm256_set_epi64x(18, 14, 16, 2);
    const __m256i o = _mm256_and_si256(
        _mm256_set1_epi64x(static_cast<long long>(opp)),
        _mm256_set_epi64x(static_cast<long long>(kInnerFiles), static_cast<long long>(kInnerFiles), -1LL,
                          static_cast<long long>(kInnerFiles)));
    const __m256i mine = _mm256_set1_epi64x(static_cast<long long>(own));
    __m256i l = _mm256_and_si256(o, _mm256_sllv_epi64(mine, shift));
    __m256i r = _mm256_and_si256(o, _mm256_srlv_epi64(mine, shift));
    l = _mm256_or_si256(l, _mm256_and_si256(o, _mm256_sllv_epi64(l, shift)));
    r = _mm256_or_si256(r, _mm256_and_si256(o, _mm256_srlv_epi64(r, shift)));
    const __m256i pl = _mm256_and_si256(o, _mm256_sllv_epi64(o, shift));
    const __m256i pr = _mm256_and_si256(o, _mm256_srlv_epi64(o, shift));
    l = _mm256_or_si256(l, _mm256_and_si256(pl, _mm256_sllv_epi64(l, shift2)));
    r = _mm256_or_si256(r, _mm256_and_si256(pr, _mm256_srlv_epi64(r, shift2)));
    l = _mm256_or_si256(l, _mm256_and_si256(pl, _mm256_sllv_epi64(l, shift2)));
    r = _mm256_or_si256(r, _mm256_and_si256(pr, _mm256_srlv_epi64(r, shift2)));
    return unionOfLanes(_mm256_or_si256(_mm256_sllv_epi64(l, shift), _mm256_srlv_epi64(r, shift))) & ~(own | opp);
}

// The rays of each cell four directions to a vector, in one cache line:
// first the four that run towards higher bits (directions 2 to 5), then the
// four that run towards lower bits (0, 1, 6 and 7).
struct alignas(64) RayQuads {
    std::uint64_t up[4];
    std::uint64_t down[4];
};
inline constexpr std::array<RayQuads, 64> kRayQuads = [] {
    std::array<RayQuads, 64> t{};
    for (std::size_t bit = 0; bit < 64; ++bit) {
        for (std::size_t i = 0; i < 4; ++i)
            t[bit].up[i] = kRays[bit][2 + i];
        t[bit].down[0] = kRays[bit][0], t[bit].down[1] = kRays[bit][1];
        t[bit].down[2] = kRays[bit][6], t[bit].down[3] = kRays[bit][7];
    }
    return t;
}();

// What both flip forms start from: the side's discs in every lane, a
// cell's rays four to a vector (towards higher bits, then lower) and each
// ray's cells that hold no opponent disc.
struct RayStops {
    __m256i own, up, down, upStops, downStops;
};
[[gnu::target("avx2"), gnu::always_inline]] inline RayStops rayStops(int bit, std::uint64_t own, std::uint64_t opp)
{
    const __m256i p = _mm256_set1_epi64x(static_cast<long long>(opp));
    const auto b = static_cast<std::size_t>(bit);
    const __m256i up = _mm256_load_si256(reinterpret_cast<const __m256i *>(kRayQuads[b].up));
    const __m256i down = _mm256_load_si256(reinterpret_cast<const __m256i *>(kRayQuads[b].down));
    return {_mm256_set1_epi64x(static_cast<long long>(own)), up, down, _mm256_andnot_si256(p, up),
            _mm256_andnot_si256(p, down)};
}

// flipsPlain four rays at a time. Towards higher bits the first cell past
// the opponent's run is the lowest set bit of the ray's non-opponent cells,
// as in flipsAlong. Towards lower bits it is the highest one: without a
// vector bit scan, the non-opponent cells are smeared down the ray (by 1,
// 2 and 4 steps, enough for a ray of at most 7 cells), which marks that
// cell and all beyond it; the cells before it are the run, and that cell is
// the one the smear shifted by one more step leaves out. Bits a smear
// pushes past a row end stay below the ray and are masked off with it.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t flipsAvx2(int bit, std::uint64_t own,
                                                                           std::uint64_t opp)
{
    const RayStops r = rayStops(bit, own, opp);
    const __m256i o = r.own, up = r.up, down = r.down, upStops = r.upStops, downStops = r.downStops;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i upFirst = _mm256_and_si256(_mm256_and_si256(upStops, _mm256_sub_epi64(zero, upStops)), o);
    const __m256i upRun = _mm256_and_si256(_mm256_add_epi64(upFirst, _mm256_set1_epi64x(-1)), up);
    const __m256i upFlips = _mm256_andnot_si256(_mm256_cmpeq_epi64(upFirst, zero), upRun);

    const __m256i step1 = _mm256_setr_epi64x(8, 7, 1, 9);
    const __m256i step2 = _mm256_setr_epi64x(16, 14, 2, 18);
    const __m256i step4 = _mm256_setr_epi64x(32, 28, 4, 36);
    __m256i beyond = _mm256_or_si256(downStops, _mm256_srlv_epi64(downStops, step1));
    beyond = _mm256_or_si256(beyond, _mm256_srlv_epi64(beyond, step2));
    beyond = _mm256_or_si256(beyond, _mm256_srlv_epi64(beyond, step4));
    const __m256i downFirst = _mm256_andnot_si256(_mm256_srlv_epi64(beyond, step1), downStops);
    const __m256i downOpen = _mm256_cmpeq_epi64(_mm256_and_si256(downFirst, o), zero);
    const __m256i downFlips = _mm256_andnot_si256(downOpen, _mm256_andnot_si256(beyond, down));

    return unionOfLanes(_mm256_or_si256(upFlips, downFlips));
}

// The same where the processor counts leading zeros per lane: the highest
// non-opponent cell towards lower bits comes straight from the count (a lane
// with none counts 64, and a shift by 64 gives 0). The flips come per
// direction, the four that run towards higher bits (2 to 5) in one vector
// and the others (0, 1, 6, 7) in the other.
struct FlipHalves {
    __m256i up, down;
};
[[gnu::target("avx2,avx512f,avx512vl,avx512cd"), gnu::always_inline]] inline FlipHalves flipHalvesAvx512(
    int bit, std::uint64_t own, std::uint64_t opp)
{
    const RayStops r = rayStops(bit, own, opp);
    const __m256i o = r.own, up = r.up, down = r.down, upStops = r.upStops, downStops = r.downStops;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i upFirst = _mm256_and_si256(upStops, _mm256_sub_epi64(zero, upStops));
    const __mmask8 upClosed = _mm256_test_epi64_mask(upFirst, o);
    const __m256i upFlips = _mm256_maskz_and_epi64(upClosed, _mm256_add_epi64(upFirst, _mm256_set1_epi64x(-1)), up);

    const __m256i downFirst = _mm256_srlv_epi64(_mm256_set1_epi64x(static_cast<long long>(std::uint64_t{1} << 63)),
                                                _mm256_lzcnt_epi64(downStops));
    const __mmask8 downClosed = _mm256_test_epi64_mask(downFirst, o);
    const __m256i downFlips =
        _mm256_maskz_and_epi64(downClosed, _mm256_sub_epi64(zero, _mm256_add_epi64(downFirst, downFirst)), down);
    return {upFlips, downFlips};
}

// All eight directions together.
[[gnu::target("avx2,avx512f,avx512vl,avx512cd"), gnu::always_inline]] inline std::uint64_t flipsAvx512(
    int bit, std::uint64_t own, std::uint64_t opp)
{
    const FlipHalves f = flipHalvesAvx512(bit, own, opp);
    return unionOfLanes(_mm256_or_si256(f.up, f.down));
}

// The eight directions in the eight 64-bit lanes of one vector, in
// direction order.
[[gnu::target("avx2,avx512f,avx512vl,avx512cd"), gnu::always_inline]] inline __m512i inDirectionOrder(
    const FlipHalves &f)
{
    return _mm512_permutex2var_epi64(_mm512_castsi256_si512(f.down), _mm512_setr_epi64(0, 1, 8, 9, 10, 11, 2, 3),
                                     _mm512_castsi256_si512(f.up));
}

// The undo list of flipsWithUndo from the eight lanes: entry i of direction
// d (cell + i * step) is kept when i <= k for the k > 0 discs the
// direction turns; the kept entries of each pair of directions are packed
// together and stored as one block. Returns the length.
[[gnu::target("avx512f,avx512vpopcntdq,popcnt,bmi2"), gnu::always_inline]] inline int storeUndoEightLanes(
    std::int32_t *list, int cell, __m512i f)
{
    const __mmask8 some = _mm512_test_epi64_mask(f, f);
    const __m512i count = _mm512_popcnt_epi64(f);
    // Byte d of `keep`: k + 1 low bits for a direction that turns k > 0.
    const __m512i keepLanes =
        _mm512_maskz_sub_epi64(some, _mm512_maskz_sllv_epi64(0xff, _mm512_set1_epi64(2), count), _mm512_set1_epi64(1));
    const auto keep = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm512_maskz_cvtepi64_epi8(0xff, keepLanes)));
    const __m512i c = _mm512_set1_epi32(cell);
    const std::int32_t *multiples = kStepMultiples[0].data();
    const int n1 = std::popcount(keep & 0xffffULL), n2 = std::popcount(keep & 0xffffffffULL),
              n3 = std::popcount(keep & 0xffffffffffffULL);
    _mm512_storeu_si512(list, _mm512_maskz_compress_epi32(static_cast<__mmask16>(keep),
                                                          _mm512_add_epi32(c, _mm512_load_si512(multiples))));
    _mm512_storeu_si512(list + n1, _mm512_maskz_compress_epi32(static_cast<__mmask16>(keep >> 16),
                                                               _mm512_add_epi32(c, _mm512_load_si512(multiples + 16))));
    _mm512_storeu_si512(list + n2, _mm512_maskz_compress_epi32(static_cast<__mmask16>(keep >> 32),
                                                               _mm512_add_epi32(c, _mm512_load_si512(multiples + 32))));
    _mm512_storeu_si512(list + n3, _mm512_maskz_compress_epi32(static_cast<__mmask16>(keep >> 48),
                                                               _mm512_add_epi32(c, _mm512_load_si512(multiples + 48))));
    return std::popcount(keep);
}

// The lanes stored in direction order, a form a test can call.
[[gnu::target("avx2,avx512f,avx512vl,avx512cd")]] inline void flipsByDirectionAvx512(int bit, std::uint64_t own,
                                                                                    std::uint64_t opp,
                                                                                    std::uint64_t (&out)[8])
{
    _mm512_storeu_si512(out, inDirectionOrder(flipHalvesAvx512(bit, own, opp)));
}

} // namespace detail
#endif

// ---- The forms the rules use ------------------------------------------------

// Every empty cell where the side holding `own` captures.
inline std::uint64_t legalMovesOf(std::uint64_t own, std::uint64_t opp)
{
#if defined(QVO_VECTOR_FLIPS) && defined(__AVX2__)
    return detail::legalMovesAvx2(own, opp);
#else
    return legalMovesPlain(own, opp);
#endif
}

inline std::uint64_t legalMoves(const Sides &s) { return legalMovesOf(s.own, s.opp); }

// The discs a disc of `own` on `bit` turns, all directions together.
inline std::uint64_t flipsOf(int bit, std::uint64_t own, std::uint64_t opp)
{
#if defined(QVO_VECTOR_FLIPS) && defined(__AVX512VL__) && defined(__AVX512CD__)
    return detail::flipsAvx512(bit, own, opp);
#elif defined(QVO_VECTOR_FLIPS) && defined(__AVX2__)
    return detail::flipsAvx2(bit, own, opp);
#else
    return flipsPlain(bit, own, opp);
#endif
}

// The same per direction, in direction order.
inline void flipsByDirection(int bit, std::uint64_t own, std::uint64_t opp, std::uint64_t (&out)[8])
{
#if defined(QVO_VECTOR_FLIPS) && defined(__AVX512VL__) && defined(__AVX512CD__)
    detail::flipsByDirectionAvx512(bit, own, opp, out);
#else
    flipsByDirectionPlain(bit, own, opp, out);
#endif
}

// Bit of each cell index, -1 for the border and anything outside the block.
inline constexpr std::array<std::int8_t, 100> kBitOfCell = [] {
    std::array<std::int8_t, 100> t{};
    for (int c = 0; c < 100; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(isPlayingCell(c) ? bitOfCell(c) : -1);
    return t;
}();

inline constexpr std::array<std::uint8_t, 64> kCellOfBit = [] {
    std::array<std::uint8_t, 64> t{};
    for (int k = 0; k < 64; ++k)
        t[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(cellOfBit(k));
    return t;
}();

inline int bitCount(std::uint64_t x) { return std::popcount(x); }

// Stores cell + i * step for i = 0 to 7 at `out`.
inline void storeStepRun(std::int32_t *out, int cell, const std::array<std::int32_t, 8> &multiples)
{
#if defined(__AVX2__)
    const __m256i m = _mm256_load_si256(reinterpret_cast<const __m256i *>(multiples.data()));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm256_add_epi32(_mm256_set1_epi32(cell), m));
#else
    for (std::size_t i = 0; i < 8; ++i)
        out[i] = cell + multiples[i];
#endif
}

// The discs a disc of `own` on `bit` turns, all directions; with `undo`,
// also replaces its contents by the undo list the byte rules record: per
// capturing direction in direction order, the placed cell, then the turned
// cells from the placed cell outward. The list is left alone when nothing
// is turned.
inline std::uint64_t flipsWithUndo(int cell, int bit, std::uint64_t own, std::uint64_t opp, UndoList *undo)
{
    std::uint64_t f[8];
    flipsByDirection(bit, own, opp, f);
    const std::uint64_t all = f[0] | f[1] | f[2] | f[3] | f[4] | f[5] | f[6] | f[7];
    if (all && undo) {
        // A direction's turned discs are the cells right after the placed
        // one, so its entries are cell, cell + step, ... cell + k * step.
        // Every direction stores eight entries and keeps k + 1 of them
        // (none when it captures nothing): no branch per disc.
        std::int32_t *list = undo->storage();
        int n = 0;
        [&]<std::size_t... D>(std::index_sequence<D...>) {
            ((storeStepRun(list + n, cell, detail::kStepMultiples[D]),
              n += std::popcount(f[D]) + static_cast<int>(f[D] != 0)),
             ...);
        }(std::make_index_sequence<8>{});
        undo->setSize(n);
    }
    return all;
}

// Plays a disc of `colour` on the empty playing cell `cell` (bit `bit`) of a
// block in the standard shape whose masks are `own` (the colour's) and
// `opp`. False, with nothing written, when no disc is captured; otherwise
// writes the bytes and records `undo` as flipsWithUndo does.
inline bool playFromMasks(Board &b, int cell, int bit, int colour, std::uint64_t own, std::uint64_t opp,
                          UndoList *undo)
{
    const std::uint64_t all = flipsWithUndo(cell, bit, own, opp, undo);
    if (!all)
        return false;
    const auto c = static_cast<std::uint8_t>(colour);
    b[static_cast<std::size_t>(cell)] = c;
    for (std::uint64_t x = all; x; x &= x - 1)
        b[kCellOfBit[static_cast<std::size_t>(std::countr_zero(x))]] = c;
    return true;
}

enum class Played { NotStandard, Nothing, Played };

// The move on the empty playing cell `cell` (bit `bit`) of any block:
// NotStandard, with nothing read into `undo` or written, when the block is
// not in the standard shape (the caller then takes the byte rules);
// Nothing when no disc is captured; Played when the bytes are written.
inline Played playIfStandard(Board &b, int cell, int bit, int colour, UndoList *undo)
{
#if defined(__AVX512VBMI__) && defined(__AVX512BW__) && defined(__BMI2__)
    // The block stays in two registers (bytes 0 to 35 and 36 to 99) from
    // the check to the write-back: the changed cells are spread to their
    // bytes in each window and the windows are stored whole, which leaves
    // the bytes outside the changed cells as they were.
    using detail::kShape;
    std::uint8_t *p = b.data();
    const detail::Windows w = detail::loadWindows(p);
    if (!detail::windowsStandard(w))
        return Played::NotStandard;
    const __m512i cells = detail::gatherCells(w);
    const std::uint64_t own = _mm512_cmpeq_epi8_mask(cells, _mm512_set1_epi8(static_cast<char>(colour)));
    const std::uint64_t opp = _mm512_cmpeq_epi8_mask(cells, _mm512_set1_epi8(static_cast<char>(3 - colour)));
#if defined(__AVX512VL__) && defined(__AVX512CD__) && defined(__AVX512VPOPCNTDQ__)
    const detail::FlipHalves f = detail::flipHalvesAvx512(bit, own, opp);
    const __m256i any = _mm256_or_si256(f.up, f.down);
    if (_mm256_testz_si256(any, any))
        return Played::Nothing;
    if (undo)
        undo->setSize(detail::storeUndoEightLanes(undo->storage(), cell, detail::inDirectionOrder(f)));
    const std::uint64_t all = detail::unionOfLanes(any);
#else
    const std::uint64_t all = flipsWithUndo(cell, bit, own, opp, undo);
    if (!all)
        return Played::Nothing;
#endif
    const std::uint64_t changed = all | (std::uint64_t{1} << bit);
    const __m512i fill = _mm512_set1_epi8(static_cast<char>(colour));
    const __m512i newLo = _mm512_mask_blend_epi8(_pdep_u64(changed, kShape.playingBytesFirst), w.first, fill);
    const __m512i newHi = _mm512_mask_blend_epi8(_pdep_u64(changed >> 21, kShape.playingBytesHigh), w.high, fill);
    detail::storeWindows(p, newLo, newHi);
    return Played::Played;
#else
    std::uint64_t white, black;
    if (!splitColours(b, white, black))
        return Played::NotStandard;
    const bool isWhite = colour == kWhite;
    return playFromMasks(b, cell, bit, colour, isWhite ? white : black, isWhite ? black : white, undo)
               ? Played::Played
               : Played::Nothing;
#endif
}

} // namespace cpu::bits
