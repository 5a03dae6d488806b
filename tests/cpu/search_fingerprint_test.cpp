// A fingerprint of everything the searches and the levels hand back on a fixed
// set of positions: chosen cells, scores, node counts, memory sizes, tallies,
// the order of ordered lists and every CPU log line. The searches are tuned
// for speed again and again; none of that may change a single node, so the
// whole transcript is reduced to one digest and compared with the digest the
// code gave before any of that work.
//
// With QVO_FINGERPRINT_OUT set, each test writes its transcript to that path
// followed by "." and the test's name, so two versions of the code can be
// compared line by line.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/cpu_levels.h"
#include "cpu/player_search.h"
#include "cpu/search.h"
#include "search_fixtures.h"

namespace {

using namespace search_fixtures;
using cpu::search::SearchContext;
using cpu::search::Searcher;

// A generator that gives the same draws on every platform (the standard
// distributions do not promise that).
class FixedRandom final : public cpu::CpuRandom {
public:
    explicit FixedRandom(std::uint64_t seed) : x_(seed) {}
    double real() override { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    int inRange(int lo, int hi) override
    {
        if (hi <= lo)
            return lo;
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }

private:
    std::uint64_t next()
    {
        x_ = x_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return x_ >> 1;
    }
    std::uint64_t x_;
};

struct Transcript {
    std::ostringstream text;
    std::uint64_t nodes = 0;

    template <class... T>
    void line(const T &...parts)
    {
        ((text << parts << ' '), ...);
        text << '\n';
    }
    std::uint64_t digest() const
    {
        std::uint64_t h = 0xcbf29ce484222325ULL; // FNV-1a
        for (unsigned char c : text.str())
            h = (h ^ c) * 0x100000001b3ULL;
        return h;
    }
};

std::string cells(const List &l)
{
    std::string s;
    for (int c : l)
        s += std::to_string(c) + ',';
    return s;
}

std::string boardText(const Block &b)
{
    std::string s;
    for (int cell = 11; cell <= 88; ++cell)
        if (cell % 10 >= 1 && cell % 10 <= 8)
            s += b[cell] == W ? 'o' : b[cell] == B ? 'x' : '.';
    return s;
}

void expectDigest(const Transcript &t, std::uint64_t digest, std::uint64_t nodes)
{
    EXPECT_EQ(t.nodes, nodes);
    EXPECT_EQ(t.digest(), digest) << "transcript digest changed";
    if (const char *path = std::getenv("QVO_FINGERPRINT_OUT")) {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::ofstream(std::string(path) + "." + name) << t.text.str();
    }
}

// A player set up for the searches' leaves: the real evaluations, fixed draws.
struct Player {
    cpu::ReversiCPU cpu{std::make_shared<FixedRandom>(7)};
    Player()
    {
        cpu.p_8x8kaitenNasi = true;
        cpu.MP_AllInitialize();
        cpu::ReversiCPU::MP_BanPoint(cpu.p_BanHyoka3, 4);
    }
};

TEST(SearchFingerprint, Solvers)
{
    Transcript t;
    for (int empties : {6, 9, 11, 12}) {
        for (std::uint32_t seed = 1; seed <= 4; ++seed) {
            const Game g = randomPosition(seed * 7919u + static_cast<std::uint32_t>(empties), empties);
            const List moves = legal(g.board, g.toMove);
            t.line("pos", boardText(g.board), g.toMove, empties);
            {
                SolverRig rig;
                rig.own = g.board;
                Searcher s = rig.make();
                const int cell = s.MP_TansakuKanzen(g.board, moves, g.toMove, empties, 0, true, 0, true, g.toMove);
                t.line("exact", cell, s.nodes(), rig.memory.size(), rig.memory.peak());
                for (const auto &l : rig.lines)
                    t.line("log", l);
                t.nodes += s.nodes();
                // The same memory again: the second solve reads the first one's
                // entries, cut-short values included.
                s.resetNodes();
                const int again = s.MP_TansakuKanzen(g.board, moves, g.toMove, empties, 0, true, 0, true, g.toMove);
                t.line("exact-again", again, s.nodes(), rig.memory.size());
                t.nodes += s.nodes();
            }
            {
                // Inner calls with a bound, from the other side's point of view.
                SolverRig rig;
                Searcher s = rig.make();
                for (int bound : {-4, 0, 6}) {
                    const int v = s.MP_TansakuKanzen(g.board, moves, g.toMove, empties, 0, false, bound, false,
                                                     other(g.toMove));
                    t.line("exact-inner", bound, v, s.nodes(), rig.memory.size());
                }
                t.nodes += s.nodes();
            }
            for (bool maximising : {true, false}) {
                SolverRig rig;
                rig.own = g.board;
                Searcher s = rig.make();
                int tally = 0;
                bool win = false;
                const int cell = s.MP_TansakuHissyo(g.board, moves, g.toMove, empties, 0, maximising, 0, true, g.toMove,
                                                    tally, win);
                t.line("winloss", maximising, cell, tally, win, s.nodes(), rig.memory.size());
                for (const auto &l : rig.lines)
                    t.line("log", l);
                t.nodes += s.nodes();
                tally = 0;
                const int v = s.MP_TansakuHissyo(g.board, moves, g.toMove, empties, 0, maximising, 0, false, g.toMove,
                                                 tally, win);
                t.line("winloss-inner", v, tally, s.nodes());
            }
        }
    }
    // Longer win/loss solves, and the same solves cut off by the time-out at a
    // fixed node: what a timed level hands on after its time-out.
    for (int empties : {14, 16}) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            const Game g = randomPosition(seed * 104729u + static_cast<std::uint32_t>(empties), empties);
            const List moves = legal(g.board, g.toMove);
            t.line("pos", boardText(g.board), g.toMove, empties);
            std::uint64_t full = 0;
            for (int cut : {0, 2, 3}) {
                SolverRig rig;
                rig.own = g.board;
                Searcher s = rig.make();
                std::uint64_t seen = 0;
                const std::uint64_t at = cut == 0 ? 0 : full / static_cast<std::uint64_t>(cut);
                SearchContext ctx;
                ctx.ownBoard = &rig.own;
                ctx.memory = &rig.memory;
                ctx.timeOut = &rig.timeOut;
                ctx.log = [&rig](const std::string &l) { rig.lines.push_back(l); };
                ctx.onNode = [&] {
                    if (at && ++seen == at)
                        rig.timeOut = true;
                };
                Searcher timed(ctx);
                int tally = 0;
                bool win = false;
                const int cell = timed.MP_TansakuHissyo(g.board, moves, g.toMove, empties, 0, true, 0, true, g.toMove,
                                                        tally, win);
                if (cut == 0)
                    full = timed.nodes();
                t.line("winloss-timed", cut, cell, tally, win, timed.nodes(), rig.memory.size());
                for (const auto &l : rig.lines)
                    t.line("log", l);
                t.nodes += timed.nodes();
                (void)s;
            }
        }
    }
    // Re-recorded when the exact solver stopped reading a stored bound as a
    // value: its "exact", "exact-again" and "exact-inner" lines count more or
    // fewer nodes and entries, and one root logs its true value (Win8/28 where
    // a bound gave Win8/26); no cell and no win/loss line changed.
    expectDigest(t, 11590561082890355432ULL, 23419619);
}

