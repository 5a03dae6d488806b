/*
 * Turns a level from 0 to 32 into a chosen cell for one side. MP_CPU lists the legal moves on the
 * player's board, draws a level when 0 is given, and sends levels 1 to 5 to the player and 6 to 32
 * to the level methods here. Each level method first hands the call to QVO_FORM_CALL. It then
 * chooses, by book lookups, draw10() and thresholds on d(), among the frame steps: an ordering
 * pass (order or orderExt), the guard, a depth search (T, K or STD), or a solve to depth 60 - d()
 * (H, X, timedSolve).
 */
#include "cpu/cpu_levels.h"
#include "cpu/form_table.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace cpu {

bool isSettableCpuLevel(int level) { return (level >= 0 && level <= 32) || level == 1000; }

std::string formatSeconds(std::int64_t ticks)
{
    // Negative spans print as 0.0; 60 ticks make a second, so 90 ticks print "1.5".
    if (ticks < 0)
        ticks = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(ticks) / 60.0);
    return buf;
}

// Members initialise in declaration order, so hooks_ must be declared before search_, which
// receives hooks_.stop; the log lambda routes the searcher's lines through MP_LogPrint and so
// through hooks_.log.
CpuMover::CpuMover(ReversiCPU &player, CpuLevelHooks hooks)
    : player_(player), hooks_(std::move(hooks)),
      search_(player, hooks_.stop, [this](const std::string &line) { MP_LogPrint(line); })
{}

void CpuMover::MP_LogPrint(const std::string &text)
{
    // With no log hook the text is dropped.
    if (hooks_.log)
        hooks_.log(text);
}

std::int64_t CpuMover::tick() const
{
    // A ticks hook replaces the clock; otherwise steady-clock milliseconds are scaled to 60 ticks
    // a second, so 1500 ms give 90.
    if (hooks_.ticks)
        return hooks_.ticks();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() * 60 / 1000;
}

int CpuMover::MP_CPU(int colour, int level)
{
    QVO_FORM_CALL(cpuMove, colour, level);
    // Out-of-range levels and a position with no legal move both give 0, which is never a playing
    // cell.
    if (level < 0 || level > 32)
        return 0;
    MoveList moves;
    ReversiCPU::MP_hantei(moves, player_.p_BanM, colour);
    if (moves.empty())
        return 0;
    // Level 0 plays as a level drawn with inRange(1, 26) from the player's random source.
    if (level == 0)
        level = player_.random().inRange(1, 26);
    switch (level) {
    case 1: return player_.MP_Level01(moves, colour);
    case 2: return player_.MP_Level02(moves, colour);
    case 3: return player_.MP_Level03(moves, colour);
    case 4: return player_.MP_Level04(moves, colour);
    case 5: return player_.MP_Level05(moves, colour);
    case 6: return MP_Level06(moves, colour);
    case 7: return MP_Level07(moves, colour);
    case 8: return MP_Level08(moves, colour);
    case 9: return MP_Level09(moves, colour);
    case 10: return MP_Level10(moves, colour);
    case 11: return MP_Level11(moves, colour);
    case 12: return MP_Level12(moves, colour);
    case 13: return MP_Level13(moves, colour);
    case 14: return MP_Level14(moves, colour);
    case 15: return MP_Level15(moves, colour);
    case 16: return MP_Level16(moves, colour);
    case 17: return MP_Level17(moves, colour);
    case 18: return MP_Level18(moves, colour);
    case 19: return MP_Level19(moves, colour);
    case 20: return MP_Level20(moves, colour);
    case 21: return MP_Level21(moves, colour);
    case 22: return MP_Level22(moves, colour);
    case 23: return MP_Level23(moves, colour);
    case 24: return MP_Level24(moves, colour);
    case 25: return MP_Level25(moves, colour);
    case 26: return MP_Level26(moves, colour);
    case 27: return MP_Level27(moves, colour);
    case 28: return MP_Level28(moves, colour);
    case 29: return MP_Level29(moves, colour);
    case 30: return MP_Level30(moves, colour);
    case 31: return MP_Level31(moves, colour);
    case 32: return MP_Level32(moves, colour);
    default: return 0;
    }
}

// ---- Frame steps -------------------------------------------------------------

