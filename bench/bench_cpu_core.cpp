// Throughput of the computer player's board rules, evaluations and
// rule-based levels on positions taken from seeded self-play.

#include "cpu/reversi_cpu.h"

#include <benchmark/benchmark.h>

#include <random>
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
void BM_TrialMoveSamePosition(benchmark::State &state)
{
    const auto &p = positions()[100];
    ReversiCoreCPU engine;
    for (auto _ : state) {
        Board scratch = p.board;
        benchmark::DoNotOptimize(engine.MP_Action2(scratch, p.moves[0], p.colour));
        benchmark::DoNotOptimize(scratch);
    }
}
BENCHMARK(BM_TrialMoveSamePosition);
void BM_CopyOnly(benchmark::State &state)
{
    const auto &pos = positions();
    std::size_t i = 0;
    for (auto _ : state) {
        Board scratch = pos[i].board;
        benchmark::DoNotOptimize(scratch);
        if (++i >= pos.size()) i = 0;
    }
}
BENCHMARK(BM_CopyOnly);
}
BENCHMARK_MAIN();
