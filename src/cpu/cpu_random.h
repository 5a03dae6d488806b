#pragma once
// The computer player's source of chance. Each player owns one generator,
// seeded once; tests inject a scripted one to choose the draws.

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>

namespace cpu {

class CpuRandom {
public:
    virtual ~CpuRandom() = default;
    // A real number r with 0 <= r < 1.
    virtual double real() = 0;
    // An integer in the closed range [lo, hi], every value equally likely.
    // When hi < lo the result is lo.
    virtual int inRange(int lo, int hi) = 0;
};

// The production generator. Safe to share between the player on the GUI
// thread and its copy on the search thread.
class SeededCpuRandom final : public CpuRandom {
public:
    // Seeded from the system's entropy source.
    SeededCpuRandom();
    explicit SeededCpuRandom(std::uint64_t seed);

    double real() override;
    int inRange(int lo, int hi) override;

private:
    std::mutex m_mutex;
    std::mt19937_64 m_engine;
};

std::shared_ptr<CpuRandom> makeDefaultRandom();

} // namespace cpu