TEST(SearchFingerprint, WipeOutSearchAndGuard)
{
    Transcript t;
    for (int empties : {52, 44, 36, 28}) {
        for (std::uint32_t seed = 1; seed <= 4; ++seed) {
            const Game g = randomPosition(seed * 31u + static_cast<std::uint32_t>(empties), empties);
            const List moves = legal(g.board, g.toMove);
            t.line("pos", boardText(g.board), g.toMove, empties);
            SolverRig rig;
            rig.own = g.board;
            Searcher s = rig.make();
            int tally = 0;
            bool win = false;
            const int cell = s.MP_TansakuZenmetu(g.board, moves, g.toMove, 8, 0, true, 0, true, g.toMove, tally, win);
            t.line("zenmetu", cell, tally, win, s.nodes(), rig.memory.size());
            List guarded = moves;
            const bool removed = s.MP_TansakuZenmetuCheck(g.board, guarded, g.toMove, 6, 0, true, 0, true, g.toMove);
            t.line("guard", removed, cells(guarded), s.nodes(), rig.memory.size());
            for (const auto &l : rig.lines)
                t.line("log", l);
            t.nodes += s.nodes();
        }
    }
    expectDigest(t, 10182490932745467083ULL, 523107);
}

TEST(SearchFingerprint, MidgameSearchesAndOrderings)
{
    Transcript t;
    Player p;
    for (int empties : {52, 44, 36, 26, 18}) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            const Game g = randomPosition(seed * 613u + static_cast<std::uint32_t>(empties), empties);
            const List moves = legal(g.board, g.toMove);
            const int c = g.toMove;
            t.line("pos", boardText(g.board), c, empties);
            p.cpu.p_BanM = g.board;
            p.cpu.p_KiokuBan.clear();
            cpu::search::PlayerSearch ps(p.cpu);
            Searcher &s = ps.searcher();
            List o1, o2, o3, o4;
            s.MP_AsaiTansaku(moves, o1, c, true, 1);
            s.MP_AsaiTansaku(moves, o2, c, false, 3);
            s.MP_AsaiTansakuKakucho(g.board, moves, o3, c, true, 2, 5);
            s.MP_Asaitansaku2(g.board, moves, o4, c, true, 1);
            t.line("order", cells(o1), cells(o2), cells(o3), cells(o4), s.nodes());
            for (auto [depth, mode] : {std::pair{3, 5}, {4, 9}, {5, 5}}) {
                t.line("T", depth, mode, s.MP_Tansaku(g.board, o1, c, depth, mode, true, 0, true, c), s.nodes());
                t.line("T1", depth, mode, s.MP_Tansaku1(g.board, o1, c, depth, mode, true, 0, true, c), s.nodes());
                t.line("K", depth, mode, s.MP_TansakuKakucho(g.board, o3, c, depth, mode % 15, true, 0, true, c),
                       s.nodes());
                t.line("K1", depth, mode, s.MP_Tansaku1Kakucho(g.board, o3, c, depth, mode % 15, true, 0, true, c),
                       s.nodes());
                t.line("T-inner", s.MP_Tansaku(g.board, o1, c, depth, mode, false, 5, false, other(c)), s.nodes(),
                       p.cpu.p_KiokuBan.size());
                p.cpu.p_KiokuBan.clear();
            }
            for (int depth : {3, 4}) {
                std::int64_t sum = 0;
                const int cell = s.MP_TansakuSTD(g.board, o1, c, depth, 1, true, 0, true, c, sum, 1);
                t.line("STD", depth, cell, sum, s.nodes(), p.cpu.p_KiokuBan.size());
                p.cpu.p_KiokuBan.clear();
            }
            t.line("A3", s.MP_AsaiTansaku3(g.board, moves, c, 3, 5, true, 0, true, c), s.nodes());
            t.nodes += s.nodes();
        }
    }
    expectDigest(t, 6485870260440799012ULL, 282635);
}

