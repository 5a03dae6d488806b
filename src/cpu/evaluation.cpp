// Position evaluation: disc counts, stable discs, edge and corner shapes, and
// the evaluation modes the searches score their leaves with. Every function
// reads the board it is given and changes nothing.
#include "cpu/form_table.h"
#include "cpu/reversi_cpu.h"

#include "cpu/bitboard.h"
#include "cpu/leaf_terms.h"

#include <bit>

namespace cpu {

namespace {

// Board bytes are indexed by cell number row*10+column, with playing rows and columns 1..8, so
// cell 11 is one corner and 88 the opposite one; the other indexes hold border bytes.
inline std::uint8_t at(const Board &b, int cell) { return b[static_cast<std::size_t>(cell)]; }

// ---- Stable discs ---------------------------------------------------------

struct CornerRuns {
    // The corner cell this entry starts from; the side must hold it before either run is walked.
    int corner;
    // The two edge runs leaving the corner, six cells each, stopping short of the far corner,
    // which has its own entry.
    std::array<int, 6> first, second;
};
// One entry per corner, each walking its two edges outward, so every edge is walked once from each
// end.
constexpr std::array<CornerRuns, 4> kCornerRuns = {{
    {11, {12, 13, 14, 15, 16, 17}, {21, 31, 41, 51, 61, 71}},
    {18, {28, 38, 48, 58, 68, 78}, {17, 16, 15, 14, 13, 12}},
    {88, {87, 86, 85, 84, 83, 82}, {78, 68, 58, 48, 38, 28}},
    {81, {71, 61, 51, 41, 31, 21}, {82, 83, 84, 85, 86, 87}},
}};
// The four full edges, eight cells each and corners included, used to find edges with no empty
// cell left.
constexpr std::array<std::array<int, 8>, 4> kEdgesFromCorner = {{
    {11, 12, 13, 14, 15, 16, 17, 18},
    {18, 28, 38, 48, 58, 68, 78, 88},
    {88, 87, 86, 85, 84, 83, 82, 81},
    {81, 71, 61, 51, 41, 31, 21, 11},
}};

// Counts, for each side, cornerWeight per corner it holds, one per disc in an unbroken run of its
// discs leaving such a corner along an edge, and one per disc on an edge with no empty cell. Each
// cell counts at most once per side. Result is the colour's count minus the opponent's; for
// example, with cornerWeight 1, the colour holding 11, 12 and 13 with 14 empty and nothing else
// scores 3.
std::int32_t stableDiscs(const Board &b, int colour, int opponent, int cornerWeight)
{
    // With all four corners empty no run can start and no edge can be full, since corners belong
    // to the edges, so the answer is 0 without any walk.
    if (at(b, 11) == kEmpty && at(b, 18) == kEmpty && at(b, 88) == kEmpty && at(b, 81) == kEmpty)
        return 0;
    // One flag per block index per side, so a cell reached by runs from both ends of an edge, or
    // by a run and then a full edge, is counted only once.
    std::array<bool, 100> marked[2] = {};
    int count[2] = {0, 0};
    const int sides[2] = {colour, opponent};
    for (int s = 0; s < 2; ++s) {
        for (const CornerRuns &cr : kCornerRuns) {
            if (at(b, cr.corner) != sides[s])
                continue;
            // The corner itself adds cornerWeight rather than 1, and is marked so the full-edge
            // pass cannot add it again.
            count[s] += cornerWeight;
            marked[s][static_cast<std::size_t>(cr.corner)] = true;
            // Walks both runs in turn; each stops at the first cell that is not the side's.
            for (const auto *run : {&cr.first, &cr.second}) {
                for (int c : *run) {
                    if (at(b, c) != sides[s])
                        break;
                    // When a side holds all of an edge, the runs from both corners cover the same
                    // six cells, and the second pass only adds cells the first left unmarked.
                    if (!marked[s][static_cast<std::size_t>(c)]) {
                        marked[s][static_cast<std::size_t>(c)] = true;
                        ++count[s];
                    }
                }
            }
        }
    }
    // Second pass: on an edge with no empty cell, every disc of either side not already marked
    // counts for its owner.
    for (const auto &edge : kEdgesFromCorner) {
        bool filled = true;
        for (int c : edge)
            if (at(b, c) == kEmpty) {
                filled = false;
                break;
            }
        if (!filled)
            continue;
        for (int c : edge)
            for (int s = 0; s < 2; ++s)
                if (at(b, c) == sides[s] && !marked[s][static_cast<std::size_t>(c)]) {
                    marked[s][static_cast<std::size_t>(c)] = true;
                    ++count[s];
                }
    }
    // Positive when the colour has more stable cells than the opponent.
    return count[0] - count[1];
}

// The cells of an edge as an 8-bit line, bit j the j-th cell from the
// first corner named.
constexpr std::uint64_t kFileA = 0x0101010101010101ULL;
// The top row as a line: the low byte of the mask, bit 0 the corner cell 11 and bit 7 cell 18,
// matching the order walkLines gives kCornerWalks.
inline unsigned topLine(std::uint64_t x) { return static_cast<unsigned>(x & 0xff); }
// The bottom row: the high byte, bit 0 cell 81 and bit 7 cell 88.
inline unsigned bottomLine(std::uint64_t x) { return static_cast<unsigned>(x >> 56); }
// The left column as a line, bit r the cell of row r+1, from 11 down to 81.
inline unsigned leftLine(std::uint64_t x)
{
    // Keeps bit 0 of each byte; multiplying by the constant moves the bit at 8r to bit 56+r, so
    // the top byte ends up holding the column with row r at bit r.
    return static_cast<unsigned>(((x & kFileA) * 0x0102040810204080ULL) >> 56);
}
// Shifting right by 7 brings each byte's bit 7, the right column, to bit 0, where leftLine gathers
// it: bit 0 is cell 18 and bit 7 cell 88.
inline unsigned rightLine(std::uint64_t x) { return leftLine(x >> 7); }
// Bit-reversal table of the 256 byte values, built at compile time, so a line can be read from its
// other corner; for example 0b00000011 becomes 0b11000000.
constexpr std::array<std::uint8_t, 256> kReversed = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned r = 0;
        for (int j = 0; j < 8; ++j)
            r |= (v >> j & 1u) << (7 - j);
        t[v] = static_cast<std::uint8_t>(r);
    }
    return t;
}();
// Only the low eight bits of `line` are valid as an index.
inline unsigned reversed(unsigned line) { return kReversed[line]; }

