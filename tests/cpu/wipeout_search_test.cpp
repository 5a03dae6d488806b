/*
 * Tests the engine's wipe-out search against a brute-force solver that uses the same leaf value
 * and pass rule. Three calls are covered: MP_TansakuZenmetu, the fallback
 * MP_TansakuZenmetuOkerubasyo and the guard MP_TansakuZenmetuCheck. Positions come from
 * sparsePositions, seeded so each run sees the same boards. Each case builds a fresh Searcher from
 * a SolverRig, often with its memory off. It then compares the chosen cell, the win or found flag,
 * the logged lines and what the memory holds.
 */
#include <gtest/gtest.h>

#include "search_fixtures.h"

using namespace search_fixtures;
using cpu::search::SearchContext;
using cpu::search::Searcher;
using cpu::search::SearchMemory;

namespace {

// Matches the engine's leaf value. Root with no discs gives -1000, and this is checked first. The
// opponent with none gives 1000. Otherwise the value is minus the opponent's disc count, so only a
// wipe-out scores 1 or more.
int wipeLeaf(const Block &b, int root)
{
    if (count(b, root) == 0)
        return -1000;
    if (count(b, other(root)) == 0)
        return 1000;
    return -count(b, other(root));
}

// Brute force: can `root`, with `mover` to move (maximising when mover is
// root), force within `depth` plies a position where the other side has no
// disc? Same pass rule as the engine.
bool forces(const Block &b, int mover, int depth, int root)
{
    // On the root's turn one winning move is enough. On the opponent's turn every reply must still
    // lead to the goal.
    const bool maximising = mover == root;
    for (int m : legal(b, mover)) {
        Block c = b;
        play(c, m, mover);
        bool goal;
        // The last ply, or a position where neither side can move, is scored as a leaf. Otherwise
        // the opponent moves next, or the same side again when the opponent must pass, and either
        // way one ply is used.
        if (depth <= 1)
            goal = wipeLeaf(c, root) >= 1;
        else if (!legal(c, other(mover)).empty())
            goal = forces(c, other(mover), depth - 1, root);
        else if (!legal(c, mover).empty())
            goal = forces(c, mover, depth - 1, root);
        else
            goal = wipeLeaf(c, root) >= 1;
        if (maximising && goal)
            return true;
        if (!maximising && !goal)
            return false;
    }
    // Reached when no move settled it, so the root's turn without a winning move gives false and
    // the opponent's turn without a refutation gives true. If the mover has no move at all, the
    // root's turn gives false and the opponent's turn gives true.
    return !maximising;
}

// Sparse boards (a few discs of one side among more of the other, around
// the centre), where forced wipe-outs within a few plies are common.
std::vector<Game> sparsePositions(int wanted, std::uint32_t seed)
{
    std::vector<Game> out;
    std::mt19937 rng(seed);
    while (static_cast<int>(out.size()) < wanted) {
        Block b = board(
            {"........", "........", "........", "........", "........", "........", "........", "........"});
        // One to three discs of one colour and three to seven of the other.
        const int few = 1 + static_cast<int>(rng() % 3), many = 3 + static_cast<int>(rng() % 5);
        const int fewColour = 1 + static_cast<int>(rng() % 2);
        for (int placed = 0; placed < few + many;) {
            // Rows and columns 2 to 7 of the ten-wide grid, the 6x6 square around the centre.
            const int cell = (2 + static_cast<int>(rng() % 6)) * 10 + 2 + static_cast<int>(rng() % 6);
            // An occupied cell is drawn again without counting, so exactly few plus many discs are
            // placed.
            if (b[cell] != 0)
                continue;
            b[cell] = static_cast<std::uint8_t>(placed < few ? fewColour : other(fewColour));
            ++placed;
        }
        const int toMove = 1 + static_cast<int>(rng() % 2);
        // Positions where the side to move has no move are dropped, so every list handed to the
        // engine is non-empty.
        if (!legal(b, toMove).empty())
            out.push_back(Game{b, toMove});
    }
    return out;
}

} // namespace

TEST(WipeOutSearch, LeafValuesAndStoneCount)
{
    const Block none = board(
        {"........", "........", "........", "...oo...", "...oo...", "........", "........", "........"});
    EXPECT_EQ(Searcher::MP_BanmenHyokaZenmetu(none, 0, 0, 0, B), -1000); // root colour gone: tested first
    EXPECT_EQ(Searcher::MP_BanmenHyokaZenmetu(none, 0, 0, 0, W), 1000);
    // With both colours present the value is minus the opponent's count: white's two discs on the
    // start board give -2.
    EXPECT_EQ(Searcher::MP_BanmenHyokaZenmetu(startBoard(), 0, 0, 0, B), -2);
    EXPECT_EQ(Searcher::MP_StoneCount2(none, B), 0);
    EXPECT_EQ(Searcher::MP_StoneCount2(none, W), 4);
    EXPECT_EQ(Searcher::MP_StoneCount2(none, 255), 36);
}

