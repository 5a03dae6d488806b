#pragma once
// The computer player's searches: the midgame search family with its
// orderings, the random-tie search of the low search levels, the win/loss and
// exact endgame solvers and the wipe-out search with its guard.
//
// These reproduce one particular engine, not a textbook one: single-bound
// pruning against the immediate parent, strict comparisons, fixed sentinels,
// passes that cost a ply, and a memory that keeps values cut short by a bound
// and hands them to whoever asks next. Their results are what that engine
// gives, so do not "fix" them here. The exact solver is the exception: it
// must be exact, so it marks the bounds it stores and uses them only where
// they settle a child.
//
// A Searcher is cheap to make; it holds references to what it works with (the
// player's board, its memory, its evaluation, its flags, its log and its
// random source) and plays every move on stack copies of the position.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "cpu/form_linkage.h"
#include "cpu/reversi_cpu.h"
#include "cpu/search_board.h"
#include "cpu/search_memory.h"

namespace cpu::search {

// Leaf evaluations the midgame searches call. Both score `board` for
// `rootColour` (higher is better for it); `cell` and `colour` are the move
// just played and its colour.
class Evaluator {
public:
    virtual ~Evaluator() = default;
    // The basic position evaluation (its modes).
    virtual int basic(const Block &board, int cell, int colour, int mode, int rootColour) = 0;
    // The extended position evaluation (extended modes 0 to 14).
    virtual int extended(const Block &board, int cell, int colour, int mode, int rootColour) = 0;
    // The same on a position's masks, as the searches call them: each must
    // give what its block form gives on toBlock(p). These forms write that
    // block and ask the block forms; an evaluator that can read the masks
    // spares its leaves the block.
    virtual int basicOnMasks(const Position &p, int cell, int colour, int mode, int rootColour)
    {
        Block b;
        toBlock(p, b);
        return basic(b, cell, colour, mode, rootColour);
    }
    virtual int extendedOnMasks(const Position &p, int cell, int colour, int mode, int rootColour)
    {
        Block b;
        toBlock(p, b);
        return extended(b, cell, colour, mode, rootColour);
    }
};

// Thrown out of any search once the stop flag is seen: the session that asked
// for the move is gone and whatever the search would have returned is void.
class SearchStopped : public std::exception {
public:
    const char *what() const noexcept override { return "search stopped"; }
};

struct SearchContext {
    // The player's own board, the position the computer is choosing a move in.
    // The shallow ordering and the wipe-out guard's fallback play on it.
    const Block *ownBoard = nullptr;
    SearchMemory *memory = nullptr;
    Evaluator *evaluator = nullptr;
    // Set when `evaluator` asks this player's own evaluations: the leaves then
    // call them directly, in the same form of the code as the search (see
    // cpu_forms.h) whichever form made the evaluator.
    const ReversiCPU *player = nullptr;
    // Set by the caller's one-second timer; the solvers stop descending once it
    // is set. Null means "never times out".
    const AtomicFlag *timeOut = nullptr;
    // Session end: the search throws SearchStopped at its next step.
    const AtomicFlag *stop = nullptr;
    // One CPU log line per call.
    std::function<void(const std::string &)> log;
    // A uniform integer from the closed range [lo, hi].
    std::function<int(int lo, int hi)> randomInt;
    // Called as each node of a solver or the wipe-out search is entered, after
    // its time-out check; lets a test raise a flag at a chosen moment.
    std::function<void()> onNode;
};

using List = cpu::MoveList;

class Searcher {
public:
    explicit Searcher(SearchContext context);

    // ---- Midgame search family. A root call (maximising true, bound 0, root
    // true, root colour = colour) returns a cell (0 only for an empty list) and
    // leaves the memory empty; any other call returns a score for rootColour.
    int MP_Tansaku(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                   int parentBound, bool root, int rootColour);
    int MP_TansakuKakucho(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                          int parentBound, bool root, int rootColour);
    int MP_Tansaku1(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                    int parentBound, bool root, int rootColour);
    int MP_Tansaku1Kakucho(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                           int parentBound, bool root, int rootColour);