// The same count on the masks of a block in the standard shape, the four
// edges read as lines: a corner the side holds weighs `cornerWeight`; on
// each edge the side's runs from either corner it holds, or all its discs
// there when the edge is full, count once per cell between the corners.
std::int32_t stableDiscsOnLines(std::uint64_t a, std::uint64_t b, int cornerWeight)
{
    // Bits 0, 7, 56 and 63: the end bits of the top and bottom lines, i.e. the four corners.
    constexpr std::uint64_t kCorners = 0x8100000000000081ULL;
    const std::uint64_t occupied = a | b;
    // Same early exit as the byte form: no corner taken means nothing is counted.
    if ((occupied & kCorners) == 0)
        return 0;
    const unsigned full[4] = {topLine(occupied), bottomLine(occupied), leftLine(occupied), rightLine(occupied)};
    const auto count = [&](std::uint64_t side) {
        const unsigned lines[4] = {topLine(side), bottomLine(side), leftLine(side), rightLine(side)};
        int n = cornerWeight * std::popcount(side & kCorners);
        for (int e = 0; e < 4; ++e) {
            const unsigned l = lines[e];
            // Runs from the first corner (bit 0) and from the last (bit 7);
            // a corner the side does not hold starts no run.
            const unsigned fromFirst = (1u << std::countr_one(l)) - 1u;
            // countl_one on the byte gives the run length from bit 7; clearing that many top bits
            // of 0xff and complementing within eight bits leaves exactly those bits, e.g. l =
            // 0b11000000 gives 2 and 0xc0.
            const unsigned fromLast = ~(0xffu >> std::countl_one(static_cast<std::uint8_t>(l))) & 0xffu;
            // On a line with no empty cell every disc of the side counts, whether or not it
            // touches a corner run.
            const unsigned stable = fromFirst | fromLast | (full[e] == 0xffu ? l : 0u);
            // 0x7e keeps bits 1..6, so corners are left to the kCornerWeight term above.
            n += std::popcount(stable & 0x7eu);
        }
        return n;
    };
    return count(a) - count(b);
}

// Uses the mask form when the colour is valid, the opponent is its real opponent and bits::split
// accepts the block; otherwise falls back to walking the bytes, which accepts any pair of values.
std::int32_t stableDiscsAny(const Board &b, int colour, int opponent, int cornerWeight)
{
    bits::Sides s;
    if (isColour(colour) && opponent == opponentOf(colour) && bits::split(b, colour, s))
        return stableDiscsOnLines(s.own, s.opp, cornerWeight);
    return stableDiscs(b, colour, opponent, cornerWeight);
}

// ---- Middle-of-edge patterns -----------------------------------------------

struct EdgeShape {
    // The two corners at the ends of the edge.
    std::array<int, 2> corners;
    // The four cells of the edge between its two C-squares; all must be the side's for the edge to
    // score at all.
    std::array<int, 4> middle;
    int c1, c2;     // C-squares, first and second
    int end1, end2; // second-ring cells inward of the first and second C-square
    // The two middle cells of the second ring, between end1 and end2.
    std::array<int, 2> ringMiddle;
};
// Top, right, bottom and left edges, each with its second ring one step inward.
constexpr std::array<EdgeShape, 4> kEdgeShapes = {{
    {{11, 18}, {13, 14, 15, 16}, 12, 17, 23, 26, {24, 25}},
    {{18, 88}, {38, 48, 58, 68}, 28, 78, 37, 67, {47, 57}},
    {{81, 88}, {83, 84, 85, 86}, 82, 87, 73, 76, {74, 75}},
    {{11, 81}, {31, 41, 51, 61}, 21, 71, 32, 62, {42, 52}},
}};

// Points of `side` on one edge. `ownShape` picks the colour's values (5, +3,
// +3) over the opponent's (3, +2, +2). With `missingMustBeEmpty` the penalty
// needs the missing C-square empty; otherwise any C-square not held counts.
int edgeShapePoints(const Board &b, const EdgeShape &e, int side, bool ownShape, bool missingMustBeEmpty)
{
    // Any middle cell not the side's, whether empty or the other side's, leaves the edge at 0.
    for (int c : e.middle)
        if (at(b, c) != side)
            return 0;
    const bool h1 = at(b, e.c1) == side;
    const bool h2 = at(b, e.c2) == side;
    // Both C-squares held: the base score, then a bonus for both inward ends, and a second bonus
    // for the ring middle only when the ends are already held. A full own shape scores 5+3+3 = 11;
    // the same shape for the opponent 3+2+2 = 7.
    if (h1 && h2) {
        int s = ownShape ? 5 : 3;
        if (at(b, e.end1) == side && at(b, e.end2) == side) {
            s += ownShape ? 3 : 2;
            if (at(b, e.ringMiddle[0]) == side && at(b, e.ringMiddle[1]) == side)
                s += ownShape ? 3 : 2;
        }
        return s;
    }
    // Only the first C-square held: -10 when the side holds the second-ring cell inward of the
    // missing C-square. For example, on the top edge holding 12..16 and 26 with 17 not held gives
    // -10.
    if (h1 && (!missingMustBeEmpty || at(b, e.c2) == kEmpty))
        return at(b, e.end2) == side ? -10 : 0;
    // The mirror case, with the second C-square held and the first missing.
    if (h2 && (!missingMustBeEmpty || at(b, e.c1) == kEmpty))
        return at(b, e.end1) == side ? -10 : 0;
    return 0;
}

// ---- Corner walks ------------------------------------------------------------

