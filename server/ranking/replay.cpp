/*
 * Replays a ranking game on a 10×10 grid of used cells and pieces (0 empty, 1 white, 2 black).
 * forBoard builds a start position from a row string, play checks and applies each move, and
 * settle runs after both to pass a side without a move and to end the game. flips both tests a
 * move (apply false) and turns the captured runs (apply true); canMove and play build on it. The
 * turn number's parity picks the side to move, so a pass advances it.
 */
#include "ranking/replay.h"

#include <string_view>

namespace qvl::ranking {

namespace {

struct BoardRows {
    int number;
    std::string_view rows; // rows 0..9 top to bottom, "#" a cell of the board
};

// The same cells as the clients' built-in boards of these numbers; all four
// start with white on 44 and 55, black on 45 and 54.
constexpr BoardRows kRankingBoards[] = {
    {1,
     "........../.########./.########./.########./.########./.########./.########./.########./.########./.........."},
    {3,
     "##########/##########/##########/##########/##########/##########/##########/##########/##########/##########"},
    {4,
     "..######../.########./##########/##########/##########/##########/##########/##########/.########./..######.."},
    {5,
     "........../...####.../..######../.########./.########./.########./.########./..######../...####.../.........."},
};

// The eight neighbour directions as row and column steps; direction d pairs kDr[d] with kDc[d].
constexpr int kDr[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int kDc[8] = {-1, 0, 1, -1, 1, -1, 0, 1};

} // namespace

bool isRankingBoard(int board)
{
    for (const BoardRows &b : kRankingBoards)
        if (b.number == board)
            return true;
    return false;
}

std::optional<Replay> Replay::forBoard(int board)
{
    for (const BoardRows &b : kRankingBoards) {
        if (b.number != board)
            continue;
        Replay r;
        // Each row takes 11 characters, its 10 cells and a '/', so row 2 column 3 reads character
        // 25 for cell 23.
        for (int row = 0; row < 10; ++row)
            for (int col = 0; col < 10; ++col)
                r.used_[static_cast<std::size_t>(row * 10 + col)] =
                    b.rows[static_cast<std::size_t>(row * 11 + col)] == '#' ? 1 : 0;
        r.piece_[44] = r.piece_[55] = 1;
        r.piece_[45] = r.piece_[54] = 2;
        // Passes a side that has no first move, or ends a game that cannot start.
        r.settle();
        return r;
    }
    return std::nullopt;
}

int Replay::flips(int colour, int cell, bool apply)
{
    const int other = 3 - colour;
    int total = 0;
    for (int d = 0; d < 8; ++d) {
        // Walks out from cell, counting the other colour's pieces on board cells; the run counts
        // only when a piece of colour closes it on the board. For black on 43 at the start, east
        // meets white on 44, then black on 45, so one piece turns.
        int row = cell / 10 + kDr[d], col = cell % 10 + kDc[d];
        int run = 0;
        while (row >= 0 && row < 10 && col >= 0 && col < 10 && used_[static_cast<std::size_t>(row * 10 + col)] &&
               piece_[static_cast<std::size_t>(row * 10 + col)] == other) {
            ++run;
            row += kDr[d];
            col += kDc[d];
        }
        const bool closed = run > 0 && row >= 0 && row < 10 && col >= 0 && col < 10 &&
                            used_[static_cast<std::size_t>(row * 10 + col)] &&
                            piece_[static_cast<std::size_t>(row * 10 + col)] == colour;
        if (!closed)
            continue;
        total += run;
        if (apply)
            for (int k = 1; k <= run; ++k)
                piece_[static_cast<std::size_t>((cell / 10 + kDr[d] * k) * 10 + cell % 10 + kDc[d] * k)] =
                    static_cast<std::uint8_t>(colour);
    }
    return total;
}

bool Replay::canMove(int colour) const
{
    // flips is not const, so the calls go to a copy; with apply false it changes nothing.
    Replay probe = *this;
    for (int cell = 0; cell < 100; ++cell)
        if (used_[static_cast<std::size_t>(cell)] && piece_[static_cast<std::size_t>(cell)] == 0 &&
            probe.flips(colour, cell, false) > 0)
            return true;
    return false;
}

// Even turns are black's, so black moves at turn 0.
int Replay::toMove() const { return ended_ ? 0 : (turn_ % 2 > 0 ? 1 : 2); }

void Replay::settle()
{
    int passes = 0;
    while (!ended_) {
        bool full = true;
        for (int cell = 0; cell < 100; ++cell)
            if (used_[static_cast<std::size_t>(cell)] && piece_[static_cast<std::size_t>(cell)] == 0)
                full = false;
        if (full) {
            ended_ = true;
            break;
        }
        if (canMove(toMove()))
            break;
        // The second pass in a row ends the game without counting a turn.
        if (++passes == 2) {
            ended_ = true;
            break;
        }
        ++turn_;
    }
}

bool Replay::play(int colour, int cell, int turn)
{
    // Every check comes before any change, so a refused move leaves the position as it was.
    if (ended_ || colour != toMove() || turn != turn_ || cell < 0 || cell > 99 ||
        !used_[static_cast<std::size_t>(cell)] || piece_[static_cast<std::size_t>(cell)] != 0)
        return false;
    // The first call only tests: a move that turns nothing is not legal.
    if (flips(colour, cell, false) == 0)
        return false;
    flips(colour, cell, true);
    piece_[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(colour);
    ++turn_;
    settle();
    return true;
}

int Replay::count(int colour) const
{
    int n = 0;
    for (int cell = 0; cell < 100; ++cell)
        if (used_[static_cast<std::size_t>(cell)] && piece_[static_cast<std::size_t>(cell)] == colour)
            ++n;
    return n;
}

Replay::Outcome Replay::outcome() const
{
    if (!ended_)
        return Outcome::Playing;
    const int white = count(1), black = count(2);
    // Only an ended game is scored; equal counts are a draw.
    return black > white ? Outcome::BlackWon : white > black ? Outcome::WhiteWon : Outcome::Draw;
}

} // namespace qvl::ranking