TEST(WipeOutSearch, AgreesWithBruteForceWithinSixPlies)
{
    int wins = 0;
    for (const Game &g : sparsePositions(150, 1)) {
        const List moves = legal(g.board, g.toMove);
        const bool expected = forces(g.board, g.toMove, 6, g.toMove);
        SolverRig rig;
        // With the memory off, the search's answer rests on this position alone and can be
        // compared with brute force.
        rig.memory.setEnabled(false);
        Searcher s = rig.make();
        int tally = 0;
        // The flag starts opposite to the expected answer, so the check below passes only if the
        // search writes it.
        bool win = !expected;
        const int cell = s.MP_TansakuZenmetu(g.board, moves, g.toMove, 6, 0, true, 0, true, g.toMove, tally, win);
        EXPECT_EQ(win, expected);
        if (expected) {
            ++wins;
            Block c = g.board;
            play(c, cell, g.toMove);
            // After the chosen cell, the brute force is re-run with five plies under the same pass
            // rule. A winning search must pick a move that keeps the wipe-out forced.
            const bool stillForces = legal(c, other(g.toMove)).empty()
                                         ? (legal(c, g.toMove).empty() ? wipeLeaf(c, g.toMove) >= 1
                                                                       : forces(c, g.toMove, 5, g.toMove))
                                         : forces(c, other(g.toMove), 5, g.toMove);
            EXPECT_TRUE(stillForces);
        } else {
            // Without a forced wipe-out the cell only has to be one of the legal moves.
            EXPECT_NE(std::find(moves.begin(), moves.end(), cell), moves.end());
        }
        EXPECT_TRUE(rig.lines.empty()); // this search writes no lines
    }
    // Guards against a sample so poor that the winning branch is barely exercised.
    EXPECT_GT(wins, 3);
}

TEST(WipeOutSearch, NoForcedWipeOutAndNoPositiveTallyGivesTheCallersFirstMove)
{
    // Mid-game positions: nobody is wiped out in two plies, and every leaf is
    // negative, so no tally is positive.
    for (std::uint32_t seed = 1; seed < 20; ++seed) {
        const Game g = randomPosition(seed, 30);
        const List moves = legal(g.board, g.toMove);
        SolverRig rig;
        Searcher s = rig.make();
        int tally = 0;
        bool win = true;
        // Without a forced wipe-out or a positive tally, the search returns the first cell of the
        // list it was given and clears win.
        EXPECT_EQ(s.MP_TansakuZenmetu(g.board, moves, g.toMove, 2, 0, true, 0, true, g.toMove, tally, win), moves[0]);
        EXPECT_FALSE(win);
    }
}

TEST(WipeOutSearch, TimeOutReturnsAtOnceAndLeavesTheFlag)
{
    SolverRig rig;
    rig.timeOut = true;
    Searcher s = rig.make();
    int tally = 0;
    bool win = true;
    // With the rig's timeout set, both searches return 0 at once and leave win as it was.
    EXPECT_EQ(s.MP_TansakuZenmetu(startBoard(), {34, 43, 56, 65}, B, 6, 0, true, 0, true, B, tally, win), 0);
    EXPECT_TRUE(win);
    EXPECT_EQ(s.MP_TansakuZenmetuOkerubasyo(startBoard(), {34, 43, 56, 65}, B, 6, 0, true, 0, true, B, tally, win), 0);
}

TEST(WipeOutGuard, OneMoveListIsLeftAloneEvenWhenItLosesEverything)
{
    SolverRig rig;
    Searcher s = rig.make();
    List moves = {43};
    // A one-move list comes back unchanged with false, and no node is visited.
    EXPECT_FALSE(s.MP_TansakuZenmetuCheck(startBoard(), moves, B, 6, 0, true, 0, true, B));
    EXPECT_EQ(moves, (List{43}));
    EXPECT_EQ(s.nodes(), 0u);
}

