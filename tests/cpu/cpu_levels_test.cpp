// The move dispatcher and levels 6 to 32: which steps each level runs at the
// boundaries of its phases, and the log lines it writes, with a scripted
// generator and no time-out unless a test forces one.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cpu/cpu_levels.h"
#include "cpu/search.h"
#include "cpu_test_util.h"

namespace {

using cputest::ScriptedPlayer;

struct Snapshot {
    cpu::Board board;
    int d = 0;
    int colour = 0;
};

// One deterministic game; a snapshot of every position in which the side to
// move has a legal move, by discs placed.
const std::map<int, Snapshot> &gamePositions()
{
    // Built once on the first call, because a function-local static is initialised by this lambda,
    // and then reused by every Harness, so the same d always yields the same board and side to
    // move.
    static const std::map<int, Snapshot> positions = [] {
        std::map<int, Snapshot> out;
        ScriptedPlayer s;
        int colour = cpu::kBlack;
        while (true) {
            cpu::MoveList moves;
            // When the side to move has no legal move it passes and the other colour (3 - colour)
            // is tried; only when both sides are stuck does the loop end, so every stored snapshot
            // has at least one legal move.
            cpu::ReversiCPU::MP_hantei(moves, s.cpu.p_BanM, colour);
            if (moves.empty()) {
                colour = 3 - colour;
                cpu::ReversiCPU::MP_hantei(moves, s.cpu.p_BanM, colour);
                if (moves.empty())
                    break;
            }
            // The snapshot is taken before the move is made, so it holds the position the side to
            // move faces at this count of discs placed.
            out[s.cpu.p_Oitakazu] = Snapshot{s.cpu.p_BanM, s.cpu.p_Oitakazu, colour};
            const int k = s.cpu.p_Oitakazu;
            // The move is picked deterministically from the legal list by index (k * 7 + 3) mod
            // size; for example, at k = 10 with 5 legal moves, 73 % 5 = 3 picks the fourth move.
            const int cell = moves[static_cast<std::size_t>((k * 7 + 3) % static_cast<int>(moves.size()))];
            // A negative result from MP_Action ends the scripted game early; positions up to that
            // point stay in the table.
            if (s.cpu.MP_Action(cell, colour) < 0)
                break;
            colour = 3 - colour;
        }
        return out;
    }();
    return positions;
}

// Empty type thrown from the trace hook so that MP_CPU unwinds at the first search or solver step
// without running it.
struct Stop {};

// A player at one position of the game, recording its log and the steps of
// its level; a search or solver step ends the move (Stop), so deep phases are
// checked without running their search.
struct Harness {
    ScriptedPlayer s;
    Snapshot at;
    std::vector<std::string> log;
    std::vector<std::string> steps;
    // When cleared, the trace hook only records steps, and the level runs its search to the end.
    bool stopAtSearch = true;
    cpu::CpuLevelHooks hooks;