    // The search of levels 6 to 8: extended evaluation, a tie choice at the
    // root that is random with a chance of 1 in (tieChance + 1), otherwise by
    // the largest subtree sum. `accumulator` is the running sum of the scores
    // (kept wide; the sums of a deep search do not fit 32 bits).
    int MP_TansakuSTD(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                      int parentBound, bool root, int rootColour, std::int64_t &accumulator, int tieChance);
    // True with a chance of 1 in (n + 1); false when n is 0.
    bool MP_Rand3(int n);

    // The trial move on a caller's block: 0 played, -1 not played.
    static int MP_TugiTansaku(Block &board, int cell, int colour);

    // ---- Orderings. `out` may be the same vector as `in`.
    // Shallow ordering on the player's own board with basic evaluation mode 3.
    void MP_AsaiTansaku(const List &in, List &out, int colour, bool descending, int depth);
    void MP_AsaiTansakuKakucho(const Block &board, const List &in, List &out, int colour, bool descending, int depth,
                               int mode);
    // Reply-count ordering: moves after which the opponent must pass first.
    void MP_Asaitansaku2(const Block &board, const List &in, List &out, int colour, bool descending, int depth);
    int MP_AsaiTansaku3(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                        int parentBound, bool root, int rootColour);
    // 10 - 10 x the legal moves of rootColour's opponent on the board.
    static int MP_BanmenHyoka5(const Block &board, int cell, int colour, int mode, int rootColour);

    // ---- Endgame solvers; depth is the number of empties at the root.
    // Win/loss: +1 win, -1 no win (a draw is no win), 0 not searched (time-out).
    int MP_TansakuHissyo(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                         int parentBound, bool root, int rootColour, int &tally, bool &win);
    // Exact disc difference for rootColour.
    int MP_TansakuKanzen(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                         int parentBound, bool root, int rootColour);
    // Ordering by repeated win/loss solves (kept for completeness; no level uses it).
    void MP_AsaiTansakuKanzen(const List &in, List &out, int colour, bool solve, int depth);

    // Leaves: +1 when rootColour has strictly more discs, else -1.
    static int MP_BanmenHyoka3(const Block &board, int cell, int colour, int mode, int rootColour);
    // rootColour's discs minus the other colour's, cells 11 to 88.
    static int MP_BanmenHyoka4(const Block &board, int cell, int colour, int mode, int rootColour);

    // ---- Wipe-out search, its guard and the guard's fallback.
    int MP_TansakuZenmetu(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                          int parentBound, bool root, int rootColour, int &tally, bool &win);
    bool MP_TansakuZenmetuCheck(const Block &board, List &moves, int colour, int depth, int mode, bool maximising,
                                int parentBound, bool root, int rootColour);
    int MP_TansakuZenmetuOkerubasyo(const Block &board, const List &moves, int colour, int depth, int mode,
                                    bool maximising, int parentBound, bool root, int rootColour, int &tally,
                                    bool &found);
    // -1000 rootColour wiped out, +1000 the other side wiped out, else minus
    // the other side's discs.
    static int MP_BanmenHyokaZenmetu(const Block &board, int cell, int colour, int mode, int rootColour);
    static int MP_StoneCount2(const Block &board, int piece);

    // Nodes entered since construction or resetNodes(): every call of a node
    // procedure, root calls included.
    std::uint64_t nodes() const { return nodes_; }
    void resetNodes() { nodes_ = 0; }

private:
    enum class Leaf { Basic, Extended };

