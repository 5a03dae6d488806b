#pragma once
// The board rules' split of a block into masks with SSE2, which every
// x86-64 processor has (see bitboard_plain.h for the plain form).

#include "cpu/bitboard_plain.h"

#if defined(__SSE2__)
#include <immintrin.h>

namespace cpu::bits::detail {

// splitPlain sixteen bytes at a time.
inline bool splitColoursSse2(const Board &b, std::uint64_t &white, std::uint64_t &black)
{
    const std::uint8_t *p = b.data();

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
}

} // namespace cpu::bits::detail
#endif