constexpr std::array<std::array<int, 8>, 8> kCornerWalks = {{
    {11, 12, 13, 14, 15, 16, 17, 18},
    {11, 21, 31, 41, 51, 61, 71, 81},
    {18, 17, 16, 15, 14, 13, 12, 11},
    {18, 28, 38, 48, 58, 68, 78, 88},
    {88, 87, 86, 85, 84, 83, 82, 81},
    {88, 78, 68, 58, 48, 38, 28, 18},
    {81, 82, 83, 84, 85, 86, 87, 88},
    {81, 71, 61, 51, 41, 31, 21, 11},
}};

// Scores one walk from a corner for `colour`. Its run from the corner decides: none gives 0; six
// or more give 10 per disc; a shorter run ending at an empty cell gives 10 per disc; ending at an
// opponent disc gives -100 when every later cell up to the second-last is the colour's, else 10
// per disc less one.
int cornerWalkScore(const Board &b, const std::array<int, 8> &walk, int colour, int opponent)
{
    int k = 0;
    // k is the length of the colour's run from the corner, 0..8.
    while (k < 8 && at(b, walk[static_cast<std::size_t>(k)]) == colour)
        ++k;
    if (k == 0)
        return 0;
    // For example, a run of 7 scores 70; the cell after it is not looked at.
    if (k >= 6)
        return 10 * k;
    // Here k is at most 5, so walk[k] is inside the walk.
    const auto f = at(b, walk[static_cast<std::size_t>(k)]);
    if (f == kEmpty)
        return 10 * k;
    // The cell after the run is neither empty nor the opponent's; such a byte scores nothing.
    if (f != opponent)
        return 0;
    // Walk cells e(k+2) .. e7 (indexes k+1 .. 6) all the colour's: the
    // opponent disc can be closed off behind the run.
    for (int i = k + 1; i <= 6; ++i)
        if (at(b, walk[static_cast<std::size_t>(i)]) != colour)
            return 10 * (k - 1);
    // Example on the walk 11..18: 11 and 12 the colour's, 13 the opponent's, 14..17 the colour's
    // gives -100; with 15 empty instead it gives 10. The far corner, index 7, is never examined.
    return -100;
}

// ---- The same shapes on the masks ---------------------------------------------
// For leaves, whose position comes as masks: the same values as the byte
// forms above on the block in the standard shape that holds these discs.

// The eight walks of kCornerWalks as lines, in that order.
std::array<unsigned, 8> walkLines(std::uint64_t x)
{
    // Reads each of the four edges once, then reversed copies give the same edge from its other
    // corner.
    const unsigned top = topLine(x), bottom = bottomLine(x), left = leftLine(x), right = rightLine(x);
    // Lines in kCornerWalks order: top from 11, left from 11, top from 18, right from 18, bottom
    // from 88, right from 88, bottom from 81, left from 81.
    return {top, left, reversed(top), right, reversed(bottom), reversed(right), bottom, reversed(left)};
}

// cornerWalkScore on a walk's lines of the colour (`own`) and the opponent.
int cornerWalkOnLines(unsigned own, unsigned opp)
{
    // Length of the colour's run from the walk's corner, as k in cornerWalkScore.
    const int k = std::countr_one(own);
    if (k == 0)
        return 0;
    if (k >= 6)
        return 10 * k;
    // The cell after the run is not the colour's, and not the opponent's either, so on masks it
    // can only be empty; the byte form's zero case for other values cannot arise here.
    if (((opp >> k) & 1u) == 0)
        return 10 * k;                                 // the cell after the run is empty
    // (2u << k) - 1 sets bits 0..k; clearing them from 0x7f leaves bits k+1..6. For example k = 2
    // gives 0x78, bits 3..6, the same cells the byte loop checks.
    const unsigned behind = 0x7fu & ~((2u << k) - 1u); // walk cells k+1 .. 6
    return (own & behind) == behind ? -100 : 10 * (k - 1);
}

// MP_PatternPoint2 of the colour minus that of the opponent.
std::int32_t edgeRunsOnMasks(std::uint64_t own, std::uint64_t opp)
{
    // Each walk is scored for the colour against the opponent and for the opponent against the
    // colour, so the result is the colour's total minus the opponent's.
    const std::array<unsigned, 8> a = walkLines(own), b = walkLines(opp);
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < 8; ++i)
        sum += cornerWalkOnLines(a[i], b[i]) - cornerWalkOnLines(b[i], a[i]);
    return sum;
}

struct EdgeShapeBits {
    // Masks of EdgeShape's cell groups; `middle` has four bits and `ring` the two ring-middle
    // bits, so "all held" is one AND and compare.
    std::uint64_t middle, c1, c2, end1, end2, ring;
};
// Builds a mask from cell numbers at compile time through bits::bitOfCell.
constexpr std::uint64_t bitsOf(std::initializer_list<int> cells)
{
    std::uint64_t m = 0;
    for (int c : cells)
        m |= std::uint64_t{1} << bits::bitOfCell(c);
    return m;
}
// Derived from kEdgeShapes, edge for edge in the same order, so changing a shape there changes
// both forms.
constexpr std::array<EdgeShapeBits, 4> kEdgeShapeBits = [] {
    std::array<EdgeShapeBits, 4> t{};
    for (std::size_t i = 0; i < 4; ++i) {
        const EdgeShape &e = kEdgeShapes[i];
        t[i] = {bitsOf({e.middle[0], e.middle[1], e.middle[2], e.middle[3]}),
                bitsOf({e.c1}),
                bitsOf({e.c2}),
                bitsOf({e.end1}),
                bitsOf({e.end2}),
                bitsOf({e.ringMiddle[0], e.ringMiddle[1]})};
    }
    return t;
}();

