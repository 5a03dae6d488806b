/*
 * Runs the midgame searches and the search of levels 6 to 8 on bit positions. Each public MP_
 * method first hands the call to the chosen form, then turns its Block and List into a Position
 * and CellList and recurses in midNode or stdNode. Both nodes play each move on a copy of the
 * position and score it at the last ply with evaluate; deeper, they look the child up in memory_,
 * or recurse for the opponent (for the same side when the opponent must pass). A node stops early
 * once its best passes the bound its parent handed down. At the root, midNode clears memory_ and
 * returns a cell, while stdNode picks one of the moves tied on the best score.
 */
#include <algorithm>

#include "cpu/bitboard.h"
#include "cpu/form_table.h"
#include "cpu/midgame_play.h"
#include "cpu/search.h"

namespace cpu::search {

using midplay::listMoves;
using midplay::play;

CellList toMoveList(const List &list)
{
    CellList out;
    // A list longer than the board has cells can only repeat cells; the
    // searches never receive one, and the stack list holds the first 64.
    for (int cell : list) {
        if (out.n == static_cast<int>(out.cells.size()))
            break;
        out.push(cell);
    }
    return out;
}

List toList(const CellList &list) { return List(list.begin(), list.end()); }

Searcher::Searcher(SearchContext context) : ctx_(std::move(context)), fallbackMemory_(0)
{
    // The fallback table is disabled and used only when the context brings none, so memory_ is
    // never null and every node calls it without a check.
    fallbackMemory_.setEnabled(false);
    memory_ = ctx_.memory ? ctx_.memory : &fallbackMemory_;
}

int Searcher::randomInt(int lo, int hi) const
{
    // An empty or reversed range answers lo, e.g. randomInt(3, 3) is 3.
    if (hi <= lo)
        return lo;
    // Without a random source the answer is lo; a source's answer is clamped into [lo, hi], both
    // ends included.
    const int v = ctx_.randomInt ? ctx_.randomInt(lo, hi) : lo;
    return std::clamp(v, lo, hi);
}

bool Searcher::MP_Rand3(int n)
{
    if (n == 0)
        return false;
    // True when a draw from 0..n lands on 1, one of n + 1 values; n of 0 gives false, and so does
    // a negative n, since randomInt then answers 0.
    return randomInt(0, n) == 1;
}

int Searcher::MP_TugiTansaku(Block &board, int cell, int colour)
{
    // Plays `cell` on the byte board in place: -1 with the board unchanged if the cell has no bit,
    // is taken, or captures nothing; otherwise the cell and every flipped disc take `colour`.
    const int bit = bitOfCell(cell);
    if (bit < 0 || board[cell] != 0)
        return -1;
    const Position p = fromBlock(board);
    const Bits flips = flipsFor(p, bit, colour);
    if (!flips)
        return -1;
    board[cell] = static_cast<std::uint8_t>(colour);
    for (Bits f = flips; f; f &= f - 1)
        board[cellOfBit(std::countr_zero(f))] = static_cast<std::uint8_t>(colour);
    return 0;
}

// One node of the midgame family. `ordersReplies` is false only for the root
// of the unordered methods; every child is an ordinary (ordering) node.
int Searcher::midNode(Leaf leaf, bool ordersReplies, const Position &board, const CellList &moves, int colour,
                      int depth, int mode, bool maximising, int bound, bool root, int rootColour)
{
    ++nodes_;
    const int opponent = opponentOf(colour);
    // Starting outside the ±1000 score range makes the first real score replace it, while an
    // unplayable move's ±1500 never can.
    int best = maximising ? -1001 : 1001;
    int bestCell = 0;
    for (int i = 0; i < moves.n; ++i) {
        const int m = moves[i];
        Position child = board;
        int score;
        if (play(child, m, colour) != 0) {
            score = maximising ? -1500 : 1500;
        } else if (depth <= 1) {
            score = evaluate(leaf, child, m, colour, mode, rootColour);
        } else {
            // The key holds the side that moved and the root colour as well as the discs, so the
            // same discs reached by a different side do not share an entry.
            const PositionKey key = positionKey(child, colour, rootColour);
            const std::uint64_t hash = SearchMemory::hashOf(key);
            std::int32_t stored = 0;
            if (memory_->lookup(key, hash, stored)) {
                score = stored;
            } else {
                CellList replies;
                listMoves(child, opponent, replies);
                if (!replies.empty()) {
                    // Scored from the replying side on the position they are played
                    // in, with this node's flag as the direction, as the engine does.
                    if (depth > 3 && ordersReplies)
                        orderBySearch(Leaf::Basic, child, replies, opponent, maximising, 1, 3);
                    // This node's best becomes the child's bound, so the child gives up as soon as
                    // it cannot change this node's choice.
                    score = midNode(leaf, true, child, replies, opponent, depth - 1, mode, !maximising, best, false,
                                    rootColour);
                } else {
                    CellList own;
                    listMoves(child, colour, own);
                    // Neither side can move, so the game is over and the position is scored as it
                    // stands.
                    if (own.empty()) {
                        score = evaluate(leaf, child, m, colour, mode, rootColour);
                    } else {
                        // The opponent must pass: the same side moves again, keeping the same
                        // direction.
                        score = midNode(leaf, true, child, own, colour, depth - 1, mode, maximising, best, false,
                                        rootColour);
                    }
                }
            }
            // Runs after a hit as well as after a search, so the entry holds the score just used.
            memory_->store(key, hash, score);
        }
        if (maximising ? score > best : score < best) {
            best = score;
            bestCell = m;
        }
        // With maximising true and bound 20, a reply scoring 25 returns 25 at once, leaving the
        // remaining moves untried.
        if (!root && (maximising ? best > bound : best < bound))
            return best;
        step();
    }
    // Only when no move beat the starting value, i.e. none could be played, does the first listed
    // cell become the answer.
    if (bestCell == 0 && moves.n > 0)
        bestCell = moves[0];
    if (root) {
        // The table is emptied after each root, so the next search starts with no stored scores.
        memory_->clear();
        return bestCell;
    }
    return best;
}

int Searcher::MP_Tansaku(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                         int parentBound, bool root, int rootColour)
{
    QVO_FORM_CALL(tansaku, board, moves, colour, depth, mode, maximising, parentBound, root, rootColour);
    return midNode(Leaf::Basic, true, fromBlock(board), toMoveList(moves), colour, depth, mode, maximising, parentBound,
                   root, rootColour);
}

int Searcher::MP_TansakuKakucho(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                                int parentBound, bool root, int rootColour)
{
    QVO_FORM_CALL(tansakuKakucho, board, moves, colour, depth, mode, maximising, parentBound, root, rootColour);
    return midNode(Leaf::Extended, true, fromBlock(board), toMoveList(moves), colour, depth, mode, maximising,
                   parentBound, root, rootColour);
}

int Searcher::MP_Tansaku1(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                          int parentBound, bool root, int rootColour)
{
    QVO_FORM_CALL(tansaku1, board, moves, colour, depth, mode, maximising, parentBound, root, rootColour);
    return midNode(Leaf::Basic, false, fromBlock(board), toMoveList(moves), colour, depth, mode, maximising,
                   parentBound, root, rootColour);
}

int Searcher::MP_Tansaku1Kakucho(const Block &board, const List &moves, int colour, int depth, int mode,
                                 bool maximising, int parentBound, bool root, int rootColour)
{
    QVO_FORM_CALL(tansaku1Kakucho, board, moves, colour, depth, mode, maximising, parentBound, root, rootColour);
    return midNode(Leaf::Extended, false, fromBlock(board), toMoveList(moves), colour, depth, mode, maximising,
                   parentBound, root, rootColour);
}

// ---- The search of levels 6 to 8.

int Searcher::stdNode(const Position &board, const CellList &moves, int colour, int plies, int mode, bool maximising,
                      int bound, bool root, int rootColour, std::int64_t &sum, int tieChance)
{
    ++nodes_;
    const int opponent = opponentOf(colour);
    int best = maximising ? -10001 : 10001;
    CellList ordered = moves;
    // Ordering by a one-ply search pays only when at least three plies remain below.
    if (plies >= 3)
        orderBySearch(Leaf::Extended, board, ordered, colour, maximising, 1, 1);
    std::array<int, 64> scores{};
    std::array<std::int64_t, 64> subtree{};
    for (int i = 0; i < ordered.n; ++i) {
        const int m = ordered[i];
        Position child = board;
        int score;
        if (play(child, m, colour) != 0) {
            score = maximising ? 1500 : -1500;
        } else if (plies <= 1) {
            score = evaluate(Leaf::Extended, child, m, colour, mode, rootColour);
        } else {
            const PositionKey key = positionKey(child, colour, rootColour);
            const std::uint64_t hash = SearchMemory::hashOf(key);
            std::int32_t stored = 0;
            if (memory_->lookup(key, hash, stored)) {
                score = stored;
            } else {
                CellList replies;
                listMoves(child, opponent, replies);
                if (!replies.empty()) {
                    score = stdNode(child, replies, opponent, plies - 1, mode, !maximising, best, false, rootColour,
                                    sum, tieChance);
                } else {
                    CellList own;
                    listMoves(child, colour, own);
                    score = own.empty() ? evaluate(Leaf::Extended, child, m, colour, mode, rootColour)
                                        : stdNode(child, own, colour, plies - 1, mode, maximising, best, false,
                                                  rootColour, sum, tieChance);
                }
                // Unlike midNode, only a score found by searching is stored; a hit is not written
                // back.
                memory_->store(key, hash, score);
            }
        }
        scores[i] = score;
        sum += score;
        if (maximising ? score > best : score < best)
            best = score;
        if (!root && (maximising ? best > bound : best < bound))
            return best;
        if (root) {
            subtree[i] = sum;
            sum = 0;
        }
        step();
    }
    if (!root)
        return best;

    CellList ties;
    for (int i = 0; i < ordered.n; ++i)
        if (scores[i] == best)
            ties.push(i);
    // No ties means the move list was empty, and the answer is 0.
    if (ties.empty())
        return 0;
    if (ties.n == 1)
        return ordered[ties[0]];
    // With tieChance n, roughly one draw in n + 1 picks a random tied move; otherwise the tie with
    // the largest subtree total wins.
    if (MP_Rand3(tieChance))
        return ordered[ties[randomInt(0, ties.n - 1)]];
    std::int64_t top = -1000000;
    int chosen = -1;
    for (int t : ties) {
        // The strict comparison keeps the first of equal totals; a total at or below -1000000
        // leaves chosen at -1, and the first ordered move is played.
        if (subtree[t] > top) {
            top = subtree[t];
            chosen = t;
        }
    }
    return chosen >= 0 ? ordered[chosen] : ordered[0];
}

int Searcher::MP_TansakuSTD(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                            int parentBound, bool root, int rootColour, std::int64_t &accumulator, int tieChance)
{
    QVO_FORM_CALL(tansakuStd, board, moves, colour, depth, mode, maximising, parentBound, root, rootColour, accumulator,
                  tieChance);
    return stdNode(fromBlock(board), toMoveList(moves), colour, depth, mode, maximising, parentBound, root, rootColour,
                   accumulator, tieChance);
}

} // namespace cpu::search