MoveList CpuMover::order(const MoveList &moves, int colour, int k)
{
    trace("order(" + std::to_string(k) + ")");
    MoveList ordered;
    // MP_AsaiTansaku writes the ordered moves into a fresh list; the callers here pass k = 1, or k
    // = 2 ahead of a solve.
    searcher().MP_AsaiTansaku(moves, ordered, colour, true, k);
    return ordered;
}

MoveList CpuMover::orderExt(const MoveList &moves, int colour, int k, int mode)
{
    trace("orderExt(" + std::to_string(k) + "," + std::to_string(mode) + ")");
    MoveList ordered;
    // Like order but through MP_AsaiTansakuKakucho on p_BanM with an extra mode; callers use (1,
    // 5) before K and (5, 5) ahead of the timed solve.
    searcher().MP_AsaiTansakuKakucho(player_.p_BanM, moves, ordered, colour, true, k, mode);
    return ordered;
}

void CpuMover::guard(MoveList &ordered, int colour)
{
    trace("guard");
    // The check runs to depth 6 on the ordered list; a true result is logged as ZenmetuCheck.
    const bool removed = searcher().MP_TansakuZenmetuCheck(player_.p_BanM, ordered, colour, 6, 0, true, 0, true,
                                                           colour);
    // Memory is cleared after the check whether or not it reported anything, so the search that
    // follows starts from cleared memory.
    clearMemory();
    if (removed)
        entryLine("ZenmetuCheck");
}

int CpuMover::T(const MoveList &list, int colour, int depth, int mode)
{
    trace("T(" + std::to_string(depth) + "," + std::to_string(mode) + ")");
    // T, K and STD differ only in the searcher entry point; each passes the board, the list, depth
    // and mode, and the colour twice.
    return searcher().MP_Tansaku(player_.p_BanM, list, colour, depth, mode, true, 0, true, colour);
}

int CpuMover::K(const MoveList &list, int colour, int depth, int mode)
{
    trace("K(" + std::to_string(depth) + "," + std::to_string(mode) + ")");
    return searcher().MP_TansakuKakucho(player_.p_BanM, list, colour, depth, mode, true, 0, true, colour);
}

int CpuMover::STD(const MoveList &list, int colour, int depth, int mode)
{
    trace("STD(" + std::to_string(depth) + "," + std::to_string(mode) + ")");
    // The accumulator is a local that starts at 0 and is dropped after the call.
    std::int64_t accumulator = 0;
    return searcher().MP_TansakuSTD(player_.p_BanM, list, colour, depth, mode, true, 0, true, colour, accumulator, 1);
}

int CpuMover::solveWinLoss(const MoveList &ordered, int colour)
{
    int tally = 0;
    bool win = false;
    // Solves to depth 60 - d() on the given order; tally and win are locals whose values are not
    // used here.
    return searcher().MP_TansakuHissyo(player_.p_BanM, ordered, colour, 60 - d(), 0, true, 0, true, colour, tally, win);
}

int CpuMover::H(const MoveList &moves, int colour)
{
    // H orders with k = 2 before the win-or-loss solve; X does the same before MP_TansakuKanzen.
    const MoveList ordered = order(moves, colour, 2);
    trace("H");
    return solveWinLoss(ordered, colour);
}

int CpuMover::X(const MoveList &moves, int colour)
{
    const MoveList ordered = order(moves, colour, 2);
    trace("X");
    return searcher().MP_TansakuKanzen(player_.p_BanM, ordered, colour, 60 - d(), 0, true, 0, true, colour);
}

