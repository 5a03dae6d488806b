/*
 * Applies the move rules to a 100-byte block. Each rule first tries the mask rules from
 * bitboard.h, which accept only blocks in the standard shape. It falls back to byte walks along
 * kDirectionStep when the split is refused, the colour is not 1 or 2, or the cell is not a playing
 * cell. Start positions, the quarter turn of the playing area and square-name parsing all use the
 * same row * 10 + column indexes.
 */
#include "cpu/cpu_board.h"

#include "cpu/bitboard.h"

namespace cpu {

Board emptyBoard()
{
    Board b{};
    for (int i = 0; i < 100; ++i)
        b[static_cast<std::size_t>(i)] = isPlayingCell(i) ? kEmpty : kBorder;
    return b;
}

Board startBoard(bool whiteOnMainDiagonal)
{
    Board b = emptyBoard();
    const std::uint8_t diag = whiteOnMainDiagonal ? kWhite : kBlack;
    const std::uint8_t anti = whiteOnMainDiagonal ? kBlack : kWhite;
    b[44] = diag;
    b[55] = diag;
    b[45] = anti;
    b[54] = anti;
    return b;
}

namespace {

// One pass per direction: walk the run once, and only when it is closed by
// the mover's disc go back over it to turn the opponent's discs.
template <bool Record>
inline bool flipLines(Board &b, int cell, int colour, UndoList *undo)
{
    const auto own = static_cast<std::uint8_t>(colour);
    const auto opp = static_cast<std::uint8_t>(opponentOf(colour));
    bool captured = false;
    for (const int step : kDirectionStep) {
        int p = cell + step;
        // A neighbour outside 0..99 is skipped before any byte is read; the unsigned cast folds
        // negative indexes into the same test, e.g. cell 3 with step -10 gives -7, which compares
        // as a huge unsigned value.
        if (static_cast<unsigned>(p) >= 100u)
            continue;
        std::uint8_t v = b[static_cast<std::size_t>(p)];
        if (v == own || v == kEmpty || v == kBorder)
            continue;
        bool closed = false;
        for (p += step; static_cast<unsigned>(p) < 100u; p += step) {
            v = b[static_cast<std::size_t>(p)];
            if (v == own) {
                closed = true;
                break;
            }
            if (v == kEmpty || v == kBorder)
                break;
        }
        if (!closed)
            continue;
        // The placed cell is written and recorded once per capturing direction, so with two
        // capturing directions it enters the undo list twice, each time ahead of that direction's
        // turned cells.
        b[static_cast<std::size_t>(cell)] = own;
        if constexpr (Record)
            undo->push_back(cell);
        // Stops at the closing disc at the latest, so it stays inside 0..99.
        for (int q = cell + step; b[static_cast<std::size_t>(q)] == opp; q += step) {
            b[static_cast<std::size_t>(q)] = own;
            if constexpr (Record)
                undo->push_back(q);
        }
        captured = true;
    }
    return captured;
}

} // namespace

bool placeAndFlip(Board &b, int cell, int colour, UndoList *undo)
{
    // Out-of-range cells write nothing but still empty the undo list, as every false return here
    // does.
    if (!isCellIndex(cell)) {
        if (undo)
            undo->clear();
        return false;
    }
    const int bit = bits::kBitOfCell[static_cast<std::size_t>(cell)];
    if (bit >= 0 && isColour(colour)) {
        // The rays leave out the cell itself, so its own byte is not
        // examined here either, as the rules demand.
        const bits::Played r = bits::playIfStandard(b, cell, bit, colour, undo);
        if (r == bits::Played::Played)
            return true;
        // NotStandard falls through to the byte walks below, which read any byte values.
        if (r == bits::Played::Nothing) {
            if (undo)
                undo->clear();
            return false;
        }
    }
    if (undo)
        undo->clear();
    return undo ? flipLines<true>(b, cell, colour, undo) : flipLines<false>(b, cell, colour, nullptr);
}

bool hasLegalMove(const Board &b, int colour)
{
    bits::Sides s;
    // The mask path runs only for colours 1 and 2 on a standard block. Otherwise every index 0..99
    // is scanned, as the header promises, where appendLegalMoves and countLegalMoves stop at
    // 11..88.
    if (isColour(colour) && bits::split(b, colour, s))
        return bits::legalMoves(s) != 0;
    for (int i = 0; i < 100; ++i)
        if (b[static_cast<std::size_t>(i)] == kEmpty && capturesAny(b, i, colour))
            return true;
    return false;
}

void appendLegalMoves(MoveList &moves, const Board &b, int colour)
{
    bits::Sides s;
    if (isColour(colour) && bits::split(b, colour, s)) {
        std::uint64_t m = bits::legalMoves(s);
        const std::size_t old = moves.size();
        // The list grows once by the number of moves, then each lowest set bit is taken and
        // cleared; ascending bits are ascending cells, so m = 0b101 appends 11 then 13.
        moves.resize(old + static_cast<std::size_t>(std::popcount(m)));
        std::int32_t *out = moves.data() + old;
        for (; m; m &= m - 1)
            *out++ = bits::kCellOfBit[static_cast<std::size_t>(std::countr_zero(m))];
        return;
    }
    for (int i = 11; i <= 88; ++i)
        if (b[static_cast<std::size_t>(i)] == kEmpty && capturesAny(b, i, colour))
            moves.push_back(i);
}

int countLegalMoves(const Board &b, int colour)
{
    bits::Sides s;
    if (isColour(colour) && bits::split(b, colour, s))
        return std::popcount(bits::legalMoves(s));
    int n = 0;
    for (int i = 11; i <= 88; ++i)
        if (b[static_cast<std::size_t>(i)] == kEmpty && capturesAny(b, i, colour))
            ++n;
    return n;
}

void rotateQuarter(Board &b)
{
    // The copy is needed because writes land on cells still to be read; e.g. 12 (row 1, column 2)
    // goes to 28.
    const Board before = b;
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 8; ++x)
            b[static_cast<std::size_t>(10 * x + 9 - y)] = before[static_cast<std::size_t>(10 * y + x)];
}

int rotatedCell(int cell, int turns)
{
    if (!isPlayingCell(cell))
        return cell;
    // Negative turns leave the cell unchanged; four turns bring it back, e.g. 12, 28, 87, 71, 12.
    for (int t = 0; t < turns; ++t)
        cell = 10 * (cell % 10) + 9 - cell / 10;
    return cell;
}

int squareNameToCell(std::string_view text)
{
    if (text.empty())
        return 0;
    char first = text.front();
    if (first >= 'A' && first <= 'Z')
        first = static_cast<char>(first - 'A' + 'a');
    if (first < 'a' || first > 'h')
        return 0;
    const int column = first - 'a' + 1;
    const char last = text.back();
    // "F5" gives column 6, row 5, cell 56; row digits 0 and 9 give border indexes such as 91 for
    // "a9", and a lone letter yields only its column, e.g. "c" gives 3.
    const int row = (last >= '0' && last <= '9') ? last - '0' : 0;
    return row * 10 + column;
}

} // namespace cpu
