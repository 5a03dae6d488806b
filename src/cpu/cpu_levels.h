#pragma once
// The computer's move choice: MP_CPU builds the move list on the player's own
// board and hands it to one of the level strategies 1 to 32. Levels 6 to 32
// are put together from a small set of steps (ordering, wipe-out guard, root
// search, solver, book, log lines), so each level below reads like its table.
//
//   cpu::CpuLevelHooks hooks;
//   hooks.log = [&](const std::string& line) { ... };   // the CPU log
//   cpu::CpuMover mover(player, hooks);
//   int cell = mover.MP_CPU(colour, level);              // 0: no move
//
// Everything runs on the caller's thread, on the player it was given (the
// GUI hands a copy to the search thread). The stop flag makes the searches
// throw search::SearchStopped; the time-out of the timed solves is the
// player's p_TimeOutCheck, set by whatever timer the caller arms through the
// hooks. The flag is always clear when a level returns.

#include <cstdint>
#include <functional>
#include <string>

#include "cpu/cpu_board.h"
#include "cpu/player_search.h"
#include "cpu/reversi_cpu.h"

namespace cpu {

struct CpuLevelHooks {
    // One CPU log line (without line break).
    std::function<void(const std::string &)> log;
    // Session end; the searches throw search::SearchStopped once it is set.
    const AtomicFlag *stop = nullptr;
    // A tick counter at 60 ticks a second for the timing lines; empty: the
    // steady clock.
    std::function<std::int64_t()> ticks;
    // Arms the one-second time-out timer of a timed solve for `limit` ticks;
    // on the last tick it must set player.p_TimeOutCheck. Empty: time-outs off.
    std::function<void(ReversiCPU &player, int limit)> armTimeout;
    // Stops and drops the timer armed above (called whether or not it fired).
    std::function<void()> stopTimeout;
    // Names each step of a level as it starts ("book", "order(1)",
    // "orderExt(1,5)", "guard", "T(5,5)", "K(6,1)", "STD(3,1)", "H", "X",
    // "Z(10)", "pick", "arm(30)"); for tests and diagnostics.
    std::function<void(const std::string &)> trace;
};

// True for the levels a computer account may be set to: 0 (a random level
// at every move), 1 to 32, and 1000 (a level by the opponent's rating).
bool isSettableCpuLevel(int level);

// "#.#" seconds of a tick count at 60 ticks a second ("1.5" for 90 ticks).
std::string formatSeconds(std::int64_t ticks);

class CpuMover {
public:
    explicit CpuMover(ReversiCPU &player, CpuLevelHooks hooks = {});
    CpuMover(const CpuMover &) = delete;
    CpuMover &operator=(const CpuMover &) = delete;

    // The chosen cell for `colour` on p_BanM at `level` (0 to 32), or 0 when
    // the colour has no legal move or the level is any other number (1000
    // must be mapped by the caller first). Level 0 draws 1 to 26 per call.
    int MP_CPU(int colour, int level);
    // Appends one CPU log line.
    void MP_LogPrint(const std::string &text);

    // The level strategies 6 to 32: a non-empty move list in ascending cell
    // order (only read) and the colour to move; the cell to play.
    int MP_Level06(const MoveList &moves, int colour);
    int MP_Level07(const MoveList &moves, int colour);
    int MP_Level08(const MoveList &moves, int colour);
    int MP_Level09(const MoveList &moves, int colour);
    int MP_Level10(const MoveList &moves, int colour);
    int MP_Level11(const MoveList &moves, int colour);
    int MP_Level12(const MoveList &moves, int colour);
    int MP_Level13(const MoveList &moves, int colour);
    int MP_Level14(const MoveList &moves, int colour);
    int MP_Level15(const MoveList &moves, int colour);
    int MP_Level16(const MoveList &moves, int colour);
    int MP_Level17(const MoveList &moves, int colour);
    int MP_Level18(const MoveList &moves, int colour);
    int MP_Level19(const MoveList &moves, int colour);
    int MP_Level20(const MoveList &moves, int colour);
    int MP_Level21(const MoveList &moves, int colour);
    int MP_Level22(const MoveList &moves, int colour);
    int MP_Level23(const MoveList &moves, int colour);
    int MP_Level24(const MoveList &moves, int colour);
    int MP_Level25(const MoveList &moves, int colour);
    int MP_Level26(const MoveList &moves, int colour);
    int MP_Level27(const MoveList &moves, int colour);
    int MP_Level28(const MoveList &moves, int colour);
    int MP_Level29(const MoveList &moves, int colour);
    int MP_Level30(const MoveList &moves, int colour);
    int MP_Level31(const MoveList &moves, int colour);
    int MP_Level32(const MoveList &moves, int colour);

    search::Searcher &searcher() { return search_.searcher(); }

private:
    // ---- Steps of the level frame.
    int d() const { return player_.p_Oitakazu; }
    std::int64_t tick() const;
    void entryLine(const std::string &label) { MP_LogPrint(std::to_string(d()) + label); }
    void timingLine(std::int64_t t0) { MP_LogPrint(std::to_string(d()) + "(" + formatSeconds(tick() - t0) + "秒)"); }
    void clearMemory() { player_.p_KiokuBan.clear(); }
    void reloadWeights(int n) { ReversiCPU::MP_BanPoint(player_.p_BanHyoka3, n); }
    void trace(const std::string &step)
    {
        if (hooks_.trace)
            hooks_.trace(step);
    }
    int book(const MoveList &moves, int colour)
    {
        trace("book");
        return search::playerBookMove(player_, moves, colour);
    }
    int draw10() { return player_.random().inRange(1, 10); }
    MoveList order(const MoveList &moves, int colour, int k);
    MoveList orderExt(const MoveList &moves, int colour, int k, int mode);
    void guard(MoveList &ordered, int colour);
    int T(const MoveList &list, int colour, int depth, int mode);
    int K(const MoveList &list, int colour, int depth, int mode);
    int STD(const MoveList &list, int colour, int depth, int mode);
    int H(const MoveList &moves, int colour); // ordering depth 2, win/loss solve
    int X(const MoveList &moves, int colour); // ordering depth 2, exact solve
    int solveWinLoss(const MoveList &ordered, int colour);
    // Timed solve: entry line, time-out armed, ordering (5, 5), win/loss
    // solve; on a time-out `timeoutText`, ordering (1, 5) and
    // K(fallbackDepth, fallbackMode); then timer off, flag clear, timing line.
    int timedSolve(const MoveList &moves, int colour, std::int64_t t0, const std::string &label, int limit,
                   const std::string &timeoutText, int fallbackDepth, int fallbackMode);
    // Move buckets of levels 13, 14, 16 and 17: the best non-empty bucket.
    MoveList bestBucket(const MoveList &source, int colour, bool rejudgeEdges);
    int lowSearchLevel(const MoveList &moves, int colour, int bound, const std::string &label, int depth);
    int level29(const MoveList &moves, int colour);
    int level31(const MoveList &moves, int colour, const std::string &text, int mode, int scoreLimit, int threshold);

    ReversiCPU &player_;
    CpuLevelHooks hooks_;
    search::PlayerSearch search_;
};

} // namespace cpu