// Whole moves of the untimed levels, log lines included, at positions of one
// fixed game; each level's move is played so the game goes on.
TEST(SearchFingerprint, LevelMoves)
{
    Transcript t;
    for (int start : {36, 46}) {
        for (int level : {6, 8, 9, 10, 11, 12, 13, 15, 18, 20, 22, 24, 26}) {
            // Levels 11 and 12 search seven plies deep at 36 discs, too slow for
            // the sanitizer build; the midgame test runs the same search shallower.
            if (start == 36 && (level == 11 || level == 12))
                continue;
            const Game g = randomPosition(static_cast<std::uint32_t>(level * 11 + start), 60 - start);
            cpu::ReversiCPU player(std::make_shared<FixedRandom>(static_cast<std::uint64_t>(level)));
            player.p_8x8kaitenNasi = true;
            player.MP_AllInitialize();
            player.p_BanM = g.board;
            player.p_Oitakazu = start;
            cpu::CpuLevelHooks hooks;
            std::vector<std::string> lines;
            hooks.log = [&](const std::string &l) {
                // The timing lines carry wall-clock seconds; keep only their place.
                lines.push_back(l.find("秒") != std::string::npos ? "timing" : l);
            };
            hooks.ticks = [] { return std::int64_t{0}; };
            int colour = g.toMove;
            t.line("game", level, start, boardText(g.board), colour);
            for (int ply = 0; ply < 6; ++ply) {
                cpu::MoveList mine;
                cpu::ReversiCPU::MP_hantei(mine, player.p_BanM, colour);
                if (mine.empty()) {
                    colour = other(colour);
                    cpu::ReversiCPU::MP_hantei(mine, player.p_BanM, colour);
                    if (mine.empty())
                        break;
                }
                cpu::CpuMover mover(player, hooks);
                const int cell = mover.MP_CPU(colour, level);
                t.line("move", ply, colour, cell, mover.searcher().nodes(), player.p_KiokuBan.size());
                for (const auto &l : lines)
                    t.line("log", l);
                lines.clear();
                t.nodes += mover.searcher().nodes();
                if (cell <= 0 || player.MP_Action(cell, colour) < 0)
                    break;
                colour = other(colour);
            }
        }
    }
    // Re-recorded with the exact solver's lines above: levels 12, 15, 18 and 26
    // from 46 discs finish with it. Their node counts and entries change; level
    // 26 logs Win7/16 where a bound gave Win7/20 and plays the first move worth
    // 16, so its game goes on another way (Lose6/-16 for Lose5/-16).
    expectDigest(t, 36244251733049760ULL, 3463759);
}

} // namespace