// edgeShapePoints without the empty-C-square variant.
int edgeShapeOnMasks(std::uint64_t side, const EdgeShapeBits &e, bool ownShape)
{
    // All four middle bits must be the side's.
    if ((side & e.middle) != e.middle)
        return 0;
    const bool h1 = (side & e.c1) != 0, h2 = (side & e.c2) != 0;
    if (h1 && h2) {
        int s = ownShape ? 5 : 3;
        // Both inward ends tested in one comparison; the ring bonus is only reached when they are
        // held.
        if ((side & (e.end1 | e.end2)) == (e.end1 | e.end2)) {
            s += ownShape ? 3 : 2;
            if ((side & e.ring) == e.ring)
                s += ownShape ? 3 : 2;
        }
        return s;
    }
    // One C-square held and the other not: on masks "not held" covers both empty and the other
    // side's, as in edgeShapePoints without `missingMustBeEmpty`.
    if (h1)
        return (side & e.end2) ? -10 : 0;
    if (h2)
        return (side & e.end1) ? -10 : 0;
    return 0;
}

// MP_PatternPoint.
std::int32_t patternOnMasks(std::uint64_t own, std::uint64_t opp)
{
    // The colour is scored with its own values (5, +3, +3) and the opponent with the smaller ones,
    // as MP_PatternPoint does.
    int sum = 0;
    for (const EdgeShapeBits &e : kEdgeShapeBits)
        sum += edgeShapeOnMasks(own, e, true) - edgeShapeOnMasks(opp, e, false);
    return sum;
}

// ---- Turned-board stages -------------------------------------------------------

// kStageCell[s][n]: the cell of the caller's board that cell n of the working
// copy holds after s quarter turns (the copy is turned after each stage).
struct StageCells {
    // Stage s holds the index map for reading the caller's board as if it had been turned so that
    // another edge becomes the top row.
    std::array<std::array<std::uint8_t, 100>, 4> cell{};
    constexpr StageCells()
    {
        for (int s = 0; s < 4; ++s)
            for (int n = 0; n < 100; ++n) {
                int m = n;
                // Border indexes map to themselves, so a view still reads border bytes outside the
                // playing area.
                const bool playing = n >= 11 && n <= 88 && n % 10 >= 1 && n % 10 <= 8;
                if (playing)
                    for (int t = 0; t < (4 - s) % 4; ++t)
                        m = 10 * (m % 10) + 9 - m / 10;
                cell[static_cast<std::size_t>(s)][static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(m);
            }
    }
};
// Built once at compile time; StageView and StageBits both read it.
constexpr StageCells kStage;

// Reads the caller's board through one stage map without copying it, so the stage code always sees
// the edge under test as cells 11..18 with the second ring at 22..27.
struct StageView {
    const Board &b;
    const std::array<std::uint8_t, 100> &map;
    std::uint8_t operator()(int n) const { return b[map[static_cast<std::size_t>(n)]]; }
    // True only when both corners of the viewed top edge and their diagonal neighbours 22 and 27
    // are empty.
    bool open() const
    {
        return (*this)(11) == kEmpty && (*this)(18) == kEmpty && (*this)(22) == kEmpty && (*this)(27) == kEmpty;
    }
};

// The same stages on the masks: the bit of the caller's cell that cell n of
// the turned copy holds, for the playing cells the stages read.
struct StageBits {
    // Mask bit of the caller's cell for each view cell and stage, or -1 where the view cell maps
    // outside the playing area.
    std::array<std::array<std::int8_t, 100>, 4> bit{};
    constexpr StageBits()
    {
        for (int s = 0; s < 4; ++s)
            for (int n = 0; n < 100; ++n) {
                const int m = kStage.cell[static_cast<std::size_t>(s)][static_cast<std::size_t>(n)];
                // The check is made on the caller's cell m, which is what bits::bitOfCell is
                // given.
                const bool playing = m >= 11 && m <= 88 && m % 10 >= 1 && m % 10 <= 8;
                bit[static_cast<std::size_t>(s)][static_cast<std::size_t>(n)] = static_cast<std::int8_t>(
                    playing ? bits::bitOfCell(m) : -1);
            }
    }
};
constexpr StageBits kStageBits;

// Offers the same call and open() as StageView, so the henhyoka templates run unchanged on either
// the block or the two masks.
struct MaskStageView {
    std::uint64_t white, black;
    const std::array<std::int8_t, 100> &map;
    std::uint8_t operator()(int n) const
    {
        const int b = map[static_cast<std::size_t>(n)];
        // Cells with no mask bit read as border, as the block's border bytes would.
        if (b < 0)
            return kBorder;
        // A bit set in both masks would read as black, since black is tested first.
        return (black >> b & 1) ? kBlack : (white >> b & 1) ? kWhite : kEmpty;
    }
    bool open() const
    {
        return (*this)(11) == kEmpty && (*this)(18) == kEmpty && (*this)(22) == kEmpty && (*this)(27) == kEmpty;
    }
};

} // namespace

// ---- Public evaluation terms ----------------------------------------------------

std::int32_t ReversiCPU::MP_Kakuteiseki(const Board &board, std::int32_t colour, std::int32_t opponent,
                                        std::int32_t & /*extra*/)
{
    // Each held corner weighs the same as any other stable cell; the extra argument is ignored.
    return stableDiscsAny(board, colour, opponent, 1);
}

std::int32_t ReversiCPU::MP_Kakuteiseki(const Board &board, std::int32_t colour, std::int32_t opponent)
{
    return stableDiscsAny(board, colour, opponent, 1);
}

std::int32_t ReversiCPU::MP_Kakuteiseki2(const Board &board, std::int32_t colour, std::int32_t opponent,
                                         std::int32_t & /*extra*/)
{
    // A held corner weighs 10 here; one corner with two run discs behind it scores 12 against 3 in
    // MP_Kakuteiseki.
    return stableDiscsAny(board, colour, opponent, 10);
}

std::int32_t ReversiCPU::MP_Kakuteiseki2(const Board &board, std::int32_t colour, std::int32_t opponent)
{
    return stableDiscsAny(board, colour, opponent, 10);
}

// Sums the edge shapes of all four edges for the colour with its own values and subtracts the
// opponent's with the smaller ones; a C-square held by anyone else, or empty, can trigger the -10.
std::int32_t ReversiCPU::MP_PatternPoint(const Board &board, std::int32_t colour, std::int32_t opponent)
{
    int own = 0, other = 0;
    for (const EdgeShape &e : kEdgeShapes)
        own += edgeShapePoints(board, e, colour, true, false);
    for (const EdgeShape &e : kEdgeShapes)
        other += edgeShapePoints(board, e, opponent, false, false);
    return own - other;
}

