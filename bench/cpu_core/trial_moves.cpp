// The trial moves of bench_cpu_core, built once for the baseline and, in a
// build with the run-time forms, once per form with that form's flags (see
// bench/CMakeLists.txt): the rules are inline, so each copy times its own
// form, and bench_cpu_core runs each copy the processor can.

#include <new>

#include "cpu/midgame_play.h"
#include "cpu/reversi_core_cpu.h"
#include "cpu_core/positions.h"

#if !defined(QVO_MICRO_FORM)
#define QVO_MICRO_FORM plain
#endif

namespace cpu_core_bench::QVO_MICRO_FORM {

void trialMoveCopyAndPlay(benchmark::State &state)
{
    const auto &pos = positions();
    cpu::ReversiCoreCPU engine;
    std::size_t i = 0, j = 0;
    std::int64_t moves = 0;
    const auto offset = static_cast<std::size_t>(state.range(0));
    alignas(64) unsigned char buffer[192];
    for (auto _ : state) {
        const Position &p = pos[i];
        // The copy lies the argument's bytes past a cache line. On a line,
        // as a search would keep its per-ply blocks, the rules read the
        // block straight from the copy's stores (see
        // bits::detail::loadWindows); 48 past a line is the placement where
        // no load can. Measured: about 40 million moves a second on a line
        // or 16 bytes past one, about 30 million at 32 or 48, where the move
        // waits for the copy's stores (the searches, on bit masks, make
        // about 200 million).
        cpu::Board &scratch = *new (buffer + offset) cpu::Board(p.board);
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

// The trial move as the searches make it: the position's masks copied and
// a move played on the copy.
void searchTrialMove(benchmark::State &state)
{
    const auto &pos = positions();
    std::vector<cpu::search::Position> masks;
    for (const Position &p : pos)
        masks.push_back(cpu::search::fromBlock(p.board));
    std::size_t i = 0, j = 0;
    std::int64_t moves = 0;
    for (auto _ : state) {
        cpu::search::Position child = masks[i];
        benchmark::DoNotOptimize(cpu::search::midplay::play(child, pos[i].moves[j], pos[i].colour));
        benchmark::DoNotOptimize(child);
        ++moves;
        if (++j >= pos[i].moves.size()) {
            j = 0;
            if (++i >= pos.size())
                i = 0;
        }
    }
    state.counters["trial_moves_per_s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}

} // namespace cpu_core_bench::QVO_MICRO_FORM