int CpuMover::timedSolve(const MoveList &moves, int colour, std::int64_t t0, const std::string &label, int limit,
                         const std::string &timeoutText, int fallbackDepth, int fallbackMode)
{
    entryLine(label);
    // The timer goes off and the flag is cleared however the solve ends,
    // a stop request included, so the next level starts with the flag clear.
    struct Disarm {
        CpuMover &m;
        ~Disarm()
        {
            if (m.hooks_.stopTimeout)
                m.hooks_.stopTimeout();
            m.player_.p_TimeOutCheck = false;
        }
    } disarm{*this};
    trace("arm(" + std::to_string(limit) + ")");
    // armTimeout receives the player and the limit, which is 30, 60 or 100 in the callers here.
    if (hooks_.armTimeout)
        hooks_.armTimeout(player_, limit);
    const MoveList ordered = orderExt(moves, colour, 5, 5);
    trace("H");
    int answer = solveWinLoss(ordered, colour);
    // When the flag is set after the solve, its answer is discarded and a K search on a fresh
    // orderExt(1, 5) list at fallbackDepth and fallbackMode answers instead.
    if (player_.p_TimeOutCheck.load()) {
        entryLine(timeoutText);
        answer = K(orderExt(moves, colour, 1, 5), colour, fallbackDepth, fallbackMode);
    }
    // The timer is stopped and the flag cleared here, before the timing line, and Disarm does both
    // again on exit, so stopTimeout is called twice on a normal return.
    if (hooks_.stopTimeout)
        hooks_.stopTimeout();
    player_.p_TimeOutCheck = false;
    timingLine(t0);
    return answer;
}

MoveList CpuMover::bestBucket(const MoveList &source, int colour, bool rejudgeEdges)
{
    // Classes run 0 to 4 and the highest non-empty class wins; non-empty cells keep the 0 of the
    // zero fill.
    CellTable cls{};
    for (int cell = 0; cell < 100; ++cell) {
        if (player_.p_BanM[static_cast<std::size_t>(cell)] != kEmpty)
            continue;
        int v = 3;
        // The checks are ordered: corners take 4 before p_BanHyoka is looked at, and a p_BanHyoka
        // of 3 takes 2 before the C-square list, so a C-square with value 3 ranks 2; cells
        // matching none take 3.
        if (cell == 11 || cell == 18 || cell == 81 || cell == 88) {
            v = 4;
        } else if (player_.p_BanHyoka[static_cast<std::size_t>(cell)] == 3) {
            v = 2;
        } else if (cell == 12 || cell == 21 || cell == 17 || cell == 28 || cell == 71 || cell == 82 || cell == 78 ||
                   cell == 87) {
            v = 1;
        } else if (cell == 22 || cell == 27 || cell == 72 || cell == 77) {
            v = 0;
        }
        cls[static_cast<std::size_t>(cell)] = v;
    }
    // Only moves whose p_BanHyoka is 3 or 0 are re-rated, by MP_HenHyoka2; a value outside 0..4
    // drops the move from every bucket.
    if (rejudgeEdges) {
        for (int cell : source) {
            if (!isCellIndex(cell))
                continue;
            const int sq = player_.p_BanHyoka[static_cast<std::size_t>(cell)];
            if (sq == 3 || sq == 0)
                cls[static_cast<std::size_t>(cell)] = player_.MP_HenHyoka2(cell, colour);
        }
    }
    std::array<MoveList, 5> buckets;
    for (int cell : source) {
        if (!isCellIndex(cell))
            continue;
        const int v = cls[static_cast<std::size_t>(cell)];
        if (v >= 0 && v <= 4)
            buckets[static_cast<std::size_t>(v)].push_back(cell);
    }
    // Buckets keep the order of source, so the result inherits any earlier ordering. With
    // rejudgeEdges false a corner always lands in bucket 4, so source 12, 11 returns just 11; an
    // empty source returns an empty list.
    for (int v = 4; v >= 0; --v)
        if (!buckets[static_cast<std::size_t>(v)].empty())
            return buckets[static_cast<std::size_t>(v)];
    return {};
}

// ---- Levels 6 to 12 ---------------------------------------------------------

int CpuMover::lowSearchLevel(const MoveList &moves, int colour, int bound, const std::string &label, int depth)
{
    const std::int64_t t0 = tick();
    int cell;
    // Below bound a guarded STD search runs at the given depth and mode 1; otherwise the label's
    // part before '-' names the solve line, e.g. "Lv.6-2" logs "Lv.6-hissyo".
    if (d() < bound) {
        entryLine(label);
        MoveList ordered = order(moves, colour, 1);
        guard(ordered, colour);
        cell = STD(ordered, colour, depth, 1);
    } else {
        const std::string level = label.substr(0, label.find('-'));
        entryLine(level + "-hissyo");
        cell = H(moves, colour);
    }
    timingLine(t0);
    return cell;
}

