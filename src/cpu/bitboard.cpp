/*
 * Checks that a 100-byte board block has the standard shape and, if it does, splits it into two
 * 64-bit masks: the cells holding `colour` and the cells holding its opponent. The compile-time
 * Shape tables let the SSE2 path check sixteen bytes at a time, and a byte loop does the same
 * check elsewhere. `s` is left untouched when any byte fails.
 */
#include "cpu/bitboard.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cpu::bits {

namespace {

// Byte i: 255 on the border (where the block must hold exactly 255) and 2
// on playing cells (the largest piece code); padded to whole vectors.
struct Shape {
    alignas(16) std::uint8_t borderTemplate[112];
    // Zero on the border and 2 on playing cells. Bytes 100 to 111 are padding and are never
    // loaded.
    alignas(16) std::uint8_t limit[112];
    constexpr Shape() : borderTemplate{}, limit{}
    {
        for (int i = 0; i < 112; ++i) {
            const bool border = i < 100 && !isPlayingCell(i);
            borderTemplate[i] = border ? 255 : 0;
            limit[i] = border ? 0 : 2;
        }
    }
};
constexpr Shape kShape;

} // namespace

bool split(const Board &b, int colour, Sides &s)
{
    const auto own = static_cast<std::uint8_t>(colour);
    const auto opp = static_cast<std::uint8_t>(opponentOf(colour));
#if defined(__SSE2__)
    // Standard shape: (byte XOR template) <= limit in every byte, that is
    // 255 exactly on the border and 0..2 on the playing cells.
    __m128i ok = _mm_set1_epi8(-1);
    const std::uint8_t *p = b.data();
    // These seven loads cover bytes 0 to 99. The last one starts at 84 so nothing past the block
    // is read, which means bytes 84 to 95 are checked twice.
    for (int o : {0, 16, 32, 48, 64, 80, 84}) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + o));
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kShape.borderTemplate + o));
        const __m128i lim = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kShape.limit + o));
        const __m128i x = _mm_xor_si128(v, t);
        // Unsigned max(x, lim) equals lim only when x <= lim. A border byte of 255 XORs to 0
        // against a limit of 0, and a playing byte of 3 fails against 2.
        ok = _mm_and_si128(ok, _mm_cmpeq_epi8(_mm_max_epu8(x, lim), lim));
    }
    if (_mm_movemask_epi8(ok) != 0xffff)
        return false;
    const __m128i vOwn = _mm_set1_epi8(static_cast<char>(own));
    const __m128i vOpp = _mm_set1_epi8(static_cast<char>(opp));
    std::uint64_t mOwn = 0, mOpp = 0;
    for (int pair = 0; pair < 4; ++pair) {
        // Each pass joins two rows of eight bytes, at 11 + 20 * pair and at 21 + 20 * pair. For
        // example, pair 1 reads from bytes 31 and 41 and fills mask bits 16 to 31.
        const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 11 + 20 * pair));
        const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 21 + 20 * pair));
        const __m128i rows = _mm_unpacklo_epi64(lo, hi);
        mOwn |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(rows, vOwn))))
                << (16 * pair);
        mOpp |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(rows, vOpp))))
                << (16 * pair);
    }
    s.own = mOwn;
    s.opp = mOpp;
    return true;
#else
    std::uint64_t mOwn = 0, mOpp = 0;
    for (int i = 0; i < 100; ++i) {
        const std::uint8_t v = b[static_cast<std::size_t>(i)];
        if (!isPlayingCell(i)) {
            if (v != kBorder)
                return false;
            continue;
        }
        // This is the same bound as the vector limit. A playing byte equal to neither colour sets
        // no bit.
        if (v > 2)
            return false;
        const std::uint64_t bit = std::uint64_t{1} << bitOfCell(i);
        if (v == own)
            mOwn |= bit;
        else if (v == opp)
            mOpp |= bit;
    }
    s.own = mOwn;
    s.opp = mOpp;
    return true;
#endif
}

} // namespace cpu::bits
