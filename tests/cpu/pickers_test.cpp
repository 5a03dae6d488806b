/*
 * Tests the computer player's random helpers and its three move pickers. The random-choice tests
 * use a scripted generator to check which ranges are drawn, and that copies of a player share one
 * generator; the seeded generator must be roughly uniform and reproducible. The main test plays 60
 * random games and, at every position, runs each picker against referencePick, a plain
 * reimplementation on refmover grids. It requires the same move, the same sequence of draw ranges
 * and an unchanged board. Both sides answer every draw with its upper end, so ties resolve
 * identically.
 */
#include "cpu_test_util.h"
#include "reference_mover.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace cpu;
using cputest::boardWith;
using cputest::ScriptedPlayer;
using cputest::ScriptedRandom;

// ---- Random choice ------------------------------------------------------------

TEST(CpuRandomChoice, DrawsOneIndexOverTheWholeList)
{
    ScriptedPlayer s;
    const MoveList one{42};
    // Even a one-element list makes a draw, over (0, 0), as the recorded ranges show.
    EXPECT_EQ(s.cpu.MP_Rand(one), 0);
    const MoveList five{11, 12, 13, 14, 15};
    s.rng->ints = {4};
    EXPECT_EQ(s.cpu.MP_Rand(five), 4);
    EXPECT_EQ(s.rng->intDraws, (std::vector<std::pair<int, int>>{{0, 0}, {0, 4}}));
    EXPECT_EQ(five, (MoveList{11, 12, 13, 14, 15}));
    // An empty list gives -1 without a draw.
    EXPECT_EQ(s.cpu.MP_Rand(MoveList{}), -1);
    EXPECT_EQ(s.rng->intDraws.size(), 2u);
    // MP_Rand2 draws over 0..1 and is true when the draw is 1.
    s.rng->ints = {1, 0};
    EXPECT_TRUE(s.cpu.MP_Rand2());
    EXPECT_FALSE(s.cpu.MP_Rand2());
    EXPECT_EQ(s.rng->intDraws.back(), (std::pair<int, int>{0, 1}));
}

TEST(CpuRandomChoice, DefaultGeneratorIsUniformAndSeedable)
{
    ReversiCPU p(std::make_shared<SeededCpuRandom>(99));
    const MoveList list{1, 2, 3, 4, 5, 6};
    std::map<int, int> seen;
    for (int i = 0; i < 6000; ++i)
        ++seen[p.MP_Rand(list)];
    ASSERT_EQ(seen.size(), 6u);
    for (auto [index, count] : seen) {
        EXPECT_GE(index, 0);
        EXPECT_LE(index, 5);
        // 6000 draws over six indices expect 1000 each. The 800–1200 band allows sampling spread.
        EXPECT_GT(count, 800);
        EXPECT_LT(count, 1200);
    }
    SeededCpuRandom a(7), b(7);
    for (int i = 0; i < 20; ++i) {
        const double r = a.real();
        EXPECT_EQ(r, b.real());
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
        EXPECT_EQ(a.inRange(-3, 3), b.inRange(-3, 3));
    }
    EXPECT_EQ(a.inRange(5, 5), 5);
    // When lo is not below hi, inRange returns lo.
    EXPECT_EQ(a.inRange(5, 2), 5);
}

TEST(CpuRandomChoice, CopiesShareTheGenerator)
{
    ScriptedPlayer s;
    // The copy's draw shows up in the original's recorder, so copies share one generator object
    // rather than cloning it.
    ReversiCPU copy = s.cpu;
    s.rng->ints = {3};
    EXPECT_EQ(copy.MP_Rand(MoveList{1, 2, 3, 4}), 3);
    EXPECT_EQ(s.rng->intDraws.size(), 1u);
}

// ---- Helpers of the pickers ------------------------------------------------------

TEST(CpuPickers, CommonElements)
{
    struct Case {
        MoveList first, second, before, after;
    } cases[] = {
        {{3, 5, 7}, {5, 9}, {}, {5}},
        {{5, 9}, {3, 5, 7}, {}, {5}},
        {{}, {}, {}, {}},
        {{1, 2, 3}, {3, 2, 1}, {8}, {8, 1, 2, 3}}, // equal lengths: order of the first
        {{4}, {9, 4, 2}, {}, {4}},
    };
    // MP_Kyotukazu appends to the list it is given and keeps what is already there, as the {8}
    // case shows.
    for (auto &c : cases) {
        MoveList common = c.before;
        ReversiCPU::MP_Kyotukazu(c.first, c.second, common);
        EXPECT_EQ(common, c.after);
    }
}

