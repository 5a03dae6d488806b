// Self-play tournament of the computer player's levels on the standard board.
//
//   bench_tournament [--levels=A-B] [--openings=N] [--seed=S] [--opponents=a,b,...]
//
// Every level in the range plays against a few others (by default the level
// five below, the level five above and level 5; --opponents replaces them by
// a fixed set) from N seeded openings of four random plies, each opening with
// both colours. Time-outs are real: a watchdog thread ticks once a second
// and sets the player's time-out flag on the limit, as the window's timer does.
// Prints, per level, the median and the maximum time per move and the
// results, then the table of games between levels.

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cpu/cpu_levels.h"
#include "cpu/opening_book.h"

namespace {

using Clock = std::chrono::steady_clock;

// A one-second repeating timer on its own thread that counts ticks like the
// window's time-out timer.
class WatchdogTimeout {
public:
    ~WatchdogTimeout() { stop(); }
    void arm(cpu::ReversiCPU &player, int limit)
    {
        stop();
        std::lock_guard lock(mutex_);
        cancelled_ = false;
        thread_ = std::thread([this, &player, limit] {
            std::unique_lock lk(mutex_);
            for (int tick = 1; tick <= limit; ++tick) {
                if (cv_.wait_for(lk, std::chrono::seconds(1), [this] { return cancelled_; }))
                    return;
            }
            player.p_TimeOutCheck = true;
            ++timeouts;
        });
    }
    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    int timeouts = 0;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool cancelled_ = false;
    std::thread thread_;
};

struct LevelStats {
    std::vector<double> moveSeconds;
    int wins = 0, losses = 0, draws = 0;
    int timeouts = 0;
};

struct Side {
    cpu::ReversiCPU player;
    int level;
    explicit Side(int lvl, std::uint64_t seed) : player(std::make_shared<cpu::SeededCpuRandom>(seed)), level(lvl)
    {
        player.p_8x8kaitenNasi = true;
        player.MP_AllInitialize();
    }
};

// Plays one game; returns black's discs minus white's.
int playGame(int blackLevel, int whiteLevel, std::uint64_t seed, std::map<int, LevelStats> &stats)
{
    Side black(blackLevel, seed * 2 + 1), white(whiteLevel, seed * 2 + 2);
    std::mt19937_64 openingRng(seed);
    int colour = cpu::kBlack;
    int plies = 0;
    while (true) {
        cpu::MoveList moves;
        cpu::ReversiCPU::MP_hantei(moves, black.player.p_BanM, colour);
        if (moves.empty()) {
            colour = 3 - colour;
            cpu::ReversiCPU::MP_hantei(moves, black.player.p_BanM, colour);
            if (moves.empty())
                break;
        }
        int cell;
        if (plies < 4) {
            cell = moves[std::uniform_int_distribution<std::size_t>(0, moves.size() - 1)(openingRng)];
        } else {
            Side &me = colour == cpu::kBlack ? black : white;
            WatchdogTimeout watchdog;
            cpu::CpuLevelHooks hooks;
            hooks.armTimeout = [&](cpu::ReversiCPU &p, int limit) { watchdog.arm(p, limit); };
            hooks.stopTimeout = [&] { watchdog.stop(); };
            // The level runs on a copy, as on the search thread: some levels play
            // their move on the board they are given, and the game plays it again.
            cpu::ReversiCPU copy = me.player;
            cpu::CpuMover mover(copy, hooks);
            const auto t0 = Clock::now();
            cell = mover.MP_CPU(colour, me.level);
            const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
            watchdog.stop();
            auto &st = stats[me.level];
            st.moveSeconds.push_back(secs);
            st.timeouts += watchdog.timeouts;
            if (std::find(moves.begin(), moves.end(), cell) == moves.end()) {
                std::fprintf(stderr, "level %d chose %d, not a legal move; game abandoned\n", me.level, cell);
                return 0;
            }
        }
        if (black.player.MP_Action(cell, colour) < 0 || white.player.MP_Action(cell, colour) < 0) {
            std::fprintf(stderr, "move %d refused; game abandoned\n", cell);
            return 0;
        }
        ++plies;
        colour = 3 - colour;
    }
    int diff = 0;
    for (int c = 11; c <= 88; ++c) {
        const auto v = black.player.p_BanM[static_cast<std::size_t>(c)];
        diff += v == cpu::kBlack ? 1 : v == cpu::kWhite ? -1 : 0;
    }
    return diff;
}

double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

} // namespace