int CpuMover::MP_Level06(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level06, moves, colour);
    // Level 6 uses bound 50 and depth 3; levels 7 and 8 use bound 48 with depths 4 and 5.
    return lowSearchLevel(moves, colour, 50, "Lv.6-2", 3);
}
int CpuMover::MP_Level07(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level07, moves, colour);
    return lowSearchLevel(moves, colour, 48, "Lv.7-4", 4);
}
int CpuMover::MP_Level08(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level08, moves, colour);
    return lowSearchLevel(moves, colour, 48, "Lv.8-5", 5);
}

int CpuMover::MP_Level09(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level09, moves, colour);
    // Unlike levels 10 to 12, no memory clear, weight reload or book lookup runs first.
    if (d() < 46) {
        MoveList ordered = order(moves, colour, 1);
        guard(ordered, colour);
        return T(ordered, colour, 5, 5);
    }
    return H(moves, colour);
}

int CpuMover::MP_Level10(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level10, moves, colour);
    clearMemory();
    reloadWeights(4);
    // Any result above 0 is played as is, before the clock is read, so a book move gets no timing
    // line.
    const int b = book(moves, colour);
    if (b > 0)
        return b;
    const std::int64_t t0 = tick();
    int cell;
    if (d() < 45) {
        entryLine("Lv.10-5");
        MoveList ordered = order(moves, colour, 1);
        guard(ordered, colour);
        cell = T(ordered, colour, 5, 5);
    } else {
        entryLine("Lv.10-hissyo");
        cell = H(moves, colour);
    }
    timingLine(t0);
    return cell;
}

int CpuMover::MP_Level11(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level11, moves, colour);
    clearMemory();
    reloadWeights(4);
    const int b = book(moves, colour);
    if (b > 0)
        return b;
    // Each call orders and guards afresh, and only one call runs per move. The bands are: depth 5
    // below 30, depth 6 below 36, depth 7 with mode 7 below 45, else H.
    const auto guarded = [&](int depth, int mode) {
        MoveList ordered = order(moves, colour, 1);
        guard(ordered, colour);
        return T(ordered, colour, depth, mode);
    };
    if (d() < 30)
        return guarded(5, 5);
    if (d() < 36)
        return guarded(6, 5);
    if (d() < 45)
        return guarded(7, 7);
    return H(moves, colour);
}

int CpuMover::MP_Level12(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level12, moves, colour);
    clearMemory();
    reloadWeights(4);
    const int b = book(moves, colour);
    if (b > 0)
        return b;
    const auto guarded = [&](int depth, int mode) {
        MoveList ordered = order(moves, colour, 1);
        guard(ordered, colour);
        return T(ordered, colour, depth, mode);
    };
    if (d() < 30)
        return guarded(5, 5);
    if (d() < 36)
        return guarded(6, 5);
    // Same bands as level 11, but depth 7 stops at 43; H answers below 49 and X beyond.
    if (d() < 43)
        return guarded(7, 7);
    if (d() < 49)
        return H(moves, colour);
    return X(moves, colour);
}

// ---- Levels 13 to 17 --------------------------------------------------------

int CpuMover::MP_Level13(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level13, moves, colour);
    clearMemory();
    reloadWeights(4);
    // No book or guard at this level. Below 20 the search runs only on the best class of moves
    // from bestBucket, and after that depth rises from 3 to 6 in bands of 10.
    if (d() < 20)
        return T(bestBucket(moves, colour, true), colour, 4, 5);
    if (d() < 30)
        return T(order(moves, colour, 1), colour, 3, 5);
    if (d() < 40)
        return T(order(moves, colour, 1), colour, 4, 5);
    if (d() < 50)
        return T(order(moves, colour, 1), colour, 5, 5);
    return T(order(moves, colour, 1), colour, 6, 5);
}

int CpuMover::MP_Level14(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level14, moves, colour);
    clearMemory();
    reloadWeights(4);
    if (d() < 20)
        return T(bestBucket(moves, colour, true), colour, 4, 5);
    // Depth falls from 5 to 4 at 35, and the solve takes over at 50.
    if (d() < 35)
        return T(order(moves, colour, 1), colour, 5, 5);
    if (d() < 50)
        return T(order(moves, colour, 1), colour, 4, 5);
    return H(moves, colour);
}

