#pragma once
// ReversiCPU: the computer player. It keeps its own copy of the game on a
// 100-byte board block (p_BanM), apart from the game model, and holds the
// tables, the trial-move engine and the generator its levels, searches and
// evaluations share.
//
// Copyable by value: a search runs on its own copy (the copy shares the
// random generator, which is thread-safe, and gets its own board, tables,
// engine and search memory).
//
// Entry points for the searches and higher levels built on top of this class:
//   board and rules   MP_AllInitialize, MP_Action, MP_DirectionCheck(2),
//                     MP_hantei, p_ReversiCoreCPU.MP_Action2, MP_Kaiten
//   levels 1..5       MP_Level01 .. MP_Level05 (a cell of the list, else 0)
//   pieces of levels  MP_HenHyoka2 (edge class), MP_IteHyoka3 (picker), MP_Rand
//   weights           MP_BanPoint, p_BanHyoka (square classes), p_BanHyoka3/4/5
//   evaluations       MP_BanmenHyoka (basic modes), MP_BanmenHyokaKakucho
//                     (extended modes), MP_BanmenHyoka3 (win/loss leaf),
//                     MP_Kakuteiseki(2), MP_PatternPoint, MP_KadoPoint
// Every leaf evaluation shares one argument list (board, cell just played,
// colour that played it, mode, colour to score) and scores from the side of
// the colour to score; the cell and the mover never change the result.
//
// The public operations check the cells and colours they are given: a cell
// outside 0..99 or a colour other than 1 and 2 is refused (-1, false, 0)
// and nothing outside the 100-byte block is ever touched.

#include "cpu/cpu_board.h"
#include "cpu/cpu_random.h"
#include "cpu/reversi_core_cpu.h"
#include "cpu/search_memory.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cpu {

// A flag that one thread sets and another reads, and that copies with the
// player (the copy starts with the value at the time of copying).
class AtomicFlag {
public:
    AtomicFlag() = default;
    AtomicFlag(const AtomicFlag &other) : m_value(other.load()) {}
    AtomicFlag &operator=(const AtomicFlag &other)
    {
        store(other.load());
        return *this;
    }
    AtomicFlag &operator=(bool value)
    {
        store(value);
        return *this;
    }
    bool load() const { return m_value.load(std::memory_order_acquire); }
    void store(bool value) { m_value.store(value, std::memory_order_release); }
    operator bool() const { return load(); }

private:
    std::atomic<bool> m_value{false};
};

class ReversiCPU {
public:
    // ---- State ---------------------------------------------------------
    // Square classes by cell: 4 corner, 3 A/B-square, 2 other playing cell,
    // 1 X-square, 0 C-square, -1 the centre four and the border.
    CellTable p_BanHyoka{};
    // Start position of the next reset (see startBoard()). A new player has
    // false; the owners set it true before their first reset.
    bool p_8x8kaitenNasi = false;
    // The trial-move engine of the searches; replaced at every reset.
    ReversiCoreCPU p_ReversiCoreCPU;
    // Moves played on p_BanM since the last reset (passes not counted).
    std::int32_t p_Oitakazu = 0;
    // The active square-weight table (table 3 after a reset).
    CellTable p_BanHyoka3{};
    // Search memory: exact position key -> score. Emptied at every reset.
    search::SearchMemory p_KiokuBan;
    // Square-weight table 6 (read by the extended evaluation).
    CellTable p_BanHyoka4{};
    // The CPU board block. A new player holds an empty bordered board until
    // its first reset.
    Board p_BanM = emptyBoard();
    // Time-out of the timed endgame solves; false after a reset.
    AtomicFlag p_TimeOutCheck;
    // Square-weight table 7 (read by the extended evaluation).
    CellTable p_BanHyoka5{};
    // The colour of every move played on p_BanM since the last reset.
    MoveList p_OitaColor;

    explicit ReversiCPU(std::shared_ptr<CpuRandom> random = makeDefaultRandom());

    // The generator every random choice of this player (and its copies) uses.
    CpuRandom &random() const { return *m_random; }
    void setRandom(std::shared_ptr<CpuRandom> random);

