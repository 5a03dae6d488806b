// Search benchmarks on a fixed set of positions (seeded random games, so the
// set is the same on every run): nodes per second and time per search for
// the midgame searches the levels run, the exact solver at 10, 12 and 14
// empties, the win/loss solver at 12 to 17 empties, the guard, the book's
// load time and the memory's peak entries. Times are per search; the
// counters report the median and the worst over the set.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "cpu/opening_book.h"
#include "cpu/player_search.h"
#include "cpu/reversi_cpu.h"
#include "cpu/search.h"

namespace {

using namespace cpu::search;

struct Game {
    Block board;
    int toMove;
};

// Random game from the start until `empties` squares are left with the side
// to move able to move.
Game randomGame(std::uint32_t seed, int empties)
{
    for (;; ++seed) {
        std::mt19937 rng(seed);
        Position p;
        p.white = Bits{1} << bitOfCell(44) | Bits{1} << bitOfCell(55);
        p.black = Bits{1} << bitOfCell(45) | Bits{1} << bitOfCell(54);
        int colour = cpu::kBlack;
        bool dead = false;
        while (64 - std::popcount(p.occupied()) > empties) {
            CellList moves = moveList(p, colour);
            if (moves.empty()) {
                colour = cpu::opponentOf(colour);
                moves = moveList(p, colour);
                if (moves.empty()) {
                    dead = true;
                    break;
                }
            }
            tryMove(p, moves[static_cast<int>(rng() % static_cast<unsigned>(moves.n))], colour);
            colour = cpu::opponentOf(colour);
        }
        if (dead)
            continue;
        if (moveList(p, colour).empty())
            colour = cpu::opponentOf(colour);
        if (!moveList(p, colour).empty())
            return Game{toBlock(p), colour};
    }
}

std::vector<Game> positionSet(int empties, int n)
{
    std::vector<Game> set;
    for (int i = 0; i < n; ++i)
        set.push_back(randomGame(1000u * static_cast<std::uint32_t>(empties) + i, empties));
    return set;
}

// A square-weight evaluation standing in for the player's evaluation modes.
class WeightEvaluator final : public Evaluator {
public:
    WeightEvaluator()
    {
        weights_.fill(0);
        cpu::ReversiCPU::MP_BanPoint(weights_, 3);
    }
    int basic(const Block &b, int, int, int, int root) override { return score(b, root); }
    int extended(const Block &b, int, int, int, int root) override { return score(b, root); }

private:
    int score(const Block &b, int root) const
    {
        int s = 0;
        for (int cell = 11; cell <= 88; ++cell) {
            if (b[cell] == root)
                s += weights_[cell];
            else if (b[cell] == cpu::opponentOf(root))
                s -= weights_[cell];
        }
        return s;
    }
    cpu::CellTable weights_{};
};

List legalList(const Game &g) { return toList(moveList(fromBlock(g.board), g.toMove)); }

template <class Solve>
void runSet(benchmark::State &state, const std::vector<Game> &set, Solve solve)
{
    std::vector<double> seconds;
    std::uint64_t nodes = 0;
    std::size_t peak = 0;
    // One memory for the whole set, emptied between searches, as a player
    // keeps its own.
    SearchMemory memory;
    WeightEvaluator eval;
    for (auto _ : state) {
        seconds.clear();
        nodes = 0;
        peak = 0;
        for (const Game &g : set) {
            memory.clear();
            memory.resetPeak();
            Block own = g.board;
            SearchContext ctx;
            ctx.ownBoard = &own;
            ctx.memory = &memory;
            ctx.evaluator = &eval;
            ctx.randomInt = [](int lo, int) { return lo; };
            Searcher s(ctx);
            const List moves = legalList(g);
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(solve(s, g, moves));
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            nodes += s.nodes();
            peak = std::max(peak, memory.peak());
        }
    }
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    double total = 0;
    for (double s : seconds)
        total += s;
    state.counters["median_ms"] = sorted[sorted.size() / 2] * 1e3;
    state.counters["max_ms"] = sorted.back() * 1e3;
    state.counters["nodes_per_s"] = total > 0 ? static_cast<double>(nodes) / total : 0;
    state.counters["peak_entries"] = static_cast<double>(peak);
}

void BM_ExactSolver(benchmark::State &state)
{
    const int e = static_cast<int>(state.range(0));
    runSet(state, positionSet(e, 15), [e](Searcher &s, const Game &g, const List &moves) {
        return s.MP_TansakuKanzen(g.board, moves, g.toMove, e, 0, true, 0, true, g.toMove);
    });
}
BENCHMARK(BM_ExactSolver)->Arg(10)->Arg(12)->Arg(14)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WinLossSolver(benchmark::State &state)
{
    const int e = static_cast<int>(state.range(0));
    runSet(state, positionSet(e, 15), [e](Searcher &s, const Game &g, const List &moves) {
        int tally = 0;
        bool win = false;
        return s.MP_TansakuHissyo(g.board, moves, g.toMove, e, 0, true, 0, true, g.toMove, tally, win);
    });
}
BENCHMARK(BM_WinLossSolver)->Arg(12)->Arg(14)->Arg(16)->Arg(17)->Unit(benchmark::kMillisecond)->Iterations(1);

// The midgame searches as the levels run them, with the player's own
// evaluations: the ordering step (depth 1), then the root search.
template <class Search>
void runPlayerSet(benchmark::State &state, const std::vector<Game> &set, Search search)
{
    std::vector<double> seconds;
    std::uint64_t nodes = 0;
    std::size_t peak = 0;
    cpu::ReversiCPU player(std::make_shared<cpu::SeededCpuRandom>(1));
    player.p_8x8kaitenNasi = true;
    player.MP_AllInitialize();
    cpu::ReversiCPU::MP_BanPoint(player.p_BanHyoka3, 4);
    for (auto _ : state) {
        seconds.clear();
        nodes = 0;
        peak = 0;
        for (const Game &g : set) {
            player.p_BanM = g.board;
            player.p_KiokuBan.clear();
            player.p_KiokuBan.resetPeak();
            PlayerSearch ps(player);
            const List moves = legalList(g);
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(search(ps.searcher(), g, moves));
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            nodes += ps->nodes();
            peak = std::max(peak, player.p_KiokuBan.peak());
        }
    }
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    double total = 0;
    for (double s : seconds)
        total += s;
    state.counters["median_ms"] = sorted[sorted.size() / 2] * 1e3;
    state.counters["max_ms"] = sorted.back() * 1e3;
    state.counters["nodes_per_s"] = total > 0 ? static_cast<double>(nodes) / total : 0;
    state.counters["peak_entries"] = static_cast<double>(peak);
}

std::vector<Game> midgameSet()
{
    std::vector<Game> set;
    for (int placed : {12, 24, 32, 38, 44})
        for (const Game &g : positionSet(60 - placed, 3))
            set.push_back(g);
    return set;
}

// MP_Tansaku(depth, mode) after the shallow ordering (levels 9 to 20).
void BM_Tansaku(benchmark::State &state)
{
    const int depth = static_cast<int>(state.range(0)), mode = static_cast<int>(state.range(1));
    runPlayerSet(state, midgameSet(), [depth, mode](Searcher &s, const Game &g, const List &moves) {
        List ordered;
        s.MP_AsaiTansaku(moves, ordered, g.toMove, true, 1);
        return s.MP_Tansaku(g.board, ordered, g.toMove, depth, mode, true, 0, true, g.toMove);
    });
}
BENCHMARK(BM_Tansaku)
    ->Args({5, 5})
    ->Args({6, 5})
    ->Args({7, 7})
    ->Args({4, 9})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// MP_TansakuKakucho(depth, mode) after the extended ordering (levels 22 to 32).
void BM_TansakuKakucho(benchmark::State &state)
{
    const int depth = static_cast<int>(state.range(0)), mode = static_cast<int>(state.range(1));
    runPlayerSet(state, midgameSet(), [depth, mode](Searcher &s, const Game &g, const List &moves) {
        List ordered;
        s.MP_AsaiTansakuKakucho(g.board, moves, ordered, g.toMove, true, 1, 5);
        return s.MP_TansakuKakucho(g.board, ordered, g.toMove, depth, mode, true, 0, true, g.toMove);
    });
}
BENCHMARK(BM_TansakuKakucho)->Args({5, 0})->Args({6, 3})->Args({7, 5})->Unit(benchmark::kMillisecond)->Iterations(1);

// The random-tie search of levels 6 to 8 (depth 3, 4, 5; extended mode 1).
void BM_TansakuSTD(benchmark::State &state)
{
    const int depth = static_cast<int>(state.range(0));
    runPlayerSet(state, midgameSet(), [depth](Searcher &s, const Game &g, const List &moves) {
        List ordered;
        s.MP_AsaiTansaku(moves, ordered, g.toMove, true, 1);
        std::int64_t sum = 0;
        return s.MP_TansakuSTD(g.board, ordered, g.toMove, depth, 1, true, 0, true, g.toMove, sum, 1);
    });
}
BENCHMARK(BM_TansakuSTD)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WipeOutGuard(benchmark::State &state)
{
    std::vector<Game> set;
    for (int placed : {10, 20, 30, 40})
        for (const Game &g : positionSet(60 - placed, 3))
            set.push_back(g);
    runSet(state, set, [](Searcher &s, const Game &g, const List &moves) {
        List list = moves;
        return s.MP_TansakuZenmetuCheck(g.board, list, g.toMove, 6, 0, true, 0, true, g.toMove);
    });
}
BENCHMARK(BM_WipeOutGuard)->Unit(benchmark::kMillisecond)->Iterations(1);

// A fresh memory filled with N distinct keys, as a player's first solve
// fills it: the growth from the first table, page faults included.
void BM_MemoryFirstFill(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<PositionKey> keys(n);
    std::mt19937_64 rng(5);
    for (PositionKey &k : keys) {
        k.white = rng();
        k.black = rng() & ~k.white;
        k.mover = 1;
        k.root = 2;
    }
    for (auto _ : state) {
        SearchMemory memory;
        for (std::size_t i = 0; i < n; ++i)
            memory.store(keys[i], static_cast<std::int32_t>(i));
        benchmark::DoNotOptimize(memory.size());
    }
}
BENCHMARK(BM_MemoryFirstFill)->Arg(3000)->Arg(30000)->Arg(300000)->Arg(1500000)->Unit(benchmark::kMillisecond);

// What the GUI thread does for a computer move after a solve that filled the
// memory with N entries: hand the player to the search at the start, take
// the memory and the weight table back at the end. Aimed at well under a
// millisecond for a million entries: the window is frozen meanwhile.
void BM_SearchHandOver(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    cpu::ReversiCPU owner;
    owner.MP_AllInitialize();
    std::mt19937_64 rng(9);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t white = rng();
        owner.p_KiokuBan.store(PositionKey{white, rng() & ~white, 1, 2}, static_cast<std::int32_t>(i));
    }
    for (auto _ : state) {
        cpu::ReversiCPU searcher;
        cpu::lendForSearch(owner, searcher);
        cpu::takeBackFromSearch(owner, searcher);
        benchmark::DoNotOptimize(owner.p_KiokuBan.size());
    }
    state.counters["entries"] = static_cast<double>(owner.p_KiokuBan.size());
}
BENCHMARK(BM_SearchHandOver)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_BookLoad(benchmark::State &state)
{
    for (auto _ : state) {
        const auto book = cpu::book::OpeningBook::fromText(cpu::book::builtInText());
        benchmark::DoNotOptimize(book.keyCount());
    }
}
BENCHMARK(BM_BookLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