int CpuMover::MP_Level15(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level15, moves, colour);
    clearMemory();
    reloadWeights(4);
    const int b = book(moves, colour);
    if (b > 0)
        return b;
    if (d() < 50) {
        MoveList ordered = order(moves, colour, 1);
        guard(ordered, colour);
        // d() is read again here, so depth is 4 below 35 and 5 from there up to 50.
        return T(ordered, colour, d() < 35 ? 4 : 5, 5);
    }
    return X(moves, colour);
}

int CpuMover::MP_Level16(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level16, moves, colour);
    clearMemory();
    reloadWeights(4);
    if (d() < 50) {
        MoveList ordered = order(moves, colour, 1);
        guard(ordered, colour);
        // bestBucket runs on the guarded order, so its bucket keeps both that order and whatever
        // the guard left.
        return T(bestBucket(ordered, colour, true), colour, 4, 5);
    }
    return H(moves, colour);
}

int CpuMover::MP_Level17(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level17, moves, colour);
    clearMemory();
    reloadWeights(4);
    const int b = book(moves, colour);
    if (b > 0) {
        // A book hit is overridden by an unguarded depth-3 search when draw10() is below 4.
        if (draw10() < 4)
            return T(order(moves, colour, 1), colour, 3, 5);
        return b;
    }
    if (d() < 45) {
        if (draw10() < 5)
            return T(order(moves, colour, 1), colour, 4, 5);
        // No search here: MP_IteHyoka3 picks from the best class, rated without MP_HenHyoka2.
        const MoveList bucket = bestBucket(moves, colour, false);
        trace("pick");
        return player_.MP_IteHyoka3(bucket, colour);
    }
    if (d() < 49)
        return H(moves, colour);
    return X(moves, colour);
}

// ---- Levels 18 to 22 --------------------------------------------------------

int CpuMover::MP_Level18(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level18, moves, colour);
    clearMemory();
    reloadWeights(4);
    const int b = book(moves, colour);
    if (b > 0) {
        // The book move is kept when draw10() is 4 or more, the reverse of level 17's test.
        if (draw10() >= 4)
            return b;
        return T(order(moves, colour, 1), colour, 5, 5);
    }
    if (d() < 38) {
        const MoveList ordered = order(moves, colour, 1);
        // Unguarded, depth 5 or 4 by a fresh draw10(), mode 9; the bands up to 42 and 44 then use
        // mode 0.
        return T(ordered, colour, draw10() < 5 ? 5 : 4, 9);
    }
    if (d() < 42)
        return T(order(moves, colour, 1), colour, 6, 0);
    if (d() < 44)
        return T(order(moves, colour, 1), colour, 7, 0);
    if (d() < 49)
        return H(moves, colour);
    return X(moves, colour);
}

int CpuMover::MP_Level19(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level19, moves, colour);
    clearMemory();
    reloadWeights(4);
    const int b = book(moves, colour);
    if (b > 0)
        return b;
    if (d() < 38) {
        MoveList ordered = order(moves, colour, 1);
        guard(ordered, colour);
        // Unlike level 18 the book move is always played, the search below 38 is guarded at depth
        // 4 and mode 9, and the depth-7 band runs to 45.
        return T(ordered, colour, 4, 9);
    }
    if (d() < 42)
        return T(order(moves, colour, 1), colour, 6, 0);
    if (d() < 45)
        return T(order(moves, colour, 1), colour, 7, 0);
    if (d() < 49)
        return H(moves, colour);
    return X(moves, colour);
}

int CpuMover::MP_Level20(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level20, moves, colour);
    clearMemory();
    reloadWeights(4);
    const int b = book(moves, colour);
    if (b > 0) {
        // The book move is kept when draw10() is 6 or more; otherwise a guarded depth-4, mode-1
        // search runs, and below 40 the same search runs unguarded when the book has nothing.
        if (draw10() >= 6)
            return b;
        MoveList ordered = order(moves, colour, 1);
        guard(ordered, colour);
        return T(ordered, colour, 4, 1);
    }
    if (d() < 40)
        return T(order(moves, colour, 1), colour, 4, 1);
    if (d() < 42)
        return T(order(moves, colour, 1), colour, 6, 0);
    if (d() < 45)
        return T(order(moves, colour, 1), colour, 7, 0);
    if (d() < 49)
        return H(moves, colour);
    return X(moves, colour);
}

