// Hostile and broken clients against the real lounge on 127.0.0.1, each
// while honest members go on chatting: every message an honest member sends
// must reach every honest member, in order, whatever the hostile one does.
// Time bounds are driven by a fake clock, never by waiting.

#include "support/captured_log.h"
#include "support/loopback_client.h"
#include "support/running_lounge.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace qvl;
using qvl::test::CapturedLog;
using qvl::test::FakeClock;
using qvl::test::loginLine;
using qvl::test::LoopbackClient;
using qvl::test::RunningLounge;
using qvl::test::splitAt;

namespace {

lounge::Settings quiet()
{
    lounge::Settings s = qvl::test::quietSettings();
    s.sweepInterval = std::chrono::milliseconds(10);
    return s;
}

int logIn(LoopbackClient &c, std::string_view name, std::string_view appId = "Rappid0000000a")
{
    EXPECT_TRUE(c.sendMessage(loginLine(name, appId)));
    const auto ok = c.nextWith("MSOK");
    if (!ok) {
        ADD_FAILURE() << "no MSOK for " << name;
        return -1;
    }
    return std::stoi(splitAt(ok->substr(4), '\t').at(1));
}

void sync(LoopbackClient &c)
{
    ASSERT_TRUE(c.sendMessage("MCRA"));
    ASSERT_TRUE(c.nextWith("MSRA"));
}

// Honest members chatting in rounds: each sends one numbered message, and
// each must receive every member's message of the round exactly once and
// none of another round. What else they receive (the hostile members'
// relays, comings and goings) is kept for the test to look at.
class Chatters {
public:
    Chatters(std::uint16_t port, int n)
    {
        for (int i = 0; i < n; ++i) {
            members_.push_back(std::make_unique<LoopbackClient>(port));
            logIn(*members_.back(), "chat" + std::to_string(i), "Rchat" + std::to_string(i));
        }
        others_.resize(members_.size());
    }

    void round()
    {
        for (std::size_t i = 0; i < members_.size(); ++i)
            ASSERT_TRUE(members_[i]->sendMessage("MCDDffffCTRchat" + std::to_string(i) + ":" + std::to_string(round_)));
        for (std::size_t r = 0; r < members_.size(); ++r) {
            std::vector<bool> seen(members_.size(), false);
            std::size_t left = members_.size();
            while (left > 0) {
                const auto m = members_[r]->next();
                ASSERT_TRUE(m) << "member " << r << " lost its connection in round " << round_;
                if (m->rfind("MSDDCTRchat", 0) != 0) {
                    others_[r].push_back(*m);
                    continue;
                }
                const auto f = splitAt(m->substr(11), ':');
                ASSERT_EQ(f.size(), 2u) << *m;
                const std::size_t from = std::stoul(f[0]);
                ASSERT_LT(from, members_.size());
                ASSERT_EQ(f[1], std::to_string(round_)) << "member " << r << " got a message out of its round";
                ASSERT_FALSE(seen[from]) << "member " << r << " got one twice";
                seen[from] = true;
                --left;
            }
        }
        ++round_;
    }

    void rounds(int n)
    {
        for (int i = 0; i < n && !testing::Test::HasFatalFailure(); ++i)
            round();
    }

    LoopbackClient &member(std::size_t i) { return *members_[i]; }
    // What member i received besides the chat, in order; taken out.
    std::vector<std::string> takeOthers(std::size_t i) { return std::exchange(others_[i], {}); }
    std::size_t size() const { return members_.size(); }

private:
    std::vector<std::unique_ptr<LoopbackClient>> members_;
    std::vector<std::vector<std::string>> others_;
    int round_ = 0;
};

// Polls the server until its connection count is n (the count moves on the
// server's own thread); false at the ceiling.
bool waitConnections(RunningLounge &lounge, std::size_t n)
{
    const auto deadline = std::chrono::steady_clock::now() + test::kCeiling;
    while (std::chrono::steady_clock::now() < deadline) {
        if (lounge.call([&] { return lounge.server().connectionCount(); }) == n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // polling the count, not timing it
    }
    return false;
}

// Writes bytes of 'x' after a prefix, in chunks, until `total` are written or
// the server ends the connection. Returns how many went out; nothing when the
// server neither read nor closed within the ceiling.
std::optional<std::size_t> streamUntilClosed(LoopbackClient &c, std::string_view prefix, std::size_t total,
                                             const std::function<void()> &between)
{
    ::fcntl(c.fd(), F_SETFL, ::fcntl(c.fd(), F_GETFL) | O_NONBLOCK);
    const std::string chunk(64 * 1024, 'x');
    std::string pending(prefix);
    std::size_t sent = 0;
    std::size_t chunks = 0;
    while (sent < total) {
        if (pending.empty()) {
            pending = chunk;
            if (++chunks % 16 == 0 && between)
                between();
        }
        const ssize_t n = ::send(c.fd(), pending.data(), pending.size(), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            pending.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{c.fd(), POLLOUT, 0};
            if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(test::kCeiling).count())) <= 0)
                return std::nullopt;
            continue;
        }
        return sent; // reset or broken: the server closed it
    }
    return sent;
}

} // namespace

