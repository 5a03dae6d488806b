// Throughput of the computer player's board rules, evaluations and
// rule-based levels on positions taken from seeded self-play.

#include "cpu/bitboard.h"
#include "cpu/cpu_forms.h"
#include "cpu/midgame_play.h"
#include "cpu/reversi_cpu.h"
#include "cpu_core/positions.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

using namespace cpu;

using namespace cpu_core_bench;

namespace cpu_core_bench {

const std::vector<Position> &positions()
{
    static const std::vector<Position> all = [] {
        std::vector<Position> out;
        std::mt19937 rng(12345);
        for (int game = 0; game < 64; ++game) {
            Board b = startBoard(true);
            int colour = 2;
            for (int ply = 0; ply < 60; ++ply) {
                MoveList moves;
                appendLegalMoves(moves, b, colour);
                if (moves.empty()) {
                    colour = opponentOf(colour);
                    MoveList other;
                    appendLegalMoves(other, b, colour);
                    if (other.empty())
                        break;
                    continue;
                }
                if (ply >= 8)
                    out.push_back({b, colour, moves});
                placeAndFlip(b, moves[rng() % moves.size()], colour);
                colour = opponentOf(colour);
            }
        }
        return out;
    }();
    return all;
}

} // namespace cpu_core_bench

namespace {

// The trial moves run in the benchmark's own code, so they are timed once
// per form of the computer player's code this processor runs, each copy
// built for its form ("/plain", "/avx2", "/avx512"). The other benchmarks
// call into the library and time the form the program chose (QVO_CPU_FORMS
// forces one).
void registerTrialMoves()
{
    struct Copy {
        const char *form;
        void (*copyAndPlay)(benchmark::State &);
        void (*searchMove)(benchmark::State &);
        bool runs;
    };
    const cpu::forms::Support s = cpu::forms::processorSupport();
    const Copy copies[] = {
        {"plain", plain::trialMoveCopyAndPlay, plain::searchTrialMove, true},
#if defined(QVO_BENCH_FORMS)
        {"avx2", avx2::trialMoveCopyAndPlay, avx2::searchTrialMove, s.avx2},
        {"avx512", avx512::trialMoveCopyAndPlay, avx512::searchTrialMove, s.avx512},
#endif
    };
    for (const Copy &c : copies) {
        if (!c.runs)
            continue;
        benchmark::RegisterBenchmark((std::string("BM_TrialMoveCopyAndPlay/") + c.form).c_str(), c.copyAndPlay)
            ->Arg(0)
            ->Arg(16)
            ->Arg(32)
            ->Arg(48);
        benchmark::RegisterBenchmark((std::string("BM_SearchTrialMove/") + c.form).c_str(), c.searchMove);
    }
    (void)s;
}

void BM_MoveList(benchmark::State &state)
{
    const auto &pos = positions();
    std::size_t i = 0;
    MoveList list;
    list.reserve(64);
    for (auto _ : state) {
        list.clear();
        ReversiCPU::MP_hantei(list, pos[i].board, pos[i].colour);
        benchmark::DoNotOptimize(list.data());
        if (++i >= pos.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoveList);

} // namespace

namespace {

ReversiCPU &resetPlayer()
{
    static ReversiCPU player(std::make_shared<SeededCpuRandom>(1));
    player.p_8x8kaitenNasi = true;
    player.MP_AllInitialize();
    return player;
}

// Evaluations per second: basic modes (arg < 100) and extended modes (arg - 100).
void BM_Evaluation(benchmark::State &state)
{
    const auto &pos = positions();
    ReversiCPU &player = resetPlayer();
    const int arg = static_cast<int>(state.range(0));
    const bool extended = arg >= 100;
    const int mode = extended ? arg - 100 : arg;
    std::size_t i = 0;
    for (auto _ : state) {
        const Position &p = pos[i];
        benchmark::DoNotOptimize(extended ? player.MP_BanmenHyokaKakucho(p.board, 0, 0, mode, p.colour)
                                          : player.MP_BanmenHyoka(p.board, 0, 0, mode, p.colour));
        if (++i >= pos.size())
            i = 0;
    }
    state.counters["evaluations_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
    state.SetLabel(extended ? "extended mode " + std::to_string(mode) : "basic mode " + std::to_string(mode));
}
BENCHMARK(BM_Evaluation)->Arg(0)->Arg(1)->Arg(5)->Arg(6)->Arg(8)->Arg(9)->DenseRange(100, 114);

void BM_WinLossLeaf(benchmark::State &state)
{
    const auto &pos = positions();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReversiCPU::MP_BanmenHyoka3(pos[i].board, 0, 0, 0, pos[i].colour));
        if (++i >= pos.size())
            i = 0;
    }
    state.counters["evaluations_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WinLossLeaf);

// Moves chosen per second by levels 1 to 5 (level 1 plays on its board, so
// every call starts from the position again).
void BM_Level(benchmark::State &state)
{
    const auto &pos = positions();
    ReversiCPU &player = resetPlayer();
    const int level = static_cast<int>(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        const Position &p = pos[i];
        player.p_BanM = p.board;
        std::int32_t cell = 0;
        switch (level) {
        case 1: cell = player.MP_Level01(p.moves, p.colour); break;
        case 2: cell = player.MP_Level02(p.moves, p.colour); break;
        case 3: cell = player.MP_Level03(p.moves, p.colour); break;
        case 4: cell = player.MP_Level04(p.moves, p.colour); break;
        default: cell = player.MP_Level05(p.moves, p.colour); break;
        }
        benchmark::DoNotOptimize(cell);
        if (++i >= pos.size())
            i = 0;
    }
    state.counters["moves_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Level)->DenseRange(1, 5);

} // namespace

namespace {

// The benchmarks time the forms this build compiled (the vector forms on a
// native build, the baseline's own here otherwise); before timing them, hold each against its plain form on
// every position, so a native-only fault cannot hide behind the tests,
// which run on the sanitizer build. A block with byte 0 set to 7 takes the
// byte rules and must answer the same.
bool fastFormsAgree()
{
    ReversiCPU &player = resetPlayer();
    ReversiCoreCPU fast, slow;
    std::mt19937_64 rng(5);
    long checks = 0;
    for (const Position &p : positions()) {
        Board odd = p.board;
        odd[0] = 7;
        std::uint64_t w1, k1, w2, k2;
        if (!bits::splitColours(p.board, w1, k1) || !bits::splitPlain(p.board, w2, k2) || w1 != w2 || k1 != k2 ||
            bits::splitColours(odd, w1, k1))
            return false;
        for (int colour : {1, 2}) {
            const std::uint64_t own = colour == kWhite ? w2 : k2, opp = colour == kWhite ? k2 : w2;
            if (bits::legalMovesOf(own, opp) != bits::legalMovesPlain(own, opp))
                return false;
            for (int cell = 0; cell < 100; ++cell) {
                Board a = p.board, b = odd;
                if (fast.MP_Action2(a, cell, colour) != slow.MP_Action2(b, cell, colour))
                    return false;
                b[0] = a[0];
                if (a != b || !(fast.p_ReversSave == slow.p_ReversSave))
                    return false;
                ++checks;
            }
            for (int mode = 0; mode <= 14; ++mode) {
                if (player.MP_BanmenHyoka(p.board, 0, 0, mode, colour) !=
                        player.MP_BanmenHyoka(odd, 0, 0, mode, colour) ||
                    player.MP_BanmenHyokaKakucho(p.board, 0, 0, mode, colour) !=
                        player.MP_BanmenHyokaKakucho(odd, 0, 0, mode, colour))
                    return false;
                ++checks;
            }
        }
        const std::uint64_t white = rng(), black = rng() & ~white;
        Board x{}, y{};
        bits::writeBlock(white, black, x);
        bits::writeBlockPlain(white, black, y);
        if (x != y)
            return false;
    }
    std::printf("fast forms agree with the plain forms (%ld checks)\n", checks);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (!fastFormsAgree()) {
        std::fprintf(stderr, "a fast form disagrees with its plain form\n");
        return EXIT_FAILURE;
    }
    registerTrialMoves();
    std::printf("computer player's code: %s form\n", std::string(cpu::forms::name(cpu::forms::active())).c_str());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