// Only edges whose corners are both empty are scored, and the -10 needs the missing C-square to be
// empty.
std::int32_t ReversiCPU::MP_PatternPoint3(const Board &board, std::int32_t colour, std::int32_t opponent)
{
    int own = 0, other = 0;
    for (const EdgeShape &e : kEdgeShapes) {
        if (at(board, e.corners[0]) != kEmpty || at(board, e.corners[1]) != kEmpty)
            continue;
        own += edgeShapePoints(board, e, colour, true, true);
        other += edgeShapePoints(board, e, opponent, false, true);
    }
    return own - other;
}

// The colour's score over all eight corner walks, without subtracting the opponent's; edgeRuns
// below forms that difference.
std::int32_t ReversiCPU::MP_PatternPoint2(const Board &board, std::int32_t colour, std::int32_t opponent)
{
    int sum = 0;
    for (const auto &walk : kCornerWalks)
        sum += cornerWalkScore(board, walk, colour, opponent);
    return sum;
}

namespace {

// Visits each edge through its stage view; edges that are not open are skipped. A full own run
// 12..17 sets the total to 40, or 44 with 23 and 26 also own, replacing what earlier edges added;
// the two shapes that leave one C-square not held subtract 20; otherwise each listed shape adds 10
// on its own, so several can add up.
template <class ViewOf>
std::int32_t henhyoka4(ViewOf viewOf, std::int32_t colour)
{
    std::int32_t total = 0;
    for (int s = 0; s < 4; ++s) {
        const auto v = viewOf(s);
        // Only edges with both corners and both diagonal neighbours empty are looked at.
        if (!v.open())
            continue;
        const auto own = [&](std::initializer_list<int> cells) {
            for (int c : cells)
                if (v(c) != colour)
                    return false;
            return true;
        };
        const auto empty = [&](std::initializer_list<int> cells) {
            for (int c : cells)
                if (v(c) != kEmpty)
                    return false;
            return true;
        };
        // Assigns rather than adds; for example +10 from the first edge followed by a full second
        // edge leaves 40.
        if (own({12, 13, 14, 15, 16, 17})) {
            total = 40;
            if (own({23, 26}))
                total += 4;
        } else if (own({12, 13, 14, 15, 16, 26})) {
            total -= 20;
        } else if (own({13, 14, 15, 16, 17, 23})) {
            total -= 20;
        } else {
            if (empty({12, 16}) && own({13, 14, 15}))
                total += 10;
            // For example, 12 and 17 empty with 13..16 own adds 10, and another 10 when 23..26 are
            // all own.
            if (empty({12, 17}) && own({13, 14, 15, 16})) {
                total += 10;
                if (own({23, 24, 25, 26}))
                    total += 10;
            }
            if (empty({13, 17}) && own({14, 15, 16}))
                total += 10;
            if (empty({15}) && own({12, 13, 14}))
                total += 10;
            if (empty({16}) && own({12, 13, 14, 15}))
                total += 10;
            if (empty({14}) && own({15, 16, 17}))
                total += 10;
            if (empty({13}) && own({14, 15, 16, 17}))
                total += 10;
        }
    }
    return total;
}

// Scans the four edges in stage order with a running total. An open edge fully owned sets the
// total to 12, or 16 with 23 and 26 also own; an open edge with an opponent disc sets
// opponentSeen, which is never cleared, so every later open edge that is not fully owned is
// skipped too. A closed edge adds 10 per own corner and 2 per own disc running inward from it.
template <class ViewOf>
std::int32_t henhyoka3(ViewOf viewOf, std::int32_t colour, std::int32_t opponent)
{
    // The counter and the flags carry over from one edge to the next.
    std::int32_t total = 0;
    int emptyCount = 0;
    bool opponentSeen = false, stopped = false, ownSeen = false;
    for (int s = 0; s < 4; ++s) {
        const auto v = viewOf(s);
        const auto isOwn = [&](int c) { return v(c) == colour; };
        if (v.open()) {
            bool allOwn = true;
            for (int c = 12; c <= 17; ++c)
                allOwn = allOwn && isOwn(c);
            if (allOwn) {
                total = 12;
                if (isOwn(23) && isOwn(26))
                    total += 4;
                continue;
            }
            for (int c = 12; c <= 17; ++c)
                if (v(c) == opponent) {
                    opponentSeen = true;
                    break;
                }
            if (opponentSeen)
                continue;
            // From each own cell m the scan runs to 17, adding 1 per own cell, so a cell is
            // counted once for every own cell at or before it.
            for (int m = 12; m <= 17; ++m) {
                if (isOwn(m)) {
                    for (int i = m; i <= 17; ++i) {
                        if (isOwn(i)) {
                            // Example on a fresh counter: 12 and 13 own, 14 empty, 15 own: the
                            // scan from 12 adds 2, counts one empty at 14, then meets 15 with
                            // emptyCount 1 and zeroes the total, including points from earlier
                            // edges.
                            if ((emptyCount == 1 || emptyCount == 3) && ownSeen) {
                                total = 0;
                                emptyCount = 0;
                                stopped = true;
                                break;
                            }
                            ownSeen = true;
                            ++total;
                        } else if (v(i) == kEmpty) {
                            ++emptyCount;
                        }
                    }
                }
                // `stopped` is never cleared, so once set, later open edges end the m loop after
                // its first cell.
                if (stopped)
                    break;
                ownSeen = false;
            }
        } else {
            // A closed edge: for example 11, 12 and 13 own with 14 not own and 18 not own gives 10
            // + 4 = 14. When only 22 or 27 closed the edge and both corners are empty, it adds
            // nothing.
            if (isOwn(11)) {
                total += 10;
                for (int c = 12; c <= 17 && isOwn(c); ++c)
                    total += 2;
                if (isOwn(18)) {
                    total += 10;
                    for (int c = 17; c >= 12 && isOwn(c); --c)
                        total += 2;
                }
            } else if (isOwn(18)) {
                total += 10;
                for (int c = 17; c >= 12 && isOwn(c); --c)
                    total += 2;
            }
        }
    }
    return total;
}

} // namespace

