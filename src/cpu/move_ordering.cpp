#include <algorithm>

#include "cpu/form_table.h"
#include "cpu/midgame_play.h"
#include "cpu/search.h"

namespace cpu::search {

// Repeated selection: each pick is a root call of the unordered midgame
// search over what is left, which empties the memory when it ends. With one
// ply a pick never reads the memory and every move keeps its score from pick
// to pick, so the same order comes from scoring each move once and sorting
// stably (scores at or below the -1001 start all count as equal).
void Searcher::orderBySearch(Leaf leaf, const Position &board, CellList &list, int colour, bool descending, int depth,
                             int mode)
{
    const int n = list.n;
    if (n == 0)
        return;
    CellList out;
    out.n = n;
    if (depth <= 1) {
        std::array<int, 64> score{};
        std::array<int, 64> order{};
        for (int i = 0; i < n; ++i) {
            Position child = board;
            int s = midplay::play(child, list[i], colour) != 0 ? -1500
                                                               : evaluate(leaf, child, list[i], colour, mode, colour);
            score[i] = std::max(s, -1001);
            order[i] = i;
        }
        nodes_ += static_cast<std::uint64_t>(n); // one root call per pick
        // A stable insertion sort: the lists are short, and the library's
        // stable sort would ask for a buffer on the heap at every node.
        for (int k = 1; k < n; ++k) {
            const int moving = order[k];
            int j = k;
            for (; j > 0 && score[order[j - 1]] < score[moving]; --j)
                order[j] = order[j - 1];
            order[j] = moving;
        }
        for (int k = 0; k < n; ++k)
            out[descending ? k : n - 1 - k] = list[order[k]];
        memory_->clear();
        step();
    } else {
        CellList remaining = list;
        for (int k = 0; k < n; ++k) {
            const int pick = midNode(leaf, false, board, remaining, colour, depth, mode, true, 0, true, colour);
            out[descending ? k : n - 1 - k] = pick;
            for (int j = 0; j < remaining.n; ++j) {
                if (remaining[j] == pick) {
                    std::copy(remaining.cells.begin() + j + 1, remaining.cells.begin() + remaining.n,
                              remaining.cells.begin() + j);
                    --remaining.n;
                    break;
                }
            }
            step();
        }
    }
    list = out;
}

// The reply-count pick starts its running best at 0 and only a move that
// leaves the opponent without a reply (+10) beats it, so the picks take those
// moves first, in input order, and then the rest in input order.
void Searcher::orderByReplies(const Position &board, CellList &list, int colour, bool descending)
{
    const int n = list.n;
    if (n == 0)
        return;
    CellList first, rest;
    for (int i = 0; i < n; ++i) {
        Position child = board;
        const bool passes = midplay::play(child, list[i], colour) == 0 &&
                            midplay::legalOf(child, opponentOf(colour)) == 0;
        (passes ? first : rest).push(list[i]);
    }
    CellList out;
    out.n = n;
    int k = 0;
    for (int c : first)
        out[descending ? k++ : n - 1 - k++] = c;
    for (int c : rest)
        out[descending ? k++ : n - 1 - k++] = c;
    list = out;
}

void Searcher::MP_AsaiTansaku(const List &in, List &out, int colour, bool descending, int depth)
{
    QVO_FORM_CALL(asaiTansaku, in, out, colour, descending, depth);
    const Block empty{};
    CellList list = toMoveList(in);
    orderBySearch(Leaf::Basic, fromBlock(ctx_.ownBoard ? *ctx_.ownBoard : empty), list, colour, descending, depth, 3);
    out = toList(list);
}

void Searcher::MP_AsaiTansakuKakucho(const Block &board, const List &in, List &out, int colour, bool descending,
                                     int depth, int mode)
{
    QVO_FORM_CALL(asaiTansakuKakucho, board, in, out, colour, descending, depth, mode);
    CellList list = toMoveList(in);
    orderBySearch(Leaf::Extended, fromBlock(board), list, colour, descending, depth, mode);
    out = toList(list);
}

void Searcher::MP_Asaitansaku2(const Block &board, const List &in, List &out, int colour, bool descending, int depth)
{
    QVO_FORM_CALL(asaitansaku2, board, in, out, colour, descending, depth);
    CellList list = toMoveList(in);
    orderByReplies(fromBlock(board), list, colour, descending);
    out = toList(list);
}

int Searcher::MP_AsaiTansaku3(const Block &board, const List &moves, int colour, int depth, int mode, bool maximising,
                              int parentBound, bool root, int rootColour)
{
    QVO_FORM_CALL(asaiTansaku3, board, moves, colour, depth, mode, maximising, parentBound, root, rootColour);
    int best = 0, bestCell = 0;
    for (int m : moves) {
        Block child = board;
        const int score = MP_TugiTansaku(child, m, colour) == 0 ? MP_BanmenHyoka5(child, m, colour, 3, rootColour)
                                                                : (maximising ? -1500 : 1500);
        if (maximising ? score > best : score < best) {
            best = score;
            bestCell = m;
        }
        step();
    }
    if (bestCell == 0 && !moves.empty())
        bestCell = moves.front();
    return bestCell;
}

int Searcher::MP_BanmenHyoka5(const Block &board, int, int, int, int rootColour)
{
    return 10 - 10 * bitCount(legalMoves(fromBlock(board), opponentOf(rootColour)));
}

} // namespace cpu::search