int CpuMover::MP_Level21(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level21, moves, colour);
    // No memory clear, reload or book lookup; the guard runs only below 40, with mode 6 there and
    // mode 5 up to 46.
    if (d() < 40) {
        MoveList ordered = order(moves, colour, 1);
        guard(ordered, colour);
        return T(ordered, colour, 5, 6);
    }
    if (d() < 46)
        return T(order(moves, colour, 1), colour, 5, 5);
    if (d() < 50)
        return H(moves, colour);
    return X(moves, colour);
}

int CpuMover::MP_Level22(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level22, moves, colour);
    static constexpr std::array<int, 6> kBounds = {20, 30, 40, 50, 55, 57};
    // The first bound above d() sets depth i + 1: d() = 35 stops at 40, i = 2, depth 3; from 57 on
    // H answers.
    for (std::size_t i = 0; i < kBounds.size(); ++i)
        if (d() < kBounds[i])
            return K(orderExt(moves, colour, 1, 5), colour, static_cast<int>(i) + 1, 1);
    return H(moves, colour);
}

// ---- Levels 23 to 26 --------------------------------------------------------

int CpuMover::MP_Level23(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level23, moves, colour);
    // K with mode 1 at depth 1, 2 or 3 in bands ending at 20, 40 and 55; H from 55 on.
    if (d() < 20)
        return K(orderExt(moves, colour, 1, 5), colour, 1, 1);
    if (d() < 40)
        return K(orderExt(moves, colour, 1, 5), colour, 2, 1);
    if (d() < 55)
        return K(orderExt(moves, colour, 1, 5), colour, 3, 1);
    return H(moves, colour);
}

int CpuMover::MP_Level24(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level24, moves, colour);
    if (d() < 55)
        return K(orderExt(moves, colour, 1, 5), colour, 2, 3);
    return H(moves, colour);
}

int CpuMover::MP_Level25(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level25, moves, colour);
    if (d() < 55) {
        MoveList ordered = orderExt(moves, colour, 1, 5);
        guard(ordered, colour);
        // Level 25 is the only one of levels 22 to 25 that guards, and its K runs at depth 4, mode
        // 4.
        return K(ordered, colour, 4, 4);
    }
    return H(moves, colour);
}

int CpuMover::MP_Level26(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level26, moves, colour);
    const std::int64_t t0 = tick();
    clearMemory();
    reloadWeights(4);
    const int b = book(moves, colour);
    if (b > 0) {
        // A book hit returns without a timing line; every other band ends in timingLine(t0).
        entryLine("(定石)");
        return b;
    }
    int cell;
    if (d() < 20) {
        entryLine("");
        MoveList ordered = orderExt(moves, colour, 1, 5);
        guard(ordered, colour);
        // The bands are: guarded K(5, 0) below 20, then unguarded K at (6, 3), (6, 5) and (7, 5)
        // up to 44, H below 49 and X after.
        cell = K(ordered, colour, 5, 0);
    } else if (d() < 36) {
        entryLine(" Lvup1");
        cell = K(orderExt(moves, colour, 1, 5), colour, 6, 3);
    } else if (d() < 42) {
        entryLine(" Lvup2");
        cell = K(orderExt(moves, colour, 1, 5), colour, 6, 5);
    } else if (d() < 44) {
        entryLine(" Lvup3");
        cell = K(orderExt(moves, colour, 1, 5), colour, 7, 5);
    } else if (d() < 49) {
        entryLine(" Lv26-hissyo");
        cell = H(moves, colour);
    } else {
        entryLine(" Lv26-kanzen");
        cell = X(moves, colour);
    }
    timingLine(t0);
    return cell;
}

// ---- Levels 27 and 28 -------------------------------------------------------

