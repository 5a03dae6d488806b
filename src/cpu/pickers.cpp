// One-ply move pickers: each candidate of a group is tried on a scratch
// engine and judged by the replies it leaves, the moves it leaves the mover
// and whether the discs it turns sit next to squares the opponent could
// capture from. Ties are broken by the player's generator.
#include "cpu/form_table.h"
#include "cpu/reversi_cpu.h"

namespace cpu {

bool ReversiCPU::MP_8houkouCheck(std::int32_t cell, std::int32_t excluded, std::int32_t colour) const
{
    for (int step : kDirectionStep) {
        const int n = cell + step;
        if (n != excluded && MP_DirectionCheck(n, colour))
            return true;
    }
    return false;
}

void ReversiCPU::MP_Kyotukazu(const MoveList &first, const MoveList &second, MoveList &common)
{
    const bool firstOuter = second.size() <= first.size();
    const MoveList &outer = firstOuter ? first : second;
    const MoveList &inner = firstOuter ? second : first;
    for (auto o : outer)
        for (auto i : inner)
            if (o == i)
                common.push_back(o);
}

namespace {

enum class Picker { Fewest, Balanced, BalancedWithFollowUp };

struct Figures {
    int opponent = 0; // replies of the opponent, less one (-1: none)
    int own = 0;      // moves of the mover, less one
};

Figures countReplies(const ReversiCoreCPU &engine, int colour, bool countOwn)
{
    const int opponent = opponentOf(colour);
    int opp = 0, own = 0;
    for (int i = 0; i < 100; ++i) {
        if (engine.p_BanM[static_cast<std::size_t>(i)] != kEmpty)
            continue;
        if (engine.MP_DirectionCheck(i, opponent))
            ++opp;
        if (countOwn && engine.MP_DirectionCheck(i, colour))
            ++own;
    }
    return {opp - 1, own - 1};
}

// True when none of the discs the engine's last move turned lies next to a
// square (other than `placed`) from which `checker` captures for `colour`.
template <typename Check>
bool isQuiet(const ReversiCoreCPU &engine, int placed, int colour, Check checker)
{
    for (int i = 0; i < 100; ++i)
        if (engine.p_ReversBasyo[static_cast<std::size_t>(i)] && checker(i, placed, colour))
            return false;
    return true;
}

// The last follow-up of the mover after the candidate that is quiet, played
// one after another on one engine; 0 when none.
int followUpMark(const ReversiCoreCPU &afterCandidate, int colour)
{
    MoveList followUps;
    ReversiCoreCPU second;
    second.MP_AllInitialize();
    second.p_BanM = afterCandidate.p_BanM;
    ReversiCPU::MP_hantei(followUps, second.p_BanM, colour);
    int mark = 0;
    for (int f : followUps) {
        second.MP_Action(f, colour);
        const bool quiet = isQuiet(second, f, colour,
                                   [&second](int c, int ex, int col) { return second.MP_8houkouCheck(c, ex, col); });
        if (quiet)
            mark = f;
    }
    return mark;
}

// Appends position i when `value` equals the running best and restarts the
// list when it beats it (strictly smaller for the fewest list, larger else).
void runningChoice(MoveList &list, int &best, int value, int position, bool smallerWins)
{
    if (value == best) {
        list.push_back(position);
    } else if (smallerWins ? value < best : value > best) {
        best = value;
        list.assign(1, position);
    }
}

} // namespace

namespace {

std::int32_t pick(const ReversiCPU &player, const MoveList &moves, std::int32_t colour, Picker kind)
{
    if (moves.empty() || !isColour(colour))
        return 0;
    if (kind != Picker::Fewest && moves.size() == 1)
        return moves[0];
    const int opponent = opponentOf(colour);
    const std::size_t n = moves.size();
    std::vector<int> oppFigure(n, 0), ownFigure(n, 0), mark(n, 0);

    for (std::size_t i = 0; i < n; ++i) {
        const int candidate = moves[i];
        ReversiCoreCPU engine;
        engine.MP_AllInitialize();
        engine.p_BanM = player.p_BanM;
        const std::int32_t code = engine.MP_Action(candidate, colour);

        if (kind != Picker::Fewest) {
            // Judged on the player's board, the position before the move.
            const bool quiet = isQuiet(engine, candidate, opponent, [&player](int c, int ex, int col) {
                return player.MP_8houkouCheck(c, ex, col);
            });
            if (quiet)
                return candidate;
            if (kind == Picker::BalancedWithFollowUp)
                mark[i] = followUpMark(engine, colour);
        }
        if (code == 1)
            return candidate;
        if (code == -1)
            return -1;
        const Figures f = countReplies(engine, colour, kind != Picker::Fewest);
        oppFigure[i] = f.opponent;
        ownFigure[i] = f.own;
    }

    MoveList fewest, most;
    int fewestBest = 100, mostBest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        runningChoice(fewest, fewestBest, oppFigure[i], static_cast<int>(i), true);
        if (kind != Picker::Fewest)
            runningChoice(most, mostBest, ownFigure[i], static_cast<int>(i), false);
    }
    const auto at = [&moves](const MoveList &positions, std::int32_t index) -> std::int32_t {
        if (index < 0 || index >= static_cast<std::int32_t>(positions.size()))
            return 0;
        return moves[static_cast<std::size_t>(positions[static_cast<std::size_t>(index)])];
    };
    if (kind == Picker::Fewest)
        return fewest.empty() ? 0 : at(fewest, player.MP_Rand(fewest));

    MoveList common;
    ReversiCPU::MP_Kyotukazu(fewest, most, common);
    if (!common.empty())
        return at(common, player.MP_Rand(common));

    MoveList bestDiff;
    int best = -100;
    for (std::size_t i = 0; i < n; ++i) {
        int diff = ownFigure[i] - oppFigure[i];
        if (kind == Picker::BalancedWithFollowUp && mark[i] > 0)
            diff -= 10;
        runningChoice(bestDiff, best, diff, static_cast<int>(i), false);
    }
    return bestDiff.empty() ? 0 : at(bestDiff, player.MP_Rand(bestDiff));
}

} // namespace

std::int32_t ReversiCPU::MP_IteHyoka(const MoveList &moves, std::int32_t colour) const
{
    QVO_FORM_CALL(iteHyoka, moves, colour);
    return pick(*this, moves, colour, Picker::Fewest);
}

std::int32_t ReversiCPU::MP_IteHyoka2(const MoveList &moves, std::int32_t colour) const
{
    QVO_FORM_CALL(iteHyoka2, moves, colour);
    return pick(*this, moves, colour, Picker::Balanced);
}

std::int32_t ReversiCPU::MP_IteHyoka3(const MoveList &moves, std::int32_t colour) const
{
    QVO_FORM_CALL(iteHyoka3, moves, colour);
    return pick(*this, moves, colour, Picker::BalancedWithFollowUp);
}

} // namespace cpu
