/*
 * Tests PlayerSearch, which runs the search routines on a ReversiCPU player through ps->. Its leaf
 * values come from the player's MP_BanmenHyoka, and it draws from the player's generator. It reads
 * the player's p_TimeOutCheck, writes to an optional log callback, and throws SearchStopped when
 * the given stop flag is set. Ordinary searches leave the player's p_KiokuBan empty, while the
 * exhaustive solver's entries stay.
 */
#include <gtest/gtest.h>

#include "cpu/player_search.h"
#include "cpu_test_util.h"
#include "search_fixtures.h"

using cpu::search::PlayerSearch;
using search_fixtures::Block;
using search_fixtures::List;

namespace {
const List kStartMoves = {34, 43, 56, 65};
}

TEST(PlayerSearch, LeavesAreThePlayersOwnEvaluations)
{
    cputest::ScriptedPlayer p;
    for (int mode : {0, 1, 5, 9}) {
        PlayerSearch ps(p.cpu);
        int best = -100000, expected = 0;
        for (int m : kStartMoves) {
            Block child = p.cpu.p_BanM;
            search_fixtures::play(child, m, cpu::kBlack);
            const int v = p.cpu.MP_BanmenHyoka(child, m, cpu::kBlack, mode, cpu::kBlack);
            // Strict > keeps the first start move among equal evaluations, so the depth-1 search
            // must break ties the same way.
            if (v > best)
                best = v, expected = m;
        }
        EXPECT_EQ(ps->MP_Tansaku(p.cpu.p_BanM, kStartMoves, cpu::kBlack, 1, mode, true, 0, true, cpu::kBlack),
                  expected);
        EXPECT_TRUE(p.cpu.p_KiokuBan.empty());
    }
    // A deeper search on the player's memory runs and leaves it empty.
    PlayerSearch ps(p.cpu);
    const int cell = ps->MP_TansakuKakucho(p.cpu.p_BanM, kStartMoves, cpu::kBlack, 4, 5, true, 0, true, cpu::kBlack);
    EXPECT_NE(std::find(kStartMoves.begin(), kStartMoves.end(), cell), kStartMoves.end());
    EXPECT_TRUE(p.cpu.p_KiokuBan.empty());
}

TEST(PlayerSearch, ReadsThePlayersTimeOutFlagAndWritesToTheGivenLog)
{
    cputest::ScriptedPlayer p;
    const search_fixtures::Game g = search_fixtures::randomPosition(11, 9);
    p.cpu.p_BanM = g.board;
    std::vector<std::string> lines;
    PlayerSearch ps(p.cpu, nullptr, [&](const std::string &l) { lines.push_back(l); });
    const List moves = search_fixtures::legal(g.board, g.toMove);
    // One exhaustive solve writes exactly one line to the given log.
    ps->MP_TansakuKanzen(g.board, moves, g.toMove, 9, 0, true, 0, true, g.toMove);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GT(p.cpu.p_KiokuBan.size(), 0u); // the solver's entries stay

    // With the time-out flag already set, the win search returns 0 and logs nothing.
    p.cpu.p_TimeOutCheck = true;
    int tally = 0;
    bool win = false;
    EXPECT_EQ(ps->MP_TansakuHissyo(g.board, moves, g.toMove, 9, 0, true, 0, true, g.toMove, tally, win), 0);
    EXPECT_EQ(lines.size(), 1u);
}

TEST(PlayerSearch, DrawsFromThePlayersGenerator)
{
    cputest::ScriptedPlayer p;
    p.rng->ints = {1, 2};
    PlayerSearch ps(p.cpu);
    // Draws over 0..1 and gets the scripted 1. The book move then draws over 0..3 and gets 2,
    // which is cell 56.
    EXPECT_TRUE(ps->MP_Rand3(1));                                                // the random-tie search's coin
    EXPECT_EQ(cpu::search::playerBookMove(p.cpu, kStartMoves, cpu::kBlack), 56); // first-move rule
    EXPECT_EQ(p.rng->intDraws, (std::vector<std::pair<int, int>>{{0, 1}, {0, 3}}));
}

TEST(PlayerSearch, StopFlagEndsASearchWithAnException)
{
    cputest::ScriptedPlayer p;
    cpu::AtomicFlag stop;
    // The flag is set before the search starts, so the search throws instead of returning a move.
    stop = true;
    PlayerSearch ps(p.cpu, &stop);
    EXPECT_THROW(ps->MP_Tansaku(p.cpu.p_BanM, kStartMoves, cpu::kBlack, 3, 5, true, 0, true, cpu::kBlack),
                 cpu::search::SearchStopped);
}
