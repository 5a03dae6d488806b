// Levels 1 to 5: no search. Each sorts its move list into numbered buckets by
// the square a move takes and plays a move of the best non-empty bucket.
#include "cpu/form_table.h"
#include "cpu/reversi_cpu.h"

#include <algorithm>

namespace cpu {

namespace {

// The C-square of each of level 3's edge-line cases, its corner, and the five
// edge cells beyond it up to the edge's other C-square.
struct LineCase {
    int cSquare, corner;
    std::array<int, 5> cells;
};
constexpr std::array<LineCase, 8> kLineCases = {{
    {12, 11, {13, 14, 15, 16, 17}},
    {21, 11, {31, 41, 51, 61, 71}},
    {17, 18, {16, 15, 14, 13, 12}},
    {28, 18, {38, 48, 58, 68, 78}},
    {71, 81, {61, 51, 41, 31, 21}},
    {82, 81, {83, 84, 85, 86, 87}},
    {78, 88, {68, 58, 48, 38, 28}},
    {87, 88, {86, 85, 84, 83, 82}},
}};

int lineCaseOf(int cSquare)
{
    for (std::size_t i = 0; i < kLineCases.size(); ++i)
        if (kLineCases[i].cSquare == cSquare)
            return static_cast<int>(i);
    return -1;
}

// Appends each list cell to the bucket its table entry names; cells outside
// the block or with a number outside 0..maxBucket join none.
std::array<MoveList, 5> sortIntoBuckets(const MoveList &moves, const CellTable &table, int minBucket, int maxBucket)
{
    std::array<MoveList, 5> buckets;
    for (int cell : moves) {
        if (!isCellIndex(cell))
            continue;
        const int n = table[static_cast<std::size_t>(cell)];
        if (n >= minBucket && n <= maxBucket)
            buckets[static_cast<std::size_t>(n)].push_back(cell);
    }
    return buckets;
}

const MoveList *bestBucket(const std::array<MoveList, 5> &buckets, int minBucket, int maxBucket)
{
    for (int n = maxBucket; n >= minBucket; --n)
        if (!buckets[static_cast<std::size_t>(n)].empty())
            return &buckets[static_cast<std::size_t>(n)];
    return nullptr;
}

// A level answers with a cell of its own list or with 0.
std::int32_t withinList(const MoveList &moves, std::int32_t cell)
{
    if (cell == 0 || std::find(moves.begin(), moves.end(), cell) == moves.end())
        return 0;
    return cell;
}

} // namespace

bool ReversiCPU::MP_LineReverse(std::int32_t caseNumber, std::int32_t colour) const
{
    if (caseNumber < 0 || caseNumber > 7)
        return false;
    const LineCase &lc = kLineCases[static_cast<std::size_t>(caseNumber)];
    const auto corner = p_BanM[static_cast<std::size_t>(lc.corner)];
    if (corner == kWhite || corner == kBlack)
        return false;
    for (int c : lc.cells)
        if (p_BanM[static_cast<std::size_t>(c)] != colour)
            return true;
    return false;
}

bool ReversiCPU::MP_HenCheck(std::int32_t cell)
{
    for (int c : kASquares)
        if (c == cell)
            return true;
    for (int c : kBSquares)
        if (c == cell)
            return true;
    return false;
}

namespace {

// Bucket numbers of levels 1 to 3 for every empty cell: corners first, then
// the rest, C- and X-squares last; at level 3 a C-square whose edge line is
// safe ranks right after the corners.
template <typename LineTest>
CellTable lowLevelBuckets(const Board &board, bool level3, LineTest lineTest)
{
    CellTable table{};
    for (int i = 0; i < 100; ++i) {
        if (board[static_cast<std::size_t>(i)] != kEmpty)
            continue;
        int n;
        if (isCorner(i))
            n = level3 ? 4 : 3;
        else if (isCSquare(i))
            n = level3 ? (lineTest(lineCaseOf(i)) ? 1 : 3) : 1;
        else if (isXSquare(i))
            n = 1;
        else
            n = 2;
        table[static_cast<std::size_t>(i)] = n;
    }
    return table;
}

} // namespace

std::int32_t ReversiCPU::MP_Level01(const MoveList &moves, std::int32_t colour)
{
    QVO_FORM_CALL(level01, moves, colour);
    if (!isColour(colour))
        return 0;
    const CellTable table = lowLevelBuckets(p_BanM, false, [](int) { return true; });
    const auto buckets = sortIntoBuckets(moves, table, 1, 3);
    const MoveList *bucket = bestBucket(buckets, 1, 3);
    if (!bucket)
        return 0;
    const std::int32_t index = MP_Rand(*bucket);
    if (index < 0 || index >= static_cast<std::int32_t>(bucket->size()))
        return 0;
    const std::int32_t cell = (*bucket)[static_cast<std::size_t>(index)];
    if (MP_Action(cell, colour) == -1)
        return 0;
    return withinList(moves, cell);
}

std::int32_t ReversiCPU::MP_Level02(const MoveList &moves, std::int32_t colour)
{
    QVO_FORM_CALL(level02, moves, colour);
    if (!isColour(colour))
        return 0;
    const CellTable table = lowLevelBuckets(p_BanM, false, [](int) { return true; });
    const auto buckets = sortIntoBuckets(moves, table, 1, 3);
    const MoveList *bucket = bestBucket(buckets, 1, 3);
    return bucket ? withinList(moves, MP_IteHyoka(*bucket, colour)) : 0;
}

std::int32_t ReversiCPU::MP_Level03(const MoveList &moves, std::int32_t colour)
{
    QVO_FORM_CALL(level03, moves, colour);
    if (!isColour(colour))
        return 0;
    const CellTable table = lowLevelBuckets(p_BanM, true,
                                            [this, colour](int lineCase) { return MP_LineReverse(lineCase, colour); });
    const auto buckets = sortIntoBuckets(moves, table, 1, 4);
    const MoveList *bucket = bestBucket(buckets, 1, 4);
    return bucket ? withinList(moves, MP_IteHyoka(*bucket, colour)) : 0;
}

namespace {

// Bucket numbers of levels 4 and 5 before the edge judgement: corners 4,
// inner cells 3, A/B-squares 2, C-squares 1, X-squares 0.
CellTable highLevelBuckets(const Board &board, const CellTable &squareClass)
{
    CellTable table{};
    for (int i = 0; i < 100; ++i) {
        if (board[static_cast<std::size_t>(i)] != kEmpty)
            continue;
        int n;
        if (isCorner(i))
            n = 4;
        else if (squareClass[static_cast<std::size_t>(i)] == 3)
            n = 2;
        else if (isCSquare(i))
            n = 1;
        else if (isXSquare(i))
            n = 0;
        else
            n = 3;
        table[static_cast<std::size_t>(i)] = n;
    }
    return table;
}

} // namespace

std::int32_t ReversiCPU::MP_Level04(const MoveList &moves, std::int32_t colour)
{
    QVO_FORM_CALL(level04, moves, colour);
    if (!isColour(colour))
        return 0;
    CellTable table = highLevelBuckets(p_BanM, p_BanHyoka);
    for (int cell : moves) {
        if (!isCellIndex(cell))
            continue;
        const int cls = p_BanHyoka[static_cast<std::size_t>(cell)];
        if (cls == 3 || cls == 0)
            table[static_cast<std::size_t>(cell)] = MP_HenHyoka(cell, colour);
    }
    const auto buckets = sortIntoBuckets(moves, table, 0, 4);
    const MoveList *bucket = bestBucket(buckets, 0, 4);
    return bucket ? withinList(moves, MP_IteHyoka2(*bucket, colour)) : 0;
}

std::int32_t ReversiCPU::MP_Level05(const MoveList &moves, std::int32_t colour)
{
    QVO_FORM_CALL(level05, moves, colour);
    if (!isColour(colour))
        return 0;
    CellTable table = highLevelBuckets(p_BanM, p_BanHyoka);
    for (int cell : moves) {
        if (!isCellIndex(cell))
            continue;
        const int cls = p_BanHyoka[static_cast<std::size_t>(cell)];
        if (cls == 3 || cls == 0)
            table[static_cast<std::size_t>(cell)] = MP_HenHyoka2(cell, colour);
    }
    const auto buckets = sortIntoBuckets(moves, table, 0, 4);
    const MoveList *bucket = bestBucket(buckets, 0, 4);
    return bucket ? withinList(moves, MP_IteHyoka3(*bucket, colour)) : 0;
}

} // namespace cpu
