/*
 * Adapts a ReversiCPU to the search: PlayerEvaluator forwards each leaf to the player's own
 * evaluations, and the context points the searcher at the player's board, memory and time-out flag
 * and draws numbers from its generator. playerBookMove asks the loaded book with the player's
 * board.
 */
#include "cpu/player_search.h"

namespace cpu::search {

int PlayerEvaluator::basic(const Block &board, int cell, int colour, int mode, int rootColour)
{
    return player_.MP_BanmenHyoka(board, cell, colour, mode, rootColour);
}

int PlayerEvaluator::extended(const Block &board, int cell, int colour, int mode, int rootColour)
{
    return player_.MP_BanmenHyokaKakucho(board, cell, colour, mode, rootColour);
}

// Cell and colour are not used; only the two masks are evaluated.
int PlayerEvaluator::basicOnMasks(const Position &p, int, int, int mode, int rootColour)
{
    return player_.MP_BanmenHyokaOnMasks(p.white, p.black, mode, rootColour);
}

int PlayerEvaluator::extendedOnMasks(const Position &p, int, int, int mode, int rootColour)
{
    return player_.MP_BanmenHyokaKakuchoOnMasks(p.white, p.black, mode, rootColour);
}

namespace {
SearchContext contextFor(ReversiCPU &player, const AtomicFlag *stop, std::function<void(const std::string &)> log,
                         Evaluator *evaluator)
{
    SearchContext ctx;
    ctx.ownBoard = &player.p_BanM;
    ctx.memory = &player.p_KiokuBan;
    ctx.evaluator = evaluator;
    ctx.player = &player;
    ctx.timeOut = &player.p_TimeOutCheck;
    ctx.stop = stop;
    ctx.log = std::move(log);
    // Captures the player by reference, so every draw uses the player's own generator.
    ctx.randomInt = [&player](int lo, int hi) { return player.random().inRange(lo, hi); };
    return ctx;
}
} // namespace

// evaluator_ is declared before searcher_, so it is built before the context holding its address
// reaches the searcher.
PlayerSearch::PlayerSearch(ReversiCPU &player, const AtomicFlag *stop, std::function<void(const std::string &)> log)
    : evaluator_(player), searcher_(contextFor(player, stop, std::move(log), &evaluator_))
{}

int playerBookMove(ReversiCPU &player, const MoveList &moves, int colour)
{
    return book::MG_Joseki(player.p_BanM, moves, colour,
                           [&player](int lo, int hi) { return player.random().inRange(lo, hi); });
}

} // namespace cpu::search
