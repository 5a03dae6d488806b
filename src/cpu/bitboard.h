#pragma once
// The board rules on masks as the rules, the searches and the evaluations
// call them: the one place that chooses among the forms. The plain forms
// (bitboard_plain.h) are the reference and stay callable in every build;
// the SSE2, AVX2 and AVX-512 forms (one header per family) are taken where
// the build targets their instruction set, and a test holds every form the
// processor running it has against the plain one
// (tests/cpu/fast_paths_test.cpp, tests/cpu/search_board_test.cpp).

#include "cpu/bitboard_avx2.h"
#include "cpu/bitboard_avx512.h"
#include "cpu/bitboard_plain.h"
#include "cpu/bitboard_sse2.h"

namespace cpu::bits {

// Fills the white and black masks and returns true when the block is in the
// standard shape. Only the 100 bytes of the block are read.
inline bool splitColours(const Board &b, std::uint64_t &white, std::uint64_t &black)
{
#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
    return detail::splitColoursAvx512(b, white, black);
#elif defined(__SSE2__)
    return detail::splitColoursSse2(b, white, black);
#else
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
inline void writeBlock(std::uint64_t white, std::uint64_t black, Board &out)
{
#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
    detail::writeBlockAvx512(white, black, out);
#else
    writeBlockPlain(white, black, out);
#endif
}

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

// Stores cell + i * step for i = 0 to 7 at `out`.
inline void storeStepRun(std::int32_t *out, int cell, const std::array<std::int32_t, 8> &multiples)
{
#if defined(QVO_VECTOR_FLIPS) && defined(__AVX2__)
    detail::storeStepRunAvx2(out, cell, multiples);
#else
    storeStepRunPlain(out, cell, multiples);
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
        [&]<std::size_t... D>(std::index_sequence<D...>)
        {
            ((storeStepRun(list + n, cell, detail::kStepMultiples[D]),
              n += std::popcount(f[D]) + static_cast<int>(f[D] != 0)),
             ...);
        }
        (std::make_index_sequence<8>{});
        undo->setSize(n);
    }
    return all;
}

// Plays a disc of `colour` on the empty playing cell `cell` (bit `bit`) of a
// block in the standard shape whose masks are `own` (the colour's) and
// `opp`. False, with nothing written, when no disc is captured; otherwise
// writes the bytes and records `undo` as flipsWithUndo does.
inline bool playFromMasks(Board &b, int cell, int bit, int colour, std::uint64_t own, std::uint64_t opp, UndoList *undo)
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

// The move on the empty playing cell `cell` (bit `bit`) of any block:
// NotStandard, with nothing read into `undo` or written, when the block is
// not in the standard shape (the caller then takes the byte rules);
// Nothing when no disc is captured; Played when the bytes are written.
inline Played playIfStandard(Board &b, int cell, int bit, int colour, UndoList *undo)
{
#if defined(QVO_VECTOR_BLOCK_MOVE)
    return detail::playIfStandardAvx512(b, cell, bit, colour, undo);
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
