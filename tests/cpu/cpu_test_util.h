#pragma once
// Small fixtures shared by the computer player's tests.

#include "cpu/cpu_board.h"
#include "cpu/cpu_random.h"
#include "cpu/reversi_cpu.h"

#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace cputest {

// An empty bordered board with white on `white` and black on `black`.
inline cpu::Board boardWith(std::initializer_list<int> white, std::initializer_list<int> black)
{
    cpu::Board b = cpu::emptyBoard();
    for (int c : white)
        b[static_cast<std::size_t>(c)] = cpu::kWhite;
    for (int c : black)
        b[static_cast<std::size_t>(c)] = cpu::kBlack;
    return b;
}

// A board whose 64 playing cells come from an 8-line picture: '.' empty,
// 'W' or 'O' white, 'B' or 'X' black. Row 1 first.
inline cpu::Board boardFrom(const char *const (&rows)[8])
{
    cpu::Board b = cpu::emptyBoard();
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const char ch = rows[r][c];
            const auto cell = static_cast<std::size_t>((r + 1) * 10 + c + 1);
            b[cell] = (ch == 'W' || ch == 'O') ? cpu::kWhite : (ch == 'B' || ch == 'X') ? cpu::kBlack : cpu::kEmpty;
        }
    return b;
}

// A generator that answers from a script and records every draw asked for.
class ScriptedRandom final : public cpu::CpuRandom {
public:
    std::deque<int> ints;
    std::deque<double> reals;
    std::vector<std::pair<int, int>> intDraws;
    int realDraws = 0;

    double real() override
    {
        ++realDraws;
        if (reals.empty())
            return 0.0;
        const double r = reals.front();
        reals.pop_front();
        return r;
    }
    int inRange(int lo, int hi) override
    {
        intDraws.emplace_back(lo, hi);
        if (ints.empty())
            return lo;
        const int v = ints.front();
        ints.pop_front();
        if (v < lo || v > hi)
            throw std::logic_error("scripted draw outside the asked range");
        return v;
    }
};

// A player reset to the main window's start position with a scripted
// generator.
struct ScriptedPlayer {
    std::shared_ptr<ScriptedRandom> rng = std::make_shared<ScriptedRandom>();
    cpu::ReversiCPU cpu{rng};
    ScriptedPlayer()
    {
        cpu.p_8x8kaitenNasi = true;
        cpu.MP_AllInitialize();
    }
};

inline int countOf(const cpu::Board &b, int colour)
{
    int n = 0;
    for (auto v : b)
        n += (v == colour) ? 1 : 0;
    return n;
}

} // namespace cputest
