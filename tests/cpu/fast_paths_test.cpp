// The board rules and the leaf evaluations run on 64-bit masks (with vector
// forms where the build has the instructions) for blocks in the standard
// shape, and byte by byte for any other block. These tests hold every fast
// form against its plain one on the build they run on.
//
// A block with byte 0 set to 7 is no longer in the standard shape, so it
// takes the byte rules, yet no rule and no evaluation reads that byte in a
// way that matters (a walk that reaches it leaves the block next, as it
// would stop at the border), so both forms must answer the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "cpu/bitboard.h"
#include "cpu/reversi_cpu.h"
#include "cpu/search.h"
#include "cpu/search_board.h"

namespace {

using namespace cpu;

struct Sample {
    Board board;
    int colour;
};

// Positions of seeded random games at every ply, both colours, and a few
// with the centre pieces off.
const std::vector<Sample> &samples()
{
    static const std::vector<Sample> all = [] {
        std::vector<Sample> out;
        std::mt19937 rng(20261214);
        for (int game = 0; game < 40; ++game) {
            Board b = startBoard(game % 2 == 0);
            int colour = 2;
            for (int ply = 0; ply < 64; ++ply) {
                out.push_back({b, colour});
                MoveList moves;
                appendLegalMoves(moves, b, colour);
                if (moves.empty()) {
                    colour = opponentOf(colour);
                    moves.clear();
                    appendLegalMoves(moves, b, colour);
                    if (moves.empty())
                        break;
                }
                placeAndFlip(b, moves[rng() % moves.size()], colour);
                colour = opponentOf(colour);
            }
        }
        // Random fills, not reachable in play.
        for (int i = 0; i < 200; ++i) {
            Board b = emptyBoard();
            for (int c = 11; c <= 88; ++c)
                if (isPlayingCell(c))
                    b[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(rng() % 3);
            out.push_back({b, 1 + static_cast<int>(rng() % 2)});
        }
        return out;
    }();
    return all;
}

Board offShape(Board b)
{
    b[0] = 7;
    return b;
}

TEST(FastPaths, SplitMatchesBytesOnAnyBlock)
{
    std::mt19937 rng(7);
    int standard = 0, other = 0;
    for (const Sample &s : samples()) {
        for (int variant = 0; variant < 4; ++variant) {
            Board b = s.board;
            // Variant 0 as drawn; the others change one byte anywhere to a
            // piece code, a border byte or anything else.
            if (variant > 0) {
                const std::uint8_t values[] = {0, 1, 2, 3, 254, 255, static_cast<std::uint8_t>(rng())};
                b[rng() % 100] = values[rng() % 7];
            }
            std::uint64_t w1 = 0, k1 = 0, w2 = 0, k2 = 0;
            const bool fast = bits::splitColours(b, w1, k1);
            ASSERT_EQ(fast, bits::splitPlain(b, w2, k2));
            if (fast) {
                ++standard;
                EXPECT_EQ(w1, w2);
                EXPECT_EQ(k1, k2);
            } else {
                ++other;
            }
        }
    }
    EXPECT_GT(standard, 100);
    EXPECT_GT(other, 100);
}

TEST(FastPaths, MoveGenerationMatchesPlainAndBytes)
{
    for (const Sample &s : samples()) {
        for (int colour : {1, 2}) {
            bits::Sides m;
            ASSERT_TRUE(bits::split(s.board, colour, m));
            EXPECT_EQ(bits::legalMovesOf(m.own, m.opp), bits::legalMovesPlain(m.own, m.opp));
            MoveList fast, slow;
            appendLegalMoves(fast, s.board, colour);
            appendLegalMoves(slow, offShape(s.board), colour);
            EXPECT_EQ(fast, slow);
            EXPECT_EQ(countLegalMoves(s.board, colour), static_cast<int>(slow.size()));
            EXPECT_EQ(hasLegalMove(s.board, colour), !slow.empty());
        }
    }
}

// Every cell (taken, empty, border, outside) for both colours: the same
// answer, the same bytes and the same undo list as the byte rules.
TEST(FastPaths, TrialMoveMatchesBytes)
{
    ReversiCoreCPU fast, slow;
    int played = 0;
    for (const Sample &s : samples()) {
        for (int colour : {1, 2}) {
            for (int cell = -1; cell <= 100; ++cell) {
                Board a = s.board, b = offShape(s.board);
                const int ra = fast.MP_Action2(a, cell, colour);
                const int rb = slow.MP_Action2(b, cell, colour);
                ASSERT_EQ(ra, rb) << cell;
                b[0] = a[0];
                EXPECT_EQ(a, b) << cell;
                EXPECT_EQ(fast.p_ReversSave, slow.p_ReversSave) << cell;
                played += ra == 0;

                Board c = s.board, d = offShape(s.board);
                UndoList uc, ud;
                EXPECT_EQ(placeAndFlip(c, cell, colour, &uc), placeAndFlip(d, cell, colour, &ud)) << cell;
                d[0] = c[0];
                EXPECT_EQ(c, d) << cell;
                EXPECT_EQ(uc, ud) << cell;
            }
        }
    }
    EXPECT_GT(played, 1000);
}

// A walk that runs on through border bytes of another value records a list
// far longer than any move in play; it must be kept whole.
TEST(FastPaths, LongUndoListOnOddBlock)
{
    Board before;
    before.fill(kWhite);
    before[0] = kBlack;
    before[98] = kEmpty;
    Board b = before;
    ReversiCoreCPU e;
    ASSERT_EQ(e.MP_Action2(b, 98, kBlack), 0);
    // Only the walk west is closed (by cell 0): 98, then 97 down to 1.
    ASSERT_EQ(e.p_ReversSave.size(), 98u);
    for (int i = 0; i < 98; ++i)
        EXPECT_EQ(e.p_ReversSave[static_cast<std::size_t>(i)], i == 0 ? 98 : 98 - i) << i;
    for (int c = 0; c < 100; ++c)
        EXPECT_EQ(b[static_cast<std::size_t>(c)], c == 99 ? kWhite : kBlack) << c;
    e.p_BanM = b;
    e.MP_StoneRevers();
    EXPECT_EQ(e.p_BanM, before);
}

TEST(FastPaths, EvaluationsMatchBytes)
{
    ReversiCPU player(std::make_shared<SeededCpuRandom>(1));
    player.p_8x8kaitenNasi = true;
    player.MP_AllInitialize();
    ReversiCPU::MP_BanPoint(player.p_BanHyoka3, 4);
    for (const Sample &s : samples()) {
        const Board odd = offShape(s.board);
        for (int colour : {1, 2}) {
            const int opponent = opponentOf(colour);
            for (int mode = -1; mode <= 15; ++mode) {
                EXPECT_EQ(player.MP_BanmenHyoka(s.board, 44, colour, mode, colour),
                          player.MP_BanmenHyoka(odd, 44, colour, mode, colour))
                    << "basic " << mode;
                EXPECT_EQ(player.MP_BanmenHyokaKakucho(s.board, 44, colour, mode, colour),
                          player.MP_BanmenHyokaKakucho(odd, 44, colour, mode, colour))
                    << "extended " << mode;
            }
            EXPECT_EQ(ReversiCPU::MP_Kakuteiseki(s.board, colour, opponent),
                      ReversiCPU::MP_Kakuteiseki(odd, colour, opponent));
            EXPECT_EQ(ReversiCPU::MP_Kakuteiseki2(s.board, colour, opponent),
                      ReversiCPU::MP_Kakuteiseki2(odd, colour, opponent));
            EXPECT_EQ(ReversiCPU::MP_BanmenHyokaStoneCount(s.board, 0, 0, 0, colour),
                      ReversiCPU::MP_BanmenHyokaStoneCount(odd, 0, 0, 0, colour));
        }
    }
}

TEST(FastPaths, LeafBlockMatchesPlain)
{
    std::mt19937_64 rng(99);
    for (int i = 0; i < 2000; ++i) {
        std::uint64_t white = rng(), black = rng();
        if (i % 2)
            white &= ~black; // as in play; the rest shows a cell on both sides reads black
        Board fast{}, plain{};
        fast.fill(9);
        bits::writeBlock(white, black, fast);
        bits::writeBlockPlain(white, black, plain);
        EXPECT_EQ(fast, plain);
        EXPECT_EQ(plain, search::toBlock(search::Position{white, black}));
    }
}

// The flips per direction (the undo list is built from them) and all
// together, in every form the processor running the tests has, against the
// plain forms, on boards of every density and every cell.
TEST(FastPaths, FlipFormsMatchPlain)
{
    std::mt19937_64 rng(99);
    for (int k = 0; k < 3000; ++k) {
        const std::uint64_t a = rng(), b = rng(), thin = k % 3 ? ~std::uint64_t{0} : rng() & rng();
        const std::uint64_t own = a & b & thin, opp = a & ~b & thin;
        for (int bit = 0; bit < 64; ++bit) {
            std::uint64_t plain[8], fast[8];
            bits::flipsByDirectionPlain(bit, own, opp, plain);
            bits::flipsByDirection(bit, own, opp, fast);
            ASSERT_TRUE(std::equal(plain, plain + 8, fast)) << bit;
            std::uint64_t all = 0;
            for (std::uint64_t f : plain)
                all |= f;
            ASSERT_EQ(bits::flipsOf(bit, own, opp), all) << bit;
            ASSERT_EQ(bits::flipsPlain(bit, own, opp), all) << bit;
#if defined(QVO_VECTOR_FLIPS)
            if (__builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512cd")) {
                bits::detail::flipsByDirectionAvx512(bit, own, opp, fast);
                ASSERT_TRUE(std::equal(plain, plain + 8, fast)) << bit;
            }
#endif
        }
    }
}

} // namespace
