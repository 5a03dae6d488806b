#pragma once
// The computer player's board block and the move rules every part of it shares.
//
// A board block is 100 bytes, one per cell index (row * 10 + column, rows and
// columns 0..9). The playing area is rows and columns 1..8 (cells 11..88);
// rows and columns 0 and 9 are the border and hold 255, which ends every walk
// so one scan serves every cell. Piece codes: 0 empty, 1 white, 2 black.
//
// Every function here is total: any cell index and any byte value is safe,
// nothing outside the 100 bytes is ever read or written, because a walk that
// would step outside 0..99 simply ends there.

#include "cpu/form_linkage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace cpu {

using Board = std::array<std::uint8_t, 100>;
// A list of cell indexes; the builders append in ascending cell order.
using MoveList = std::vector<std::int32_t>;
// The undo list of one move, held in place so that recording it never
// allocates: per capturing direction, the placed cell and then the cells
// turned in that direction. On a block in the standard shape a move records
// at most 8 placements and 19 turned discs. On any other block a walk may
// run on through the border bytes, but the two walks of one step pass at
// most 99 cells (step 1), 12 (step 9) or 10 (steps 10 and 11), each pair
// keeping at least two of them back as closing discs, so a list never
// exceeds 131 entries. The room past the longest list lets the fast path
// store whole groups of entries without a check per entry.
class UndoList {
public:
    using value_type = std::int32_t;
    using size_type = std::size_t;
    using const_iterator = const std::int32_t *;
    using iterator = const_iterator;
    QVO_MEMBER_CONSTANT int kCapacity = 160;

    UndoList() = default;
    UndoList(const UndoList &other) : n_(other.n_) { copyFrom(other); }
    UndoList &operator=(const UndoList &other)
    {
        n_ = other.n_;
        copyFrom(other);
        return *this;
    }

    std::size_t size() const { return static_cast<std::size_t>(n_); }
    bool empty() const { return n_ == 0; }
    const std::int32_t *begin() const { return v_; }
    const std::int32_t *end() const { return v_ + n_; }
    std::int32_t operator[](std::size_t i) const { return v_[i]; }
    void clear() { n_ = 0; }
    void push_back(std::int32_t cell)
    {
        if (n_ < kCapacity)
            v_[n_++] = cell;
    }
    // For the fast path: the whole store and the length it keeps.
    std::int32_t *storage() { return v_; }
    void setSize(int n) { n_ = n; }