    // ---- Board and move rules ------------------------------------------
    // Start position of p_8x8kaitenNasi, discs placed 0, tables refilled
    // (square classes; weight tables 3, 6 and 7 over a -1 fill), fresh
    // engine and search memory, time-out flag off.
    void MP_AllInitialize();
    // Plays a disc of `colour` on `cell` of p_BanM with all its flips:
    // 0 played and the opponent can move, 1 played and the opponent has no
    // legal move (whether the mover can go on is the caller's question),
    // -1 refused with nothing changed.
    std::int32_t MP_Action(std::int32_t cell, std::int32_t colour);
    // Legality test on p_BanM; the cell's own byte is not examined.
    bool MP_DirectionCheck(std::int32_t cell, std::int32_t colour) const;
    // Places and flips on p_BanM; false when nothing is captured. The cell's
    // own byte is not examined.
    bool MP_Reverse(std::int32_t cell, std::int32_t colour);
    // Appends to `moves` every legal move of `colour` on `board`, ascending.
    static void MP_hantei(MoveList &moves, const Board &board, std::int32_t colour);
    // Legality test on a given board block.
    static bool MP_DirectionCheck2(const Board &board, std::int32_t cell, std::int32_t colour);
    // Square name ("f5") to cell index, 0 when it does not start with a..h.
    static std::int32_t MP_KifuHenkan(std::string_view text);
    // Quarter turn clockwise in place; always true.
    static bool MP_Kaiten(Board &board);

    // ---- Weight tables (weights.cpp) -----------------------------------
    // Writes the cells that square-weight table `number` (3..7) names into
    // `table`; other numbers write nothing.
    static void MP_BanPoint(CellTable &table, std::int32_t number);

    // ---- Random choice -------------------------------------------------
    // A uniformly drawn index 0..size-1 (one draw of inRange(0, size-1));
    // -1 without a draw for an empty list.
    std::int32_t MP_Rand(const MoveList &list) const;
    // A coin flip.
    bool MP_Rand2() const;

    // ---- Rule-based levels (levels.cpp) --------------------------------
    // Each takes the move list of the side to move (only read) and returns
    // a cell of that list, or 0 for no move. Level 1 plays its move on p_BanM.
    std::int32_t MP_Level01(const MoveList &moves, std::int32_t colour);
    std::int32_t MP_Level02(const MoveList &moves, std::int32_t colour);
    std::int32_t MP_Level03(const MoveList &moves, std::int32_t colour);
    std::int32_t MP_Level04(const MoveList &moves, std::int32_t colour);
    std::int32_t MP_Level05(const MoveList &moves, std::int32_t colour);
    // Level 3's C-square test (case 0..7): true when the corner beside the
    // C-square is empty and one of the five edge cells beyond it is not the
    // mover's.
    bool MP_LineReverse(std::int32_t caseNumber, std::int32_t colour) const;
    // True for the sixteen A- and B-squares.
    static bool MP_HenCheck(std::int32_t cell);

    // ---- Edge judgement (edge_judgement.cpp) ---------------------------
    // Edge class 0..3 of a move on an A-, B- or C-square for `colour`,
    // judged on a turned copy of p_BanM (which is not changed).
    std::int32_t MP_HenHyoka(std::int32_t cell, std::int32_t colour) const;
    // As MP_HenHyoka with the early-game wall test (class 1).
    std::int32_t MP_HenHyoka2(std::int32_t cell, std::int32_t colour) const;
    // Plays one move on `board` with a fresh engine; move-result code.
    static std::int32_t MP_IteSaki(Board &board, std::int32_t cell, std::int32_t colour);

    // ---- One-ply pickers (pickers.cpp) ---------------------------------
    // Each returns a cell of `moves` (see the pickers' file for the rules);
    // p_BanM and every field stay as they were.
    std::int32_t MP_IteHyoka(const MoveList &moves, std::int32_t colour) const;
    std::int32_t MP_IteHyoka2(const MoveList &moves, std::int32_t colour) const;
    std::int32_t MP_IteHyoka3(const MoveList &moves, std::int32_t colour) const;
    // Appends to `common` every element found in both lists (in the order
    // of the longer list, of `first` when equal).
    static void MP_Kyotukazu(const MoveList &first, const MoveList &second, MoveList &common);
    // MP_8houkouCheck of the engine, on p_BanM.
    bool MP_8houkouCheck(std::int32_t cell, std::int32_t excluded, std::int32_t colour) const;