    // Throws std::runtime_error when the scripted game never reached d, so a table case asking for
    // such a position fails loudly rather than playing from the wrong board.
    explicit Harness(int d)
    {
        const auto &positions = gamePositions();
        const auto it = positions.find(d);
        if (it == positions.end())
            throw std::runtime_error("no position at " + std::to_string(d));
        at = it->second;
        s.cpu.p_BanM = at.board;
        s.cpu.p_Oitakazu = at.d;
        hooks.log = [this](const std::string &l) { log.push_back(l); };
        // Each step is recorded before the check, so the step that throws Stop is still the last
        // entry in steps; the listed leading letters mark the search and solver steps.
        hooks.trace = [this](const std::string &step) {
            steps.push_back(step);
            const char c = step[0];
            if (stopAtSearch && (c == 'T' || c == 'K' || c == 'S' || c == 'H' || c == 'X' || c == 'Z' || c == 'p'))
                throw Stop{};
        };
    }
    // A new CpuMover is built on s.cpu for each call; a return of -1 means Stop unwound the move,
    // which later tests read as "a search started".
    int play(int level)
    {
        cpu::CpuMover mover(s.cpu, hooks);
        try {
            return mover.MP_CPU(at.colour, level);
        } catch (const Stop &) {
            return -1;
        }
    }
    // The log without the guard's lines (which depend on the position).
    std::vector<std::string> ownLines() const
    {
        // Keeps every line that does not contain "Zenmetu"; those lines come from the guard step
        // and vary with the board.
        std::vector<std::string> out;
        for (const auto &l : log)
            if (l.find("Zenmetu") == std::string::npos)
                out.push_back(l);
        return out;
    }
};

// Joins with " | " between items and nothing before the first; an empty vector gives "", which the
// tables use for "no steps" or "no lines".
std::string joined(const std::vector<std::string> &v)
{
    std::string s;
    for (const auto &x : v)
        s += (s.empty() ? "" : " | ") + x;
    return s;
}

struct PhaseCase {
    int level;
    int d;
    // Each value is pushed into the scripted generator before play; the test then requires all of
    // them to be consumed.
    std::vector<int> draws; // scripted 1..10 draws
    std::string steps;      // up to the first search or solver
    std::string lines;      // own log lines (guard lines left out); %d = discs placed
};

// Replaces every "%d" with d, rescanning from the start each time; for example, "%dLv.6-2" with d
// = 49 becomes "49Lv.6-2". Digits never form a new "%d", so the loop ends.
std::string withD(std::string text, int d)
{
    for (std::size_t p; (p = text.find("%d")) != std::string::npos;)
        text.replace(p, 2, std::to_string(d));
    return text;
}

// Table-driven: each level is played on both sides of the disc counts where its phase changes. For
// example, level 6 at 49 runs order(1) | guard | STD(3,1) and logs "49Lv.6-2", while at 50 it goes
// straight to order(2) | H.
TEST(CpuLevelPhases, EachLevelAtItsBoundaries)
{
    const std::vector<PhaseCase> cases = {
        {6, 49, {}, "order(1) | guard | STD(3,1)", "%dLv.6-2"},
        {6, 50, {}, "order(2) | H", "%dLv.6-hissyo"},
        {7, 47, {}, "order(1) | guard | STD(4,1)", "%dLv.7-4"},
        {7, 48, {}, "order(2) | H", "%dLv.7-hissyo"},
        {8, 47, {}, "order(1) | guard | STD(5,1)", "%dLv.8-5"},
        {8, 48, {}, "order(2) | H", "%dLv.8-hissyo"},
        {9, 45, {}, "order(1) | guard | T(5,5)", ""},
        {9, 46, {}, "order(2) | H", ""},
        {10, 44, {}, "book | order(1) | guard | T(5,5)", "%dLv.10-5"},
        {10, 45, {}, "book | order(2) | H", "%dLv.10-hissyo"},
        {11, 29, {}, "book | order(1) | guard | T(5,5)", ""},
        {11, 30, {}, "book | order(1) | guard | T(6,5)", ""},
        {11, 35, {}, "book | order(1) | guard | T(6,5)", ""},
        {11, 36, {}, "book | order(1) | guard | T(7,7)", ""},
        {11, 44, {}, "book | order(1) | guard | T(7,7)", ""},
        {11, 45, {}, "book | order(2) | H", ""},
        {12, 42, {}, "book | order(1) | guard | T(7,7)", ""},
        {12, 43, {}, "book | order(2) | H", ""},
        {12, 48, {}, "book | order(2) | H", ""},
        {12, 49, {}, "book | order(2) | X", ""},
        {13, 19, {}, "T(4,5)", ""},
        {13, 20, {}, "order(1) | T(3,5)", ""},
        {13, 29, {}, "order(1) | T(3,5)", ""},
        {13, 30, {}, "order(1) | T(4,5)", ""},
        {13, 40, {}, "order(1) | T(5,5)", ""},
        {13, 49, {}, "order(1) | T(5,5)", ""},
        {13, 50, {}, "order(1) | T(6,5)", ""},
        {14, 19, {}, "T(4,5)", ""},
        {14, 34, {}, "order(1) | T(5,5)", ""},
        {14, 35, {}, "order(1) | T(4,5)", ""},
        {14, 49, {}, "order(1) | T(4,5)", ""},
        {14, 50, {}, "order(2) | H", ""},
        {15, 34, {}, "book | order(1) | guard | T(4,5)", ""},
        {15, 35, {}, "book | order(1) | guard | T(5,5)", ""},
        {15, 49, {}, "book | order(1) | guard | T(5,5)", ""},
        {15, 50, {}, "book | order(2) | X", ""},
        {16, 49, {}, "order(1) | guard | T(4,5)", ""},
        {16, 50, {}, "order(2) | H", ""},
        {17, 44, {4}, "book | order(1) | T(4,5)", ""},
        {17, 44, {5}, "book | pick", ""},
        {17, 45, {}, "book | order(2) | H", ""},
        {17, 48, {}, "book | order(2) | H", ""},
        {17, 49, {}, "book | order(2) | X", ""},
        {18, 37, {4}, "book | order(1) | T(5,9)", ""},
        {18, 37, {5}, "book | order(1) | T(4,9)", ""},
        {18, 38, {}, "book | order(1) | T(6,0)", ""},
        {18, 42, {}, "book | order(1) | T(7,0)", ""},
        {18, 43, {}, "book | order(1) | T(7,0)", ""},
        {18, 44, {}, "book | order(2) | H", ""},
        {18, 48, {}, "book | order(2) | H", ""},
        {18, 49, {}, "book | order(2) | X", ""},
        {19, 37, {}, "book | order(1) | guard | T(4,9)", ""},
        {19, 38, {}, "book | order(1) | T(6,0)", ""},
        {19, 44, {}, "book | order(1) | T(7,0)", ""},
        {19, 45, {}, "book | order(2) | H", ""},
        {19, 49, {}, "book | order(2) | X", ""},
        {20, 39, {}, "book | order(1) | T(4,1)", ""},
        {20, 40, {}, "book | order(1) | T(6,0)", ""},
        {20, 44, {}, "book | order(1) | T(7,0)", ""},
        {20, 45, {}, "book | order(2) | H", ""},
        {20, 49, {}, "book | order(2) | X", ""},
        {21, 39, {}, "order(1) | guard | T(5,6)", ""},
        {21, 40, {}, "order(1) | T(5,5)", ""},
        {21, 45, {}, "order(1) | T(5,5)", ""},
        {21, 46, {}, "order(2) | H", ""},
        {21, 50, {}, "order(2) | X", ""},
        {22, 19, {}, "orderExt(1,5) | K(1,1)", ""},
        {22, 20, {}, "orderExt(1,5) | K(2,1)", ""},
        {22, 54, {}, "orderExt(1,5) | K(5,1)", ""},
        {22, 55, {}, "orderExt(1,5) | K(6,1)", ""},
        {22, 56, {}, "orderExt(1,5) | K(6,1)", ""},
        {22, 57, {}, "order(2) | H", ""},
        {23, 19, {}, "orderExt(1,5) | K(1,1)", ""},
        {23, 20, {}, "orderExt(1,5) | K(2,1)", ""},
        {23, 39, {}, "orderExt(1,5) | K(2,1)", ""},
        {23, 40, {}, "orderExt(1,5) | K(3,1)", ""},
        {23, 54, {}, "orderExt(1,5) | K(3,1)", ""},
        {23, 55, {}, "order(2) | H", ""},
        {24, 54, {}, "orderExt(1,5) | K(2,3)", ""},
        {24, 55, {}, "order(2) | H", ""},
        {25, 54, {}, "orderExt(1,5) | guard | K(4,4)", ""},
        {25, 55, {}, "order(2) | H", ""},
        {26, 19, {}, "book | orderExt(1,5) | guard | K(5,0)", "%d"},
        {26, 20, {}, "book | orderExt(1,5) | K(6,3)", "%d Lvup1"},
        {26, 35, {}, "book | orderExt(1,5) | K(6,3)", "%d Lvup1"},
        {26, 36, {}, "book | orderExt(1,5) | K(6,5)", "%d Lvup2"},
        {26, 42, {}, "book | orderExt(1,5) | K(7,5)", "%d Lvup3"},
        {26, 43, {}, "book | orderExt(1,5) | K(7,5)", "%d Lvup3"},
        {26, 44, {}, "book | order(2) | H", "%d Lv26-hissyo"},
        {26, 48, {}, "book | order(2) | H", "%d Lv26-hissyo"},
        {26, 49, {}, "book | order(2) | X", "%d Lv26-kanzen"},
        {27, 19, {4}, "book | orderExt(1,5) | guard | K(5,0)", "%d"},
        {27, 19, {5}, "book | orderExt(1,5) | guard | K(4,0)", "%d"},
        {27, 20, {4}, "book | orderExt(1,5) | K(6,3)", "%d Lvup1"},
        {27, 35, {5}, "book | orderExt(1,5) | K(5,3)", "%d Lvup1"},
        {27, 36, {4}, "book | orderExt(1,5) | K(7,5)", "%d Lvup2"},
        {27, 37, {10}, "book | orderExt(1,5) | K(6,5)", "%d Lvup2"},
        {27, 38, {}, "book | arm(30) | orderExt(5,5) | H", "%d Lv27-hissyo TO30"},
        {27, 39, {}, "book | arm(30) | orderExt(5,5) | H", "%d Lv27-hissyo TO30"},
        {27, 40, {}, "book | arm(60) | orderExt(5,5) | H", "%d Lv27-hissyo TO60"},
        {27, 41, {}, "book | arm(60) | orderExt(5,5) | H", "%d Lv27-hissyo TO60"},
        {27, 42, {}, "book | arm(100) | orderExt(5,5) | H", "%d Lv27-hissyo TO100"},
        {27, 47, {}, "book | arm(100) | orderExt(5,5) | H", "%d Lv27-hissyo TO100"},
        {27, 48, {}, "book | order(2) | X", "%d Lv27-kanzen2"},
        {28, 44, {}, "arm(100) | orderExt(5,5) | H", "%d Lv28-hissyo TO100"},
        {28, 49, {}, "arm(100) | orderExt(5,5) | H", "%d Lv28-hissyo TO100"},
        {28, 50, {}, "order(2) | X", "%d Lv28-kanzen"},
        {29, 19, {}, "book | orderExt(1,5) | guard | K(6,1)", "%d"},
        {29, 38, {}, "book | orderExt(1,5) | guard | K(7,11)", "%d Lvup2"},
        {29, 39, {}, "book | orderExt(1,5) | guard | K(7,11)", "%d Lvup2"},
        {29, 40, {}, "book | arm(30) | orderExt(5,5) | H", "%d Lv29-hissyo TO30"},
        {29, 43, {}, "book | arm(30) | orderExt(5,5) | H", "%d Lv29-hissyo TO30"},
        {29, 44, {}, "book | order(2) | H", "%d Lv29-hissyo"},
        {29, 48, {}, "book | order(2) | H", "%d Lv29-hissyo"},
        {29, 49, {}, "book | order(2) | X", "%d Lv29-kanzen"},
        {30, 40, {}, "book | arm(30) | orderExt(5,5) | H", "%d Lv29-hissyo TO30"},
        {30, 49, {}, "book | order(2) | X", "%d Lv29-kanzen"},
        {31, 50, {}, "book | order(2) | H", ""},
        {32, 55, {}, "book | order(2) | H", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(c.d));
        Harness h(c.d);
        for (int r : c.draws)
            h.s.rng->ints.push_back(r);
        h.play(c.level);
        EXPECT_EQ(joined(h.steps), c.steps);
        EXPECT_EQ(joined(h.ownLines()), withD(c.lines, c.d));
        // ScriptedRandom returns the low bound once its script is empty, so a level drawing more
        // than scripted still runs; this check catches a level drawing fewer.
        EXPECT_TRUE(h.s.rng->ints.empty()) << "draws left over";
        // The flag stays clear even for cases whose steps include arm(...), because the harness
        // installs no armTimeout hook here.
        EXPECT_FALSE(h.s.cpu.p_TimeOutCheck.load());
    }
}

// Levels whose search depends on the corner-region score or on the
// opponent's disc count: the test reads the same figure the level does.
TEST(CpuLevelPhases, CornerRegionAndWipeOutBranches)
{
    // The test computes MP_KadoPoint() on the same board before the move and compares it with 12.
    // A score above 12 expects K(6,12) and " Lvup1-kado"; a score of exactly 12 or less takes the
    // plain K(6,1) branch.
    for (int d : {20, 37}) {
        Harness h(d);
        const bool kado = h.s.cpu.MP_KadoPoint() > 12;
        h.play(29);
        EXPECT_EQ(joined(h.steps),
                  kado ? "book | orderExt(1,5) | guard | K(6,12)" : "book | orderExt(1,5) | guard | K(6,1)");
        EXPECT_EQ(joined(h.ownLines()), std::to_string(d) + (kado ? " Lvup1-kado" : " Lvup1"));
    }
    // Levels 31 and 32 compare the score with their own limits, 24 and 26. Below the limit, the
    // second K argument is 13 or 14. Above it, an extra " Lvup1-kado" line follows the level line,
    // for example "49Lv.31 | 49 Lvup1-kado".
    for (auto [level, d, limit, mode] : {std::tuple{31, 49, 24, 13}, std::tuple{32, 54, 26, 14}}) {
        Harness h(d);
        const bool kado = h.s.cpu.MP_KadoPoint() > limit;
        h.play(level);
        const std::string text = std::to_string(d) + "Lv." + std::to_string(level);
        EXPECT_EQ(joined(h.steps), "book | orderExt(1,5) | guard | " +
                                       std::string(kado ? "K(4,12)" : "K(5," + std::to_string(mode) + ")"));
        EXPECT_EQ(joined(h.ownLines()), kado ? text + " | " + std::to_string(d) + " Lvup1-kado" : text);
    }
    for (int d : {0 + 30, 43}) {
        Harness h(d);
        // n counts the opponent's discs before the move. For example, d = 30 with n = 8 expects
        // Z(10) and the log "30 | 30/ 8", while n = 11 expects K(5,0).
        const int n = cputest::countOf(h.s.cpu.p_BanM, 3 - h.at.colour);
        h.play(28);
        EXPECT_EQ(joined(h.steps), std::string("orderExt(1,5) | guard | ") + (n > 10 ? "K(5,0)" : "Z(10)"));
        EXPECT_EQ(joined(h.ownLines()), std::to_string(d) + " | " + std::to_string(d) + "/ " + std::to_string(n));
    }
}

TEST(CpuDispatcher, LevelsOutsideTheRangeAndNoMoveGiveZeroSilently)
{
    // Out-of-range levels return 0 before any hook fires: there is no log line, no step and no
    // draw.
    for (int level : {-1, 33, 1000}) {
        Harness h(10);
        EXPECT_EQ(h.play(level), 0) << level;
        EXPECT_TRUE(h.log.empty());
        EXPECT_TRUE(h.steps.empty());
        EXPECT_TRUE(h.s.rng->intDraws.empty());
    }
    // A side without a legal move: no level runs.
    ScriptedPlayer s;
    // A lone white disc at 11 gives black no legal move, so MP_CPU returns 0 before any level's
    // code logs anything.
    s.cpu.p_BanM = cputest::boardWith({11}, {});
    std::vector<std::string> log;
    cpu::CpuLevelHooks hooks;
    hooks.log = [&](const std::string &l) { log.push_back(l); };
    cpu::CpuMover mover(s.cpu, hooks);
    EXPECT_EQ(mover.MP_CPU(cpu::kBlack, 6), 0);
    EXPECT_TRUE(log.empty());
}

TEST(CpuDispatcher, LevelZeroDrawsOneToTwentySixEachMove)
{
    Harness h(30);
    // Level 0 first draws a level from 1..26; the scripted 6 makes it play as level 6, so the log
    // matches level 6's line at d = 30.
    h.s.rng->ints = {6};
    h.play(0);
    ASSERT_FALSE(h.s.rng->intDraws.empty());
    EXPECT_EQ(h.s.rng->intDraws.front(), (std::pair<int, int>{1, 26}));
    EXPECT_EQ(joined(h.ownLines()), "30Lv.6-2");
}

TEST(CpuDispatcher, SettableLevels)
{
    for (int level : {0, 1, 32, 1000})
        EXPECT_TRUE(cpu::isSettableCpuLevel(level)) << level;
    for (int level : {-1, 33, 999, 1001})
        EXPECT_FALSE(cpu::isSettableCpuLevel(level)) << level;
}

TEST(CpuLevels, TimingLineAndAFullLowLevelMove)
{
    Harness h(30);
    h.stopAtSearch = false;
    std::vector<std::int64_t> ticks = {1000, 1090};
    h.hooks.ticks = [&] {
        const auto t = ticks.front();
        if (ticks.size() > 1)
            ticks.erase(ticks.begin());
        return t;
    };
    // With stopAtSearch cleared, level 6 searches to the end, so the returned cell is checked
    // against the legal moves of the snapshot.
    const int cell = h.play(6);
    cpu::MoveList moves;
    cpu::ReversiCPU::MP_hantei(moves, h.at.board, h.at.colour);
    EXPECT_NE(std::find(moves.begin(), moves.end(), cell), moves.end());
    EXPECT_EQ(joined(h.ownLines()), "30Lv.6-2 | 30(1.5秒)");
    EXPECT_EQ(cpu::formatSeconds(0), "0.0");
    EXPECT_EQ(cpu::formatSeconds(6), "0.1");
}

// At d = 0 the first draw is the book's pick, and a second draw decides for some levels between
// the book and a search. For example, level 31 keeps the book move with 4 and searches with 3;
// level 20 does the same with 6 and 5.
TEST(CpuLevels, BookMovesAndTheirDraws)
{
    // The first move of a game is answered without a loaded book.
    struct Case {
        int level;
        std::vector<int> draws; // the book's own pick (0..3) first
        std::string lines;
        bool searched;
    };
    const std::vector<Case> cases = {
        {10, {2}, "", false},           {26, {1}, "0(定石)", false},    {27, {0, 3}, "0(定石)", false},
        {29, {0, 3}, "0(定石)", false}, {31, {0, 4}, "0(定石)", false}, {31, {0, 3}, "0Lv.31", true},
        {18, {0, 4}, "", false},        {18, {0, 3}, "", true},         {20, {0, 6}, "", false},
        {20, {0, 5}, "", true},         {17, {0, 4}, "", false},        {17, {0, 3}, "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Harness h(0);
        for (int r : c.draws)
            h.s.rng->ints.push_back(r);
        const int cell = h.play(c.level);
        EXPECT_EQ(joined(h.ownLines()), c.lines);
        if (c.searched) {
            EXPECT_EQ(cell, -1); // a search started
        } else {
            // A book answer must be one of the four cells 34, 43, 56 and 65.
            EXPECT_TRUE(cell == 34 || cell == 43 || cell == 56 || cell == 65) << cell;
        }
    }
}

TEST(CpuLevels, OneMoveShortcutsOfLevels27And28)
{
    for (int level : {27, 28}) {
        ScriptedPlayer s;
        // White on 12 and black on 11 leave black one legal move, 13, so both levels take their
        // one-move shortcut without searching.
        s.cpu.p_BanM = cputest::boardWith({12}, {11});
        s.cpu.p_Oitakazu = 10;
        // Each weight is set to 7 so the test can detect whether the level reloaded its weights,
        // which changes entry 11, before returning.
        s.cpu.p_BanHyoka3.fill(7);
        std::vector<std::string> log;
        cpu::CpuLevelHooks hooks;
        hooks.log = [&](const std::string &l) { log.push_back(l); };
        cpu::CpuMover mover(s.cpu, hooks);
        EXPECT_EQ(mover.MP_CPU(cpu::kBlack, level), 13);
        EXPECT_EQ(joined(log), level == 27 ? "10 Lv27 Skip" : "10 Lv28 Skip");
        // Level 27 skips before its weight reload, level 28 after it.
        EXPECT_EQ(s.cpu.p_BanHyoka3[11] == 7, level == 27);
    }
}

// The timed solve's two paths: a time-out forced on arming, and a solve that
// ends first. Either way the timer is stopped and the flag is clear.
TEST(CpuLevels, TimedSolveTimesOutOrFinishes)
{
    {
        // The armTimeout hook raises p_TimeOutCheck at once, so the H solve gives up. Level 27
        // then logs "38 TimeOut - Lvup2" and falls back to orderExt(1,5) | K(6,5) before its
        // timing line.
        Harness h(38);
        h.stopAtSearch = false;
        int armed = 0, stopped = 0;
        h.hooks.armTimeout = [&](cpu::ReversiCPU &p, int limit) {
            EXPECT_EQ(limit, 30);
            ++armed;
            p.p_TimeOutCheck = true;
        };
        h.hooks.stopTimeout = [&] { ++stopped; };
        // With no scripted draws, every draw returns its low bound.
        h.s.rng->ints = {};
        const int cell = h.play(27);
        cpu::MoveList moves;
        cpu::ReversiCPU::MP_hantei(moves, h.at.board, h.at.colour);
        EXPECT_NE(std::find(moves.begin(), moves.end(), cell), moves.end());
        const auto lines = h.ownLines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.front(), "38 Lv27-hissyo TO30");
        EXPECT_EQ(lines[lines.size() - 2], "38 TimeOut - Lvup2");
        EXPECT_NE(lines.back().find("秒)"), std::string::npos);
        EXPECT_EQ(joined(h.steps), "book | arm(30) | orderExt(5,5) | H | orderExt(1,5) | K(6,5)");
        EXPECT_EQ(armed, 1);
        EXPECT_GE(stopped, 1);
        EXPECT_FALSE(h.s.cpu.p_TimeOutCheck.load());
    }
    {
        // Here the armed limit of 100 is never forced, so the solve at 49 finishes. No TimeOut
        // line is logged and the steps end at H, yet the timer is still stopped.
        Harness h(49);
        h.stopAtSearch = false;
        int stopped = 0;
        h.hooks.armTimeout = [&](cpu::ReversiCPU &, int limit) { EXPECT_EQ(limit, 100); };
        h.hooks.stopTimeout = [&] { ++stopped; };
        h.play(28);
        for (const auto &l : h.log)
            EXPECT_EQ(l.find("TimeOut"), std::string::npos) << l;
        EXPECT_EQ(joined(h.steps), "arm(100) | orderExt(5,5) | H");
        EXPECT_GE(stopped, 1);
        EXPECT_FALSE(h.s.cpu.p_TimeOutCheck.load());
    }
}

TEST(CpuLevels, AStopRequestEndsTheMoveAndLeavesTheFlagClear)
{
    Harness h(40);
    h.stopAtSearch = false;
    // The stop flag is set before the move starts, so the first check inside the search throws
    // SearchStopped. The time-out flag raised on arming must still be clear after the exception
    // leaves MP_CPU.
    cpu::AtomicFlag stop;
    stop = true;
    h.hooks.stop = &stop;
    h.hooks.armTimeout = [](cpu::ReversiCPU &p, int) { p.p_TimeOutCheck = true; };
    cpu::CpuMover mover(h.s.cpu, h.hooks);
    EXPECT_THROW(mover.MP_CPU(h.at.colour, 27), cpu::search::SearchStopped);
    EXPECT_FALSE(h.s.cpu.p_TimeOutCheck.load());
}

} // namespace