    int midNode(Leaf leaf, bool ordersReplies, const Position &board, const CellList &moves, int colour, int depth,
                int mode, bool maximising, int bound, bool root, int rootColour);
    int stdNode(const Position &board, const CellList &moves, int colour, int plies, int mode, bool maximising,
                int bound, bool root, int rootColour, std::int64_t &sum, int tieChance);
    template <bool WipeOut>
    int wlNode(const Position &board, const CellList &moves, const CellList *callerList, int colour, int depth,
               int mode, bool maximising, bool root, int rootColour, int &tally, bool &win);
    // Inner nodes of the solvers take their moves as a bit set: they are the
    // legal moves in ascending cell order, every one playable.
    template <bool WipeOut>
    int wlInner(const Position &board, Bits moves, int colour, int depth, bool maximising, int rootColour, int &tally);
    template <bool WipeOut>
    int wlChild(const Position &child, int colour, int depth, bool maximising, int rootColour, int &tally);
    // The win/loss and wipe-out solvers' plies without memory, in the form of
    // the exact solver's last plies; `ownIsRoot` tells whose discs `own` are
    // and `Max` is the node's flag.
    template <bool WipeOut, int Depth, bool Max>
    int wlLastNode(Bits own, Bits opp, bool ownIsRoot, int &tally);
    template <bool WipeOut, int Depth, bool Max>
    int wlLastChild(Bits mover, Bits other, bool moverIsRoot, int &tally);
    template <bool WipeOut, int Depth, bool Max>
    int wlLastPass(Bits mover, Bits other, bool moverIsRoot, int &tally);
    template <bool WipeOut, int Depth, bool Max>
    int wlLastEntry(Bits mover, Bits other, bool moverIsRoot, int &tally);
    int exactNode(const Position &board, const CellList &moves, int colour, int depth, int mode, bool maximising,
                  int bound, bool root, int rootColour);
    int exactInner(const Position &board, Bits moves, int colour, int depth, bool maximising, int bound,
                   int rootColour);
    int exactChild(const Position &child, int colour, int depth, bool maximising, int bound, int rootColour);
    // The exact solver's last plies (no memory there), on the mover's and the
    // other side's discs, in negamax form (see endgame_solver.cpp). A node
    // returns kNoMove, without counting itself, when its side has no move; the
    // child steps mirror exactChild.
    QVO_MEMBER_CONSTANT int kNoMove = 1 << 20;
    template <int Depth, int Q>
    int exactLastNode(Bits own, Bits opp, int bound);
    template <int Depth, int Q>
    int exactLastChild(Bits mover, Bits other, int best);
    template <int Depth, int Q>
    int exactLastPass(Bits mover, Bits other);
    template <int Depth, int Q>
    int exactLastEntry(Bits mover, Bits other, int best);

    // Orders `list` in place on `board` by repeated root calls of the
    // unordered midgame search.
    void orderBySearch(Leaf leaf, const Position &board, CellList &list, int colour, bool descending, int depth,
                       int mode);
    static void orderByReplies(const Position &board, CellList &list, int colour, bool descending);

    void enterNode()
    {
        ++nodes_;
        if (ctx_.onNode)
            ctx_.onNode();
    }
    int evaluate(Leaf leaf, const Position &p, int cell, int colour, int mode, int rootColour)
    {
        if (ctx_.player)
            return leaf == Leaf::Basic ? ctx_.player->MP_BanmenHyokaOnMasks(p.white, p.black, mode, rootColour)
                                       : ctx_.player->MP_BanmenHyokaKakuchoOnMasks(p.white, p.black, mode, rootColour);
        if (!ctx_.evaluator)
            return 0;
        return leaf == Leaf::Basic ? ctx_.evaluator->basicOnMasks(p, cell, colour, mode, rootColour)
                                   : ctx_.evaluator->extendedOnMasks(p, cell, colour, mode, rootColour);
    }
    void step() const
    {
        if (ctx_.stop && ctx_.stop->load())
            throw SearchStopped();
    }
    bool timedOut() const { return ctx_.timeOut && ctx_.timeOut->load(); }
    void log(const std::string &line) const
    {
        if (ctx_.log)
            ctx_.log(line);
    }
    int randomInt(int lo, int hi) const;

    SearchContext ctx_;
    SearchMemory fallbackMemory_;
    SearchMemory *memory_;
    std::uint64_t nodes_ = 0;
};

CellList toMoveList(const List &list);
List toList(const CellList &list);

} // namespace cpu::search