std::int32_t ReversiCPU::MP_Henhyoka4(const Board &board, std::int32_t colour, std::int32_t /*opponent*/)
{
    // The opponent argument is unused; henhyoka4 compares only against the colour and empty.
    return henhyoka4([&](int s) { return StageView{board, kStage.cell[static_cast<std::size_t>(s)]}; }, colour);
}

std::int32_t ReversiCPU::MP_Henhyoka3(const Board &board, std::int32_t colour, std::int32_t opponent)
{
    return henhyoka3(
        [&](int s) {
            return StageView{board, kStage.cell[static_cast<std::size_t>(s)]};
        },
        colour, opponent);
}

namespace {

// MP_Henhyoka4 and MP_Henhyoka3 on the masks.
std::int32_t henhyoka4OnMasks(std::uint64_t white, std::uint64_t black, int colour)
{
    // Mask forms of the two edge scores; the views map each stage cell to its bit instead of to a
    // byte.
    return henhyoka4(
        [&](int s) {
            return MaskStageView{white, black, kStageBits.bit[static_cast<std::size_t>(s)]};
        },
        colour);
}
std::int32_t henhyoka3OnMasks(std::uint64_t white, std::uint64_t black, int colour, int opponent)
{
    return henhyoka3(
        [&](int s) {
            return MaskStageView{white, black, kStageBits.bit[static_cast<std::size_t>(s)]};
        },
        colour, opponent);
}

} // namespace

// ---- Disc counts ------------------------------------------------------------------

namespace {

// Uses mask popcounts when the block splits; otherwise counts the 64 playing cells by row and
// column, so border bytes are never counted.
void countDiscs64(const Board &b, int colour, int &own, int &other)
{
    bits::Sides s;
    if (isColour(colour) && bits::split(b, colour, s)) {
        own = std::popcount(s.own);
        other = std::popcount(s.opp);
        return;
    }
    const int opponent = opponentOf(colour);
    own = other = 0;
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c) {
            const auto v = at(b, r * 10 + c);
            own += v == colour ? 1 : 0;
            other += v == opponent ? 1 : 0;
        }
}

} // namespace

std::int32_t ReversiCPU::MP_BanmenHyokaStoneCount(const Board &board, std::int32_t, std::int32_t, std::int32_t,
                                                  std::int32_t colour)
{
    // Both outputs are always written by countDiscs64.
    int own, other;
    countDiscs64(board, colour, own, other);
    // A wiped-out colour is tested first, so a block with no discs of either side scores -10000.
    if (own == 0)
        return -10000;
    if (other == 0)
        return 10000;
    return own - other;
}

// 1 as soon as any byte of the whole block, border included, equals `colour`; 0 otherwise.
std::int32_t ReversiCPU::MP_StoneCount(const Board &board, std::int32_t colour)
{
    for (auto v : board)
        if (v == colour)
            return 1;
    return 0;
}

std::int32_t ReversiCPU::MP_BanmenHyoka3(const Board &board, std::int32_t cell, std::int32_t mover, std::int32_t mode,
                                         std::int32_t colour)
{
    QVO_FORM_CALL_STATIC(banmenHyoka3, board, cell, mover, mode, colour);
    int own, other;
    countDiscs64(board, colour, own, other);
    // A draw counts as a loss: equal counts give -1.
    return own - other > 0 ? 1 : -1;
}

std::int32_t ReversiCPU::MP_BanmenHyoka2(const Board &board, std::int32_t, std::int32_t, std::int32_t,
                                         std::int32_t colour)
{
    int own, other;
    countDiscs64(board, colour, own, other);
    return own - other;
}

// Only mode 0 scores; any other mode gives 0.
std::int32_t ReversiCPU::MP_BanmenHyoka1(const Board &board, std::int32_t cell, std::int32_t, std::int32_t mode,
                                         std::int32_t colour)
{
    if (mode != 0)
        return 0;
    const int opponent = opponentOf(colour);
    int base = 0;
    // 1000 when the colour has neither a move nor a disc; the opponent's test runs second, so
    // -1000 wins when both hold.
    if (countLegalMoves(board, colour) == 0 && MP_StoneCount(board, colour) == 0)
        base = 1000;
    if (countLegalMoves(board, opponent) == 0 && MP_StoneCount(board, opponent) == 0)
        base = -1000;
    int emptyNeighbours = 0;
    // Adds one per empty playing cell next to `cell`; for example, three empty neighbours with
    // both sides still on the board give 3.
    for (int step : kDirectionStep) {
        const int n = cell + step;
        if (isCellIndex(n) && at(board, n) == kEmpty)
            ++emptyNeighbours;
    }
    return base + emptyNeighbours;
}

// ---- Evaluation modes ---------------------------------------------------------------

namespace {

std::int32_t weightTerm(const Board &b, const CellTable &table, int colour)
{
    // Branch-free so the compiler can vectorise it: +w for the colour's
    // disc, -w for the opponent's, 0 for anything else.
    const int opponent = opponentOf(colour);
    std::int32_t sum = 0;
    // Walks 11..88 including the border bytes between rows, which match neither side and so add
    // nothing.
    for (int i = 11; i <= 88; ++i) {
        const int v = b[static_cast<std::size_t>(i)];
        sum += table[static_cast<std::size_t>(i)] * (static_cast<int>(v == colour) - static_cast<int>(v == opponent));
    }
    return sum;
}

// What the modes read of one position: the masks, handed over by a leaf or
// split once from a block in the standard shape, or else the block's bytes.
class LeafView {
public:
    // The side the terms are scored for and its opponent.
    const int colour, opponent;
    // Valid only when `masks` is true.
    std::uint64_t own = 0, opp = 0;
    // Whether the mask forms are used; when false every term reads the block through b_.
    const bool masks;

