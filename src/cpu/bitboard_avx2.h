#pragma once
// The board rules' AVX2 forms: legal moves and flips four directions to a
// vector. Built for their instruction set whatever the build's own target,
// so a test can hold each one against the plain form (bitboard_plain.h) on
// any processor that has it (tests/cpu/fast_paths_test.cpp); the rules call
// them only where the build targets that set (bitboard.h), and then they are
// inlined.

#include "cpu/bitboard_plain.h"
#include "cpu/form_linkage.h"

#if defined(__x86_64__)
#include <immintrin.h>

#define QVO_VECTOR_FLIPS 1
namespace cpu::bits::detail {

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
    const __m256i o = _mm256_and_si256(_mm256_set1_epi64x(static_cast<long long>(opp)),
                                       _mm256_set_epi64x(static_cast<long long>(kInnerFiles),
                                                         static_cast<long long>(kInnerFiles), -1LL,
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
QVO_CONSTANT std::array<RayQuads, 64> kRayQuads = [] {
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

#if defined(__AVX2__)
// storeStepRunPlain in one store.
inline void storeStepRunAvx2(std::int32_t *out, int cell, const std::array<std::int32_t, 8> &multiples)
{
    const __m256i m = _mm256_load_si256(reinterpret_cast<const __m256i *>(multiples.data()));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm256_add_epi32(_mm256_set1_epi32(cell), m));
}
#endif

} // namespace cpu::bits::detail
#endif
