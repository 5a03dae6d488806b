#include <algorithm>
#include <string>

#include "cpu/form_table.h"
#include "cpu/search.h"

namespace cpu::search {

namespace {
// The deepest plies the exact solver plays without its memory.
constexpr int kSmallDepth = 4;
// The same for the win/loss and wipe-out solvers.
constexpr int kWinLossSmallDepth = 5;

int winLossLeaf(const Position &p, int rootColour)
{
    return discs(p, rootColour) > discs(p, opponentOf(rootColour)) ? 1 : -1;
}

// The same leaves on the two sides' discs, `aIsRoot` telling whose `a` is.
template <bool WipeOut>
int sidesLeaf(Bits a, Bits b, bool aIsRoot)
{
    const int root = bitCount(aIsRoot ? a : b), other = bitCount(aIsRoot ? b : a);
    if constexpr (WipeOut) {
        if (root == 0)
            return -1000;
        if (other == 0)
            return 1000;
        return -other;
    } else {
        return root > other ? 1 : -1;
    }
}

int wipeOutLeaf(const Position &p, int rootColour)
{
    const int own = discs(p, rootColour), other = discs(p, opponentOf(rootColour));
    if (own == 0)
        return -1000;
    if (other == 0)
        return 1000;
    return -other;
}

// The exact solver's memory. A child is searched with the node's best so
// far as its bound and stops as soon as it shows it cannot beat that best,
// so what it returns past the bound is only a bound on its value (a
// minimising child's at most, a maximising one's at least); within the
// bound it is exact.
ScoreKind kindOfChild(int v, bool maximising, int best)
{
    if (maximising)
        return v < best ? ScoreKind::AtMost : ScoreKind::Exact;
    return v > best ? ScoreKind::AtLeast : ScoreKind::Exact;
}

// Whether a stored score settles a child of a node with flag `maximising`,
// running best `best` and bound `bound`: an exact score always; a bound when
// it shows the child cannot beat `best` (it is then no better than the
// bounded search of the child would have returned), or when it alone makes
// the node stop, which a root never does. Entries of the other searches say
// nothing about disc counts.
bool settles(ScoreKind kind, int score, bool maximising, int best, int bound, bool root)
{
    switch (kind) {
    case ScoreKind::Exact: return true;
    case ScoreKind::AtMost: return maximising ? score <= best : !root && score < bound;
    case ScoreKind::AtLeast: return maximising ? !root && score > bound : score >= best;
    case ScoreKind::Plain: break;
    }
    return false;
}
} // namespace

int Searcher::MP_BanmenHyoka3(const Block &board, int, int, int, int rootColour)
{
    return winLossLeaf(fromBlock(board), rootColour);
}

int Searcher::MP_BanmenHyoka4(const Block &board, int, int, int, int rootColour)
{
    const Position p = fromBlock(board);
    return discs(p, rootColour) - discs(p, opponentOf(rootColour));
}

int Searcher::MP_BanmenHyokaZenmetu(const Block &board, int, int, int, int rootColour)
{
    return wipeOutLeaf(fromBlock(board), rootColour);
}

// The node procedure shared by the win/loss solver and the wipe-out search;
// they differ in the leaf, the log lines and the fallback cell of the root.
template <bool WipeOut>
int Searcher::wlNode(const Position &board, const CellList &moves, const CellList *callerList, int colour, int depth,
                     int /*mode: no effect on these leaves*/, bool maximising, bool root, int rootColour, int &tally,
                     bool &win)
{
    if (timedOut())
        return 0;
    ++nodes_;
    if (ctx_.onNode)
        ctx_.onNode();
    CellList ordered = moves;
    if (depth >= 10)
        orderByReplies(board, ordered, colour, maximising);
    auto leafOf = [&](const Position &p) { return WipeOut ? wipeOutLeaf(p, rootColour) : winLossLeaf(p, rootColour); };
    auto childValue = [&](const Position &child) {
        return wlChild<WipeOut>(child, colour, depth, maximising, rootColour, tally);
    };

    int bestTally = 0, bestMove = 0;
    for (int i = 0; i < ordered.n; ++i) {
        const int m = ordered[i];
        Position child = board;
        int v = 0;
        if (tryMove(child, m, colour) == 0) {
            if (depth <= 1) {
                v = leafOf(child);
                tally += v;
            } else if (depth <= kWinLossSmallDepth) {
                v = childValue(child);
                tally += v;
            } else {
                const PositionKey key = positionKey(child, colour, rootColour);
                std::int32_t stored = 0;
                if (memory_->lookup(key, stored)) {
                    v = stored;
                } else {
                    v = childValue(child);
                    memory_->store(key, v);
                }
            }
        }
        if (root) {
            if (bestTally < tally) {
                bestTally = tally;
                bestMove = m;
            }
            tally = 0;
            if (v >= 1) {
                if (!WipeOut) {
                    log("Win" + std::to_string(i) + "/" + std::to_string(ordered.n - 1));
                    log("Win" + std::to_string(i) + "/" + std::to_string(m));
                }
                win = true;
                return m;
            }
        } else if (maximising) {
            if (v >= 1)
                return 1;
        } else {
            if (v <= 0)
                return -1;
        }
        step();
    }
    if (!root)
        return maximising ? -1 : 1;
    if (!WipeOut)
        log("Lose" + std::to_string(ordered.n) + "/" + std::to_string(ordered.n - 1));
    win = false;
    if (bestMove > 0)
        return bestMove;
    const CellList &fallback = WipeOut && callerList ? *callerList : ordered;
    return fallback.empty() ? 0 : fallback[0];
}

// What a move is worth once it stands on `child`: the opponent's node, the
// same side again after a pass (costing a ply), or the leaf when neither can
// move.
template <bool WipeOut>
int Searcher::wlChild(const Position &child, int colour, int depth, bool maximising, int rootColour, int &tally)
{
    if (depth >= 2 && depth <= kWinLossSmallDepth + 1 && isColour(colour) && isColour(rootColour)) {
        const Bits mover = child.of(colour), other = child.of(opponentOf(colour));
        const bool moverIsRoot = colour == rootColour;
        static_assert(kWinLossSmallDepth == 5);
        if (maximising) {
            switch (depth) {
            case 2: return wlLastEntry<WipeOut, 2, true>(mover, other, moverIsRoot, tally);
            case 3: return wlLastEntry<WipeOut, 3, true>(mover, other, moverIsRoot, tally);
            case 4: return wlLastEntry<WipeOut, 4, true>(mover, other, moverIsRoot, tally);
            case 5: return wlLastEntry<WipeOut, 5, true>(mover, other, moverIsRoot, tally);
            default: return wlLastEntry<WipeOut, 6, true>(mover, other, moverIsRoot, tally);
            }
        }
        switch (depth) {
        case 2: return wlLastEntry<WipeOut, 2, false>(mover, other, moverIsRoot, tally);
        case 3: return wlLastEntry<WipeOut, 3, false>(mover, other, moverIsRoot, tally);
        case 4: return wlLastEntry<WipeOut, 4, false>(mover, other, moverIsRoot, tally);
        case 5: return wlLastEntry<WipeOut, 5, false>(mover, other, moverIsRoot, tally);
        default: return wlLastEntry<WipeOut, 6, false>(mover, other, moverIsRoot, tally);
        }
    }
    const int opponent = opponentOf(colour);
    if (const Bits replies = legal(child, opponent))
        return wlInner<WipeOut>(child, replies, opponent, depth - 1, !maximising, rootColour, tally);
    if (const Bits own = legal(child, colour))
        return wlInner<WipeOut>(child, own, colour, depth - 1, maximising, rootColour, tally);
    return WipeOut ? wipeOutLeaf(child, rootColour) : winLossLeaf(child, rootColour);
}

// The plies without memory. The chain of a node and its move children is
// forced inline down to the last ply, so a subtree of a few plies runs as one
// function with nested loops; only the rarer pass children are calls, which
// keeps the code one node body per ply.
template <bool WipeOut, int Depth, bool Max>
[[gnu::always_inline]] inline int Searcher::wlLastNode(Bits own, Bits opp, bool ownIsRoot, int &tally)
{
    const Bits empty = ~(own | opp);
    const Bits candidates = bitCount(empty) <= 8 ? empty : legal(own, opp);
    bool entered = false;
    for (Bits c = candidates; c; c &= c - 1) {
        const int bit = std::countr_zero(c);
        if (!(kNeighbours[bit] & opp))
            continue;
        const Bits f = flips(bit, own, opp);
        if (!f)
            continue;
        if (!entered) {
            if (timedOut())
                return 0;
            entered = true;
            enterNode();
        }
        const Bits mover = own | f | (Bits{1} << bit), other = opp ^ f;
        int v;
        if constexpr (Depth <= 1)
            v = sidesLeaf<WipeOut>(mover, other, ownIsRoot);
        else
            v = wlLastChild<WipeOut, Depth, Max>(mover, other, ownIsRoot, tally);
        tally += v;
        if (Max ? v >= 1 : v <= 0)
            return Max ? 1 : -1;
        step();
    }
    if (!entered)
        return kNoMove;
    return Max ? -1 : 1;
}

// `Depth` is the plies left at the node the move was played in, `Max` that
// node's flag.
template <bool WipeOut, int Depth, bool Max>
[[gnu::always_inline]] inline int Searcher::wlLastChild(Bits mover, Bits other, bool moverIsRoot, int &tally)
{
    const int v = wlLastNode<WipeOut, Depth - 1, !Max>(other, mover, !moverIsRoot, tally);
    if (v != kNoMove)
        return v;
    // As in exactLastChild: a pass above the last ply is a call.
    if constexpr (Depth == 2) {
        const int w = wlLastNode<WipeOut, 1, Max>(mover, other, moverIsRoot, tally);
        if (w != kNoMove)
            return w;
        return sidesLeaf<WipeOut>(mover, other, moverIsRoot);
    } else {
        return wlLastPass<WipeOut, Depth, Max>(mover, other, moverIsRoot, tally);
    }
}

template <bool WipeOut, int Depth, bool Max>
[[gnu::noinline]] int Searcher::wlLastPass(Bits mover, Bits other, bool moverIsRoot, int &tally)
{
    const int v = wlLastNode<WipeOut, Depth - 1, Max>(mover, other, moverIsRoot, tally);
    if (v != kNoMove)
        return v;
    return sidesLeaf<WipeOut>(mover, other, moverIsRoot);
}

template <bool WipeOut, int Depth, bool Max>
[[gnu::noinline]] int Searcher::wlLastEntry(Bits mover, Bits other, bool moverIsRoot, int &tally)
{
    return wlLastChild<WipeOut, Depth, Max>(mover, other, moverIsRoot, tally);
}

template <bool WipeOut>
int Searcher::wlInner(const Position &board, Bits moves, int colour, int depth, bool maximising, int rootColour,
                      int &tally)
{
    if (timedOut())
        return 0;
    ++nodes_;
    if (ctx_.onNode)
        ctx_.onNode();
    const int opponent = opponentOf(colour);

    // With ten plies or more the moves after which the opponent must pass go
    // first (last when minimising), each group in cell order.
    // Where the children's values are looked up, every child's flips are
    // worked out first and its memory slot is asked for, so the look-ups
    // overlap instead of waiting on memory one after another.
    const bool remembered = depth > kWinLossSmallDepth;
    std::array<Bits, 64> flipsAt;         // by bit; set for every move when `remembered`
    std::array<std::uint64_t, 64> hashAt; // the children's memory hashes, likewise
    std::array<std::uint8_t, 64> order;
    int n = 0;
    if (remembered) {
        Bits passing = 0;
        for (Bits m = moves; m; m &= m - 1) {
            const int bit = std::countr_zero(m);
            const Bits f = flips(bit, board.of(colour), board.of(opponentOf(colour)));
            flipsAt[bit] = f;
            const Position child = played(board, colour, bit, f);
            hashAt[bit] = SearchMemory::hashOf(positionKey(child, colour, rootColour));
            memory_->prefetch(hashAt[bit]);
            if (depth >= 10 && !legal(child, opponent))
                passing |= Bits{1} << bit;
        }
        for (Bits m = passing; m; m &= m - 1)
            order[n++] = static_cast<std::uint8_t>(std::countr_zero(m));
        for (Bits m = moves & ~passing; m; m &= m - 1)
            order[n++] = static_cast<std::uint8_t>(std::countr_zero(m));
        if (depth >= 10 && !maximising)
            std::reverse(order.begin(), order.begin() + n);
    } else {
        for (Bits m = moves; m; m &= m - 1)
            order[n++] = static_cast<std::uint8_t>(std::countr_zero(m));
    }

    for (int i = 0; i < n; ++i) {
        const int bit = order[i];
        const Bits f = remembered ? flipsAt[bit] : flips(bit, board.of(colour), board.of(opponentOf(colour)));
        const Position child = played(board, colour, bit, f);
        int v;
        if (depth <= 1) {
            v = WipeOut ? wipeOutLeaf(child, rootColour) : winLossLeaf(child, rootColour);
            tally += v;
        } else if (depth <= kWinLossSmallDepth) {
            v = wlChild<WipeOut>(child, colour, depth, maximising, rootColour, tally);
            tally += v;
        } else {
            const PositionKey key = positionKey(child, colour, rootColour);
            std::int32_t stored = 0;
            if (memory_->lookup(key, hashAt[bit], stored)) {
                v = stored;
            } else {
                v = wlChild<WipeOut>(child, colour, depth, maximising, rootColour, tally);
                memory_->store(key, hashAt[bit], v);
            }
        }
        if (maximising ? v >= 1 : v <= 0)
            return maximising ? 1 : -1;
        step();
    }
    return maximising ? -1 : 1;
}

template int Searcher::wlNode<false>(const Position &, const CellList &, const CellList *, int, int, int, bool, bool,
                                     int, int &, bool &);
template int Searcher::wlNode<true>(const Position &, const CellList &, const CellList *, int, int, int, bool, bool,
                                    int, int &, bool &);

int Searcher::MP_TansakuHissyo(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                               int parentBound, bool root, int rootColour, int &tally, bool &win)
{
    QVO_FORM_CALL(hissyo, board, moves, colour, depth, mode, maximising, parentBound, root, rootColour, tally, win);
    // The levels never ask with an empty list; answer "no move" without a line.
    if (root && moves.empty())
        return 0;
    const CellList list = toMoveList(moves);
    return wlNode<false>(fromBlock(board), list, &list, colour, depth, mode, maximising, root, rootColour, tally, win);
}

// ---- Exact solver.

int Searcher::exactNode(const Position &board, const CellList &moves, int colour, int depth,
                        int /*mode: no effect on these leaves*/, bool maximising, int bound, bool root, int rootColour)
{
    ++nodes_;
    if (ctx_.onNode)
        ctx_.onNode();
    int best = maximising ? -1001 : 1001;
    std::array<int, 64> values; // every entry below n is written before it is read
    for (int i = 0; i < moves.n; ++i) {
        const int m = moves[i];
        Position child = board;
        int v = 0;
        if (tryMove(child, m, colour) == 0) {
            if (depth <= 1) {
                v = discs(child, rootColour) - discs(child, opponentOf(rootColour));
            } else {
                auto childValue = [&]() { return exactChild(child, colour, depth, maximising, best, rootColour); };
                if (depth <= kSmallDepth) {
                    v = childValue();
                } else {
                    const PositionKey key = positionKey(child, colour, rootColour);
                    const std::uint64_t hash = SearchMemory::hashOf(key);
                    std::int32_t stored = 0;
                    ScoreKind kind = ScoreKind::Plain;
                    if (memory_->lookup(key, hash, stored, kind) &&
                        settles(kind, stored, maximising, best, bound, root)) {
                        v = stored;
                    } else {
                        v = childValue();
                        memory_->store(key, hash, v, kindOfChild(v, maximising, best));
                    }
                }
            }
        }
        values[i] = v;
        if (maximising ? best < v : v < best)
            best = v;
        if (!root && (maximising ? bound < best : best < bound))
            return best;
        step();
    }
    if (!root)
        return best;
    if (moves.empty())
        return 0;
    const char *label = best > 0 ? "Win" : best < 0 ? "Lose" : "Drow";
    log(label + std::to_string(moves.n) + "/" + std::to_string(best));
    for (int i = 0; i < moves.n; ++i)
        if (values[i] == best)
            return moves[i];
    return moves[0];
}

int Searcher::exactChild(const Position &child, int colour, int depth, bool maximising, int bound, int rootColour)
{
    if (depth >= 2 && depth <= kSmallDepth + 1 && isColour(colour) && isColour(rootColour)) {
        const Bits mover = child.of(colour), other = child.of(opponentOf(colour));
        // From this node's side (see exactLastNode): value and bound times `side`.
        const int side = maximising ? 1 : -1;
        const int best = side * bound;
        static_assert(kSmallDepth == 4);
        if ((colour == rootColour) == maximising) {
            switch (depth) {
            case 2: return side * exactLastEntry<2, 1>(mover, other, best);
            case 3: return side * exactLastEntry<3, 1>(mover, other, best);
            case 4: return side * exactLastEntry<4, 1>(mover, other, best);
            default: return side * exactLastEntry<5, 1>(mover, other, best);
            }
        }
        switch (depth) {
        case 2: return side * exactLastEntry<2, -1>(mover, other, best);
        case 3: return side * exactLastEntry<3, -1>(mover, other, best);
        case 4: return side * exactLastEntry<4, -1>(mover, other, best);
        default: return side * exactLastEntry<5, -1>(mover, other, best);
        }
    }
    const int opponent = opponentOf(colour);
    if (const Bits replies = legal(child, opponent))
        return exactInner(child, replies, opponent, depth - 1, !maximising, bound, rootColour);
    // After a pass the same side moves again, in a node of this node's own
    // kind. Handing it this node's best as a bound would let it stop at the
    // first move that beats that best and report a value below its true one,
    // which this node would then keep; the solver exists to be exact, so that
    // child gets the start value of its kind instead and is never cut.
    if (const Bits own = legal(child, colour))
        return exactInner(child, own, colour, depth - 1, maximising, maximising ? 1001 : -1001, rootColour);
    return discs(child, rootColour) - discs(child, opponentOf(rootColour));
}

// Below the plies the memory covers, a node walks the empty squares in
// ascending order and keeps those where its side turns something: the same
// moves in the same order as the legal-move set, found without building the
// set, since only a few squares are left.
//
// These plies run in negamax form: a node's value is seen from its own side,
// i.e. the root's value times +1 when the node maximises and -1 when it
// minimises. A move child is seen from the other side (its value and bound
// are negated), a pass child from the same one, so every comparison becomes
// "greater is better", and the leaf, the root's disc difference times the
// node's sign, is Q times the difference of the node's own discs, where Q
// (the node's sign times whether its side is the root colour's) stays the same
// down the whole subtree. The inlining is as in the win/loss plies above.
template <int Depth, int Q>
[[gnu::always_inline]] inline int Searcher::exactLastNode(Bits own, Bits opp, int bound)
{
    const Bits empty = ~(own | opp);
    const Bits candidates = bitCount(empty) <= 8 ? empty : legal(own, opp);
    int best = -1001;
    bool entered = false;
    for (Bits c = candidates; c; c &= c - 1) {
        const int bit = std::countr_zero(c);
        if (!(kNeighbours[bit] & opp))
            continue;
        const Bits f = flips(bit, own, opp);
        if (!f)
            continue;
        if (!entered) {
            entered = true;
            enterNode();
        }
        int v;
        // The last ply: own discs + flips + 1 against opponent discs - flips.
        if constexpr (Depth <= 1)
            v = Q * (bitCount(own) - bitCount(opp) + 1 + 2 * bitCount(f));
        else
            v = exactLastChild<Depth, Q>(own | f | (Bits{1} << bit), opp ^ f, best);
        if (best < v)
            best = v;
        if (bound < best)
            return best;
        step();
    }
    return entered ? best : kNoMove;
}

// `Depth` is the plies left at the node the move was played in, `best` that
// node's best so far; the value is seen from that node's side.
template <int Depth, int Q>
[[gnu::always_inline]] inline int Searcher::exactLastChild(Bits mover, Bits other, int best)
{
    const int v = exactLastNode<Depth - 1, Q>(other, mover, -best);
    if (v != kNoMove)
        return -v;
    // Above the last ply a pass is rare enough to be a call; on the last ply,
    // where the other side often cannot take the final square, it is inline.
    if constexpr (Depth == 2) {
        const int w = exactLastNode<1, Q>(mover, other, 1001);
        if (w != kNoMove)
            return w;
        return Q * (bitCount(mover) - bitCount(other));
    } else {
        return exactLastPass<Depth, Q>(mover, other);
    }
}

// After a pass: the start value of the node's kind as its bound (see
// exactChild), which from the node's own side is never beaten.
template <int Depth, int Q>
[[gnu::noinline]] int Searcher::exactLastPass(Bits mover, Bits other)
{
    const int v = exactLastNode<Depth - 1, Q>(mover, other, 1001);
    if (v != kNoMove)
        return v;
    return Q * (bitCount(mover) - bitCount(other));
}

template <int Depth, int Q>
[[gnu::noinline]] int Searcher::exactLastEntry(Bits mover, Bits other, int best)
{
    return exactLastChild<Depth, Q>(mover, other, best);
}

int Searcher::exactInner(const Position &board, Bits moves, int colour, int depth, bool maximising, int bound,
                         int rootColour)
{
    ++nodes_;
    if (ctx_.onNode)
        ctx_.onNode();
    int best = maximising ? -1001 : 1001;
    // As in the win/loss solver: ask for every child's slot before reading any.
    const bool remembered = depth > kSmallDepth;
    std::array<Bits, 64> flipsAt;         // by bit; set for every move when `remembered`
    std::array<std::uint64_t, 64> hashAt; // the children's memory hashes, likewise
    if (remembered) {
        for (Bits m = moves; m; m &= m - 1) {
            const int bit = std::countr_zero(m);
            const Bits f = flips(bit, board.of(colour), board.of(opponentOf(colour)));
            flipsAt[bit] = f;
            const Position child = played(board, colour, bit, f);
            hashAt[bit] = SearchMemory::hashOf(positionKey(child, colour, rootColour));
            memory_->prefetch(hashAt[bit]);
        }
    }
    for (Bits m = moves; m; m &= m - 1) {
        const int bit = std::countr_zero(m);
        const Bits f = remembered ? flipsAt[bit] : flips(bit, board.of(colour), board.of(opponentOf(colour)));
        const Position child = played(board, colour, bit, f);
        int v;
        if (depth <= 1) {
            v = discs(child, rootColour) - discs(child, opponentOf(rootColour));
        } else if (depth <= kSmallDepth) {
            v = exactChild(child, colour, depth, maximising, best, rootColour);
        } else {
            const PositionKey key = positionKey(child, colour, rootColour);
            std::int32_t stored = 0;
            ScoreKind kind = ScoreKind::Plain;
            if (memory_->lookup(key, hashAt[bit], stored, kind) &&
                settles(kind, stored, maximising, best, bound, false)) {
                v = stored;
            } else {
                v = exactChild(child, colour, depth, maximising, best, rootColour);
                memory_->store(key, hashAt[bit], v, kindOfChild(v, maximising, best));
            }
        }
        if (maximising ? best < v : v < best)
            best = v;
        if (maximising ? bound < best : best < bound)
            return best;
        step();
    }
    return best;
}

int Searcher::MP_TansakuKanzen(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                               int parentBound, bool root, int rootColour)
{
    QVO_FORM_CALL(kanzen, board, moves, colour, depth, mode, maximising, parentBound, root, rootColour);
    return exactNode(fromBlock(board), toMoveList(moves), colour, depth, mode, maximising, parentBound, root,
                     rootColour);
}

void Searcher::MP_AsaiTansakuKanzen(const List &in, List &out, int colour, bool solve, int depth)
{
    QVO_FORM_CALL(asaiTansakuKanzen, in, out, colour, solve, depth);
    const List moves = in; // `out` may be `in`
    const std::size_t n = moves.size();
    out.resize(n);
    if (!solve)
        return;
    const Block empty{};
    const Block &own = ctx_.ownBoard ? *ctx_.ownBoard : empty;
    List remaining = moves;
    std::vector<bool> wins(n, false);
    for (std::size_t k = 0; k < n; ++k) {
        List ordered;
        MP_AsaiTansakuKakucho(own, remaining, ordered, colour, true, 5, 5);
        int tally = 0;
        bool win = false;
        const int cell = MP_TansakuHissyo(own, ordered, colour, depth, 0, true, 0, true, colour, tally, win);
        out[k] = cell;
        wins[k] = win;
        const auto it = std::find(remaining.begin(), remaining.end(), cell);
        if (it != remaining.end())
            remaining.erase(it);
    }
    if (std::find(wins.begin(), wins.end(), true) == wins.end())
        return;
    List kept;
    for (std::size_t k = 0; k < n; ++k)
        if (wins[k])
            kept.push_back(out[k]);
    out = kept;
}

} // namespace cpu::search
