// The exact solver and the win/loss solver on the reference endgame positions
// (bench/ffo-1-19.obf, 14 to 16 empties), one thread pinned to one core:
// nodes, time and nodes per second per position and in total.
//
//   bench_ffo [--all] [--first=A] [--last=B] [--repeat=N] [--cpu=K] [--file=PATH]
//             [--exact-only | --winloss-only] [google benchmark flags]
//
// By default positions 1 to 12 (the rest take minutes each with the
// unordered exact solve); --all runs all 19. Each position is solved N times
// (default 3) on a fresh memory and the fastest run counts, so a loaded
// machine disturbs the figures less; the node counts must agree between runs.
// Both the wall-clock time and the thread's processor time are given: on a
// machine shared with other work the second is the steadier figure.
// The closing table gives the engine's move and score for each position
// (the score counts discs only: empty squares go to nobody) and whether that
// move is one of the file's best moves.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "cpu/search.h"

#ifndef QVO_FFO_FILE
#define QVO_FFO_FILE "ffo-1-19.obf"
#endif

namespace {

using namespace cpu::search;

struct Problem {
    int number = 0;
    Block board{};
    int colour = 0;
    int empties = 0;
    std::string bestMoves; // the file's moves with the best score, e.g. "G8"
    int bestScore = 0;
};

struct Result {
    std::uint64_t nodes = 0;
    double seconds = 0;    // wall clock
    double cpuSeconds = 0; // this thread's processor time
    int cell = 0;
    std::string line; // the root's log line (score)
    bool consistent = true;
};

struct Options {
    int first = 1, last = 12, repeat = 3, cpu = -1;
    bool exact = true, winLoss = true;
    std::string file = QVO_FFO_FILE;
};

std::string squareName(int cell)
{
    if (cell <= 0)
        return "--";
    return std::string(1, static_cast<char>('A' + cell % 10 - 1)) + std::string(1, static_cast<char>('0' + cell / 10));
}

bool parseLine(const std::string &text, Problem &p)
{
    if (text.size() < 66)
        return false;
    p.board.fill(255);
    p.empties = 0;
    for (int i = 0; i < 64; ++i) {
        const int cell = (i / 8 + 1) * 10 + i % 8 + 1;
        const char c = text[static_cast<std::size_t>(i)];
        p.board[cell] = c == 'X' ? cpu::kBlack : c == 'O' ? cpu::kWhite : 0;
        if (p.board[cell] == 0)
            ++p.empties;
    }
    p.colour = text[65] == 'X' ? cpu::kBlack : cpu::kWhite;
    // "; G8:+18; H1:+12; ..." : every move that has the first move's score.
    std::size_t at = text.find(';');
    bool firstSeen = false;
    while (at != std::string::npos) {
        const std::size_t colon = text.find(':', at);
        if (colon == std::string::npos)
            break;
        const std::string move = text.substr(text.find_first_not_of(' ', at + 1), 2);
        const int score = std::atoi(text.c_str() + colon + 1);
        if (!firstSeen) {
            p.bestScore = score;
            p.bestMoves = move;
            firstSeen = true;
        } else if (score == p.bestScore) {
            p.bestMoves += "," + move;
        }
        at = text.find(';', colon);
    }
    return true;
}

std::vector<Problem> readProblems(const std::string &path)
{
    std::vector<Problem> out;
    std::ifstream in(path);
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        Problem p;
        p.number = n;
        if (parseLine(text, p))
            out.push_back(p);
    }
    return out;
}

void pin(int cpuIndex)
{
#if defined(__linux__)
    cpu_set_t set;
    if (cpuIndex < 0) {
        // The first core this process may run on.
        if (sched_getaffinity(0, sizeof set, &set) != 0)
            return;
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set)) {
                cpuIndex = i;
                break;
            }
    }
    if (cpuIndex < 0)
        return;
    CPU_ZERO(&set);
    CPU_SET(cpuIndex, &set);
    if (sched_setaffinity(0, sizeof set, &set) == 0)
        std::printf("pinned to core %d\n", cpuIndex);
