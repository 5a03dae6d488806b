// Seeded self-play at levels 1 to 5: every chosen move is legal, "no move"
// comes only when there is none, and the player's board stays in step with an
// independent reference mover.
#include "cpu_test_util.h"
#include "reference_mover.h"

#include <gtest/gtest.h>

using namespace cpu;

namespace {

std::int32_t playLevel(ReversiCPU &p, int level, const MoveList &moves, int colour)
{
    switch (level) {
    case 1: return p.MP_Level01(moves, colour);
    case 2: return p.MP_Level02(moves, colour);
    case 3: return p.MP_Level03(moves, colour);
    case 4: return p.MP_Level04(moves, colour);
    default: return p.MP_Level05(moves, colour);
    }
}

// Plays one game with black at `blackLevel` and white at `whiteLevel`;
// returns the number of moves played. Fails the test on the first fault.
int playGame(std::uint64_t seed, int blackLevel, int whiteLevel)
{
    ReversiCPU p(std::make_shared<SeededCpuRandom>(seed));
    p.p_8x8kaitenNasi = true;
    p.MP_AllInitialize();
    refmover::Grid ref = refmover::fromBoard(startBoard(true));
    int colour = 2, played = 0;
    for (;;) {
        // The move list as the dispatcher builds it.
        MoveList moves;
        for (int c = 0; c < 100; ++c)
            if (p.p_BanM[c] == kEmpty && p.MP_DirectionCheck(c, colour))
                moves.push_back(c);
        const std::vector<int> refMoves = refmover::legalMoves(ref, colour);
        EXPECT_EQ(std::vector<int>(moves.begin(), moves.end()), refMoves) << "seed " << seed;
        if (moves.empty()) {
            if (refmover::legalMoves(ref, opponentOf(colour)).empty())
                return played;
            colour = opponentOf(colour);
            continue;
        }
        const int level = colour == 2 ? blackLevel : whiteLevel;
        const MoveList given = moves;
        const std::int32_t cell = playLevel(p, level, moves, colour);
        EXPECT_EQ(moves, given);
        if (std::find(refMoves.begin(), refMoves.end(), cell) == refMoves.end()) {
            ADD_FAILURE() << "level " << level << " chose " << cell << " (seed " << seed << ")";
            return played;
        }
        refmover::play(ref, cell, colour);
        const std::int32_t r = p.MP_Action(cell, colour);
        if (level == 1) {
            EXPECT_EQ(r, -1); // level 1 has played it already
        } else {
            const bool opponentMoves = !refmover::legalMoves(ref, opponentOf(colour)).empty();
            EXPECT_EQ(r, opponentMoves ? 0 : 1);
        }
        ++played;
        if (p.p_BanM != refmover::toBoard(ref) || p.p_Oitakazu != played) {
            ADD_FAILURE() << "board out of step after " << played << " moves (seed " << seed << ")";
            return played;
        }
        colour = opponentOf(colour);
    }
}

} // namespace

class CpuSelfPlay : public testing::TestWithParam<int> {};

TEST_P(CpuSelfPlay, LegalMovesAndBoardInStep)
{
    const int level = GetParam();
    constexpr int kGames = 200;
    int moves = 0;
    for (int g = 0; g < kGames; ++g) {
        // Mostly the level against itself, some games against its neighbours.
        const int other = (g % 4 == 3) ? (level % 5) + 1 : level;
        moves += playGame(static_cast<std::uint64_t>(level * 100000 + g), level, other);
        if (HasFailure())
            return;
    }
    EXPECT_GT(moves, kGames * 50);
}

INSTANTIATE_TEST_SUITE_P(Levels, CpuSelfPlay, testing::Values(1, 2, 3, 4, 5));
