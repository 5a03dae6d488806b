// Throughput of the computer player's board rules, evaluations and
// rule-based levels on positions taken from seeded self-play.

#include "cpu/reversi_cpu.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

using namespace cpu;

namespace {

struct Position {
    Board board;
    int colour;
    MoveList moves;
};

// Midgame positions from random games, each with a legal move list.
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

void BM_TrialMoveCopyAndPlay(benchmark::State &state)
{
    const auto &pos = positions();
    ReversiCoreCPU engine;
    std::size_t i = 0, j = 0;
    std::int64_t moves = 0;
    for (auto _ : state) {
        const Position &p = pos[i];
        Board scratch = p.board;
        benchmark::DoNotOptimize(engine.MP_Action2(scratch, p.moves[j], p.colour));
        benchmark::DoNotOptimize(scratch);
        ++moves;
        if (++j >= p.moves.size()) {
            j = 0;
            if (++i >= pos.size())
                i = 0;
        }
    }
    state.counters["trial_moves_per_s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TrialMoveCopyAndPlay);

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
    state.counters["evaluations_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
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
    state.counters["evaluations_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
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
        case 1:
            cell = player.MP_Level01(p.moves, p.colour);
            break;
        case 2:
            cell = player.MP_Level02(p.moves, p.colour);
            break;
        case 3:
            cell = player.MP_Level03(p.moves, p.colour);
            break;
        case 4:
            cell = player.MP_Level04(p.moves, p.colour);
            break;
        default:
            cell = player.MP_Level05(p.moves, p.colour);
            break;
        }
        benchmark::DoNotOptimize(cell);
        if (++i >= pos.size())
            i = 0;
    }
    state.counters["moves_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Level)->DenseRange(1, 5);

} // namespace

BENCHMARK_MAIN();
