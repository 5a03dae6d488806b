#pragma once
// The real quelvar-lounge program on a data folder of a test, and members of
// its lounge driven as their clients drive them: logins, renames, whole
// matches and their reports. What the program counted is read back through
// its ranking port, as a client reads the ranking.

#include "ranking/match_script.h"
#include "support/loopback_client.h"
#include "support/server_process.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qvl::test {

// What ends every ranking request and answer.
inline const std::string kRankingEnd = "\n\r\n\r";

struct Standing {
    int wins = 0;
    int losses = 0;
    int draws = 0;
    int games() const { return wins + losses + draws; }
    bool operator==(const Standing &) const = default;
};

// The ranking list by name; nothing when it was not answered.
std::optional<std::map<std::string, Standing>> rankingList(int port, const std::string &from = {});

// The program on dir/data, its ports once it listens; its log is
// dir/<name>.log. Every test peer comes from loopback, so the bounds per
// address on members' messages, new players and registrations are lifted;
// more: further arguments.
struct Program {
    Program(const std::filesystem::path &dir, const std::string &name,
            std::optional<long long> fileSizeLimit = std::nullopt, const std::vector<std::string> &more = {});
    bool listening() const { return lounge != 0; }
    // Polls the log for a line (the program writes it whole, at once).
    bool waitLog(const std::string &part) const;
    // SIGTERM: true when the program ended of itself with status 0.
    bool stop();

    std::filesystem::path portFile;
    std::filesystem::path log;
    std::unique_ptr<ServerProcess> process;
    int lounge = 0;
    int rankingPort = 0;
};

// Who a member is to the lounge: what its login record carries, and the
// loopback address its client connects from (empty: the system's choice).
struct Identity {
    std::string appId;
    std::string trueId = "Ttrueid000000a";
    std::string address;
    std::string machine = "0123456789abcdef0123456789abcdef";
};

// Logged-in members whose data messages the test sends as their clients do;
// a message is sent once the server has relayed it back to its sender.
class Players {
public:
    explicit Players(int port) : port_(port) {}

    // Logs in with the AppID "R" + name.
    Member join(const std::string &name)
    {
        Identity who;
        who.appId = "R" + name;
        return join(name, who);
    }
    // Logs in; returns once the lounge has answered MSOK.
    Member join(const std::string &name, const Identity &who);
    void leave(const Member &m) { clients_.at(m.connection)->close(); }
    // The rename a client sends when it switches computer mode on or off
    // (name, colour, TrueID, AppID); returns once the lounge has handled it.
    void rename(Member &m, const std::string &name, const std::string &trueId, const std::string &appId);
    // Sends data over from's connection and then a message of its own that
    // comes back: true when data came back before it, false when the lounge
    // relayed it to nobody.
    bool relayedBack(const Member &from, const std::string &data);
    Relay relay();
    // A whole match on the first built-in board between two logged-in
    // members, played to its end and reported by its winner. Returns
    // {winner, loser}.
    std::pair<Member, Member> play(const Member &owner, const Member &challenger);
    // The same between two who log in for it and leave afterwards. Returns
    // {winner, loser} by name.
    std::pair<std::string, std::string> match(const std::string &a, const std::string &b);

private:
    int port_;
    std::vector<std::unique_ptr<LoopbackClient>> clients_;
};

} // namespace qvl::test
