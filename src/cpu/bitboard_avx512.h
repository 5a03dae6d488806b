#pragma once
// The board rules' AVX-512 forms: flips per direction from a lane bit count
// and undo lists by compress, built for their instruction sets whatever the
// build's target, like the AVX2 forms they build on (bitboard_avx2.h); and,
// where the build targets AVX-512 VBMI, the block held in two registers from
// the shape check to the write-back. The plain forms are in
// bitboard_plain.h; bitboard.h chooses.

#include "cpu/bitboard_avx2.h"
#include "cpu/form_linkage.h"

#if defined(__x86_64__)
namespace cpu::bits::detail {

// The same where the processor counts leading zeros per lane: the highest
// non-opponent cell towards lower bits comes straight from the count (a lane
// with none counts 64, and a shift by 64 gives 0). The flips come per
// direction, the four that run towards higher bits (2 to 5) in one vector
// and the others (0, 1, 6, 7) in the other.
struct FlipHalves {
    __m256i up, down;
};
[[gnu::target("avx2,avx512f,avx512vl,avx512cd"), gnu::always_inline]] inline FlipHalves
flipHalvesAvx512(int bit, std::uint64_t own, std::uint64_t opp)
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
    const __m256i downFlips = _mm256_maskz_and_epi64(
        downClosed, _mm256_sub_epi64(zero, _mm256_add_epi64(downFirst, downFirst)), down);
    return {upFlips, downFlips};
}

// All eight directions together.
[[gnu::target("avx2,avx512f,avx512vl,avx512cd"), gnu::always_inline]] inline std::uint64_t
flipsAvx512(int bit, std::uint64_t own, std::uint64_t opp)
{
    const FlipHalves f = flipHalvesAvx512(bit, own, opp);
    return unionOfLanes(_mm256_or_si256(f.up, f.down));
}

// The eight directions in the eight 64-bit lanes of one vector, in
// direction order.
[[gnu::target("avx2,avx512f,avx512vl,avx512cd"), gnu::always_inline]] inline __m512i
inDirectionOrder(const FlipHalves &f)
{
    return _mm512_permutex2var_epi64(_mm512_castsi256_si512(f.down), _mm512_setr_epi64(0, 1, 8, 9, 10, 11, 2, 3),
                                     _mm512_castsi256_si512(f.up));
}

// The undo list of flipsWithUndo from the eight lanes: entry i of direction
// d (cell + i * step) is kept when i <= k for the k > 0 discs the
// direction turns; the kept entries of each pair of directions are packed
// together and stored as one block. Returns the length.
[[gnu::target("avx512f,avx512vpopcntdq,popcnt,bmi2"), gnu::always_inline]] inline int
storeUndoEightLanes(std::int32_t *list, int cell, __m512i f)
{
    const __mmask8 some = _mm512_test_epi64_mask(f, f);
    const __m512i count = _mm512_popcnt_epi64(f);
    // Byte d of `keep`: k + 1 low bits for a direction that turns k > 0.
    const __m512i keepLanes = _mm512_maskz_sub_epi64(some, _mm512_maskz_sllv_epi64(0xff, _mm512_set1_epi64(2), count),
                                                     _mm512_set1_epi64(1));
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
[[gnu::target("avx2,avx512f,avx512vl,avx512cd")]] inline void
flipsByDirectionAvx512(int bit, std::uint64_t own, std::uint64_t opp, std::uint64_t (&out)[8])
{
    _mm512_storeu_si512(out, inDirectionOrder(flipHalvesAvx512(bit, own, opp)));
}

} // namespace cpu::bits::detail
#endif

#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
namespace cpu::bits::detail {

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
    const __mmask64 badFirst = _mm512_cmpgt_epu8_mask(
        _mm512_xor_si512(w.first, _mm512_load_si512(kShape.borderTemplateFirst)), _mm512_load_si512(kShape.limitFirst));
    const __mmask64 badHigh = _mm512_cmpgt_epu8_mask(
        _mm512_xor_si512(w.high, _mm512_load_si512(kShape.borderTemplateHigh)), _mm512_load_si512(kShape.limitHigh));
    return _kortestz_mask64_u8(badFirst, badHigh) != 0;
}
// The 64 playing cells in bit order.
inline __m512i gatherCells(const Windows &w)
{
    return _mm512_permutex2var_epi8(w.first, _mm512_load_si512(kShape.cellIndex), w.high);
}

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
QVO_CONSTANT BlockIndex kBlockIndex;

// splitPlain on the two windows.
inline bool splitColoursAvx512(const Board &b, std::uint64_t &white, std::uint64_t &black)
{
    const Windows w = loadWindows(b.data());
    if (!windowsStandard(w))
        return false;
    const __m512i cells = gatherCells(w);
    white = _mm512_cmpeq_epi8_mask(cells, _mm512_set1_epi8(1));
    black = _mm512_cmpeq_epi8_mask(cells, _mm512_set1_epi8(2));
    return true;
}

// writeBlockPlain as two window stores.
inline void writeBlockAvx512(std::uint64_t white, std::uint64_t black, Board &out)
{
    const __m512i pieces = _mm512_mask_blend_epi8(black, _mm512_maskz_set1_epi8(white, 1), _mm512_set1_epi8(2));
    const __m512i border = _mm512_set1_epi8(static_cast<char>(-1));
    storeWindows(out.data(), _mm512_permutex2var_epi8(pieces, _mm512_load_si512(kBlockIndex.low), border),
                 _mm512_permutex2var_epi8(pieces, _mm512_load_si512(kBlockIndex.high), border));
}

#if defined(__AVX512VL__) && defined(__AVX512CD__) && defined(__AVX512VPOPCNTDQ__) && defined(__BMI2__)
#define QVO_VECTOR_BLOCK_MOVE 1
// The move on a block: the block stays in two registers (bytes 0 to 35 and
// 36 to 99) from the check to the write-back; the changed cells are spread
// to their bytes in each window and the windows are stored whole, which
// leaves the bytes outside the changed cells as they were.
inline Played playIfStandardAvx512(Board &b, int cell, int bit, int colour, UndoList *undo)
{
    std::uint8_t *p = b.data();
    const Windows w = loadWindows(p);
    if (!windowsStandard(w))
        return Played::NotStandard;
    const __m512i cells = gatherCells(w);
    const std::uint64_t own = _mm512_cmpeq_epi8_mask(cells, _mm512_set1_epi8(static_cast<char>(colour)));
    const std::uint64_t opp = _mm512_cmpeq_epi8_mask(cells, _mm512_set1_epi8(static_cast<char>(3 - colour)));
    const FlipHalves f = flipHalvesAvx512(bit, own, opp);
    const __m256i any = _mm256_or_si256(f.up, f.down);
    if (_mm256_testz_si256(any, any))
        return Played::Nothing;
    if (undo)
        undo->setSize(storeUndoEightLanes(undo->storage(), cell, inDirectionOrder(f)));
    const std::uint64_t all = unionOfLanes(any);
    const std::uint64_t changed = all | (std::uint64_t{1} << bit);
    const __m512i fill = _mm512_set1_epi8(static_cast<char>(colour));
    const __m512i newLo = _mm512_mask_blend_epi8(_pdep_u64(changed, kShape.playingBytesFirst), w.first, fill);
    const __m512i newHi = _mm512_mask_blend_epi8(_pdep_u64(changed >> 21, kShape.playingBytesHigh), w.high, fill);
    storeWindows(p, newLo, newHi);
    return Played::Played;
}
#endif

} // namespace cpu::bits::detail
#endif