int CpuMover::MP_Level27(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level27, moves, colour);
    // A single move is played at once, before the clock, memory clear or weight reload; levels 27
    // and 28 reload weight set 3 instead of 4.
    if (moves.size() == 1) {
        entryLine(" Lv27 Skip");
        return moves.front();
    }
    const std::int64_t t0 = tick();
    clearMemory();
    reloadWeights(3);
    const int b = book(moves, colour);
    const auto searchLine = [&](const std::string &label, bool guarded, int depth, int mode) {
        entryLine(label);
        MoveList ordered = orderExt(moves, colour, 1, 5);
        if (guarded)
            guard(ordered, colour);
        const int cell = K(ordered, colour, depth, mode);
        timingLine(t0);
        return cell;
    };
    if (b > 0) {
        if (draw10() >= 3) {
            entryLine("(定石)");
            return b;
        }
        // When draw10() is below 3 the book move is replaced by a guarded K(5, 0), logged with an
        // empty label.
        return searchLine("", true, 5, 0);
    }
    if (d() < 20) {
        entryLine("");
        MoveList ordered = orderExt(moves, colour, 1, 5);
        guard(ordered, colour);
        // Each band draws again: depth 5 or 4 here, then 6 or 5 and 7 or 6 in the next two bands,
        // by whether draw10() is below 5.
        const int cell = K(ordered, colour, draw10() < 5 ? 5 : 4, 0);
        timingLine(t0);
        return cell;
    }
    if (d() < 36) {
        entryLine(" Lvup1");
        const MoveList ordered = orderExt(moves, colour, 1, 5);
        const int cell = K(ordered, colour, draw10() < 5 ? 6 : 5, 3);
        timingLine(t0);
        return cell;
    }
    if (d() < 38) {
        entryLine(" Lvup2");
        const MoveList ordered = orderExt(moves, colour, 1, 5);
        const int cell = K(ordered, colour, draw10() < 5 ? 7 : 6, 5);
        timingLine(t0);
        return cell;
    }
    // Below 40, 42 and 48 a timed solve runs with limits 30, 60 and 100, each falling back to K(6,
    // 5); from 48 on X answers.
    if (d() < 40)
        return timedSolve(moves, colour, t0, " Lv27-hissyo TO30", 30, " TimeOut - Lvup2", 6, 5);
    if (d() < 42)
        return timedSolve(moves, colour, t0, " Lv27-hissyo TO60", 60, " TimeOut - Lvup2", 6, 5);
    if (d() < 48)
        return timedSolve(moves, colour, t0, " Lv27-hissyo TO100", 100, " TimeOut - Lvup2", 6, 5);
    entryLine(" Lv27-kanzen2");
    const int cell = X(moves, colour);
    timingLine(t0);
    return cell;
}

int CpuMover::MP_Level28(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level28, moves, colour);
    const std::int64_t t0 = tick();
    clearMemory();
    reloadWeights(3);
    // Unlike level 27, memory is cleared and weights reloaded before the single-move shortcut.
    if (moves.size() == 1) {
        entryLine(" Lv28 Skip");
        return moves.front();
    }
    if (d() < 44) {
        entryLine("");
        // 3 - colour is the other side for colours 1 and 2. Its count n picks between a plain K(5,
        // 0) when n is above 10 and the depth-10 MP_TansakuZenmetu hunt otherwise.
        const int n = search::Searcher::MP_StoneCount2(player_.p_BanM, 3 - colour);
        MoveList ordered = orderExt(moves, colour, 1, 5);
        guard(ordered, colour);
        entryLine("/ " + std::to_string(n));
        bool hunted = false;
        bool win = false;
        int cell;
        if (n > 10) {
            cell = K(ordered, colour, 5, 0);
        } else {
            hunted = true;
            int tally = 0;
            trace("Z(10)");
            cell = searcher().MP_TansakuZenmetu(player_.p_BanM, ordered, colour, 10, 0, true, 0, true, colour, tally,
                                                win);
            // Memory is cleared after the hunt; a hunt that reports no win falls back to K(5, 8)
            // on the same guarded order.
            clearMemory();
            if (!win)
                cell = K(ordered, colour, 5, 8);
        }
        // This band logs through MP_LogPrint instead of timingLine, marking " - Win" only when the
        // hunt ran and reported a win.
        MP_LogPrint(std::to_string(d()) + "(" + formatSeconds(tick() - t0) + "秒)" +
                    (hunted && win ? " - Win" : " - ---"));
        return cell;
    }
    // Below 50 a timed solve with limit 100 falls back to K(7, 5); beyond that X answers.
    if (d() < 50)
        return timedSolve(moves, colour, t0, " Lv28-hissyo TO100", 100, " TimeOut - Lvup2", 7, 5);
    entryLine(" Lv28-kanzen");
    const int cell = X(moves, colour);
    timingLine(t0);
    return cell;
}

