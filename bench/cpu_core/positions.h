#pragma once
// The positions bench_cpu_core times its steps on, shared with the trial-move
// benchmarks that are built once per form of the computer player's code
// (cpu_core/trial_moves.cpp).

#include <benchmark/benchmark.h>

#include <vector>

#include "cpu/cpu_board.h"

namespace cpu_core_bench {

struct Position {
    cpu::Board board;
    int colour;
    cpu::MoveList moves;
};

// Midgame positions from random games, each with a legal move list.
const std::vector<Position> &positions();

// The trial-move benchmarks of one form: the board rules they time are
// inline, so they run in the form the file they are built in targets.
#define QVO_TRIAL_MOVE_BENCHMARKS(ns)                   \
    namespace ns {                                      \
    void trialMoveCopyAndPlay(benchmark::State &state); \
    void searchTrialMove(benchmark::State &state);      \
    }
QVO_TRIAL_MOVE_BENCHMARKS(plain)
QVO_TRIAL_MOVE_BENCHMARKS(avx2)
QVO_TRIAL_MOVE_BENCHMARKS(avx512)
#undef QVO_TRIAL_MOVE_BENCHMARKS

} // namespace cpu_core_bench