    friend bool operator==(const UndoList &a, const UndoList &b)
    {
        return a.n_ == b.n_ && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const UndoList &a, const std::vector<std::int32_t> &b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    void copyFrom(const UndoList &other) { std::copy(other.begin(), other.end(), v_); }
    int n_ = 0;
    // Only the first n_ entries are ever read; the rest stay unset.
    std::int32_t v_[kCapacity];
};

// A 100-entry table by cell index (square classes, square weights, buckets).
using CellTable = std::array<std::int32_t, 100>;

QVO_CONSTANT std::uint8_t kEmpty = 0;
QVO_CONSTANT std::uint8_t kWhite = 1;
QVO_CONSTANT std::uint8_t kBlack = 2;
QVO_CONSTANT std::uint8_t kBorder = 255;

// Direction numbers 0..7: north, north-east, east, south-east, south,
// south-west, west, north-west. Every scan takes them in this order.
QVO_CONSTANT std::array<int, 8> kDirectionStep = {-10, -9, 1, 11, 10, 9, -1, -11};

QVO_CONSTANT std::array<int, 4> kCorners = {11, 18, 81, 88};
QVO_CONSTANT std::array<int, 8> kCSquares = {12, 17, 21, 28, 71, 78, 82, 87};
QVO_CONSTANT std::array<int, 4> kXSquares = {22, 27, 72, 77};
QVO_CONSTANT std::array<int, 8> kASquares = {13, 16, 31, 38, 61, 68, 83, 86};
QVO_CONSTANT std::array<int, 8> kBSquares = {14, 15, 41, 48, 51, 58, 84, 85};

constexpr int opponentOf(int colour) { return colour == 1 ? 2 : 1; }
constexpr bool isColour(int colour) { return colour == 1 || colour == 2; }
constexpr bool isCellIndex(int cell) { return cell >= 0 && cell < 100; }
constexpr bool isPlayingCell(int cell) { return cell >= 11 && cell <= 88 && cell % 10 >= 1 && cell % 10 <= 8; }
constexpr bool isCorner(int cell) { return cell == 11 || cell == 18 || cell == 81 || cell == 88; }
constexpr bool isXSquare(int cell) { return cell == 22 || cell == 27 || cell == 72 || cell == 77; }
constexpr bool isCSquare(int cell)
{
    for (int c : kCSquares)
        if (c == cell)
            return true;
    return false;
}
// A-, B- or C-square: an edge cell that is not a corner.
constexpr bool isEdgeNonCorner(int cell)
{
    if (!isPlayingCell(cell) || isCorner(cell))
        return false;
    const int row = cell / 10, col = cell % 10;
    return row == 1 || row == 8 || col == 1 || col == 8;
}

// Border 255, every playing cell empty.
Board emptyBoard();
// The start position. `whiteOnMainDiagonal` true puts white on 44 and 55 and
// black on 45 and 54; false swaps the colours.
Board startBoard(bool whiteOnMainDiagonal);

// True when a walk from `cell` in direction `dir` captures for `colour`: a run
// of at least one byte that is neither the colour, 0 nor 255, closed by the
// colour. The cell's own byte is not looked at.
inline bool walkCaptures(const Board &b, int cell, int dir, int colour)
{
    const int step = kDirectionStep[static_cast<std::size_t>(dir)];
    int p = cell + step;
    bool run = false;
    while (static_cast<unsigned>(p) < 100u) {
        const std::uint8_t v = b[static_cast<std::size_t>(p)];
        if (v == colour)
            return run;
        if (v == kEmpty || v == kBorder)
            return false;
        run = true;
        p += step;
    }
    return false;
}

// The legality test: true when a disc of `colour` on `cell` captures in at
// least one direction. The cell's own byte is not examined.
inline bool capturesAny(const Board &b, int cell, int colour)
{
    for (int d = 0; d < 8; ++d)
        if (walkCaptures(b, cell, d, colour))
            return true;
    return false;
}

// Places the disc and flips every captured line, direction by direction.
// Returns false, writing nothing, when no direction captures. The cell's own
// byte is not examined. When `undo` is given it is emptied first and then
// receives, per capturing direction, the placed cell followed by the cells
// turned in that direction from the placed cell outward.
bool placeAndFlip(Board &b, int cell, int colour, UndoList *undo = nullptr);

// True when some empty cell of 0..99 is a legal move for `colour`; stops at
// the first.
bool hasLegalMove(const Board &b, int colour);
// Appends every empty cell 11..88 that is a legal move for `colour`, in
// ascending order; the list is not emptied first.
void appendLegalMoves(MoveList &moves, const Board &b, int colour);
// The number of cells appendLegalMoves would append, without a list.
int countLegalMoves(const Board &b, int colour);

// Turns the playing area a quarter turn clockwise in place: the byte of row y,
// column x moves to row x, column 9 - y. Border bytes stay where they are.
void rotateQuarter(Board &b);
// The cell that `turns` quarter turns move `cell` to (cells 11..88 only;
// anything else is returned unchanged).
int rotatedCell(int cell, int turns);

// Square name ("f5") to cell index: column letter a..h (any case) from the
// first byte, row digit from the last byte (a non-digit reads as 0); 0 when
// the first byte is not a column letter.
int squareNameToCell(std::string_view text);

} // namespace cpu