    // own and opp are declared before masks, so split's writes land after their zero initialisers;
    // b_ is kept for the byte fallback.
    LeafView(const Board &board, int c)
        : colour(c), opponent(opponentOf(c)), masks(split(board, c, own, opp)), b_(&board)
    {}
    // Mask-built views always use the mask forms; b_ stays null.
    LeafView(std::uint64_t white, std::uint64_t black, int c)
        : colour(c), opponent(opponentOf(c)), own(c == kWhite ? white : black), opp(c == kWhite ? black : white),
          masks(true)
    {}

    // MP_BanmenHyokaStoneCount.
    std::int32_t discScore() const
    {
        if (!masks)
            return ReversiCPU::MP_BanmenHyokaStoneCount(*b_, 0, 0, 0, colour);
        const int a = std::popcount(own), o = std::popcount(opp);
        // Same order as MP_BanmenHyokaStoneCount: no own discs gives -10000 even when the opponent
        // has none either.
        return a == 0 ? -10000 : o == 0 ? 10000 : a - o;
    }
    int movesOfColour() const
    {
        // Number of legal moves from the move mask; the byte form counts them on the block.
        return masks ? std::popcount(bits::legalMovesOf(own, opp)) : countLegalMoves(*b_, colour);
    }
    int movesOfOpponent() const
    {
        return masks ? std::popcount(bits::legalMovesOf(opp, own)) : countLegalMoves(*b_, opponent);
    }
    std::int32_t mobility() const
    {
        if (!masks)
            return movesOfColour() - movesOfOpponent();
        std::uint64_t mine = 0, theirs = 0;
        // One call gives both sides' move masks.
        leaf::movesOfBoth(own, opp, mine, theirs);
        return std::popcount(mine) - std::popcount(theirs);
    }
    std::int32_t stable(int cornerWeight) const
    {
        return masks ? stableDiscsOnLines(own, opp, cornerWeight) : stableDiscs(*b_, colour, opponent, cornerWeight);
    }
    // Colour's bytes minus the opponent's over the whole block.
    std::int32_t byteDifference() const
    {
        // On masks this is the disc difference; the byte form runs over the whole block, where
        // border bytes count for neither side.
        if (masks)
            return std::popcount(own) - std::popcount(opp);
        int d = 0;
        for (auto v : *b_)
            d += (v == colour) ? 1 : (v == opponent) ? -1 : 0;
        return d;
    }
    std::int32_t henhyoka4() const
    {
        // The stage views on masks take white and black, so they are rebuilt from own and opp.
        return masks ? henhyoka4OnMasks(white(), black(), colour) : ReversiCPU::MP_Henhyoka4(*b_, colour, opponent);
    }
    std::int32_t henhyoka3() const
    {
        return masks ? henhyoka3OnMasks(white(), black(), colour, opponent)
                     : ReversiCPU::MP_Henhyoka3(*b_, colour, opponent);
    }
    // MP_PatternPoint of the colour.
    std::int32_t pattern() const
    {
        return masks ? patternOnMasks(own, opp) : ReversiCPU::MP_PatternPoint(*b_, colour, opponent);
    }
    // MP_PatternPoint2 of the colour minus that of the opponent.
    std::int32_t edgeRuns() const
    {
        // Byte form: the colour's walk score minus the opponent's, matching edgeRunsOnMasks.
        return masks ? edgeRunsOnMasks(own, opp)
                     : ReversiCPU::MP_PatternPoint2(*b_, colour, opponent) -
                           ReversiCPU::MP_PatternPoint2(*b_, opponent, colour);
    }
    std::int32_t weights(const CellTable &table) const
    {
        return masks ? leaf::weightsOnMasks(own, opp, table) : weightTerm(*b_, table, colour);
    }

private:
    // Fails when bits::splitColours rejects the block; the view then falls back to the byte forms.
    static bool split(const Board &board, int c, std::uint64_t &own, std::uint64_t &opp)
    {
        std::uint64_t white = 0, black = 0;
        if (!bits::splitColours(board, white, black))
            return false;
        own = c == kWhite ? white : black;
        opp = c == kWhite ? black : white;
        return true;
    }
    std::uint64_t white() const { return colour == kWhite ? own : opp; }
    std::uint64_t black() const { return colour == kWhite ? opp : own; }
    // Null for mask-built views; only dereferenced when masks is false, which only the block
    // constructor can produce.
    const Board *b_ = nullptr;
};

// The basic modes on a view of the position.
std::int32_t basicModes(const LeafView &v, int mode, const CellTable &active)
{
    // Wipe-outs end the evaluation before any mode, so a finished wipe-out scores ±10000 whatever
    // the mode.
    const std::int32_t wipe = v.discScore();
    if (wipe == 10000 || wipe == -10000)
        return wipe;
    switch (mode) {
    // For example, a stable difference of 2 and edge runs of 10 give 22.
    case 0: return v.stable(1) + 2 * v.edgeRuns();
    case 1: return 2 * v.mobility() + 10 * v.stable(1) + v.henhyoka4() + v.weights(active) + 10 * v.edgeRuns();
    case 5: return 2 * v.mobility() + 10 * v.stable(1) + 3 * v.pattern() + v.weights(active);
    case 6: {
        // The end-of-game form: the opponent's moves are asked for only when
        // the colour has none.
        const bool over = v.movesOfColour() == 0 && v.movesOfOpponent() == 0;
        // Three times the colour's discs minus the opponent's; when neither side can move the sign
        // alone is kept, e.g. a margin of 4 becomes 1000, before the weights are added.
        std::int32_t value = 3 * v.byteDifference();
        if (over)
            value = value > 0 ? 1000 : value < 0 ? -1000 : 0;
        return value + v.weights(active);
    }
    case 8: return 5 * v.mobility() + 100 * v.stable(1) + v.weights(active) + 10 * v.edgeRuns();
    case 9: return 2 * v.mobility() + 10 * v.stable(1) + 2 * v.henhyoka3() + v.weights(active) + 10 * v.edgeRuns();
    // Modes 2, 3, 4, 7 and any other value score 0 unless a side was wiped out.
    default: return 0;
    }
}

// The extended modes on a view of the position.
std::int32_t extendedModes(const LeafView &v, int mode, const CellTable &active, const CellTable &t6,
                           const CellTable &t7)
{
    // After the wipe-out test d is the plain disc difference, reused by modes 7 and 8.
    const std::int32_t d = v.discScore();
    if (d == 10000 || d == -10000)
        return d;
    // Each term is a lambda so a mode computes only the terms it uses.
    const auto stable = [&] { return v.stable(1); };
    const auto stable10 = [&] { return v.stable(10); };
    const auto pattern = [&] { return v.pattern(); };
    const auto table6 = [&] { return v.weights(t6); };
    const auto table7 = [&] { return v.weights(t7); };
    switch (mode) {
    case 0: return 2 * v.mobility() + 10 * stable() + 3 * pattern() + v.weights(active);
    case 1: return 2 * v.mobility() + table6();
    case 2: return 2 * v.mobility() + 10 * stable() + table6();
    case 3: return 10 * stable() + 3 * pattern() + table6();
    case 4: return 10 * stable() + table6();
    case 5: return 2 * v.mobility() + 10 * stable();
    case 6: return 10 * stable();
    case 7: return d + v.weights(active);
    case 8: return d - v.mobility() + 10 * stable() + table6();
    case 9: return v.mobility();
    // stable10 weighs each held corner 10 instead of 1.
    case 10: return v.mobility() + 5 * stable10();
    case 11: return v.mobility() + 10 * stable10();
    case 12: return 7 * stable10() + 3 * pattern() + table6();
    // The colour's own move count less one; the opponent's moves are not read.
    case 13: return (v.movesOfColour() - 1) + table7();
    case 14: return pattern() + table7();
    default: return 0;
    }
}

} // namespace

