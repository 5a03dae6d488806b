/*
 * Times one cpu::engineVersion call per iteration, its result kept by DoNotOptimize so the call is
 * not optimized away.
 */
#include "cpu/cpu_version.h"

#include <benchmark/benchmark.h>

static void BM_EngineVersion(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(cpu::engineVersion());
}
BENCHMARK(BM_EngineVersion);
BENCHMARK_MAIN();
