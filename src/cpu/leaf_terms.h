#pragma once
// Terms of the evaluations on a position's masks, in plain and vector forms:
// the square weights (the weights of the colour's discs minus those of the
// opponent's, which is what the byte form adds up on a block in the
// standard shape, where border bytes weigh nothing) and both sides' legal
// moves at once. The vector forms carry their own target attributes, so a
// test can hold each against the plain one on any processor that has them;
// the evaluations call weightsOnMasks() and movesOfBoth(), which pick the
// form the build targets.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "cpu/bitboard.h"
#include "cpu/cpu_board.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QVO_VECTOR_WEIGHTS 1
#endif

namespace cpu::leaf {

inline std::int32_t weightsPlain(std::uint64_t own, std::uint64_t opp, const CellTable &table)
{
    std::int32_t sum = 0;
    for (std::uint64_t m = own; m; m &= m - 1)
        sum += table[bits::kCellOfBit[static_cast<std::size_t>(std::countr_zero(m))]];
    for (std::uint64_t m = opp; m; m &= m - 1)
        sum -= table[bits::kCellOfBit[static_cast<std::size_t>(std::countr_zero(m))]];
    return sum;
}

#if defined(QVO_VECTOR_WEIGHTS)
namespace detail {
// Row r of the board is the eight weights from cell 11 + 10 r, and byte r
// of a mask is that row's cells.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i row(const CellTable &table, int r)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(table.data() + 11 + 10 * r));
}
[[gnu::target("avx2"), gnu::always_inline]] inline std::int32_t sum(__m256i acc)
{
    alignas(32) std::int32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(lanes), acc);
    std::int32_t s = 0;
    for (std::int32_t v : lanes)
        s += v;
    return s;
}
} // namespace detail

// Each row's byte of a mask spread to a lane per cell by a compare.
[[gnu::target("avx2"), gnu::always_inline]] inline std::int32_t weightsAvx2(std::uint64_t own, std::uint64_t opp,
                                                                            const CellTable &table)
{
    const __m256i lane = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    __m256i acc = _mm256_setzero_si256();
    for (int r = 0; r < 8; ++r) {
        const __m256i w = detail::row(table, r);
        const __m256i o = _mm256_set1_epi32(static_cast<int>(own >> (8 * r) & 0xff));
        const __m256i x = _mm256_set1_epi32(static_cast<int>(opp >> (8 * r) & 0xff));
        const __m256i isOwn = _mm256_cmpeq_epi32(_mm256_and_si256(o, lane), lane);
        const __m256i isOpp = _mm256_cmpeq_epi32(_mm256_and_si256(x, lane), lane);
        acc = _mm256_sub_epi32(_mm256_add_epi32(acc, _mm256_and_si256(w, isOwn)), _mm256_and_si256(w, isOpp));
    }
    return detail::sum(acc);
}

// The row's byte used as a lane mask directly.
[[gnu::target("avx2,avx512f,avx512vl"), gnu::always_inline]] inline std::int32_t
weightsAvx512(std::uint64_t own, std::uint64_t opp, const CellTable &table)
{
    __m256i acc = _mm256_setzero_si256();
    for (int r = 0; r < 8; ++r) {
        const __m256i w = detail::row(table, r);
        acc = _mm256_mask_add_epi32(acc, static_cast<__mmask8>(own >> (8 * r)), acc, w);
        acc = _mm256_mask_sub_epi32(acc, static_cast<__mmask8>(opp >> (8 * r)), acc, w);
    }
    return detail::sum(acc);
}
#endif

// Both sides' legal moves: bits::legalMovesOf of (own, opp) and of
// (opp, own).
inline void movesOfBothPlain(std::uint64_t own, std::uint64_t opp, std::uint64_t &ownMoves, std::uint64_t &oppMoves)
{
    ownMoves = bits::legalMovesOf(own, opp);
    oppMoves = bits::legalMovesOf(opp, own);
}