TEST(CpuPickers, NeighbourCheckSkipsTheExcludedCellAndCountsOccupiedOnes)
{
    ScriptedPlayer s;
    // White captures from 35 (south: 45 black, 55 white) at the start.
    EXPECT_TRUE(s.cpu.MP_8houkouCheck(45, 0, 1)); // neighbour 35 (north)
    s.cpu.p_BanM = boardWith({55}, {45});
    // The arguments are cell, excluded neighbour and colour. Per the comments, 55 is white and 45
    // black.
    EXPECT_TRUE(s.cpu.MP_8houkouCheck(36, 0, 1));   // 35 captures south
    EXPECT_FALSE(s.cpu.MP_8houkouCheck(36, 35, 1)); // 35 excluded
    // An occupied neighbour counts when a walk from it captures.
    s.cpu.p_BanM = boardWith({55, 35}, {45});
    EXPECT_TRUE(s.cpu.MP_8houkouCheck(36, 0, 1));
}

// ---- The pickers against a plain reference ------------------------------------------

namespace {

enum class Kind { Fewest, Balanced, FollowUp };

// Records the ranges asked for and answers with the upper end, so the
// reference sees the same choice.
struct RefDraws {
    std::vector<std::pair<int, int>> draws;
    // Always returns n-1, the upper end of 0..n-1, so it matches the Upper generator in the main
    // test.
    int draw(int n)
    {
        draws.emplace_back(0, n - 1);
        return n - 1;
    }
};

// True when no eight-neighbour of a flipped disc, other than the placed cell, is a square where
// colour can capture on judgedOn.
bool quietAfter(const refmover::Grid &judgedOn, const std::vector<int> &turned, int placed, int colour)
{
    for (int t : turned)
        for (int d = 0; d < 8; ++d) {
            const int n = t + refmover::kDr[d] * 10 + refmover::kDc[d];
            if (n != placed && n >= 0 && n < 100 && refmover::canCapture(judgedOn, n, colour))
                return false;
        }
    return true;
}

int referencePick(const Board &board, const MoveList &moves, int colour, Kind kind, RefDraws &rng)
{
    const int opp = opponentOf(colour);
    // Balanced and FollowUp return a lone candidate untried; Fewest still evaluates it and draws
    // over one.
    if (kind != Kind::Fewest && moves.size() == 1)
        return moves[0];
    const refmover::Grid before = refmover::fromBoard(board);
    std::vector<int> oppFig, ownFig, mark;
    for (int cand : moves) {
        refmover::Grid g = before;
        const std::vector<int> turned = refmover::play(g, cand, colour);
        const bool played = !turned.empty();
        // Candidates are taken in list order, so the first quiet candidate wins without any draw.
        // A candidate that turns nothing has no flipped discs and so passes this test.
        if (kind != Kind::Fewest && quietAfter(before, turned, cand, opp))
            return cand;
        int m = 0;
        // m ends as the last follow-up move of colour whose flips are quiet for colour. g2 is not
        // reset between follow-ups.
        if (kind == Kind::FollowUp) {
            refmover::Grid g2 = g;
            for (int f : refmover::legalMoves(g, colour)) {
                const auto t2 = refmover::play(g2, f, colour);
                if (quietAfter(g2, t2, f, colour))
                    m = f;
            }
        }
        if (!played)
            return -1;
        // A candidate that leaves the opponent no reply is returned at once.
        if (refmover::replyCount(g, opp) == 0)
            return cand;
        // Figures are reply counts minus one, so a side with no replies scores -1.
        oppFig.push_back(refmover::replyCount(g, opp) - 1);
        ownFig.push_back(refmover::replyCount(g, colour) - 1);
        mark.push_back(m);
    }
    const int n = static_cast<int>(moves.size());
    const int fewestValue = *std::min_element(oppFig.begin(), oppFig.end());
    std::vector<int> fewest, most, common;
    for (int i = 0; i < n; ++i)
        if (oppFig[i] == fewestValue)
            fewest.push_back(i);
    if (kind == Kind::Fewest)
        return moves[fewest[rng.draw(static_cast<int>(fewest.size()))]];
    const int mostValue = *std::max_element(ownFig.begin(), ownFig.end());
    // If every ownFig is -1, the most list stays empty, so common is empty too.
    for (int i = 0; i < n; ++i)
        if (ownFig[i] == mostValue && mostValue >= 0)
            most.push_back(i);
    // Walks the longer list, or fewest on equal lengths, matching MP_Kyotukazu's order.
    for (int i : (most.size() > fewest.size() ? most : fewest))
        if (std::count(fewest.begin(), fewest.end(), i) && std::count(most.begin(), most.end(), i))
            common.push_back(i);
    if (!common.empty())
        return moves[common[rng.draw(static_cast<int>(common.size()))]];
    std::vector<int> diff(n);
    for (int i = 0; i < n; ++i)
        diff[i] = ownFig[i] - oppFig[i] - ((kind == Kind::FollowUp && mark[i] > 0) ? 10 : 0);
    const int best = *std::max_element(diff.begin(), diff.end());
    std::vector<int> bestList;
    for (int i = 0; i < n; ++i)
        if (diff[i] == best)
            bestList.push_back(i);
    return moves[bestList[rng.draw(static_cast<int>(bestList.size()))]];
}

} // namespace

