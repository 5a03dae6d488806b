// The ranking port's per-address rate table (ranking::AddressRate) filled to
// the bound of every level by a flood of addresses: the heap it holds then,
// and what a request and the one-second sweep cost at that size. The ranking
// port keeps four such tables.

#include "ranking/address_rate.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

// Live heap bytes, as malloc hands them out; counted while `counting`.
std::size_t liveBytes = 0;
bool counting = false;

} // namespace

void *operator new(std::size_t n)
{
    void *p = std::malloc(n == 0 ? 1 : n);
    if (!p)
        throw std::bad_alloc();
    if (counting)
        liveBytes += malloc_usable_size(p);
    return p;
}

void operator delete(void *p) noexcept
{
    if (p && counting)
        liveBytes -= malloc_usable_size(p);
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept { operator delete(p); }

namespace {

using qvl::ranking::AddressRate;

const AddressRate::Clock::time_point t0{};

asio::ip::address v6(unsigned char b0, unsigned b1to2, unsigned b3to5, unsigned char last)
{
    asio::ip::address_v6::bytes_type b{};
    b[0] = b0;
    b[1] = static_cast<unsigned char>(b1to2 >> 8);
    b[2] = static_cast<unsigned char>(b1to2);
    b[3] = static_cast<unsigned char>(b3to5 >> 16);
    b[4] = static_cast<unsigned char>(b3to5 >> 8);
    b[5] = static_cast<unsigned char>(b3to5);
    b[15] = last;
    return asio::ip::address_v6(b);
}

// A flood that brings every level to its bound: an address of its own for
// each of the first 65,536, then new /48s, new /32s, and every /8 of both
// families.
void flood(AddressRate &rate)
{
    for (std::uint32_t n = 0; n < 65536; ++n)
        rate.take(asio::ip::address_v4(0x0A000001 + n * 256), t0);
    for (std::uint32_t n = 0; n < rate.bound(1); ++n)
        rate.take(v6(0x20, 0x0001, n, 1), t0);
    for (std::uint32_t n = 0; n < rate.bound(2); ++n)
        rate.take(v6(0x20, 0x0100 + n, 0, 1), t0);
    for (std::uint32_t n = 0; n < 256; ++n) {
        rate.take(v6(static_cast<unsigned char>(n), 0xffff, 0, 1), t0);
        rate.take(asio::ip::address_v4((n << 24) | 0x00fffe02), t0);
    }
}

bool atBound(const AddressRate &rate)
{
    for (std::size_t level = 0; level < AddressRate::kLevels; ++level)
        if (rate.held(level) != rate.bound(level))
            return false;
    return true;
}

void BM_AddressRateMemoryAtItsBound(benchmark::State &state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        liveBytes = 0;
        counting = true;
        {
            AddressRate rate(10, 5);
            flood(rate);
            bytes = liveBytes;
            if (!atBound(rate))
                state.SkipWithError("the flood did not bring every level to its bound");
        }
        counting = false;
    }
    state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["entries"] = 65536 + 2 * 16384 + 512;
}
BENCHMARK(BM_AddressRateMemoryAtItsBound)->Unit(benchmark::kMillisecond)->Iterations(3);

// A request from a new address while every level is full: it joins its
// prefix's bucket.
void BM_AddressRateTakeAtItsBound(benchmark::State &state)
{
    AddressRate rate(10, 5);
    flood(rate);
    std::uint32_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rate.take(asio::ip::address_v4(0x0B000001 + (n++ & 0xffffff)), t0));
}
BENCHMARK(BM_AddressRateTakeAtItsBound);

// The sweep (each second on the relay thread) over a full table in which no
// bucket is full again: it keeps every one.
void BM_AddressRateSweepAtItsBound(benchmark::State &state)
{
    AddressRate rate(10, 5);
    flood(rate);
    for (auto _ : state)
        rate.prune(t0 + std::chrono::seconds(1));
    if (!atBound(rate))
        state.SkipWithError("the sweep dropped a bucket that was not full");
}
BENCHMARK(BM_AddressRateSweepAtItsBound)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
