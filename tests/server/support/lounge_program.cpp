/*
 * Starts the real server binary with its per-address limits lifted for loopback tests, waits for
 * its ports, and drives lounge members over LoopbackClient connections. Players keeps one client
 * per join, and a Member's connection is its index into that list, so every later call finds the
 * member's socket by it. Ordering is proved by round trips: a message the lounge echoes back
 * confirms that everything sent earlier on that connection was handled. rankingList reads
 * standings back from the ranking port.
 */
#include "support/lounge_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace qvl::test {

namespace {
constexpr std::chrono::seconds kExitCeiling{20};
} // namespace

std::optional<std::map<std::string, Standing>> rankingList(int port, const std::string &from)
{
    const auto reply = askRanking(port, "LKG" + kRankingEnd, from);
    // The answer must start with LKG and be long enough to hold it plus kRankingEnd; anything else
    // counts as unanswered.
    if (!reply || reply->rfind("LKG", 0) != 0 || reply->size() < 3 + kRankingEnd.size())
        return std::nullopt;
    std::map<std::string, Standing> out;
    const std::string rows = reply->substr(3, reply->size() - 3 - kRankingEnd.size());
    // An empty body is an empty list, not a parse error.
    if (rows.empty())
        return out;
    for (const auto &row : splitAt(rows, '\r')) {
        const auto f = splitAt(row, '\t');
        // Each row has six tab fields: the name at index 2, then wins, losses and draws. A row of
        // any other shape rejects the whole list, stoi throws on a non-numeric count, and a
        // repeated name keeps its last row.
        if (f.size() != 6)
            return std::nullopt;
        out[f[2]] = {std::stoi(f[3]), std::stoi(f[4]), std::stoi(f[5])};
    }
    return out;
}

Program::Program(const std::filesystem::path &dir, const std::string &name, std::optional<long long> fileSizeLimit,
                 const std::vector<std::string> &more)
    : portFile(dir / (name + ".ports")), log(dir / (name + ".log"))
{
    // Port 0 lets the server pick free ports and write them to the port file.
    std::vector<std::string> args{"--port", "0", "--port-file", portFile.string(), "--data-dir",
                                  (dir / "data").string(), "--login-ms", "3600000", "--keepalive-ms", "3600000",
                                  // the test's players move as fast as the sockets go
                                  "--messages-per-second", "100000", "--message-burst", "100000",
                                  // every test player comes from loopback
                                  "--ranking-new-players-per-address", "0",
                                  // and register accounts and boards from one address as fast
                                  "--ranking-registrations-per-hour", "100000", "--ranking-boards-per-hour", "100000",
                                  "--ranking-burst", "100000"};
    args.insert(args.end(), more.begin(), more.end());
    process = std::make_unique<ServerProcess>(QVL_SERVER_BINARY, args, log, fileSizeLimit);
    // If no ports arrive within kCeiling, lounge stays 0 and listening() reports false.
    const auto p = waitForPorts(portFile, kCeiling);
    if (p) {
        lounge = p->first;
        rankingPort = p->second;
    }
}

bool Program::waitLog(const std::string &part) const
{
    const auto deadline = std::chrono::steady_clock::now() + kCeiling;
    // Returns true as soon as the text appears, false after kCeiling.
    while (std::chrono::steady_clock::now() < deadline) {
        if (process->stderrText().find(part) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // polling the file, not timing it
    }
    return false;
}

bool Program::stop()
{
    process->signal(SIGTERM);
    // True only when waitExit reports status 0 within kExitCeiling.
    return process->waitExit(kExitCeiling) == 0;
}

Member Players::join(const std::string &name, const Identity &who)
{
    // Taken before push_back, so it is the new client's index in clients_, which later calls use
    // to find this member's socket.
    const std::uint64_t index = clients_.size();
    clients_.push_back(std::make_unique<LoopbackClient>(static_cast<std::uint16_t>(port_), "\n\n", 0, who.address));
    EXPECT_TRUE(clients_.back()->sendMessage(loginLine(name, who.appId, "255000000", "210", who.trueId, who.machine)));
    // nextWith skips any earlier messages until the MSOK answer.
    const auto ok = clients_.back()->nextWith("MSOK");
    if (!ok) {
        ADD_FAILURE() << "no MSOK for " << name;
        return {};
    }
    // The number in the second tab field after "MSOK" goes into the Member; when no MSOK arrived,
    // a default Member is returned and the failure recorded.
    return Member{index, 1, std::stoi(splitAt(ok->substr(4), '\t').at(1)), who.appId, name, who.trueId, who.address};
}

void Players::rename(Member &m, const std::string &name, const std::string &trueId, const std::string &appId)
{
    LoopbackClient &c = *clients_.at(m.connection);
    // The rename fields are joined with STX, as in a data message.
    EXPECT_TRUE(c.sendMessage("MCRN" + joinAt({name, "255000000", trueId, appId}, '\x02')));
    // The lounge handles a member's messages in order: once a later one came
    // back, the rename was handled.
    EXPECT_TRUE(c.sendMessage("MCDDffffCTRrenamed"));
    EXPECT_TRUE(c.nextWith("MSDDCTRrenamed"));
    m.name = name;
    m.trueId = trueId;
    m.appId = appId;
}

bool Players::relayedBack(const Member &from, const std::string &data)
{
    LoopbackClient &c = *clients_.at(from.connection);
    EXPECT_TRUE(c.sendMessage("MCDDffff" + data));
    EXPECT_TRUE(c.sendMessage("MCDDffffCTRafter"));
    // What others sent before is still unread here.
    bool back = false;
    // Every message up to the marker is consumed, so data relayed back is found even when other
    // members' messages came first.
    for (;;) {
        const auto m = c.next();
        if (!m) {
            ADD_FAILURE() << "the connection ended";
            return back;
        }
        if (*m == "MSDDCTRafter")
            return back;
        // back stays true once seen; it remains false when the lounge relayed data to nobody, the
        // sender included.
        back = back || *m == "MSDD" + data;
    }
}

Relay Players::relay()
{
    // Captures this, so the Players must outlive the Relay; an ASSERT_TRUE failure returns only
    // from this lambda.
    return [this](const Member &from, const std::string &data) {
        LoopbackClient &c = *clients_.at(from.connection);
        ASSERT_TRUE(c.sendMessage("MCDDffff" + data));
        ASSERT_TRUE(c.nextWith("MSDD" + data));
    };
}

std::pair<Member, Member> Players::play(const Member &owner, const Member &challenger)
{
    MatchScript m(relay(), owner, challenger);
    m.setUp(2);
    m.play();
    // The member the script names as reporter counts as the winner, and it sends the report.
    const Member winner = m.reporter(), loser = m.other(winner);
    EXPECT_NE(m.outcome(), ranking::Replay::Outcome::Draw);
    m.report(winner, false);
    return {winner, loser};
}

std::pair<std::string, std::string> Players::match(const std::string &a, const std::string &b)
{
    // Both join fresh, so each match uses two new connections, which are closed afterwards.
    const Member owner = join(a), challenger = join(b);
    const auto [winner, loser] = play(owner, challenger);
    leave(owner);
    leave(challenger);
    return {winner.name, loser.name};
}

} // namespace qvl::test