#else
    (void)cpuIndex;
#endif
}

double threadSeconds()
{
#if defined(__linux__)
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
#else
    return 0;
#endif
}

List legalList(const Problem &p) { return toList(moveList(fromBlock(p.board), p.colour)); }

// One solve on the given (emptied) memory.
Result solveOnce(const Problem &p, bool exact, SearchMemory &memory)
{
    memory.clear();
    Result r;
    SearchContext ctx;
    Block own = p.board;
    ctx.ownBoard = &own;
    ctx.memory = &memory;
    ctx.log = [&r](const std::string &l) { r.line += (r.line.empty() ? "" : " ") + l; };
    Searcher s(ctx);
    const List moves = legalList(p);
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = threadSeconds();
    if (exact) {
        r.cell = s.MP_TansakuKanzen(p.board, moves, p.colour, p.empties, 0, true, 0, true, p.colour);
    } else {
        int tally = 0;
        bool win = false;
        r.cell = s.MP_TansakuHissyo(p.board, moves, p.colour, p.empties, 0, true, 0, true, p.colour, tally, win);
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.cpuSeconds = threadSeconds() - c0;
    r.nodes = s.nodes();
    return r;
}

Result solveBest(const Problem &p, bool exact, int repeat, SearchMemory &memory)
{
    Result best = solveOnce(p, exact, memory);
    for (int i = 1; i < repeat; ++i) {
        const Result r = solveOnce(p, exact, memory);
        if (r.nodes != best.nodes || r.cell != best.cell || r.line != best.line)
            best.consistent = false;
        best.seconds = std::min(best.seconds, r.seconds);
        best.cpuSeconds = std::min(best.cpuSeconds, r.cpuSeconds);
    }
    return best;
}

void printTable(const char *title, const std::vector<Problem> &problems, const std::vector<Result> &results, bool exact)
{
    std::printf("\n%s\n", title);
    std::printf("  #  empties  move  log line            file best          nodes    wall s  M nodes/s   "
                "cpu s  M nodes/s\n");
    std::uint64_t nodes = 0;
    double seconds = 0, cpuSeconds = 0;
    auto rate = [](std::uint64_t n, double s) { return s > 0 ? static_cast<double>(n) / s / 1e6 : 0.0; };
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Problem &p = problems[i];
        const Result &r = results[i];
        nodes += r.nodes;
        seconds += r.seconds;
        cpuSeconds += r.cpuSeconds;
        std::string best = p.bestMoves;
        if (exact)
            best.append(":").append(std::to_string(p.bestScore));
        std::printf("%3d  %7d  %4s  %-18s  %-12s %12llu  %8.3f  %9.2f  %6.3f  %9.2f%s\n", p.number, p.empties,
                    squareName(r.cell).c_str(), r.line.c_str(), best.c_str(), static_cast<unsigned long long>(r.nodes),
                    r.seconds, rate(r.nodes, r.seconds), r.cpuSeconds, rate(r.nodes, r.cpuSeconds),
                    r.consistent ? "" : "  (runs disagree!)");
    }
    std::printf("total%46s %12llu  %8.3f  %9.2f  %6.3f  %9.2f\n", "", static_cast<unsigned long long>(nodes), seconds,
                rate(nodes, seconds), cpuSeconds, rate(nodes, cpuSeconds));
}

