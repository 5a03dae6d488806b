#pragma once
// Two members playing a match as their clients write it, message by
// message, for the referee's tests: the challenge, the owner's answer and
// start, the moves, a resignation, the end and the result report.

#include "lounge/relay_observer.h"
#include "ranking/replay.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qvl::test {

struct Member {
    std::uint64_t connection;
    int serverId;
    int clientId;
    std::string appId;
    std::string name;
    std::string trueId = "Ttrue";
    std::string address = "127.0.0.1";

    std::string id() const { return std::to_string(serverId) + '\x08' + std::to_string(clientId); }
    lounge::Sender sender() const { return {connection, serverId, clientId, appId, trueId, name, address}; }
};

inline std::string joined(const std::vector<std::string> &fields)
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += '\x02';
        out += fields[i];
    }
    return out;
}

// Sends data as from; the relay's one call.
using Relay = std::function<void(const Member &from, const std::string &data)>;

class MatchScript {
    Relay relay_;

public:
    MatchScript(Relay relay, Member owner, Member challenger, int board = 1)
        : relay_(std::move(relay)), owner(std::move(owner)), challenger(std::move(challenger)), board_(board)
    {}

    std::string session() const { return owner.id() + '\x03' + challenger.id(); }

    // Up to the start; the challenger plays challengerPiece (2 black, 1 white).
    void setUp(int challengerPiece = 2)
    {
        challengerPiece_ = challengerPiece;
        relay_(challenger, joined({"TSR", owner.id(), "0", challenger.id(), challenger.name, challenger.appId}));
        relay_(owner, joined({"TSO", session(), owner.id(),
                              "OK" + std::to_string(board_) +
                                  "\x04盤\x04\x04"
                                  "180\x04"
                                  "0",
                              owner.name, owner.appId}));
        relay_(owner, joined({"TSS", session(), owner.id(), std::to_string(challengerPiece)}));
        replay_ = ranking::Replay::forBoard(board_);
    }

    const Member &colour(int piece) const { return piece == challengerPiece_ ? challenger : owner; }

    void move(const Member &who, int cell, int turn)
    {
        relay_(who, joined({"TST", session(), who.id(), std::to_string(cell), std::to_string(turn)}));
    }

    // Plays moves (the first legal cell each turn) until the game ends or
    // `limit` moves are made; the replay follows.
    void play(int limit = 1000)
    {
        for (int n = 0; n < limit && replay_ && replay_->toMove() != 0; ++n) {
            const int side = replay_->toMove();
            for (int cell = 0; cell < 100; ++cell) {
                auto probe = *replay_;
                if (probe.play(side, cell, replay_->turn())) {
                    move(colour(side), cell, replay_->turn());
                    *replay_ = probe;
                    break;
                }
            }
        }
    }

    ranking::Replay::Outcome outcome() const { return replay_->outcome(); }
    // The winner of the game on the board; the owner for a draw.
    const Member &reporter() const
    {
        switch (outcome()) {
        case ranking::Replay::Outcome::BlackWon: return colour(2);
        case ranking::Replay::Outcome::WhiteWon: return colour(1);
        default: return owner;
        }
    }
    const Member &other(const Member &m) const { return m.connection == owner.connection ? challenger : owner; }

    void resign(const Member &who) { relay_(who, joined({"TSM", session(), who.id(), "1"})); }
    void end(const Member &who) { relay_(who, joined({"TSE", session(), who.id()})); }
    void report(const Member &who, bool draw, std::optional<std::string> appId = std::nullopt,
                std::optional<std::string> opponentAppId = std::nullopt, std::optional<int> board = std::nullopt)
    {
        const Member &opp = other(who);
        relay_(who, joined({"LKS", std::to_string(board.value_or(board_)), draw ? "1" : "0", who.name,
                            appId.value_or(who.appId), opp.name, opponentAppId.value_or(opp.appId), ""}));
    }

    Member owner;
    Member challenger;

private:
    int board_;
    int challengerPiece_ = 2;
    std::optional<ranking::Replay> replay_;
};

} // namespace qvl::test
