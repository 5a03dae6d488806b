/*
 * Wipe-out searches of Searcher over blocks and move lists. MP_TansakuZenmetu converts its block
 * and list and runs wlNode<true>. MP_TansakuZenmetuCheck plays each move, runs the opponent's
 * search, and cuts the list to moves after which found stays clear, falling back to
 * MP_TansakuZenmetuOkerubasyo's pick when none remain. That method scores each move through the
 * shared memory, returning the first move scoring above 0, else the move with the lowest tally.
 */
#include <string>

#include "cpu/form_table.h"
#include "cpu/search.h"

namespace cpu::search {

// Counts over all 100 bytes, border included.
int Searcher::MP_StoneCount2(const Block &board, int piece)
{
    int n = 0;
    for (std::uint8_t v : board)
        if (v == piece)
            ++n;
    return n;
}

int Searcher::MP_TansakuZenmetu(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                                int parentBound, bool root, int rootColour, int &tally, bool &win)
{
    QVO_FORM_CALL(zenmetu, board, moves, colour, depth, mode, maximising, parentBound, root, rootColour, tally, win);
    // A root with no moves scores 0 without a search.
    if (root && moves.empty())
        return 0;
    const CellList list = toMoveList(moves);
    return wlNode<true>(fromBlock(board), list, &list, colour, depth, mode, maximising, root, rootColour, tally, win);
}

bool Searcher::MP_TansakuZenmetuCheck(const Block &board, List &moves, int colour, int depth, int mode, bool maximising,
                                      int parentBound, bool root, int rootColour)
{
    QVO_FORM_CALL(zenmetuCheck, board, moves, colour, depth, mode, maximising, parentBound, root, rootColour);
    if (moves.size() == 1)
        return false;
    const int opponent = opponentOf(colour);
    const Position start = fromBlock(board);
    bool dropped = false;
    bool found = false;
    int tally = 0;
    List safe;
    for (int m : moves) {
        Position child = start;
        // Moves tryMove rejects, and moves leaving the opponent no reply, are neither kept nor
        // counted as dropped.
        if (tryMove(child, m, colour) == 0) {
            const CellList replies = moveList(child, opponent);
            if (!replies.empty()) {
                // The opponent is the root colour here, at full depth.
                wlNode<true>(child, replies, &replies, opponent, depth, 0, true, true, opponent, tally, found);
                if (found)
                    dropped = true;
                else
                    safe.push_back(m);
            }
        }
        step();
    }
    if (!safe.empty()) {
        moves = safe;
        return dropped;
    }
    log("Zenmetu あきらめたよ");
    const Block empty{};
    // Searches ctx_.ownBoard when set, else a zeroed block, six plies deep.
    const int cell = MP_TansakuZenmetuOkerubasyo(ctx_.ownBoard ? *ctx_.ownBoard : empty, moves, colour, 6, 0, true, 0,
                                                 true, colour, tally, found);
    // Cut to the fallback's cell only when it is among the moves; otherwise all moves stay.
    for (int m : moves) {
        if (m == cell) {
            moves = List{cell};
            break;
        }
    }
    return dropped;
}

int Searcher::MP_TansakuZenmetuOkerubasyo(const Block &board, const List &moves, int colour, int depth, int mode,
                                          bool maximising, int parentBound, bool root, int rootColour, int &tally,
                                          bool &found)
{
    QVO_FORM_CALL(zenmetuOkerubasyo, board, moves, colour, depth, mode, maximising, parentBound, root, rootColour,
                  tally, found);
    if (timedOut())
        return 0;
    ++nodes_;
    const int opponent = opponentOf(colour);
    const Position start = fromBlock(board);
    int minimum = 0, chosen = 0;
    bool ownFound = false;
    const int last = static_cast<int>(moves.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const int m = moves[i];
        Position child = start;
        int score = 0;
        if (tryMove(child, m, colour) == 0) {
            // A memory hit skips the search, so tally stays 0 for that move.
            const PositionKey key = positionKey(child, colour, rootColour);
            std::int32_t stored = 0;
            if (memory_->lookup(key, stored)) {
                score = stored;
            } else {
                const CellList replies = moveList(child, opponent);
                const CellList own = replies.empty() ? moveList(child, colour) : CellList{};
                // The opponent replies minimising; after a pass the mover plays again maximising.
                // With neither able to move: -1000 when the root colour has no discs, 1000 when
                // its opponent has none, else minus the opponent's discs.
                if (!replies.empty())
                    score = wlNode<true>(child, replies, nullptr, opponent, depth - 1, 0, false, false, rootColour,
                                         tally, ownFound);
                else if (!own.empty())
                    score = wlNode<true>(child, own, nullptr, colour, depth - 1, 0, true, false, rootColour, tally,
                                         ownFound);
                else
                    score = discs(child, rootColour) == 0               ? -1000
                            : discs(child, opponentOf(rootColour)) == 0 ? 1000
                                                                        : -discs(child, opponentOf(rootColour));
                memory_->store(key, score);
            }
        }
        // tally restarts at 0 per move, so tallies -3, -7, 0 choose the second move.
        if (tally < minimum) {
            minimum = tally;
            chosen = m;
        }
        tally = 0;
        // The first move scoring above 0 ends the loop with found set.
        if (score > 0) {
            log("Zenmetu Lose" + std::to_string(i) + "/" + std::to_string(last));
            found = true;
            return m;
        }
        step();
    }
    found = false;
    // With no negative tally, the first move, or 0 for an empty list.
    if (chosen != 0)
        return chosen;
    return moves.empty() ? 0 : moves.front();
}

} // namespace cpu::search
