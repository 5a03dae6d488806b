// The searches' bit-set rules against the plain reference mover on random
// boards of every density, both colours, every cell: legal cells, refused
// moves and the discs each move turns must agree exactly.

#include "cpu/search_board.h"
#include "reference_mover.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace cpu;
using namespace cpu::search;

namespace {

// White and black with roughly `whiteShare` and `blackShare` (out of 8) of
// the cells each; the dense mixes give long runs of one colour up to an edge,
// where shifted runs could wrap into the next row.
Position randomPosition(std::mt19937_64 &rng, int whiteShare, int blackShare)
{
    Position p;
    for (int bit = 0; bit < 64; ++bit) {
        const int r = static_cast<int>(rng() % 8);
        if (r < whiteShare)
            p.white |= Bits{1} << bit;
        else if (r < whiteShare + blackShare)
            p.black |= Bits{1} << bit;
    }
    return p;
}

} // namespace

TEST(SearchBoard, MovesAndFlipsMatchTheReferenceMover)
{
    std::mt19937_64 rng(20261214);
    const int shares[][2] = {{1, 1}, {2, 5}, {5, 2}, {3, 3}, {1, 6}, {6, 1}, {0, 7}, {4, 4}};
    int boards = 0;
    for (const auto &share : shares) {
        for (int k = 0; k < 400; ++k, ++boards) {
            const Position p = randomPosition(rng, share[0], share[1]);
            const Block block = toBlock(p);
            for (const int colour : {kWhite, kBlack}) {
                SCOPED_TRACE(testing::Message() << "board " << boards << " colour " << colour);
                const refmover::Grid grid = refmover::fromBoard(block);
                const std::vector<int> expected = refmover::legalMoves(grid, colour);
                const CellList got = moveList(p, colour);
                ASSERT_EQ(std::vector<int>(got.begin(), got.end()), expected);
                for (int cell = 11; cell <= 88; ++cell) {
                    if (!isPlayingCell(cell))
                        continue;
                    refmover::Grid g = grid;
                    const bool played = !refmover::play(g, cell, colour).empty();
                    Position q = p;
                    ASSERT_EQ(tryMove(q, cell, colour), played ? 0 : -1) << "cell " << cell;
                    ASSERT_EQ(toBlock(q), refmover::toBoard(g)) << "cell " << cell;
                    // The solvers' own way of playing a legal move lands on the same position.
                    const int bit = bitOfCell(cell);
                    if (played) {
                        ASSERT_EQ(search::played(p, colour, bit, flipsFor(p, bit, colour)), q) << "cell " << cell;
                    }
                }
            }
        }
    }
}

// The vector flips and legal moves against the plain forms, on every cell of
// boards of every density: each form the processor running the tests has is
// checked here, whatever the build targets, and flips() and legal() are
// whichever ones the build picked for the searches.
TEST(SearchBoard, EveryFlipAndMoveFormAgreesWithThePlainOne)
{
    struct Form {
        const char *name;
        bool available;
        Bits (*flip)(int, Bits, Bits);
        Bits (*moves)(Bits, Bits); // the legal moves of the same form, if it has its own
    };
    const std::vector<Form> forms = {
        {"flips", true, [](int bit, Bits own, Bits opp) { return flips(bit, own, opp); },
         [](Bits own, Bits opp) { return legal(own, opp); }},
#if defined(QVO_VECTOR_FLIPS)
        {"avx2", __builtin_cpu_supports("avx2") != 0, &bits::detail::flipsAvx2, &bits::detail::legalMovesAvx2},
        {"avx512", __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512cd"), &bits::detail::flipsAvx512,
         nullptr},
#endif
    };
    std::mt19937_64 rng(77);
    const int shares[][2] = {{1, 1}, {2, 5}, {5, 2}, {3, 3}, {1, 6}, {6, 1}, {0, 7}, {4, 4}, {7, 0}};
    for (const Form &form : forms) {
        if (!form.available)
            continue;
        SCOPED_TRACE(form.name);
        for (const auto &share : shares) {
            for (int k = 0; k < 300; ++k) {
                const Position p = randomPosition(rng, share[0], share[1]);
                if (form.moves) {
                    ASSERT_EQ(form.moves(p.white, p.black), legalMovesOf(p.white, p.black));
                    ASSERT_EQ(form.moves(p.black, p.white), legalMovesOf(p.black, p.white));
                }
                for (int bit = 0; bit < 64; ++bit) {
                    ASSERT_EQ(form.flip(bit, p.white, p.black), flipsOf(bit, p.white, p.black)) << "bit " << bit;
                    ASSERT_EQ(form.flip(bit, p.black, p.white), flipsOf(bit, p.black, p.white)) << "bit " << bit;
                }
            }
        }
    }
}