    // ---- Evaluation (evaluation.cpp) -----------------------------------
    // Basic position evaluation, modes 0, 1, 5, 6, 8, 9 (any other: 0);
    // +-10000 when a side has no disc.
    std::int32_t MP_BanmenHyoka(const Board &board, std::int32_t cell, std::int32_t mover, std::int32_t mode,
                                std::int32_t colour) const;
    // Extended evaluation, modes 0..14 (any other: 0); +-10000 on a wipe-out.
    std::int32_t MP_BanmenHyokaKakucho(const Board &board, std::int32_t cell, std::int32_t mover, std::int32_t mode,
                                       std::int32_t colour) const;
    // The same two on the position's masks: exactly the value they give on
    // the block in the standard shape that holds these discs (the searches'
    // leaves, which never build that block unless a mode reads cells).
    std::int32_t MP_BanmenHyokaOnMasks(std::uint64_t white, std::uint64_t black, std::int32_t mode,
                                       std::int32_t colour) const;
    std::int32_t MP_BanmenHyokaKakuchoOnMasks(std::uint64_t white, std::uint64_t black, std::int32_t mode,
                                              std::int32_t colour) const;
    // Disc difference over the 64 cells; -10000 when `colour` has no disc,
    // else +10000 when the opponent has none.
    static std::int32_t MP_BanmenHyokaStoneCount(const Board &board, std::int32_t cell, std::int32_t mover,
                                                 std::int32_t mode, std::int32_t colour);
    // 1 when `colour` has a disc anywhere on the block, else 0.
    static std::int32_t MP_StoneCount(const Board &board, std::int32_t colour);
    // Win/loss leaf: 1 when `colour` has strictly more discs, else -1.
    static std::int32_t MP_BanmenHyoka3(const Board &board, std::int32_t cell, std::int32_t mover, std::int32_t mode,
                                        std::int32_t colour);
    // Plain disc difference over cells 11..88.
    static std::int32_t MP_BanmenHyoka2(const Board &board, std::int32_t cell, std::int32_t mover, std::int32_t mode,
                                        std::int32_t colour);
    // Mode 0 only: +-1000 base for a side without discs and moves, plus the
    // empty neighbours of `cell`.
    static std::int32_t MP_BanmenHyoka1(const Board &board, std::int32_t cell, std::int32_t unused, std::int32_t mode,
                                        std::int32_t colour);
    // Stable-disc difference (corners weigh 1); `extra` is neither read nor
    // written.
    static std::int32_t MP_Kakuteiseki(const Board &board, std::int32_t colour, std::int32_t opponent,
                                       std::int32_t &extra);
    static std::int32_t MP_Kakuteiseki(const Board &board, std::int32_t colour, std::int32_t opponent);
    // The same with corners weighing 10.
    static std::int32_t MP_Kakuteiseki2(const Board &board, std::int32_t colour, std::int32_t opponent,
                                        std::int32_t &extra);
    static std::int32_t MP_Kakuteiseki2(const Board &board, std::int32_t colour, std::int32_t opponent);
    // Edge pattern score (middle-of-edge shapes), colour minus opponent.
    static std::int32_t MP_PatternPoint(const Board &board, std::int32_t colour, std::int32_t opponent);
    // Corner-run edge score of `colour` (eight corner walks).
    static std::int32_t MP_PatternPoint2(const Board &board, std::int32_t colour, std::int32_t opponent);
    // Edge pattern score counted only on edges whose corners are empty.
    static std::int32_t MP_PatternPoint3(const Board &board, std::int32_t colour, std::int32_t opponent);
    // Edge-shape scores of `colour` judged one edge at a time on turned
    // copies; the board is not changed.
    static std::int32_t MP_Henhyoka3(const Board &board, std::int32_t colour, std::int32_t opponent);
    static std::int32_t MP_Henhyoka4(const Board &board, std::int32_t colour, std::int32_t opponent);
    // Corner-region score of p_BanM: the highest of the four region sums, 0..50.
    std::int32_t MP_KadoPoint() const;

private:
    std::shared_ptr<CpuRandom> m_random;
};

// A move searched on another thread runs on a player of its own. The search
// memory can hold millions of entries after a solve, so it changes hands
// instead of being copied; the rest of the player is small and is copied.
// Makes `searcher` a copy of `owner` that holds owner's memory; `owner` is
// left with an empty one until takeBackFromSearch.
void lendForSearch(ReversiCPU &owner, ReversiCPU &searcher);
// What a finished search leaves to the next move: the active weight table
// and the memory, which `searcher` gives up.
void takeBackFromSearch(ReversiCPU &owner, ReversiCPU &searcher);

} // namespace cpu