// The solvers' flips and legal moves are the vector forms in a build for a
// processor that has them (the tests run the portable build), so before
// timing them the benchmark holds them against the plain forms.
bool vectorFormsAgree()
{
    std::mt19937_64 rng(2026);
    int boards = 0;
    for (; boards < 20000; ++boards) {
        const Bits a = rng(), b = rng(), thin = boards % 3 ? ~Bits{0} : rng() & rng();
        const Bits own = a & b & thin, opp = a & ~b & thin;
        if (legal(own, opp) != legalMovesOf(own, opp))
            return false;
        for (int bit = 0; bit < 64; ++bit)
            if (flips(bit, own, opp) != flipsOf(bit, own, opp))
                return false;
    }
    const char *form =
#if defined(QVO_VECTOR_FLIPS) && defined(__AVX512VL__) && defined(__AVX512CD__)
        "AVX-512 flips, AVX2 moves";
#elif defined(QVO_VECTOR_FLIPS) && defined(__AVX2__)
        "AVX2 flips and moves";
#else
        "portable flips and moves";
#endif
    std::printf("%s agree with the plain forms on %d boards\n", form, boards);
    return true;
}

Options parseOptions(int &argc, char **argv)
{
    Options o;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char *name) { return a.substr(std::string(name).size()); };
        if (a == "--all")
            o.last = 19;
        else if (a.rfind("--first=", 0) == 0)
            o.first = std::atoi(value("--first=").c_str());
        else if (a.rfind("--last=", 0) == 0)
            o.last = std::atoi(value("--last=").c_str());
        else if (a.rfind("--repeat=", 0) == 0)
            o.repeat = std::max(1, std::atoi(value("--repeat=").c_str()));
        else if (a.rfind("--cpu=", 0) == 0)
            o.cpu = std::atoi(value("--cpu=").c_str());
        else if (a.rfind("--file=", 0) == 0)
            o.file = value("--file=");
        else if (a == "--exact-only")
            o.winLoss = false;
        else if (a == "--winloss-only")
            o.exact = false;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    const Options o = parseOptions(argc, argv);
    pin(o.cpu);
    if (!vectorFormsAgree()) {
        std::fprintf(stderr, "the solvers' flips or legal moves differ from the plain forms\n");
        return 1;
    }
    std::vector<Problem> problems;
    for (const Problem &p : readProblems(o.file))
        if (p.number >= o.first && p.number <= o.last)
            problems.push_back(p);
    if (problems.empty()) {
        std::fprintf(stderr, "no positions read from %s\n", o.file.c_str());
        return 1;
    }
    std::vector<Result> exact(problems.size()), winLoss(problems.size());
    // One memory for all positions, emptied before each solve, as a player
    // keeps its own.
    static SearchMemory memory;
    for (std::size_t i = 0; i < problems.size(); ++i) {
        const std::string name = "ffo/" + std::to_string(problems[i].number);
        if (o.exact)
            benchmark::RegisterBenchmark((name + "/exact").c_str(),
                                         [&, i](benchmark::State &state) {
                                             for (auto _ : state) {
                                                 exact[i] = solveBest(problems[i], true, o.repeat, memory);
                                                 state.SetIterationTime(exact[i].seconds);
                                             }
                                             state.counters["nodes"] = static_cast<double>(exact[i].nodes);
                                             state.counters["nodes_per_s"] = static_cast<double>(exact[i].nodes) /
                                                                             exact[i].seconds;
                                         })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        if (o.winLoss)
            benchmark::RegisterBenchmark((name + "/winloss").c_str(),
                                         [&, i](benchmark::State &state) {
                                             for (auto _ : state) {
                                                 winLoss[i] = solveBest(problems[i], false, o.repeat, memory);
                                                 state.SetIterationTime(winLoss[i].seconds);
                                             }
                                             state.counters["nodes"] = static_cast<double>(winLoss[i].nodes);
                                             state.counters["nodes_per_s"] = static_cast<double>(winLoss[i].nodes) /
                                                                             winLoss[i].seconds;
                                         })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (o.exact)
        printTable("Exact solver (fastest of the runs)", problems, exact, true);
    if (o.winLoss)
        printTable("Win/loss solver (fastest of the runs)", problems, winLoss, false);
    double load[3] = {0, 0, 0};
#if defined(__linux__)
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = load[1] = load[2] = 0;
        std::fclose(f);
    }
#endif
    std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
