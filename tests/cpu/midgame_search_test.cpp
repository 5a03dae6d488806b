/*
 * Tests the midgame search, its move orderings and the random-tie search through a Searcher built
 * on a SearchContext that points at a memory, an evaluator and a random source. The Rig holds all
 * three: its ScriptedEvaluator scores leaves by a function the test sets and records which cells
 * it was asked about, and its random source answers from a script and logs every (lo, hi) asked
 * for. Because the context keeps pointers, changing the evaluator's function or the memory after
 * make() changes what a live Searcher sees, and several tests rely on that to reuse one Searcher.
 * Root calls empty the memory while inner calls leave their children in it, which is why the tests
 * check its size after each kind of call.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "search_fixtures.h"

using namespace search_fixtures;
using cpu::search::positionKey;
using cpu::search::SearchContext;
using cpu::search::Searcher;
using cpu::search::SearchMemory;

namespace {

// The randomInt lambda captures this, so a Rig must outlive every Searcher it makes and must not
// be moved or copied while one is in use.
struct Rig {
    SearchMemory memory;
    ScriptedEvaluator eval;
    Block own = startBoard();
    std::vector<std::pair<int, int>> draws; // (lo, hi) of every random draw
    std::vector<int> script;                // answers, in order

    Searcher make()
    {
        SearchContext ctx;
        ctx.ownBoard = &own;
        ctx.memory = &memory;
        ctx.evaluator = &eval;
        ctx.randomInt = [this](int lo, int hi) {
            draws.emplace_back(lo, hi);
            // The n-th draw returns script[n-1] while the script lasts and lo after that; with
            // script {1}, the first draw gives 1 and every later draw gives its own lo.
            const int v = draws.size() <= script.size() ? script[draws.size() - 1] : lo;
            return v;
        };
        return Searcher(ctx);
    }
    // Scores by the cell of the move just played.
    void scoreByCell(std::map<int, int> scores)
    {
        // The map is copied into the closure, so a temporary can be passed. Since the context
        // points at eval, calling this again swaps the scores under a Searcher that already
        // exists.
        eval.fn = [scores](const Block &, int cell, int, int, int) {
            const auto it = scores.find(cell);
            return it == scores.end() ? 0 : it->second;
        };
    }
};

const List kStartMoves = {34, 43, 56, 65};

// Black a1, white b1, black a8, white b8, black to move: after c1 white has
// no reply but black can take b8; after c8 white has no reply and black can
// take b1.
Block passBoard()
{
    return board({"xo......", "........", "........", "........", "........", "........", "........", "xo......"});
}

} // namespace

TEST(MidgameSearch, DepthOneRootPicksFirstHighestAndDepthZeroIsTheSame)
{
    for (int depth : {1, 0}) {
        Rig rig;
        rig.scoreByCell({{34, 3}, {43, 7}, {56, 7}, {65, 1}});
        Searcher s = rig.make();
        // 43 and 56 both score 7 and 43 comes first in the list, so only a strictly higher score
        // replaces the best so far.
        EXPECT_EQ(s.MP_Tansaku(startBoard(), kStartMoves, B, depth, 0, true, 0, true, B), 43);
        EXPECT_EQ(rig.eval.calls, kStartMoves); // each move once, in list order
    }
}

TEST(MidgameSearch, EmptyRootListReturnsZeroAndEmptiesTheMemory)
{
    Rig rig;
    rig.memory.store(positionKey(startBoard(), B, B), 9);
    Searcher s = rig.make();
    EXPECT_EQ(s.MP_Tansaku(startBoard(), {}, B, 3, 0, true, 0, true, B), 0);
    EXPECT_EQ(rig.memory.size(), 0u);
}

TEST(MidgameSearch, RootWithEveryScoreAtOrBelowStartTakesTheFirstMove)
{
    Rig rig;
    // None of these scores rises above the root's start value (-1001 ties it), so no move becomes
    // best and the first listed move is returned.
    rig.scoreByCell({{34, -1001}, {43, -1200}, {56, -5000}, {65, -1001}});
    Searcher s = rig.make();
    EXPECT_EQ(s.MP_Tansaku(startBoard(), kStartMoves, B, 1, 0, true, 0, true, B), 34);
    // An unplayable cell scores -1500 and is only ever taken as that fallback.
    rig.scoreByCell({{43, 0}});
    // From the start board 11 is not playable and scores -1500, while 43 scores 0, which is above
    // the start value, so 43 wins.
    EXPECT_EQ(s.MP_Tansaku(startBoard(), {11, 43}, B, 1, 0, true, 0, true, B), 43);
    rig.scoreByCell({{43, -3000}});
    EXPECT_EQ(s.MP_Tansaku(startBoard(), {11, 43}, B, 1, 0, true, 0, true, B), 11);
}

TEST(MidgameSearch, InnerNodesCutOnlyWhenStrictlyBeyondTheBound)
{
    struct Case {
        bool maximising;
        std::map<int, int> scores;
        int result;
        std::size_t evaluated;
    };
    const Case cases[] = {
        {true, {{34, 5}, {43, 6}, {56, 9}, {65, 9}}, 6, 2},  // 6 > 5 stops
        {true, {{34, 5}, {43, 5}, {56, 5}, {65, 2}}, 5, 4},  // 5 never stops
        {false, {{34, 5}, {43, 4}, {56, 0}, {65, 0}}, 4, 2}, // 4 < 5 stops
        {false, {{34, 5}, {43, 5}, {56, 7}, {65, 8}}, 5, 4}, // equality goes on
    };
    for (const Case &c : cases) {
        Rig rig;
        rig.scoreByCell(c.scores);
        Searcher s = rig.make();
        // Here 5 is the bound and false makes this an inner node. In the first case 34 gives 5,
        // which is not beyond the bound; 43 gives 6 > 5, so the node stops with 6 after two
        // evaluations.
        EXPECT_EQ(s.MP_Tansaku(startBoard(), kStartMoves, B, 1, 0, c.maximising, 5, false, B), c.result);
        EXPECT_EQ(rig.eval.calls.size(), c.evaluated);
    }
}

TEST(MidgameSearch, APassGivesTheSameSideAnotherMoveAndStoresTheChild)
{
    Rig rig;
    // 82 + 1 is cell 83. Leaves are scored by the last move played, so a line ending on 83 gives
    // 10 and one ending on 13 gives 20.
    rig.scoreByCell({{82 + 1, 10}, {13, 20}});
    Searcher s = rig.make();
    const Block b = passBoard();
    ASSERT_EQ(legal(b, B), (List{13, 83}));
    EXPECT_EQ(s.MP_Tansaku(b, {13, 83}, B, 2, 0, true, 0, true, B), 83);
    // c1 then (white passes) c8, and c8 then c1: each evaluated as black's move.
    EXPECT_EQ(rig.eval.calls, (List{83, 13}));
    EXPECT_EQ(rig.memory.size(), 0u); // a root call leaves the memory empty

    // Inner call: both children stored under (child, mover, root).
    rig.eval.calls.clear();
    // The bound of 100000 is never passed, so nothing is cut and both children reach the memory.
    s.MP_Tansaku(b, {13, 83}, B, 2, 0, true, 100000, false, B);
    EXPECT_EQ(rig.memory.size(), 2u);
    Block afterC1 = b;
    play(afterC1, 13, B);
    int stored = 0;
    ASSERT_TRUE(rig.memory.lookup(positionKey(afterC1, B, B), stored));
    EXPECT_EQ(stored, 10);
}

TEST(MidgameSearch, AFinishedGameIsEvaluatedAtOnceAndStored)
{
    const Block b = board(
        {"xo......", "........", "........", "........", "........", "........", "........", "........"});
    Rig rig;
    rig.scoreByCell({{13, 42}});
    Searcher s = rig.make();
    // Black 13 leaves white no disc, so the game is over after one move: the leaf is evaluated at
    // once although five plies remain, and it is stored.
    EXPECT_EQ(s.MP_Tansaku(b, {13}, B, 5, 0, true, 100000, false, B), 42);
    EXPECT_EQ(rig.eval.calls, (List{13}));
    EXPECT_EQ(rig.memory.size(), 1u);
    // With one ply left the leaf is never stored.
    rig.memory.clear();
    s.MP_Tansaku(b, {13}, B, 1, 0, true, 100000, false, B);
    EXPECT_EQ(rig.memory.size(), 0u);
}

TEST(MidgameSearch, AChildInTheMemoryIsNeitherOrderedNorSearched)
{
    const Block b = passBoard();
    Block afterC1 = b;
    play(afterC1, 13, B);
    Rig rig;
    rig.scoreByCell({{83, 10}, {13, 20}});
    rig.memory.store(positionKey(afterC1, B, B), 77);
    Searcher s = rig.make();
    // The stored 77 for the c1 child beats the 20 found on c8, so 77 is the node's value and the
    // c1 subtree is never expanded.
    EXPECT_EQ(s.MP_Tansaku(b, {13, 83}, B, 2, 0, true, 100000, false, B), 77);
    EXPECT_EQ(rig.eval.calls, (List{13})); // only the c8 line was searched
    int stored = 0;
    ASSERT_TRUE(rig.memory.lookup(positionKey(afterC1, B, B), stored));
    EXPECT_EQ(stored, 77);
}

TEST(MidgameSearch, WipeOutScoresRiseOnlyThroughTheirOwnSide)
{
    Rig rig;
    rig.scoreByCell({{34, 10000}, {43, 10000}, {56, 10000}, {65, 10000}});
    Searcher s = rig.make();
    // Minimising node whose every move scores +10000: its start value stays.
    EXPECT_EQ(s.MP_TansakuKakucho(startBoard(), kStartMoves, B, 1, 0, false, -100000, false, W), 1001);
    // Maximising node keeps +10000.
    EXPECT_EQ(s.MP_TansakuKakucho(startBoard(), kStartMoves, B, 1, 0, true, 100000, false, B), 10000);
    rig.scoreByCell({{34, -10000}, {43, -10000}, {56, -10000}, {65, -10000}});
    // The maximising node starts at -1001, and -10000 can never raise it.
    EXPECT_EQ(s.MP_TansakuKakucho(startBoard(), kStartMoves, B, 1, 0, true, 100000, false, B), -1001);
}

TEST(MidgameSearch, DeepSearchesAreDeterministicAndLeaveNoEntries)
{
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        const Game g = randomPosition(seed, 40);
        const List moves = legal(g.board, g.toMove);
        int cells[2];
        std::uint64_t nodes[2];
        for (int run = 0; run < 2; ++run) {
            SearchMemory memory;
            DiscEvaluator eval;
            Block own = g.board;
            SearchContext ctx;
            ctx.ownBoard = &own;
            ctx.memory = &memory;
            ctx.evaluator = &eval;
            Searcher s(ctx);
            // Each run gets a fresh memory and evaluator, so equal cells and equal node counts
            // show that nothing hidden carries over between runs. Each root call must also leave
            // the memory empty.
            cells[run] = s.MP_Tansaku(g.board, moves, g.toMove, 5, 5, true, 0, true, g.toMove);
            nodes[run] = s.nodes();
            EXPECT_EQ(memory.size(), 0u);
        }
        EXPECT_EQ(cells[0], cells[1]);
        EXPECT_EQ(nodes[0], nodes[1]);
        EXPECT_NE(std::find(moves.begin(), moves.end(), cells[0]), moves.end());
    }
}

// Without pruning effects (depth 2, no passes in play), the search must pick
// the first move with the best two-ply minimax value.
TEST(MidgameSearch, TwoPlyRootMatchesMinimax)
{
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const Game g = randomPosition(seed * 13u, 30);
        const List moves = legal(g.board, g.toMove);
        DiscEvaluator eval;
        const auto leaf = [&](const Block &b) { return eval.basic(b, 0, 0, 2, g.toMove); };
        const auto values = rootValues(g.board, g.toMove, 2, leaf);
        const int best = *std::max_element(values.begin(), values.end());
        // Taking the first index of the maximum matches the search's rule that a later move must
        // score strictly higher to replace the best.
        const int expected = moves[std::find(values.begin(), values.end(), best) - values.begin()];
        SearchMemory memory;
        Block own = g.board;
        SearchContext ctx;
        ctx.ownBoard = &own;
        ctx.memory = &memory;
        ctx.evaluator = &eval;
        Searcher s(ctx);
        EXPECT_EQ(s.MP_Tansaku(g.board, moves, g.toMove, 2, 2, true, 0, true, g.toMove), expected) << seed;
    }
}

TEST(MidgameSearch, StopFlagAbortsTheSearch)
{
    cpu::AtomicFlag stop;
    // The flag is set before the call, so the searches throw SearchStopped instead of returning a
    // cell.
    stop = true;
    SearchMemory memory;
    DiscEvaluator eval;
    Block own = startBoard();
    SearchContext ctx;
    ctx.ownBoard = &own;
    ctx.memory = &memory;
    ctx.evaluator = &eval;
    ctx.stop = &stop;
    Searcher s(ctx);
    EXPECT_THROW(s.MP_Tansaku(startBoard(), kStartMoves, B, 4, 0, true, 0, true, B), cpu::search::SearchStopped);
    int tally = 0;
    bool win = false;
    const Game g = randomPosition(3, 10);
    EXPECT_THROW(
        s.MP_TansakuHissyo(g.board, legal(g.board, g.toMove), g.toMove, 10, 0, true, 0, true, g.toMove, tally, win),
        cpu::search::SearchStopped);
}

// ---- Orderings.

TEST(MoveOrdering, EmptyInputRunsNothingAndKeepsTheMemory)
{
    Rig rig;
    rig.memory.store(positionKey(startBoard(), B, B), 1);
    Searcher s = rig.make();
    List out = {99};
    // The output is filled with 99 beforehand to show that empty input still clears it. The memory
    // entry survives, so an empty input returns before the memory is emptied.
    s.MP_AsaiTansaku({}, out, B, true, 1);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(rig.eval.calls.empty());
    EXPECT_EQ(rig.memory.size(), 1u);
}

TEST(MoveOrdering, OneMoveComesBackAndTheMemoryIsEmptied)
{
    Rig rig;
    rig.memory.store(positionKey(startBoard(), B, B), 1);
    Searcher s = rig.make();
    List out;
    // A single move comes back as it is, but the memory is emptied all the same.
    s.MP_AsaiTansaku({43}, out, B, true, 1);
    EXPECT_EQ(out, (List{43}));
    EXPECT_EQ(rig.memory.size(), 0u);
}

TEST(MoveOrdering, StableByScoreWithEverythingAtOrBelowStartEqual)
{
    struct Case {
        std::map<int, int> scores;
        List in;
        bool descending;
        List out;
    };
    // -1200 and -1500 count as equal to the start value, so 34 and 43 keep their input order
    // behind 56. Ascending output is the descending output reversed: scores 1, 9, 1, 9 give 43,
    // 65, 34, 56 descending and 56, 34, 65, 43 ascending.
    const Case cases[] = {
        {{}, kStartMoves, true, kStartMoves},
        {{}, kStartMoves, false, {65, 56, 43, 34}},
        {{{34, -1200}, {43, -1500}, {56, 40}}, {34, 43, 56}, true, {56, 34, 43}},
        {{{34, 1}, {43, 9}, {56, 1}, {65, 9}}, kStartMoves, true, {43, 65, 34, 56}},
        {{{34, 1}, {43, 9}, {56, 1}, {65, 9}}, kStartMoves, false, {56, 34, 65, 43}},
    };
    for (const Case &c : cases) {
        for (int depth : {1, 2}) {
            Rig rig;
            rig.scoreByCell(c.scores);
            Searcher s = rig.make();
            List out;
            // Depth 2 scores the replies; give them all the same value so the
            // order still comes from the scripted first moves... by making the
            // evaluator ignore the reply and look at the first move instead.
            if (depth == 2) {
                const auto scores = c.scores;
                // The scored cells are walked in ascending order, and the score of the first one
                // black holds on the leaf board is returned, so the reply does not change the
                // score.
                rig.eval.fn = [scores](const Block &b, int, int, int, int) {
                    for (const auto &[cell, v] : scores)
                        if (b[cell] == B)
                            return v;
                    return 0;
                };
            }
            s.MP_AsaiTansaku(c.in, out, B, c.descending, depth);
            EXPECT_EQ(out, c.out) << "depth " << depth;
            EXPECT_EQ(rig.memory.size(), 0u);
        }
    }
}

TEST(MoveOrdering, SameVectorAsInputAndOutput)
{
    Rig rig;
    rig.scoreByCell({{65, 5}});
    Searcher s = rig.make();
    List list = kStartMoves;
    // Input and output are the same vector: 65, the only scored move, moves to the front and the
    // others keep their order.
    s.MP_AsaiTansaku(list, list, B, true, 1);
    EXPECT_EQ(list, (List{65, 34, 43, 56}));
    // Ascending at depth 1 with every score at or below the start reverses the list, giving 56,
    // 43, 34, 65.
    s.MP_AsaiTansakuKakucho(startBoard(), list, list, B, false, 1, 5);
    EXPECT_EQ(list, (List{56, 43, 34, 65}));
    // The reply-count ordering leaves this list as it is.
    s.MP_Asaitansaku2(startBoard(), list, list, B, true, 1);
    EXPECT_EQ(list, (List{56, 43, 34, 65}));
}

TEST(MoveOrdering, ReplyCountPutsOpponentPassesFirst)
{
    int seen = 0;
    for (std::uint32_t seed = 1; seed < 300; ++seed) {
        const Game g = randomPosition(seed, 8);
        const List moves = legal(g.board, g.toMove);
        List first, rest;
        for (int m : moves) {
            Block c = g.board;
            play(c, m, g.toMove);
            (legal(c, other(g.toMove)).empty() ? first : rest).push_back(m);
        }
        if (!first.empty() && !rest.empty())
            ++seen;
        List expected = first;
        expected.insert(expected.end(), rest.begin(), rest.end());
        Rig rig;
        Searcher s = rig.make();
        List out;
        s.MP_Asaitansaku2(g.board, moves, out, g.toMove, true, 1);
        EXPECT_EQ(out, expected);
        s.MP_Asaitansaku2(g.board, moves, out, g.toMove, false, 1);
        EXPECT_EQ(out, List(expected.rbegin(), expected.rend()));
        // MP_AsaiTansaku3 returns the front of the same descending ordering.
        EXPECT_EQ(s.MP_AsaiTansaku3(g.board, moves, g.toMove, 1, 3, true, 0, true, g.toMove), expected.front());
    }
    // At least a few positions must mix both groups, or the ordering is never really tested.
    EXPECT_GT(seen, 3);
}

TEST(MoveOrdering, ReplyScoreIsTenMinusTenPerReply)
{
    const Block b = startBoard();
    // From the start board white has 4 moves, giving 10 - 40 = -30. In passBoard white has none,
    // giving 10.
    EXPECT_EQ(Searcher::MP_BanmenHyoka5(b, 0, 0, 3, B), 10 - 10 * 4); // white has 4 moves
    EXPECT_EQ(Searcher::MP_BanmenHyoka5(passBoard(), 0, 0, 3, B), 10 - 10 * 0);
}

// ---- The search of levels 6 to 8.

TEST(RandomTieSearch, OneMoveAndEmptyList)
{
    Rig rig;
    Searcher s = rig.make();
    std::int64_t sum = 0;
    // sum is passed by reference, and the tests below keep adding to it across calls without
    // resetting it.
    EXPECT_EQ(s.MP_TansakuSTD(startBoard(), {43}, B, 3, 1, true, 0, true, B, sum, 1), 43);
    EXPECT_EQ(s.MP_TansakuSTD(startBoard(), {}, B, 3, 1, true, 0, true, B, sum, 1), 0);
}

TEST(RandomTieSearch, TiesGoToTheLargestSubtreeSumThenTheEarliest)
{
    const Block b = startBoard();
    // Every black first move gets the value 0 from its smallest white reply;
    // the other replies score their own cell number, so the subtree sums differ.
    std::set<int> zero;
    std::map<int, int> sums;
    for (int m : kStartMoves) {
        Block c = b;
        play(c, m, B);
        const List replies = legal(c, W);
        // The first reply in each list scores 0, so every black move has the minimax value 0 and
        // only the subtree sums can separate them.
        zero.insert(replies.front());
    }
    for (int m : kStartMoves) {
        Block c = b;
        play(c, m, B);
        for (int r : legal(c, W))
            sums[m] += zero.count(r) ? 0 : r;
    }
    int expected = kStartMoves.front();
    // Only a strictly larger sum replaces the candidate, so on equal sums the earliest move stays.
    for (int m : kStartMoves)
        if (sums[m] > sums[expected])
            expected = m;

    Rig rig;
    rig.eval.fn = [zero](const Block &, int cell, int, int, int) { return zero.count(cell) ? 0 : cell; };
    Searcher s = rig.make();
    std::int64_t sum = 0;
    EXPECT_EQ(s.MP_TansakuSTD(b, kStartMoves, B, 2, 1, true, 0, true, B, sum, 0), expected);
    EXPECT_TRUE(rig.draws.empty());   // chance 0 draws nothing
    // This depth-2 root call stores its four children and does not empty the memory afterwards.
    EXPECT_EQ(rig.memory.size(), 4u); // never emptied by this search

    // Equal sums (one ply: the sum is the score) go to the earliest.
    rig.scoreByCell({});
    EXPECT_EQ(s.MP_TansakuSTD(b, kStartMoves, B, 1, 1, true, 0, true, B, sum, 0), 34);
}

TEST(RandomTieSearch, ChanceOneDrawsACoinThenATiedMove)
{
    Rig rig;
    rig.scoreByCell({{34, 1}, {43, 5}, {56, 5}, {65, 5}});
    // The first draw, over 0..1, returns 1 and chooses the random pick. The second, over 0..2,
    // indexes the tied moves 43, 56, 65 and takes 65.
    rig.script = {1, 2}; // coin says random, then the third tied move
    Searcher s = rig.make();
    std::int64_t sum = 0;
    EXPECT_EQ(s.MP_TansakuSTD(startBoard(), kStartMoves, B, 1, 1, true, 0, true, B, sum, 1), 65);
    EXPECT_EQ(rig.draws, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}}));

    Rig other;
    other.scoreByCell({{34, 1}, {43, 5}, {56, 5}, {65, 5}});
    other.script = {0}; // coin says subtree sums: equal, so the first tied
    Searcher s2 = other.make();
    // At one ply each subtree sum is just the move's score, so the tied moves have equal sums and
    // the earliest, 43, is returned after one draw.
    EXPECT_EQ(s2.MP_TansakuSTD(startBoard(), kStartMoves, B, 1, 1, true, 0, true, B, sum, 1), 43);
    EXPECT_EQ(other.draws.size(), 1u);
}

TEST(RandomTieSearch, Rand3IsOneInNPlusOne)
{
    Rig rig;
    rig.script = {1, 0, 2};
    Searcher s = rig.make();
    // An argument of 0 returns false without drawing anything.
    EXPECT_FALSE(s.MP_Rand3(0));
    EXPECT_TRUE(rig.draws.empty());
    EXPECT_TRUE(s.MP_Rand3(1));
    EXPECT_FALSE(s.MP_Rand3(1));
    EXPECT_FALSE(s.MP_Rand3(3));
    // The draw for 3 spans 0..3, which is n + 1 outcomes.
    EXPECT_EQ(rig.draws.back(), (std::pair<int, int>{0, 3}));
}

TEST(RandomTieSearch, WipeOutScoresReplaceTheStartValues)
{
    Rig rig;
    rig.scoreByCell({{34, -10000}, {43, -10000}, {56, -10000}, {65, -10000}});
    Searcher s = rig.make();
    std::int64_t sum = 0;
    // -10000 beats the -10001 start, so there is a best and it is a real move.
    EXPECT_EQ(s.MP_TansakuSTD(startBoard(), kStartMoves, B, 1, 1, true, 0, true, B, sum, 0), 34);
    rig.scoreByCell({{56, 10000}});
    // 56 scores 10000 and the others score 0, so 56 is the unique best.
    EXPECT_EQ(s.MP_TansakuSTD(startBoard(), kStartMoves, B, 1, 1, true, 0, true, B, sum, 0), 56);
}

TEST(RandomTieSearch, InnerNodeCutsOnlyBeyondTheBound)
{
    Rig rig;
    rig.scoreByCell({{34, 5}, {43, 5}, {56, 6}, {65, 9}});
    Searcher s = rig.make();
    std::int64_t sum = 0;
    // Scores 5, 5, 6: only 6 is beyond the bound of 5, so the node stops after three evaluations
    // and 65 is never scored.
    EXPECT_EQ(s.MP_TansakuSTD(startBoard(), kStartMoves, B, 1, 1, true, 5, false, B, sum, 0), 6);
    EXPECT_EQ(rig.eval.calls.size(), 3u);
    EXPECT_EQ(sum, 16); // every move score tried is added
}
