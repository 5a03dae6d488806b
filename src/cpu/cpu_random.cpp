/*
 * Draws the CPU levels' random numbers from one engine behind a mutex, seeded from random_device
 * or a given seed; real() gives [0, 1) and inRange() inclusive integers.
 */
#include "cpu/cpu_random.h"

namespace cpu {

namespace {
std::uint64_t entropySeed()
{
    std::random_device device;
    // The first draw fills the high 32 bits and the second is XORed into them.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}
} // namespace

SeededCpuRandom::SeededCpuRandom() : m_engine(entropySeed()) {}

SeededCpuRandom::SeededCpuRandom(std::uint64_t seed) : m_engine(seed) {}

double SeededCpuRandom::real()
{
    std::lock_guard lock(m_mutex);
    // 53 random bits: uniform on [0, 1) and never 1.
    return static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
}

int SeededCpuRandom::inRange(int lo, int hi)
{
    // A reversed or single-value range returns lo without drawing, so inRange(5, 3) gives 5.
    if (hi <= lo)
        return lo;
    std::lock_guard lock(m_mutex);
    std::uniform_int_distribution<long long> dist(lo, hi);
    return static_cast<int>(dist(m_engine));
}

std::shared_ptr<CpuRandom> makeDefaultRandom() { return std::make_shared<SeededCpuRandom>(); }

} // namespace cpu
