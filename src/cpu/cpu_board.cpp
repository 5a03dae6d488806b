#include "cpu/cpu_board.h"

#include "cpu/bitboard.h"
#include "cpu/search_board.h"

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
inline bool flipLines(Board &b, int cell, int colour, MoveList *undo)
{
    const auto own = static_cast<std::uint8_t>(colour);
    const auto opp = static_cast<std::uint8_t>(opponentOf(colour));
    bool captured = false;
    for (const int step : kDirectionStep) {
        int p = cell + step;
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

namespace {

// The same flips from the 64-bit masks; the bytes are written, and the undo
// list recorded, direction by direction from the placed cell outward.
bool flipLinesFast(Board &b, int cell, int colour, const bits::Sides &s, MoveList *undo)
{
    // The searches' per-cell rays: a few table reads instead of walking
    // each direction step by step.
    using namespace search::detail;
    const int bit = bits::bitOfCell(cell);
    const std::uint64_t flips[8] = {flipsOneDir<0>(bit, s.own, s.opp), flipsOneDir<1>(bit, s.own, s.opp),
                                    flipsOneDir<2>(bit, s.own, s.opp), flipsOneDir<3>(bit, s.own, s.opp),
                                    flipsOneDir<4>(bit, s.own, s.opp), flipsOneDir<5>(bit, s.own, s.opp),
                                    flipsOneDir<6>(bit, s.own, s.opp), flipsOneDir<7>(bit, s.own, s.opp)};
    unsigned capturing = 0;
    for (unsigned d = 0; d < 8; ++d)
        if (flips[d] != 0)
            capturing |= 1u << d;
    if (!capturing)
        return false;
    const auto own = static_cast<std::uint8_t>(colour);
    b[static_cast<std::size_t>(cell)] = own;
    if (!undo) {
        std::uint64_t all = 0;
        for (std::uint64_t f : flips)
            all |= f;
        for (; all; all &= all - 1)
            b[static_cast<std::size_t>(bits::cellOfBit(std::countr_zero(all)))] = own;
        return true;
    }
    for (; capturing; capturing &= capturing - 1) {
        const int d = std::countr_zero(capturing);
        std::uint64_t f = flips[d];
        undo->push_back(cell);
        // Directions 2 to 5 step to higher cells; walk each run outward.
        if (d >= 2 && d <= 5) {
            for (; f; f &= f - 1) {
                const int c = bits::cellOfBit(std::countr_zero(f));
                b[static_cast<std::size_t>(c)] = own;
                undo->push_back(c);
            }
        } else {
            while (f) {
                const int k = 63 - std::countl_zero(f);
                f &= ~(std::uint64_t{1} << k);
                const int c = bits::cellOfBit(k);
                b[static_cast<std::size_t>(c)] = own;
                undo->push_back(c);
            }
        }
    }
    return true;
}

} // namespace

bool placeAndFlip(Board &b, int cell, int colour, MoveList *undo)
{
    if (undo)
        undo->clear();
    if (!isCellIndex(cell))
        return false;
    bits::Sides s;
    if (isPlayingCell(cell) && isColour(colour) && bits::split(b, colour, s))
        return flipLinesFast(b, cell, colour, s, undo);
    return undo ? flipLines<true>(b, cell, colour, undo) : flipLines<false>(b, cell, colour, nullptr);
}

bool hasLegalMove(const Board &b, int colour)
{
    bits::Sides s;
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
        for (std::uint64_t m = bits::legalMoves(s); m; m &= m - 1)
            moves.push_back(bits::cellOfBit(std::countr_zero(m)));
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
    const Board before = b;
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 8; ++x)
            b[static_cast<std::size_t>(10 * x + 9 - y)] = before[static_cast<std::size_t>(10 * y + x)];
}

int rotatedCell(int cell, int turns)
{
    if (!isPlayingCell(cell))
        return cell;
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
    const int row = (last >= '0' && last <= '9') ? last - '0' : 0;
    return row * 10 + column;
}

} // namespace cpu