std::int32_t ReversiCPU::MP_BanmenHyoka(const Board &board, std::int32_t cell, std::int32_t mover, std::int32_t mode,
                                        std::int32_t colour) const
{
    QVO_FORM_CALL(banmenHyoka, board, cell, mover, mode, colour);
    if (!isColour(colour))
        return 0;
    // p_BanHyoka3 is the weight table for the basic modes.
    return basicModes(LeafView(board, colour), mode, p_BanHyoka3);
}

std::int32_t ReversiCPU::MP_BanmenHyokaOnMasks(std::uint64_t white, std::uint64_t black, std::int32_t mode,
                                               std::int32_t colour) const
{
    QVO_FORM_CALL(banmenHyokaOnMasks, white, black, mode, colour);
    if (!isColour(colour))
        return 0;
    // The wipe-outs and the modes that score nothing else, before any view
    // is made: most leaves of the searches that run those modes end here.
    const std::uint64_t own = colour == kWhite ? white : black, opp = colour == kWhite ? black : white;
    if (own == 0)
        return -10000;
    if (opp == 0)
        return 10000;
    switch (mode) {
    case 0:
    case 1:
    case 5:
    case 6:
    case 8:
    // These are exactly the modes basicModes scores; every other mode gives 0 there too, and the
    // wipe-outs were already returned above, so the result matches MP_BanmenHyoka on the same
    // position.
    case 9: return basicModes(LeafView(white, black, colour), mode, p_BanHyoka3);
    default: return 0;
    }
}

std::int32_t ReversiCPU::MP_BanmenHyokaKakucho(const Board &board, std::int32_t cell, std::int32_t mover,
                                               std::int32_t mode, std::int32_t colour) const
{
    QVO_FORM_CALL(banmenHyokaKakucho, board, cell, mover, mode, colour);
    if (!isColour(colour))
        return 0;
    // p_BanHyoka4 and p_BanHyoka5 serve as the tables of the table6 and table7 terms.
    return extendedModes(LeafView(board, colour), mode, p_BanHyoka3, p_BanHyoka4, p_BanHyoka5);
}

std::int32_t ReversiCPU::MP_BanmenHyokaKakuchoOnMasks(std::uint64_t white, std::uint64_t black, std::int32_t mode,
                                                      std::int32_t colour) const
{
    QVO_FORM_CALL(banmenHyokaKakuchoOnMasks, white, black, mode, colour);
    if (!isColour(colour))
        return 0;
    // Outside 0..14 extendedModes would only return a wipe-out value or 0, so that answer is given
    // without building a view.
    if (mode < 0 || mode > 14) {
        const std::uint64_t own = colour == kWhite ? white : black, opp = colour == kWhite ? black : white;
        return own == 0 ? -10000 : opp == 0 ? 10000 : 0;
    }
    return extendedModes(LeafView(white, black, colour), mode, p_BanHyoka3, p_BanHyoka4, p_BanHyoka5);
}

// ---- Corner regions ---------------------------------------------------------------------

std::int32_t ReversiCPU::MP_KadoPoint() const
{
    // Weight i goes to cell i of every region: the corner 10, the next cell 7, and so on down to
    // 1.
    static constexpr std::array<int, 13> kWeights = {10, 7, 5, 5, 4, 4, 3, 3, 3, 2, 2, 1, 1};
    static constexpr std::array<std::array<int, 13>, 4> kRegions = {{
        {11, 22, 12, 21, 13, 31, 23, 32, 33, 14, 41, 24, 42},
        {18, 27, 17, 28, 16, 38, 26, 36, 37, 15, 48, 25, 47},
        {88, 77, 78, 87, 68, 86, 66, 67, 76, 58, 85, 57, 75},
        {81, 72, 71, 82, 61, 83, 62, 63, 73, 51, 84, 52, 74},
    }};
    // Largest region sum over the four corners of p_BanM, counting cells of either side; for
    // example, only 11 and 12 occupied in the first region give 10 + 5 = 15.
    std::int32_t best = 0;
    for (const auto &region : kRegions) {
        std::int32_t sum = 0;
        for (std::size_t i = 0; i < region.size(); ++i) {
            const auto v = at(p_BanM, region[i]);
            // Any byte of 1 or more counts, whatever side holds it.
            if (v >= 1)
                sum += kWeights[i];
        }
        if (sum > best)
            best = sum;
    }
    return best;
}

} // namespace cpu