int main(int argc, char **argv)
{
    int from = 1, to = 32, openings = 2;
    std::uint64_t seed = 20261214;
    std::vector<int> fixedOpponents;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--levels=", 0) == 0) {
            std::sscanf(a.c_str() + 9, "%d-%d", &from, &to);
        } else if (a.rfind("--openings=", 0) == 0) {
            openings = std::atoi(a.c_str() + 11);
        } else if (a.rfind("--seed=", 0) == 0) {
            seed = std::strtoull(a.c_str() + 7, nullptr, 10);
        } else if (a.rfind("--opponents=", 0) == 0) {
            std::string list = a.substr(12);
            for (std::size_t p = 0; p < list.size();) {
                const std::size_t q = list.find(',', p);
                fixedOpponents.push_back(std::atoi(list.substr(p, q - p).c_str()));
                p = q == std::string::npos ? list.size() : q + 1;
            }
        } else {
            std::fprintf(stderr, "usage: %s [--levels=A-B] [--openings=N] [--seed=S] [--opponents=a,b]\n", argv[0]);
            return 2;
        }
    }
    from = std::clamp(from, 1, 32);
    to = std::clamp(to, from, 32);
    cpu::book::MG_JosekiYomikomi();

    std::set<std::pair<int, int>> pairs;
    for (int level = from; level <= to; ++level) {
        std::vector<int> opponents = fixedOpponents;
        if (opponents.empty())
            opponents = {std::max(1, level - 5), std::min(32, level + 5), 5};
        for (int o : opponents)
            if (o != level && o >= 1 && o <= 32)
                pairs.insert({std::min(level, o), std::max(level, o)});
    }

    std::map<int, LevelStats> stats;
    std::map<std::pair<int, int>, std::array<int, 3>> table; // wins of first, draws, wins of second
    std::uint64_t game = 0;
    for (auto [a, b] : pairs) {
        for (int o = 0; o < openings; ++o) {
            for (int swap = 0; swap < 2; ++swap) {
                const int blackLevel = swap ? b : a, whiteLevel = swap ? a : b;
                const int diff = playGame(blackLevel, whiteLevel, seed + 1000 * static_cast<std::uint64_t>(o), stats);
                ++game;
                const int winner = diff > 0 ? blackLevel : diff < 0 ? whiteLevel : 0;
                auto &row = table[{a, b}];
                if (winner == a) {
                    ++row[0];
                    ++stats[a].wins;
                    ++stats[b].losses;
                } else if (winner == b) {
                    ++row[2];
                    ++stats[b].wins;
                    ++stats[a].losses;
                } else {
                    ++row[1];
                    ++stats[a].draws;
                    ++stats[b].draws;
                }
                std::fprintf(stderr, "game %llu: black Lv%d vs white Lv%d: %+d\n",
                             static_cast<unsigned long long>(game), blackLevel, whiteLevel, diff);
            }
        }
    }

    std::printf("%-6s %7s %9s %9s %9s %5s %5s %5s %8s\n", "level", "moves", "median_s", "p95_s", "max_s", "win", "draw",
                "loss", "timeouts");
    for (const auto &[level, st] : stats)
        std::printf("%-6d %7zu %9.3f %9.3f %9.3f %5d %5d %5d %8d\n", level, st.moveSeconds.size(),
                    percentile(st.moveSeconds, 0.5), percentile(st.moveSeconds, 0.95),
                    st.moveSeconds.empty() ? 0.0 : *std::max_element(st.moveSeconds.begin(), st.moveSeconds.end()),
                    st.wins, st.draws, st.losses, st.timeouts);
    std::printf("\n%-12s %6s %6s %6s\n", "pair", "first", "draw", "second");
    for (const auto &[p, row] : table)
        std::printf("Lv%-3d-Lv%-3d %6d %6d %6d\n", p.first, p.second, row[0], row[1], row[2]);
    return 0;
}
