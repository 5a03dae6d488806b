#pragma once
// The counting half of the one-second time-out timer of the timed solves.
// The caller owns the real timer (a one-second repeating timer on the GUI
// thread), calls Event_Action() on each of its ticks and stops it once
// Event_Action() reports that the limit was reached; the flag it sets is the
// player's p_TimeOutCheck, which the solvers read.

#include <cstdint>

#include "cpu/reversi_cpu.h"

namespace cpu::search {

class CPUTimeoutTimer {
public:
    std::int32_t TimeOutLimit = 0;
    std::int32_t TimeOutCount = 0; // never reset: one timer serves one solve
    ReversiCPU *p_ReversiCPU = nullptr;

    // Arms the timer for `limit` ticks on `player`'s flag.
    void arm(ReversiCPU *player, std::int32_t limit)
    {
        p_ReversiCPU = player;
        TimeOutLimit = limit;
        running_ = true;
    }
    // One tick. On the tick that reaches the limit it sets the player's flag
    // (when a player is attached) and switches itself off; returns whether the
    // timer is still running afterwards.
    bool Event_Action()
    {
        ++TimeOutCount;
        if (TimeOutCount >= TimeOutLimit) {
            if (p_ReversiCPU)
                p_ReversiCPU->p_TimeOutCheck = true;
            running_ = false;
        }
        return running_;
    }
    void stop() { running_ = false; }
    bool running() const { return running_; }

private:
    bool running_ = false;
};

} // namespace cpu::search