#if defined(QVO_VECTOR_WEIGHTS)
// bits::legalMovesOf's four directions per side, both sides in one 512-bit
// vector: lanes 0 to 3 move `own` through `opp`, lanes 4 to 7 the reverse.
[[gnu::target("avx2,avx512f,avx512vl"), gnu::always_inline]] inline void
movesOfBothAvx512(std::uint64_t own, std::uint64_t opp, std::uint64_t &ownMoves, std::uint64_t &oppMoves)
{
    const long long a = static_cast<long long>(own), b = static_cast<long long>(opp);
    const long long ia = static_cast<long long>(own & bits::kInnerFiles);
    const long long ib = static_cast<long long>(opp & bits::kInnerFiles);
    const __m512i shift = _mm512_set_epi64(9, 7, 8, 1, 9, 7, 8, 1);
    const __m512i shift2 = _mm512_set_epi64(18, 14, 16, 2, 18, 14, 16, 2);
    const __m512i o = _mm512_set_epi64(ia, ia, a, ia, ib, ib, b, ib);
    const __m512i mine = _mm512_set_epi64(b, b, b, b, a, a, a, a);
    __m512i l = _mm512_and_si512(o, _mm512_maskz_sllv_epi64(0xff, mine, shift));
    __m512i r = _mm512_and_si512(o, _mm512_maskz_srlv_epi64(0xff, mine, shift));
    l = _mm512_or_si512(l, _mm512_and_si512(o, _mm512_maskz_sllv_epi64(0xff, l, shift)));
    r = _mm512_or_si512(r, _mm512_and_si512(o, _mm512_maskz_srlv_epi64(0xff, r, shift)));
    const __m512i pl = _mm512_and_si512(o, _mm512_maskz_sllv_epi64(0xff, o, shift));
    const __m512i pr = _mm512_and_si512(o, _mm512_maskz_srlv_epi64(0xff, o, shift));
    l = _mm512_or_si512(l, _mm512_and_si512(pl, _mm512_maskz_sllv_epi64(0xff, l, shift2)));
    r = _mm512_or_si512(r, _mm512_and_si512(pr, _mm512_maskz_srlv_epi64(0xff, r, shift2)));
    l = _mm512_or_si512(l, _mm512_and_si512(pl, _mm512_maskz_sllv_epi64(0xff, l, shift2)));
    r = _mm512_or_si512(r, _mm512_and_si512(pr, _mm512_maskz_srlv_epi64(0xff, r, shift2)));
    const __m512i m = _mm512_or_si512(_mm512_maskz_sllv_epi64(0xff, l, shift), _mm512_maskz_srlv_epi64(0xff, r, shift));
    alignas(64) std::uint64_t lanes[8];
    _mm512_store_si512(lanes, m);
    const std::uint64_t empty = ~(own | opp);
    ownMoves = (lanes[0] | lanes[1] | lanes[2] | lanes[3]) & empty;
    oppMoves = (lanes[4] | lanes[5] | lanes[6] | lanes[7]) & empty;
}
#endif

[[gnu::always_inline]] inline void movesOfBoth(std::uint64_t own, std::uint64_t opp, std::uint64_t &ownMoves,
                                               std::uint64_t &oppMoves)
{
#if defined(QVO_VECTOR_WEIGHTS) && defined(__AVX512F__) && defined(__AVX512VL__)
    movesOfBothAvx512(own, opp, ownMoves, oppMoves);
#else
    movesOfBothPlain(own, opp, ownMoves, oppMoves);
#endif
}

[[gnu::always_inline]] inline std::int32_t weightsOnMasks(std::uint64_t own, std::uint64_t opp, const CellTable &table)
{
#if defined(QVO_VECTOR_WEIGHTS) && defined(__AVX512F__) && defined(__AVX512VL__)
    return weightsAvx512(own, opp, table);
#elif defined(QVO_VECTOR_WEIGHTS) && defined(__AVX2__)
    return weightsAvx2(own, opp, table);
#else
    return weightsPlain(own, opp, table);
#endif
}

} // namespace cpu::leaf
