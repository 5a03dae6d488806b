// The midgame searches' leaves read the position's masks, and their moves
// use the solvers' flips: each must give exactly what the block forms give
// on the same position, and what the byte rules give on it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cpu/leaf_terms.h"
#include "cpu/midgame_play.h"
#include "cpu/player_search.h"
#include "cpu/reversi_cpu.h"
#include "cpu/search.h"
#include "cpu/search_board.h"

namespace {

using namespace cpu;
using search::Position;

// Positions of seeded random games at every ply, and random fills that no
// game reaches (wiped-out sides, full and empty corners and edges).
std::vector<Position> positions()
{
    std::vector<Position> out;
    std::mt19937_64 rng(20261215);
    for (int game = 0; game < 30; ++game) {
        Position p = search::fromBlock(startBoard(game % 2 == 0));
        int colour = kBlack;
        for (int ply = 0; ply < 64; ++ply) {
            out.push_back(p);
            search::CellList moves = search::moveList(p, colour);
            if (moves.empty()) {
                colour = opponentOf(colour);
                moves = search::moveList(p, colour);
                if (moves.empty())
                    break;
            }
            search::tryMove(p, moves[static_cast<int>(rng() % static_cast<unsigned>(moves.n))], colour);
            colour = opponentOf(colour);
        }
    }
    for (int i = 0; i < 300; ++i) {
        const std::uint64_t a = rng(), b = rng() & ~a;
        const std::uint64_t keep = i % 3 == 0 ? rng() | rng() : ~std::uint64_t{0};
        out.push_back(Position{a & keep, b & keep});
        if (i % 50 == 0) {
            out.push_back(Position{a, 0});
            out.push_back(Position{0, b});
        }
    }
    // Open corners (corner and X-square empty) with crowded edges, where
    // the turned-board edge terms score.
    constexpr std::uint64_t kCornersAndX = 0x8142000000004281ULL;
    for (int i = 0; i < 600; ++i) {
        const std::uint64_t a = rng() | rng(), b = rng() & rng() & rng() & ~a;
        const std::uint64_t keep = ~kCornersAndX & (i % 2 ? ~std::uint64_t{0} : rng() | rng());
        out.push_back(i % 4 < 2 ? Position{a & keep, b & keep} : Position{b & keep, a & keep});
    }
    return out;
}

TEST(MidgameLeaf, EveryModeOnMasksEqualsTheBlockForm)
{
    // The positions reach the rarer terms for both colours.
    int edgeTerms[2] = {0, 0};
    for (const Position &p : positions()) {
        const Board b = search::toBlock(p);
        for (int colour : {kWhite, kBlack}) {
            edgeTerms[0] += ReversiCPU::MP_Henhyoka4(b, colour, opponentOf(colour)) != 0;
            edgeTerms[1] += ReversiCPU::MP_Henhyoka3(b, colour, opponentOf(colour)) != 0;
        }
    }
    EXPECT_GT(edgeTerms[0], 200);
    EXPECT_GT(edgeTerms[1], 200);

    ReversiCPU player(std::make_shared<SeededCpuRandom>(1));
    player.p_8x8kaitenNasi = true;
    player.MP_AllInitialize();
    std::mt19937 rng(7);
    for (int tables = 0; tables < 2; ++tables) {
        if (tables == 1) {
            // Any weights, negative ones and the border cells included.
            for (CellTable *t : {&player.p_BanHyoka3, &player.p_BanHyoka4, &player.p_BanHyoka5})
                for (auto &w : *t)
                    w = static_cast<std::int32_t>(rng() % 2001) - 1000;
        }
        search::PlayerEvaluator eval(player);
        search::Evaluator &asked = eval;
        for (const Position &p : positions()) {
            const Board b = search::toBlock(p);
            // Byte 0 off the standard shape sends the block forms down the
            // byte rules, which read nothing of that byte that matters.
            Board odd = b;
            odd[0] = 7;
            for (int colour = 0; colour <= 3; ++colour) {
                for (int mode = -1; mode <= 15; ++mode) {
                    const int basic = player.MP_BanmenHyoka(odd, 44, 1, mode, colour);
                    const int extended = player.MP_BanmenHyokaKakucho(odd, 44, 1, mode, colour);
                    ASSERT_EQ(player.MP_BanmenHyoka(b, 44, 1, mode, colour), basic);
                    ASSERT_EQ(player.MP_BanmenHyokaKakucho(b, 44, 1, mode, colour), extended);
                    ASSERT_EQ(player.MP_BanmenHyokaOnMasks(p.white, p.black, mode, colour), basic)
                        << "basic " << mode << " colour " << colour;
                    ASSERT_EQ(player.MP_BanmenHyokaKakuchoOnMasks(p.white, p.black, mode, colour), extended)
                        << "extended " << mode << " colour " << colour;
                    ASSERT_EQ(asked.basicOnMasks(p, 44, 1, mode, colour), asked.basic(b, 44, 1, mode, colour));
                    ASSERT_EQ(asked.extendedOnMasks(p, 44, 1, mode, colour), asked.extended(b, 44, 1, mode, colour));
                }
            }
        }
    }
}

// Every form of the weight term the processor has, against the plain one,
// with weights of both signs and sides that overlap (the plain form counts a
// cell on both sides for neither, and so must the others).
TEST(MidgameLeaf, EveryWeightFormAgreesWithThePlainOne)
{
    using Form = std::int32_t (*)(std::uint64_t, std::uint64_t, const CellTable &);
    struct Named {
        const char *name;
        bool available;
        Form form;
    };
    const std::vector<Named> forms = {
        {"picked", true,
         [](std::uint64_t a, std::uint64_t b, const CellTable &t) { return leaf::weightsOnMasks(a, b, t); }},
#if defined(QVO_VECTOR_WEIGHTS)
        {"avx2", __builtin_cpu_supports("avx2") != 0, &leaf::weightsAvx2},
        {"avx512", __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"), &leaf::weightsAvx512},
#endif
    };
    std::mt19937_64 rng(31);
    CellTable table{};
    for (int round = 0; round < 200; ++round) {
        for (auto &w : table)
            w = static_cast<std::int32_t>(rng() % 4001) - 2000;
        for (int k = 0; k < 20; ++k) {
            const std::uint64_t a = rng() & rng(), b = rng() & (k % 2 ? ~a : rng());
            const std::int32_t plain = leaf::weightsPlain(a, b, table);
            for (const Named &f : forms) {
                if (f.available) {
                    ASSERT_EQ(f.form(a, b, table), plain) << f.name;
                }
            }
        }
    }
}

TEST(MidgameLeaf, EveryFormOfBothSidesMovesAgreesWithThePlainOne)
{
    using Form = void (*)(std::uint64_t, std::uint64_t, std::uint64_t &, std::uint64_t &);
    struct Named {
        const char *name;
        bool available;
        Form form;
    };
    const std::vector<Named> forms = {
        {"picked", true,
         [](std::uint64_t a, std::uint64_t b, std::uint64_t &x, std::uint64_t &y) { leaf::movesOfBoth(a, b, x, y); }},
#if defined(QVO_VECTOR_WEIGHTS)
        {"avx512", __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"), &leaf::movesOfBothAvx512},
#endif
    };
    std::vector<Position> all = positions();
    std::mt19937_64 rng(41);
    for (int i = 0; i < 3000; ++i) {
        const std::uint64_t a = rng() & rng(), b = rng() & ~a;
        all.push_back(Position{a, b});
    }
    for (const Position &p : all) {
        const std::uint64_t w = search::legalMovesOf(p.white, p.black), k = search::legalMovesOf(p.black, p.white);
        for (const Named &f : forms) {
            if (!f.available)
                continue;
            std::uint64_t x = 1, y = 1;
            f.form(p.white, p.black, x, y);
            ASSERT_EQ(x, w) << f.name;
            ASSERT_EQ(y, k) << f.name;
        }
    }
}

// An evaluator with only the block forms gets the block of the position.
TEST(MidgameLeaf, BlockOnlyEvaluatorsSeeTheBlock)
{
    struct Seen final : search::Evaluator {
        Board last{};
        int basic(const Board &b, int, int, int, int) override { return last = b, 1; }
        int extended(const Board &b, int, int, int, int) override { return last = b, 2; }
    } seen;
    const Position p{0x0000001008000000ULL, 0x0000000810000000ULL};
    EXPECT_EQ(seen.basicOnMasks(p, 0, 1, 0, 1), 1);
    EXPECT_EQ(seen.last, search::toBlock(p));
    seen.last = {};
    EXPECT_EQ(seen.extendedOnMasks(p, 0, 1, 0, 1), 2);
    EXPECT_EQ(seen.last, search::toBlock(p));
}

TEST(MidgameLeaf, MovesEqualTheTrialMoveAndTheMoveList)
{
    for (const Position &p : positions()) {
        for (int colour = 0; colour <= 3; ++colour) {
            for (int cell = -2; cell <= 101; ++cell) {
                Position a = p, b = p;
                ASSERT_EQ(search::midplay::play(a, cell, colour), search::tryMove(b, cell, colour)) << cell;
                ASSERT_EQ(a, b) << cell;
            }
            if (colour == kWhite || colour == kBlack) {
                search::CellList list;
                list.push(11);
                search::midplay::listMoves(p, colour, list);
                const search::CellList plain = search::moveList(p, colour);
                ASSERT_EQ(list.n, plain.n);
                for (int i = 0; i < list.n; ++i)
                    ASSERT_EQ(list[i], plain[i]);
            }
        }
    }
}

} // namespace