TEST(CpuPickers, AgreeWithReferenceIncludingEveryDraw)
{
    std::mt19937 game(77);
    int positions = 0, withDraws = 0;
    for (int g = 0; g < 60; ++g) {
        Board b = startBoard(true);
        // Colour 2 moves first; a side with no moves passes by swapping colour.
        int colour = 2;
        for (int ply = 0; ply < 60; ++ply) {
            MoveList moves;
            ReversiCPU::MP_hantei(moves, b, colour);
            if (moves.empty()) {
                colour = opponentOf(colour);
                continue;
            }
            for (Kind kind : {Kind::Fewest, Kind::Balanced, Kind::FollowUp}) {
                // Answers every draw with its upper end, as the reference does.
                struct Upper final : CpuRandom {
                    std::vector<std::pair<int, int>> draws;
                    double real() override { return 0; }
                    int inRange(int lo, int hi) override
                    {
                        draws.emplace_back(lo, hi);
                        return hi;
                    }
                };
                auto upper = std::make_shared<Upper>();
                ReversiCPU p(upper);
                p.p_8x8kaitenNasi = true;
                p.MP_AllInitialize();
                p.p_BanM = b;
                const Board before = p.p_BanM;
                const int got = kind == Kind::Fewest     ? p.MP_IteHyoka(moves, colour)
                                : kind == Kind::Balanced ? p.MP_IteHyoka2(moves, colour)
                                                         : p.MP_IteHyoka3(moves, colour);
                RefDraws ref;
                const int want = referencePick(b, moves, colour, kind, ref);
                ASSERT_EQ(got, want) << "game " << g << " ply " << ply << " kind " << static_cast<int>(kind);
                // The picker must request exactly the reference's ranges in the same order, not
                // merely return the same cell.
                ASSERT_EQ(upper->draws, ref.draws);
                // Pickers may play candidates on p_BanM but must leave it as it was.
                ASSERT_EQ(p.p_BanM, before);
                withDraws += ref.draws.empty() ? 0 : 1;
            }
            ++positions;
            // The game generator only advances the position and is separate from the pickers'
            // draws.
            placeAndFlip(b, moves[game() % moves.size()], colour);
            colour = opponentOf(colour);
        }
    }
    // Floors ensure enough positions, and enough with draws, were actually compared.
    EXPECT_GT(positions, 1000);
    EXPECT_GT(withDraws, 300);
}

TEST(CpuPickers, StartPositionTiesAreDrawnOverAllFour)
{
    ScriptedPlayer s;
    const MoveList moves{34, 43, 56, 65};
    s.rng->ints = {2};
    // All four start moves tie, so the draw spans 0..3 and the scripted 2 picks 56.
    EXPECT_EQ(s.cpu.MP_IteHyoka(moves, 2), 56);
    EXPECT_EQ(s.rng->intDraws, (std::vector<std::pair<int, int>>{{0, 3}}));
}

TEST(CpuPickers, SingleCandidate)
{
    ScriptedPlayer s;
    const MoveList one{34};
    EXPECT_EQ(s.cpu.MP_IteHyoka2(one, 2), 34);
    EXPECT_EQ(s.cpu.MP_IteHyoka3(one, 2), 34);
    EXPECT_TRUE(s.rng->intDraws.empty()); // returned untried
    EXPECT_EQ(s.cpu.MP_IteHyoka(one, 2), 34);
    EXPECT_EQ(s.rng->intDraws.size(), 1u); // tried, then drawn over one
    // A refused candidate: -1 from the first picker, returned by the others
    // (it turns nothing, so it passes the quiet rule).
    const MoveList refused{11, 34};
    // Cell 11 is not legal at the start, and the first picker gives -1 as soon as a candidate
    // plays nothing.
    EXPECT_EQ(s.cpu.MP_IteHyoka(refused, 2), -1);
    EXPECT_EQ(s.cpu.MP_IteHyoka2(refused, 2), 11);
    // An empty list gives 0 from the first picker.
    EXPECT_EQ(s.cpu.MP_IteHyoka(MoveList{}, 2), 0);
}
