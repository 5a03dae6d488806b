#pragma once
// A game replayed from the moves the relay passed on, by the rules every
// client plays: black (2) moves first; a move must capture; a side without a
// move passes, and the turn number counts the pass; the game ends when every
// cell of the board is taken or both sides pass in a row. Cells are numbered
// row × 10 + column on the 10×10 grid; a line runs only over cells of the
// board.

#include <array>
#include <cstdint>
#include <optional>

namespace qvl::ranking {

// The boards whose games count for the ranking: the built-in boards whose
// names carry the ranking mark (8×8, 10×10 and the two octagons).
bool isRankingBoard(int board);

class Replay {
public:
    // The start position of a ranking board; none for any other board.
    static std::optional<Replay> forBoard(int board);

    enum class Outcome { Playing, BlackWon, WhiteWon, Draw };

    // The move of colour (1 white, 2 black) on cell, made in turn. False,
    // and nothing changes, when it is not that colour's turn, the turn
    // number is not the current one or the move is not legal.
    bool play(int colour, int cell, int turn);

    Outcome outcome() const;
    int turn() const { return turn_; }
    // The colour to move; 0 once the game has ended.
    int toMove() const;
    int count(int colour) const;

private:
    Replay() = default;
    bool canMove(int colour) const;
    int flips(int colour, int cell, bool apply);
    // Passes a side without a move and ends the game where the rules end it.
    void settle();

    std::array<std::uint8_t, 100> used_{};
    std::array<std::uint8_t, 100> piece_{};
    int turn_ = 0;
    bool ended_ = false;
};

} // namespace qvl::ranking