// ---- Levels 29 to 32 --------------------------------------------------------

int CpuMover::level29(const MoveList &moves, int colour)
{
    // Shared by levels 29 and 30, whose entry points differ only in the name given to
    // QVO_FORM_CALL.
    const std::int64_t t0 = tick();
    clearMemory();
    reloadWeights(4);
    const int b = book(moves, colour);
    // finish adds the timing line; the book-hit return and timedSolve, which writes its own,
    // bypass it.
    const auto finish = [&](int cell) {
        timingLine(t0);
        return cell;
    };
    if (b > 0) {
        if (draw10() >= 3) {
            entryLine("(定石)");
            return b;
        }
        entryLine("");
        MoveList ordered = orderExt(moves, colour, 1, 5);
        guard(ordered, colour);
        return finish(K(ordered, colour, 5, 0));
    }
    if (d() < 20) {
        entryLine("");
        MoveList ordered = orderExt(moves, colour, 1, 5);
        guard(ordered, colour);
        return finish(K(ordered, colour, 6, 1));
    }
    if (d() < 38) {
        MoveList ordered = orderExt(moves, colour, 1, 5);
        guard(ordered, colour);
        // An MP_KadoPoint() above 12 switches the depth-6 search from mode 1 to mode 12 and logs
        // Lvup1-kado.
        if (player_.MP_KadoPoint() <= 12) {
            entryLine(" Lvup1");
            return finish(K(ordered, colour, 6, 1));
        }
        entryLine(" Lvup1-kado");
        return finish(K(ordered, colour, 6, 12));
    }
    if (d() < 40) {
        entryLine(" Lvup2");
        MoveList ordered = orderExt(moves, colour, 1, 5);
        guard(ordered, colour);
        return finish(K(ordered, colour, 7, 11));
    }
    // Timed solve with limit 30; it and the band below 40 both use K(7, 11).
    if (d() < 44)
        return timedSolve(moves, colour, t0, " Lv29-hissyo TO30", 30, " TimeOut - TO30", 7, 11);
    if (d() < 49) {
        entryLine(" Lv29-hissyo");
        return finish(H(moves, colour));
    }
    entryLine(" Lv29-kanzen");
    return finish(X(moves, colour));
}

int CpuMover::MP_Level29(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level29, moves, colour);
    return level29(moves, colour);
}
int CpuMover::MP_Level30(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level30, moves, colour);
    return level29(moves, colour);
}

int CpuMover::level31(const MoveList &moves, int colour, const std::string &text, int mode, int scoreLimit,
                      int threshold)
{
    const int b = book(moves, colour);
    // Unlike level29, no memory clear or weight reload precedes the book lookup, and no path
    // writes a timing line.
    const auto guardedSearch = [&](bool byCorners) {
        entryLine(text);
        MoveList ordered = orderExt(moves, colour, 1, 5);
        guard(ordered, colour);
        // With byCorners false the || stops before MP_KadoPoint() is called, so a search that
        // replaces the book move always runs at depth 5 with the level's mode. Above scoreLimit
        // the search drops to K(4, 12).
        if (!byCorners || player_.MP_KadoPoint() <= scoreLimit)
            return K(ordered, colour, 5, mode);
        entryLine(" Lvup1-kado");
        return K(ordered, colour, 4, 12);
    };
    if (b > 0) {
        if (draw10() >= 4) {
            entryLine("(定石)");
            return b;
        }
        return guardedSearch(false);
    }
    // Levels 31 and 32 differ only in mode (13, 14), corner limit (24, 26) and the d() threshold
    // (50, 55) from which H answers.
    if (d() < threshold)
        return guardedSearch(true);
    return H(moves, colour);
}

int CpuMover::MP_Level31(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level31, moves, colour);
    return level31(moves, colour, "Lv.31", 13, 24, 50);
}
int CpuMover::MP_Level32(const MoveList &moves, int colour)
{
    QVO_FORM_CALL(level32, moves, colour);
    return level31(moves, colour, "Lv.32", 14, 26, 55);
}

} // namespace cpu
