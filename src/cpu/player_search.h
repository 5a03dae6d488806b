#pragma once
// Runs the searches for one computer player: its board as the position the
// orderings and the guard's fallback play on, its search memory, its two
// evaluations, its time-out flag and its generator.
//
//   search::PlayerSearch ps(cpu, &stopFlag, [&](const std::string& l) { log(l); });
//   int cell = ps->MP_Tansaku(cpu.p_BanM, ordered, colour, 5, 5, true, 0, true, colour);
//
// The player must outlive the PlayerSearch; neither is copied by it.

#include <functional>
#include <string>

#include "cpu/opening_book.h"
#include "cpu/reversi_cpu.h"
#include "cpu/search.h"

namespace cpu::search {

// The player's own evaluations as the searches' leaves.
class PlayerEvaluator final : public Evaluator {
public:
    explicit PlayerEvaluator(const ReversiCPU &player) : player_(player) {}
    int basic(const Block &board, int cell, int colour, int mode, int rootColour) override;
    int extended(const Block &board, int cell, int colour, int mode, int rootColour) override;
    int basicOnMasks(const Position &p, int cell, int colour, int mode, int rootColour) override;
    int extendedOnMasks(const Position &p, int cell, int colour, int mode, int rootColour) override;

private:
    const ReversiCPU &player_;
};

class PlayerSearch {
public:
    explicit PlayerSearch(ReversiCPU &player, const AtomicFlag *stop = nullptr,
                          std::function<void(const std::string &)> log = {});
    PlayerSearch(const PlayerSearch &) = delete;
    PlayerSearch &operator=(const PlayerSearch &) = delete;

    Searcher &searcher() { return searcher_; }
    Searcher *operator->() { return &searcher_; }

private:
    PlayerEvaluator evaluator_;
    Searcher searcher_;
};

// The book lookup with the player's board and generator.
int playerBookMove(ReversiCPU &player, const MoveList &moves, int colour);

} // namespace cpu::search