TEST(HostileClients, DribblersAreClosedAtTheLoginTimeOrTheKeepAliveWhateverBytesTheySend)
{
    FakeClock clock;
    lounge::Settings s = quiet();
    s.loginTime = std::chrono::seconds(10);
    s.keepAliveSilence = std::chrono::seconds(30);
    CapturedLog log;
    RunningLounge lounge(s, clock.clock());
    Chatters chat(lounge.port(), 3);
    LoopbackClient loginDribbler(lounge.port());
    LoopbackClient memberDribbler(lounge.port());
    logIn(memberDribbler, "Drip");
    ASSERT_TRUE(memberDribbler.send("MCDDffffCTR"));
    const std::string line = loginLine("Slow");
    // One byte a second from each, the honest members talking every second.
    for (int second = 0; second < 40; ++second) {
        loginDribbler.send(line.substr(static_cast<std::size_t>(second) % line.size(), 1));
        memberDribbler.send("y");
        clock.advance(std::chrono::seconds(1));
        chat.round();
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_TRUE(loginDribbler.waitClosed());
    EXPECT_TRUE(memberDribbler.waitClosed());
    chat.round();
    EXPECT_EQ(lounge.call([&] { return lounge.server().memberCount(); }), chat.size());
    EXPECT_EQ(log.count("no login line within 10000 ms"), 1u) << log.all();
    EXPECT_EQ(log.count("silent for more than 30000 ms"), 1u) << log.all();
}

TEST(HostileClients, AThousandQuickConnectionsLeaveNothingBehindAndFewLogLines)
{
    lounge::Settings s = quiet();
    s.connectionsPerAddress = 6;
    CapturedLog log;
    RunningLounge lounge(s);
    Chatters chat(lounge.port(), 2);
    const std::size_t before = log.size();
    for (int i = 0; i < 1000; ++i) {
        LoopbackClient c(lounge.port());
        if (i % 3 == 1)
            c.send("M210ffff"); // a login line it never finishes
        else if (i % 3 == 2)
            c.send(loginLine("x" + std::to_string(i)).substr(0, 20));
        c.close();
        if (i % 100 == 99)
            chat.round();
        ASSERT_FALSE(HasFatalFailure());
    }
    // A member that logs in after them was accepted after every one of them
    // (one queue of connections, taken in order); it may be turned away at
    // the address bound while the last of them are still being closed.
    std::vector<std::unique_ptr<LoopbackClient>> late;
    for (int attempt = 0; late.empty(); ++attempt) {
        ASSERT_LT(attempt, 1000);
        auto c = std::make_unique<LoopbackClient>(lounge.port());
        ASSERT_TRUE(c->sendMessage(loginLine("late")));
        if (const auto ok = c->next(); ok && ok->rfind("MSOK", 0) == 0)
            late.push_back(std::move(c));
    }
    ASSERT_TRUE(waitConnections(lounge, chat.size() + 1));
    // Nothing of them is counted against the address any more: the bound
    // of six holds exactly.
    for (int i = 0; i < 3; ++i) {
        late.push_back(std::make_unique<LoopbackClient>(lounge.port()));
        EXPECT_GT(logIn(*late.back(), "late" + std::to_string(i)), 0);
    }
    LoopbackClient seventh(lounge.port());
    EXPECT_TRUE(seventh.waitClosed());
    chat.round();
    // Connections that come and go are no news: a refusal at the address
    // bound may be logged once, no line per connection.
    EXPECT_LE(log.size() - before, 4u + 2u) << log.all();
}

TEST(HostileClients, LoginsKnockingAtAFullLoungeAreTurnedAwayWithOneLogLine)
{
    lounge::Settings s = quiet();
    s.maxMembers = 3;
    CapturedLog log;
    RunningLounge lounge(s);
    Chatters chat(lounge.port(), 3);
    for (int i = 0; i < 200; ++i) {
        LoopbackClient c(lounge.port());
        ASSERT_TRUE(c.sendMessage(loginLine("knock" + std::to_string(i))));
        ASSERT_TRUE(c.waitClosed());
        if (i % 50 == 49)
            chat.round();
    }
    EXPECT_EQ(log.count("the lounge is full"), 1u) << log.all();
    // Once a member has left, the next turned away is news again.
    LoopbackClient newcomer(lounge.port());
    chat.member(2).close();
    ASSERT_TRUE(waitConnections(lounge, 3));
    ASSERT_TRUE(newcomer.sendMessage(loginLine("in")));
    ASSERT_TRUE(newcomer.nextWith("MSOK"));
    LoopbackClient knock(lounge.port());
    ASSERT_TRUE(knock.sendMessage(loginLine("knock")));
    ASSERT_TRUE(knock.waitClosed());
    EXPECT_EQ(log.count("the lounge is full"), 2u) << log.all();
}

TEST(HostileClients, AHundredMegabytesWithoutAnEndAreCutAtTheMessageBound)
{
    lounge::Settings s = quiet();
    ASSERT_EQ(s.maxMessageBytes, 64u * 1024u); // the documented default
    CapturedLog log;
    RunningLounge lounge(s);
    Chatters chat(lounge.port(), 3);
    constexpr std::size_t kHundredMegabytes = 100u * 1024u * 1024u;
    // The system's buffers on the way take a few megabytes; a server that
    // kept reading would take all hundred.
    constexpr std::size_t kFarBelow = 48u * 1024u * 1024u;

    LoopbackClient member(lounge.port());
    logIn(member, "Big");
    const auto memberSent = streamUntilClosed(member, "MCDDffffCTR", kHundredMegabytes, [&] { chat.round(); });
    ASSERT_TRUE(memberSent) << "the server stopped reading but kept the connection";
    EXPECT_LT(*memberSent, kFarBelow);

    LoopbackClient stranger(lounge.port());
    const auto strangerSent = streamUntilClosed(stranger, "M210ffff", kHundredMegabytes, [&] { chat.round(); });
    ASSERT_TRUE(strangerSent);
    EXPECT_LT(*strangerSent, kFarBelow);

    chat.rounds(3);
    ASSERT_TRUE(waitConnections(lounge, chat.size()));
    // Such lines go out with the sweep; one of a member, one of a stranger.
    lounge.call([&] { lounge.server().sweepNow(); });
    EXPECT_EQ(log.count("sent a message over 65536 bytes"), 2u) << log.all();
}

TEST(HostileClients, AFlooderIsSlowedToItsRateAndTheOthersKeepTheirShare)
{
    FakeClock clock; // stands still unless the test moves it: the flooder earns no tokens meanwhile
    lounge::Settings s = quiet();
    ASSERT_EQ(s.messagesPerSecond, 20); // the documented defaults
    ASSERT_EQ(s.messageBurst, 100);
    CapturedLog log;
    RunningLounge lounge(s, clock.clock());
    Chatters chat(lounge.port(), 3);
    LoopbackClient flooder(lounge.port());
    logIn(flooder, "Flood");
    // Ten thousand messages in one go, as far as the socket takes them.
    std::string flood;
    for (int i = 0; i < 10'000; ++i)
        flood += "MCDDffffCTRflood" + std::to_string(i) + "\n\n";
    ::fcntl(flooder.fd(), F_SETFL, ::fcntl(flooder.fd(), F_GETFL) | O_NONBLOCK);
    const ssize_t sent = ::send(flooder.fd(), flood.data(), flood.size(), MSG_NOSIGNAL);
    ASSERT_GT(sent, 200 * 25) << "the socket took too little to flood with";

    // Flood messages as member 0 received them, checked to be in order.
    int floodSeen = 0;
    const auto account = [&] {
        for (const auto &m : chat.takeOthers(0)) {
            if (m.rfind("MSDDCTRflood", 0) != 0)
                continue;
            EXPECT_EQ(m, "MSDDCTRflood" + std::to_string(floodSeen));
            ++floodSeen;
        }
    };
    chat.rounds(20);
    account();
    // The flooder had its burst (100 messages, its login line the first)
    // and no more; the honest members had all their rounds.
    EXPECT_LE(floodSeen, 99);

    // One second more: twenty messages more, then it waits again.
    clock.advance(std::chrono::seconds(1));
    while (floodSeen < 119 && !HasFailure()) {
        const auto m = chat.member(0).nextWith("MSDDCTRflood");
        ASSERT_TRUE(m);
        EXPECT_EQ(*m, "MSDDCTRflood" + std::to_string(floodSeen));
        ++floodSeen;
    }
    chat.rounds(10);
    account();
    EXPECT_EQ(floodSeen, 119);
    EXPECT_EQ(lounge.call([&] { return lounge.server().memberCount(); }), chat.size() + 1); // slowed, not dropped
    EXPECT_EQ(log.count("sends more than 20 messages a second"), 1u) << log.all();
}

TEST(HostileClients, AThousandClientsThatNeverLogInAreHeldToTheBoundsAndClosedAtTheLoginTime)
{
    // Every socket of this test lives in this one process: the clients'
    // and the server's.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 4096) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < 2200)
        GTEST_SKIP() << "needs 2200 open files, may have " << files.rlim_cur;

    FakeClock clock;
    lounge::Settings s = quiet();
    s.maxMembers = 100; // so connections in all: 200
    s.connectionsPerAddress = 2000;
    s.loginTime = std::chrono::seconds(10);
    CapturedLog log;
    RunningLounge lounge(s, clock.clock());
    Chatters chat(lounge.port(), 3);
    std::vector<std::unique_ptr<LoopbackClient>> idle;
    for (int i = 0; i < 1000; ++i) {
        idle.push_back(std::make_unique<LoopbackClient>(lounge.port()));
        if (i % 100 == 99)
            chat.round();
        ASSERT_FALSE(HasFatalFailure());
    }
    // One more, turned away at the bound: the server has taken every
    // connection before it (one queue, taken in order).
    LoopbackClient last(lounge.port());
    ASSERT_TRUE(last.waitClosed());
    chat.rounds(3);
    EXPECT_EQ(lounge.call([&] { return lounge.server().connectionCount(); }), 200u);

    clock.advance(std::chrono::seconds(11));
    for (auto &c : idle)
        ASSERT_TRUE(c->waitClosed());
    ASSERT_TRUE(waitConnections(lounge, chat.size()));
    LoopbackClient newcomer(lounge.port());
    EXPECT_GT(logIn(newcomer, "New"), 0);
    chat.round();
    EXPECT_EQ(log.count("connections, the bound; refusing more"), 1u) << log.all();
    EXPECT_EQ(log.count("no login line within 10000 ms"), 1u) << log.all();
}

TEST(HostileClients, MalformedRecordsAndNamesAreRefusedWithOneLogLineEach)
{
    lounge::Settings s = quiet();
    s.messagesPerSecond = 1e6; // this test is about the records, not the rate
    s.messageBurst = 1e6;
    CapturedLog log;
    RunningLounge lounge(s);
    Chatters chat(lounge.port(), 2);
    LoopbackClient bad(lounge.port());
    logIn(bad, "Hana");
    const std::string tooLong(65, 'n');
    const std::vector<std::string> statuses = {
        "MCPR12\x01"
        "1\x01", // too few fields
        "MCPR1\x01"
        "1\x01\x01\x01"
        "0\x01"
        "300\x01"
        "1\x01"
        "9\x01", // too many
        "MCPR1\x01"
        "1\x01\x01\x01"
        "0\x01"
        "3x0\x01"
        "1\x01", // not a number
        "MCPR1\x01"
        "1\x01"
        "Ev\ril\x01\x01"
        "0\x01"
        "300\x01"
        "1\x01", // a control character in the name
        "MCPR1\x01"
        "1\x01" +
            tooLong +
            "\x01\x01"
            "0\x01"
            "300\x01"
            "1\x01",
        "MCPR1\x01"
        "1\x01\x01\x01"
        "2\x01"
        "300\x01"
        "1\x01", // hide flag out of range
    };
    const std::vector<std::string> names = {
        "MCRN" + tooLong +
            "\x02"
            "000000000",
        "MCRNEv\x7fil\x02"
        "000000000", // DEL
        "MCRNEv\xc2\x85il\x02"
        "000000000", // a C1 control
        "MCRNEv\xff\xfeil\x02"
        "000000000",                           // no UTF-8
        "MCRNEvil\x02" + std::string(17, '0'), // colour too long
        "MCRNa\x02"
        "b\x02"
        "c", // three fields
        "MCRN",
    };
    for (int repeat = 0; repeat < 20; ++repeat) {
        for (const auto &m : statuses)
            ASSERT_TRUE(bad.sendMessage(m));
        for (const auto &m : names)
            ASSERT_TRUE(bad.sendMessage(m));
        ASSERT_TRUE(bad.sendMessage("MCDDxxxxCTRnot mine"));
        if (repeat % 5 == 0)
            chat.round();
    }
    sync(bad);
    lounge.call([&] { lounge.server().sendListNow(); });
    const auto list = bad.nextWith("MSMM");
    ASSERT_TRUE(list);
    EXPECT_NE(list->find("\tHana\t255000000"), std::string::npos) << testing::PrintToString(*list);
    EXPECT_NE(list->find("0\x01"
                         "0\x01\x01\x01"
                         "0\x01"
                         "0\x01"
                         "0\x01\tHana"),
              std::string::npos)
        << testing::PrintToString(*list);

    // Logins with such names are no login lines.
    for (const std::string &name : {tooLong, std::string("Ev\x01il"), std::string("Ev\xc2\x9bil")}) {
        LoopbackClient c(lounge.port());
        ASSERT_TRUE(c.sendMessage(loginLine(name)));
        EXPECT_EQ(c.next(), "MSN1");
        EXPECT_TRUE(c.waitClosed());
    }
    chat.round();
    EXPECT_EQ(log.count("a malformed status record"), 1u) << log.all();
    EXPECT_EQ(log.count("a malformed name"), 1u) << log.all();
    EXPECT_EQ(log.count("without its creator code"), 1u) << log.all();
}

// The sweep runs only when the test asks: what a sweep logs is then exactly
// what the test did since the last one.
lounge::Settings sweptByHand()
{
    lounge::Settings s = qvl::test::quietSettings();
    s.sweepInterval = test::kNever;
    s.messagesPerSecond = 1e6; // these tests are about the lines, not the rate
    s.messageBurst = 1e6;
    return s;
}

TEST(HostileClients, AFloodOfForgedSendersIsOneLinePerMemberPerSweep)
{
    CapturedLog log;
    RunningLounge lounge(sweptByHand());
    Chatters chat(lounge.port(), 2); // members 1 and 2
    LoopbackClient forger(lounge.port());
    ASSERT_EQ(logIn(forger, "Mallory"), 3);
    LoopbackClient another(lounge.port());
    ASSERT_EQ(logIn(another, "Eve"), 4);
    // Resignations in the name of member 1, in a match of members 1 and 2.
    const std::string forged = "MCDDffffTSM\x02"
                               "1\x08"
                               "1\x03"
                               "1\x08"
                               "2\x02"
                               "1\x08"
                               "1\x02"
                               "1";
    const auto flood = [&](LoopbackClient &c, int n) {
        std::string bytes;
        for (int i = 0; i < n; ++i)
            bytes += forged + "\n\n";
        ASSERT_TRUE(c.send(bytes));
        sync(c); // every one of them handled
    };
    flood(forger, 500);
    flood(another, 7);
    chat.round();
    lounge.call([&] { lounge.server().sweepNow(); });
    EXPECT_EQ(log.count("naming another sender"), 2u) << log.all();
    EXPECT_EQ(log.count("member 3 (127.0.0.1): a data message naming another sender (a member or the lounge); "
                        "not relayed (500 times)"),
              1u)
        << log.all();
    EXPECT_EQ(log.count("member 4 (127.0.0.1): a data message naming another sender (a member or the lounge); "
                        "not relayed (7 times)"),
              1u)
        << log.all();
    flood(forger, 300);
    lounge.call([&] { lounge.server().sweepNow(); });
    EXPECT_EQ(log.count("naming another sender"), 3u) << log.all();
    EXPECT_EQ(log.count("not relayed (300 times)"), 1u) << log.all();
    // Nothing of it reached the honest members: they saw only each other.
    chat.round();
    for (std::size_t i = 0; i < chat.size(); ++i)
        for (const auto &m : chat.takeOthers(i))
            EXPECT_EQ(m.find("TSM"), std::string::npos) << testing::PrintToString(m);
    EXPECT_EQ(lounge.call([&] { return lounge.server().memberCount(); }), 4u); // refused, not dropped
}

TEST(HostileClients, ManyBadFirstMessagesFromOneAddressAreOneLinePerSweepWithTheCount)
{
    lounge::Settings s = sweptByHand();
    s.maxMessageBytes = 1024;
    CapturedLog log;
    RunningLounge lounge(s);
    Chatters chat(lounge.port(), 2);
    struct Kind {
        const char *line; // what the log line says
        std::string first;
        const char *answer; // the server's answer, or none before it closes
        int count;
    };
    const Kind kinds[] = {
        {"the first message is no login line; answered MSN1 and closed", "GET / HTTP/1.0", "MSN1", 300},
        {"a login of another program version; answered MSN0 and closed",
         loginLine("Old", "Rold000000000", "255000000", "209"), "MSN0", 120},
        {"sent a message over 1024 bytes before logging in; closed", std::string(2000, 'x'), nullptr, 40},
    };
    for (int sweep = 0; sweep < 2; ++sweep) {
        const std::size_t before = log.size();
        for (const Kind &k : kinds) {
            for (int i = 0; i < k.count; ++i) {
                LoopbackClient c(lounge.port());
                ASSERT_TRUE(c.sendMessage(k.first));
                if (k.answer) {
                    ASSERT_EQ(c.next(), k.answer);
                }
                ASSERT_TRUE(c.waitClosed());
            }
            chat.round();
        }
        lounge.call([&] { lounge.server().sweepNow(); });
        EXPECT_EQ(log.size() - before, 3u) << log.all();
        for (const Kind &k : kinds)
            EXPECT_EQ(log.count("127.0.0.1: " + std::string(k.line) + " (" + std::to_string(k.count) + " times)"),
                      static_cast<std::size_t>(sweep + 1))
                << log.all();
    }
}

TEST(HostileClients, ARenameFloodIsOneLinePerSweepWithTheNewestName)
{
    CapturedLog log;
    RunningLounge lounge(sweptByHand());
    Chatters chat(lounge.port(), 2);
    LoopbackClient renamer(lounge.port());
    logIn(renamer, "Nana");
    for (int i = 1; i <= 200; ++i)
        ASSERT_TRUE(renamer.sendMessage("MCRNNana" + std::to_string(i) + "\x02" + "000000000"));
    sync(renamer);
    chat.round();
    lounge.call([&] { lounge.server().sweepNow(); });
    EXPECT_EQ(log.count(" is now "), 1u) << log.all();
    EXPECT_EQ(log.count("(127.0.0.1) is now \"Nana200\" (200 renames)"), 1u) << log.all();
    // A sweep with no rename says nothing; one rename is one plain line.
    lounge.call([&] { lounge.server().sweepNow(); });
    ASSERT_TRUE(renamer.sendMessage("MCRNNana\x02"
                                    "000000000"));
    sync(renamer);
    lounge.call([&] { lounge.server().sweepNow(); });
    EXPECT_EQ(log.count(" is now "), 2u) << log.all();
    EXPECT_EQ(log.count("(127.0.0.1) is now \"Nana\""), 1u) << log.all();
}

TEST(HostileClients, LoggingInAndOutInALoopIsAFewLinesPerSweepWithTheRestCounted)
{
    CapturedLog log;
    RunningLounge lounge(sweptByHand());
    Chatters chat(lounge.port(), 1);
    lounge.call([&] { lounge.server().sweepNow(); });
    const std::size_t before = log.all().size();
    for (int i = 0; i < 40; ++i) {
        LoopbackClient c(lounge.port());
        logIn(c, "Loop");
        c.close();
        // Gone from the lounge's own table before the next one comes.
        ASSERT_TRUE(waitConnections(lounge, chat.size()));
    }
    lounge.call([&] { lounge.server().sweepNow(); });
    const std::string lines = log.all().substr(before);
    // 40 log-ins and 40 departures: a few of them, then one line of the rest.
    EXPECT_EQ(log.count("further log-ins, departures and refusals not logged one by one (72 times)"), 1u) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 9) << lines;
}
