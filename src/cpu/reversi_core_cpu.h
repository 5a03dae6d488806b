#pragma once
// ReversiCoreCPU: the trial-move engine. It plays a move by the board rules
// either on a board block of its own (keeping which cells the move turned) or
// on a block the caller hands over (keeping an undo list), so callers can
// look at the position after a move without touching the player's board.
//
// A plain value type: copying an engine copies its board and records.

#include "cpu/bitboard.h"
#include "cpu/cpu_board.h"

#include <array>
#include <cstdint>

namespace cpu {

class ReversiCoreCPU {
public:
    // Flipped-cell flags: after MP_Action, true exactly for the cells whose
    // disc the move turned (never the placed cell); all false after a reset
    // and after a refused MP_Action. MP_Action2 leaves them alone.
    std::array<bool, 100> p_ReversBasyo{};
    // Chooses the start position of the next reset (see startBoard()).
    bool p_8x8kaitenNasi = false;
    // Undo list of the last MP_Action2: per capturing direction, the placed
    // cell then the cells turned in that direction.
    UndoList p_ReversSave;
    // The cell of the last MP_Action2, also when that move was refused.
    std::int32_t p_OitaBasyoSave = 0;
    // The engine's own board. A new engine holds an empty bordered board
    // until its reset puts the start position on it.
    Board p_BanM = emptyBoard();

    ReversiCoreCPU();

    // Start position of p_8x8kaitenNasi, flags cleared, undo list emptied,
    // p_OitaBasyoSave 0.
    void MP_AllInitialize();

    // Plays on the own board: 0 played and the opponent can move, 1 played
    // and the opponent has no legal move, -1 refused (cell not empty, nothing
    // captured, or a cell or colour out of range) with the board unchanged.
    // Sets the flipped-cell flags either way.
    std::int32_t MP_Action(std::int32_t cell, std::int32_t colour);
    // Legality test on the own board; the cell's own byte is not examined.
    bool MP_DirectionCheck(std::int32_t cell, std::int32_t colour) const;
    // Places and flips on the own board; false (nothing written) when nothing
    // is captured. The cell's own byte is not examined.
    bool MP_Reverse(std::int32_t cell, std::int32_t colour);
    // True when a neighbour of `cell` other than `excluded`, taken in
    // direction order, is a square from which a walk for `colour` captures on
    // the own board (occupied and border neighbours included).
    bool MP_8houkouCheck(std::int32_t cell, std::int32_t excluded, std::int32_t colour) const;

    // The trial move of the searches: plays on `board` in place and records
    // the undo list and the cell. 0 played, -1 refused with `board`
    // unchanged (a refused move on a taken cell keeps the previous undo list,
    // one that captures nothing leaves it empty). Never returns 1: telling a
    // pass is the caller's business. The own board and flags are untouched.
    std::int32_t MP_Action2(Board &board, std::int32_t cell, std::int32_t colour)
    {
        p_OitaBasyoSave = cell;
        if (static_cast<unsigned>(cell) >= 100u || board[static_cast<std::size_t>(cell)] != kEmpty || !isColour(colour))
            return -1;
        const int bit = bits::kBitOfCell[static_cast<std::size_t>(cell)];
        if (bit >= 0) {
            const bits::Played r = bits::playIfStandard(board, cell, bit, colour, &p_ReversSave);
            if (r == bits::Played::Played)
                return 0;
            if (r == bits::Played::Nothing) {
                p_ReversSave.clear();
                return -1;
            }
        }
        return placeAndFlip(board, cell, colour, &p_ReversSave) ? 0 : -1;
    }
    // Takes back on the own board the move recorded by the last MP_Action2
    // (exact when that move was played on a reference to p_BanM).
    void MP_StoneRevers();
};

} // namespace cpu
