#pragma once
// The referee: reads the match messages the relay passes on and decides
// which result reports count. It keeps a small record of each match it sees
// set up (its two members, their connections and AppIDs, its board, the
// moves, how it ended) and forgets it when the match is over and reported,
// or its members leave. A report counts only when it comes over the
// connection of the member whose AppID it names as the sender, names the
// match that member played here, and agrees with how the server saw that
// match end, and only when both sides made a move (before that, a match that
// ends is an abort). Whether a side's AppID may count from its install, and
// whether its address may bring one more new player into the ranking, the
// store decides when it counts. Runs on the relay thread; never blocks.

#include "lounge/log_tally.h"
#include "lounge/relay_observer.h"
#include "ranking/replay.h"
#include "store/queries.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qvl::ranking {

class Referee final : public lounge::RelayObserver {
public:
    // Called on the relay thread once the result is stored, or its storing
    // failed: the report is held from the other members until then. It
    // releases that report only, never a later one of the same member.
    using Stored = std::function<void()>;
    using Count = std::function<void(store::Result, Stored)>;
    // A count that keeps no report waiting (the referee's own tests).
    using PlainCount = std::function<void(store::Result)>;

    struct Limits {
        std::size_t maxRecords = 4096; // matches and open challenges, each
        std::size_t maxMoves = 128;    // a board has at most 96 free cells
    };

    // What became of the last result report, for the log and the tests.
    enum class Verdict {
        None,
        Counted,
        NoMatch,       // the sender played no match here, or it was forgotten
        ForgedSender,  // the sender's AppID is not the one the report names
        Contradicting, // the opponent, board or result is not what the server saw
        NotEnded,      // the match has not ended as far as the server saw
        Unfollowed,    // the server could not follow the moves (or an identity changed)
        NotRanked,     // a board on which no ranking games are played
        Repeated,      // the match was reported already
        Unplayed,      // a side never moved: an abort, whoever gave up
        OnePlayer      // both sides hold one AppID
    };

    Referee(Count count, Limits limits);
    Referee(PlainCount count, Limits limits);
    Referee(const Referee &) = delete;
    Referee &operator=(const Referee &) = delete;

    // Holds a report it counts until the count is stored.
    bool relayed(const lounge::Sender &from, std::string_view data) override;
    void attach(Release release) override { release_ = std::move(release); }
    void left(const lounge::Sender &member) override;

    // Writes the log lines gathered since the last flush: one per address
    // and kind, with its count. The owner calls it from its periodic sweep.
    void flush() { tally_.flush(); }
    // For the lines of refusals the store makes, by the same rule.
    lounge::LogTally &tally() { return tally_; }

    Verdict lastVerdict() const { return last_; }
    std::size_t records() const { return matches_.size(); }
    std::size_t challenges() const { return challenges_.size(); }

private:
    struct Player {
        std::uint64_t connection = 0;
        std::string memberId;
        std::string appId;
        std::string trueId;
        std::string name;
        // As the bounds count it (lounge::addressKey): an IPv6 address by
        // its /64, so that the new players' bound is not one per address a
        // host picks in its /64.
        std::string address;
        bool moved = false; // made a move the replay took
    };
    enum class State { SetUp, Playing, Ended, Reported };
    enum class Ending { None, Resignation, Board };
    struct Match {
        std::string key;
        std::string session;
        Player owner, challenger;
        int board = 0;
        int challengerPiece = 0;
        std::optional<Replay> replay;
        std::size_t moves = 0;
        State state = State::SetUp;
        Ending ending = Ending::None;
        bool unfollowed = false;
        // With Ended: who must report (the winner, or the owner of a draw),
        // and whether it is a draw.
        bool ownerReports = false;
        bool drawn = false;
    };

    struct Challenge {
        Player challenger;
        std::string ownerId;
    };

    void follow(const lounge::Sender &from, std::string_view data);
    void challenge(const lounge::Sender &from, const std::string &fromId, std::string_view data);
    void answer(const lounge::Sender &from, const std::string &fromId, std::string_view data);
    void report(const lounge::Sender &from, const std::string &fromId, std::string_view data);
    // The match of the session whose player sent this over its own
    // connection, or null.
    Match *playerMatch(std::string_view session, const lounge::Sender &from, const std::string &fromId);
    void forget(const std::string &session);
    void refuse(Verdict verdict, const lounge::Sender &from);
    static Player playerOf(const lounge::Sender &from, const std::string &fromId);

    Count count_;
    Release release_;
    bool holding_ = false; // the message being followed is held
    Limits limits_;
    std::unordered_map<std::string, Match> matches_;           // by session ID
    std::unordered_map<std::uint64_t, std::string> sessionOf_; // connection → its match's session
    std::unordered_map<std::string, Challenge> challenges_;    // by the challenger's member ID
    lounge::LogTally tally_;
    Verdict last_ = Verdict::None;
    bool fullLogged_ = false;
};

} // namespace qvl::ranking