// The guard keeps a move only when the opponent has a reply after it and
// cannot force the player's wipe-out within six plies from there.
TEST(WipeOutGuard, DropsExactlyTheMovesAfterWhichTheOpponentForcesAWipeOut)
{
    int dropping = 0, gaveUp = 0;
    for (const Game &g : sparsePositions(150, 2)) {
        const int side = g.toMove, opp = other(side);
        List moves = legal(g.board, side);
        if (moves.size() < 2)
            continue;
        List safe;
        bool droppedForWipeOut = false;
        for (int m : moves) {
            Block c = g.board;
            play(c, m, side);
            // A move after which the opponent has no reply is neither kept as safe nor counts as
            // dropped.
            if (legal(c, opp).empty())
                continue;
            if (forces(c, opp, 6, opp))
                droppedForWipeOut = true;
            else
                safe.push_back(m);
        }
        SolverRig rig;
        rig.own = g.board;
        rig.memory.setEnabled(false);
        Searcher s = rig.make();
        List guarded = moves;
        const bool result = s.MP_TansakuZenmetuCheck(g.board, guarded, side, 6, 0, true, 0, true, side);
        EXPECT_EQ(result, droppedForWipeOut);
        // When some move is safe, the guard cuts the list to exactly those moves in their order
        // and logs nothing. When none is, it logs its give-up line and leaves a single original
        // move.
        if (!safe.empty()) {
            EXPECT_EQ(guarded, safe);
            EXPECT_TRUE(rig.lines.empty());
            if (droppedForWipeOut)
                ++dropping;
        } else {
            ++gaveUp;
            ASSERT_FALSE(rig.lines.empty());
            EXPECT_EQ(rig.lines.front(), "Zenmetu あきらめたよ");
            ASSERT_EQ(guarded.size(), 1u);
            EXPECT_NE(std::find(moves.begin(), moves.end(), guarded[0]), moves.end());
        }
    }
    // Both branches must occur in the sample, or the test proves little.
    EXPECT_GT(dropping, 0);
    EXPECT_GT(gaveUp, 0);
}

TEST(WipeOutGuard, FallbackTakesAMoveThatWipesTheOpponentOutAndLogsIt)
{
    int seen = 0;
    for (const Game &g : sparsePositions(150, 3)) {
        const int side = g.toMove;
        const List moves = legal(g.board, side);
        // Index of the first move after which `side` forces the opponent's wipe-out.
        int first = -1;
        // Uses the same pass rule as forces, with five plies after the move, and stops at the
        // first index that forces the wipe-out.
        for (std::size_t i = 0; i < moves.size() && first < 0; ++i) {
            Block c = g.board;
            play(c, moves[i], side);
            bool f;
            if (!legal(c, other(side)).empty())
                f = forces(c, other(side), 5, side);
            else if (!legal(c, side).empty())
                f = forces(c, side, 5, side);
            else
                f = wipeLeaf(c, side) >= 1;
            if (f)
                first = static_cast<int>(i);
        }
        SolverRig rig;
        rig.own = g.board;
        rig.memory.setEnabled(false);
        Searcher s = rig.make();
        int tally = 0;
        // As above, found starts opposite to the expected value.
        bool found = first < 0;
        const int cell = s.MP_TansakuZenmetuOkerubasyo(g.board, moves, side, 6, 0, true, 0, true, side, tally, found);
        EXPECT_EQ(found, first >= 0);
        if (first >= 0) {
            ++seen;
            EXPECT_EQ(cell, moves[first]);
            ASSERT_EQ(rig.lines.size(), 1u);
            // The line carries the chosen index and the list's last index: the third of five moves
            // gives "Zenmetu Lose2/4".
            EXPECT_EQ(rig.lines[0], "Zenmetu Lose" + std::to_string(first) + "/" + std::to_string(moves.size() - 1));
        } else {
            EXPECT_NE(std::find(moves.begin(), moves.end(), cell), moves.end());
            EXPECT_TRUE(rig.lines.empty());
        }
    }
    EXPECT_GT(seen, 0);
}

TEST(WipeOutGuard, LeavesItsEntriesInTheMemory)
{
    // The memory stays on here, and any guard call that stores something passes the test at once.
    for (const Game &g : sparsePositions(40, 4)) {
        SolverRig rig;
        rig.own = g.board;
        Searcher s = rig.make();
        List moves = legal(g.board, g.toMove);
        if (moves.size() < 2)
            continue;
        s.MP_TansakuZenmetuCheck(g.board, moves, g.toMove, 6, 0, true, 0, true, g.toMove);
        if (rig.memory.size() > 0)
            return;
    }
    FAIL() << "no guard call stored anything";
}
