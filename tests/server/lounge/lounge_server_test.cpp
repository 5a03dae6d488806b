// The real lounge on 127.0.0.1 with real socket clients.

#include "support/loopback_client.h"
#include "support/running_lounge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

using namespace qvl;
using qvl::test::loginLine;
using qvl::test::LoopbackClient;
using qvl::test::RunningLounge;
using qvl::test::splitAt;

namespace {

lounge::Settings quiet()
{
    lounge::Settings s = qvl::test::quietSettings();
    s.connectionsPerAddress = 100;
    return s;
}

struct Seen {
    std::uint64_t connection;
    int clientId;
    std::string appId;
    std::string name;
    std::string data;
    std::uint64_t message = 0; // what a hold of it is released by
};

// Records what the relay tells the ranking side. Runs on the server's
// thread; read through RunningLounge::call.
class RecordingObserver : public lounge::RelayObserver {
public:
    bool relayed(const lounge::Sender &from, std::string_view data) override
    {
        relayedList.push_back({from.connection, from.clientId, std::string(from.appId), std::string(from.name),
                               std::string(data), from.message});
        return holdWhen && data.starts_with(*holdWhen);
    }
    void attach(Release r) override { release = std::move(r); }
    // The TrueID goes in data.
    void announced(const lounge::Sender &member) override
    {
        announcedList.push_back({member.connection, member.clientId, std::string(member.appId),
                                 std::string(member.name), std::string(member.trueId)});
    }
    void left(const lounge::Sender &member) override
    {
        leftList.push_back(
            {member.connection, member.clientId, std::string(member.appId), std::string(member.name), ""});
    }
    std::vector<Seen> relayedList;
    std::vector<Seen> announcedList;
    std::vector<Seen> leftList;
    // Messages starting with this are held until the test calls release.
    std::optional<std::string> holdWhen;
    Release release;
};

// Logs in and returns the client ID from MSOK.
int logIn(LoopbackClient &c, std::string_view name, std::string_view appId = "Rappid0000000a")
{
    EXPECT_TRUE(c.sendMessage(loginLine(name, appId)));
    const auto ok = c.next();
    if (!ok || ok->rfind("MSOK", 0) != 0) {
        ADD_FAILURE() << "no MSOK: " << ok.value_or("(closed)");
        return -1;
    }
    return std::stoi(splitAt(ok->substr(4), '\t').at(1));
}

// The names in a member list, in order.
std::vector<std::string> names(const std::string &msmm)
{
    std::vector<std::string> out;
    if (msmm.size() == 4)
        return out;
    for (const auto &record : splitAt(msmm.substr(4), '\r'))
        out.push_back(splitAt(record, '\t').at(3));
    return out;
}

// Sends MCRA and waits for its answer: everything sent before it has been
// handled by then.
// No bound in the way of a member that lets megabytes pile up unread, or of
// one that sends them as fast as it can.
lounge::Settings roomForABacklog()
{
    lounge::Settings s = quiet();
    s.maxQueuedBytes = 1024 * 1024 * 1024;
    s.softQueuedBytes = s.maxQueuedBytes;
    s.messagesPerSecond = 1e6;
    s.messageBurst = 1e6;
    return s;
}

void sync(LoopbackClient &c)
{
    ASSERT_TRUE(c.sendMessage("MCRA"));
    ASSERT_TRUE(c.nextWith("MSRA"));
}

} // namespace

TEST(LoungeLogin, AnswersTheLoginLine)
{
    RunningLounge lounge(quiet());
    lounge.call([&] { lounge.server().setRankingPort(4321); });
    LoopbackClient a(lounge.port());
    ASSERT_TRUE(a.sendMessage(loginLine("Hana")));
    const auto ok = a.next();
    ASSERT_TRUE(ok);
    const auto f = splitAt(ok->substr(4), '\t');
    EXPECT_EQ(ok->substr(0, 4), "MSOK");
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0], "1");
    EXPECT_EQ(f[2], "4321");
    EXPECT_FALSE(f[3].empty());
    LoopbackClient b(lounge.port());
    const int second = logIn(b, "Ken");
    EXPECT_NE(std::stoi(f[1]), second);
    EXPECT_EQ(lounge.call([&] { return lounge.server().memberCount(); }), 2u);
}

TEST(LoungeLogin, AnotherVersionOrNoLoginLineIsAnsweredAndClosed)
{
    struct Case {
        std::string first;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {loginLine("Hana", "R1", "0", "209"), "MSN0"},
        {"M300", "MSN0"},
        {"MCRA", "MSN1"},
        {"GET / HTTP/1.0\r\n", "MSN1"},
        {"M210ffffHana\t0\t0\t0", "MSN1"},
    };
    RunningLounge lounge(quiet());
    LoopbackClient member(lounge.port());
    logIn(member, "Hana");
    for (const Case &c : cases) {
        LoopbackClient x(lounge.port());
        ASSERT_TRUE(x.sendMessage(c.first));
        EXPECT_EQ(x.next(), c.answer) << c.first;
        EXPECT_TRUE(x.waitClosed()) << c.first;
    }
    // None of them counted as a member, and the member goes on.
    sync(member);
    EXPECT_EQ(lounge.call([&] { return lounge.server().memberCount(); }), 1u);
    EXPECT_EQ(lounge.call([&] { return lounge.server().connectionCount(); }), 1u);
}

TEST(LoungeLogin, ALoginLineThatNeverEndsIsClosedAtTheLoginTime)
{
    lounge::Settings s = quiet();
    s.loginTime = std::chrono::milliseconds(200);
    s.sweepInterval = std::chrono::milliseconds(20);
    RunningLounge lounge(s);
    LoopbackClient unfinished(lounge.port());
    ASSERT_TRUE(unfinished.send("M210ffffHana\x03"));
    LoopbackClient silent(lounge.port());
    EXPECT_TRUE(unfinished.waitClosed());
    EXPECT_TRUE(silent.waitClosed());
}

TEST(LoungeLogin, TooManyConnectionsFromOneAddressOrTooManyMembersAreTurnedAway)
{
    lounge::Settings s = quiet();
    s.connectionsPerAddress = 2;
    s.maxMembers = 1;
    RunningLounge lounge(s);
    LoopbackClient a(lounge.port());
    logIn(a, "Hana");
    LoopbackClient b(lounge.port());
    ASSERT_TRUE(b.sendMessage(loginLine("Ken")));
    EXPECT_TRUE(b.waitClosed()); // the lounge is full
    LoopbackClient c(lounge.port());
    LoopbackClient d(lounge.port());
    EXPECT_TRUE(d.waitClosed()); // a third connection from 127.0.0.1
    sync(a);
}

TEST(LoungeMembers, AddressRequestIsAnsweredWithThePeersAddress)
{
    RunningLounge lounge(quiet());
    LoopbackClient a(lounge.port());
    logIn(a, "Hana");
    ASSERT_TRUE(a.sendMessage("MCRA"));
    EXPECT_EQ(a.next(), "MSRA127.0.0.1");
}

TEST(LoungeMembers, OneListForABurstOfChanges)
{
    RunningLounge lounge(quiet());
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(lounge.port()));
        ASSERT_TRUE(clients.back()->sendMessage(loginLine("m" + std::to_string(i))));
    }
    for (auto &c : clients)
        ASSERT_TRUE(c->nextWith("MSOK"));
    ASSERT_TRUE(clients[0]->sendMessage("MCPR12\x01"
                                        "1\x01\x01\x01"
                                        "0\x01"
                                        "300\x01"
                                        "1\x01"));
    sync(*clients[0]);
    lounge.call([&] { lounge.server().sendListNow(); });
    std::vector<std::string> expected;
    for (int i = 0; i < n; ++i)
        expected.push_back("m" + std::to_string(i));
    for (int i = 0; i < n; ++i) {
        // The first list each member gets is the whole lounge: no list went
        // out for each login.
        const auto list = clients[i]->nextWith("MSMM");
        ASSERT_TRUE(list);
        EXPECT_EQ(names(*list), expected);
        const auto records = splitAt(list->substr(4), '\r');
        EXPECT_EQ(splitAt(records[0], '\t')[2], "12\x01"
                                                "1\x01\x01\x01"
                                                "0\x01"
                                                "300\x01"
                                                "1\x01");
        EXPECT_EQ(splitAt(records[1], '\t')[2], "0\x01"
                                                "0\x01\x01\x01"
                                                "0\x01"
                                                "0\x01"
                                                "0\x01");
        EXPECT_EQ(splitAt(records[1], '\t')[4], "255000000");
    }
    // Nothing changed since: asking again sends nothing.
    lounge.call([&] { lounge.server().sendListNow(); });
    ASSERT_TRUE(clients[0]->sendMessage("MCMM"));
    const auto asked = clients[0]->next();
    ASSERT_TRUE(asked);
    EXPECT_EQ(names(*asked), expected);
    // Asked again at once, it answers each, a second apart; what the member
    // sends after them waits its turn.
    ASSERT_TRUE(clients[0]->sendMessage("MCMM"));
    ASSERT_TRUE(clients[0]->sendMessage("MCMM"));
    ASSERT_TRUE(clients[0]->sendMessage("MCRA"));
    int lists = 0;
    for (int i = 0; i < 3; ++i) {
        const auto m = clients[0]->next();
        ASSERT_TRUE(m);
        if (m->rfind("MSMM", 0) == 0) {
            ++lists;
            EXPECT_EQ(names(*m), expected);
        } else {
            EXPECT_EQ(*m, "MSRA127.0.0.1");
        }
    }
    EXPECT_EQ(lists, 2);
}

class ListTimer : public testing::TestWithParam<std::size_t> {};

// With the lists' bytes a second at the default and so low that each list
// holds back the next: a held-back list still goes out, so the last one
// every member gets is the whole lounge.
INSTANTIATE_TEST_SUITE_P(LoungeMembers, ListTimer, testing::Values(lounge::Settings{}.listBytesPerSecond, 4096));

TEST_P(ListTimer, SendsEveryoneTheWholeLounge)
{
    lounge::Settings s = quiet();
    s.listInterval = std::chrono::milliseconds(50);
    s.listBytesPerSecond = GetParam();
    RunningLounge lounge(s);
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    const int n = 8;
    for (int i = 0; i < n; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(lounge.port()));
        ASSERT_TRUE(clients.back()->sendMessage(loginLine("m" + std::to_string(i))));
    }
    // Each member's lists end with the full lounge, however the logins and
    // the timer fell.
    for (auto &c : clients) {
        for (;;) {
            const auto list = c->nextWith("MSMM");
            ASSERT_TRUE(list);
            if (names(*list).size() == static_cast<std::size_t>(n))
                break;
        }
    }
}

TEST(LoungeMembers, ASlowMemberGetsOnlyTheNewestListInPlaceOfOlderOnes)
{
    RunningLounge lounge(roomForABacklog());
    LoopbackClient slow(lounge.port(), "\n\n", 4096);
    logIn(slow, "Slow");
    LoopbackClient talker(lounge.port());
    logIn(talker, "Ken");
    // 16 MB ahead of the lists in the slow member's queue: more than one
    // write and the system's buffers can take, so the lists stay unsent.
    const std::string data = "CTR" + std::string(32 * 1024, 'z');
    for (int i = 0; i < 512; ++i) {
        ASSERT_TRUE(talker.sendMessage("MCDDffff" + data));
        ASSERT_TRUE(talker.nextWith("MSDD"));
    }
    for (int board = 1; board <= 5; ++board) {
        ASSERT_TRUE(talker.sendMessage("MCPR" + std::to_string(board) +
                                       "\x01"
                                       "1\x01\x01\x01"
                                       "0\x01"
                                       "300\x01"
                                       "1\x01"));
        sync(talker);
        lounge.call([&] { lounge.server().sendListNow(); });
        const auto list = talker.nextWith("MSMM"); // a reader gets each one
        ASSERT_TRUE(list);
    }
    // The list waits behind the relays queued with it, so it follows them.
    ASSERT_TRUE(talker.sendMessage("MCDDffffCTRend"));
    ASSERT_TRUE(talker.nextWith("MSDDCTRend"));
    // A relay after that may still pass a list not yet begun, so read on
    // until both are in.
    std::vector<std::string> lists;
    bool ended = false;
    bool last = false;
    while (!last || lists.empty()) {
        const auto m = slow.next();
        ASSERT_TRUE(m);
        if (*m == "MSDDCTRend") {
            ASSERT_TRUE(lists.empty());
            ended = true;
            ASSERT_TRUE(talker.sendMessage("MCDDffffCTRlast"));
        }
        last = last || *m == "MSDDCTRlast";
        if (m->rfind("MSMM", 0) == 0)
            lists.push_back(*m);
    }
    ASSERT_TRUE(ended);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_NE(lists[0].find("\t5\x01"
                            "1\x01"),
              std::string::npos);
}

TEST(LoungeMembers, ABacklogOfManySmallMessagesArrivesWholeAndInOrder)
{
    RunningLounge lounge(roomForABacklog());
    LoopbackClient slow(lounge.port(), "\n\n", 4096);
    logIn(slow, "Slow");
    LoopbackClient talker(lounge.port());
    logIn(talker, "Ken");
    // Far more than the system's buffers take, all queued before the slow
    // member reads a byte: its queue is written from the front while it is
    // still long, in writes that end mid-message.
    const int n = 40000;
    const std::string pad(400, 'p');
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(talker.sendMessage("MCDDffffCTR" + std::to_string(i) + pad));
    ASSERT_TRUE(talker.sendMessage("MCDDffffCTRend"));
    for (;;) {
        const auto m = talker.next();
        ASSERT_TRUE(m);
        if (*m == "MSDDCTRend")
            break;
    }
    for (int i = 0; i < n;) {
        const auto m = slow.next();
        ASSERT_TRUE(m);
        if (m->rfind("MSDD", 0) != 0)
            continue; // the list
        ASSERT_EQ(*m, "MSDDCTR" + std::to_string(i) + pad);
        ++i;
    }
    EXPECT_EQ(slow.nextWith("MSDD"), "MSDDCTRend");
}

TEST(LoungeMembers, ComingAndGoingIsAnnounced)
{
    RecordingObserver observer;
    RunningLounge lounge(quiet(), {}, &observer);
    LoopbackClient a(lounge.port());
    logIn(a, "Hana");
    auto b = std::make_unique<LoopbackClient>(lounge.port());
    const int bId = logIn(*b, "Ken", "Rken");
    const auto li = a.nextWith("MSLI");
    ASSERT_TRUE(li);
    const auto f = splitAt(li->substr(4), '\t');
    EXPECT_EQ(f[0], "1");
    EXPECT_EQ(f[1], std::to_string(bId));
    EXPECT_EQ(f[2], "Ken");
    b.reset();
    EXPECT_EQ(a.nextWith("MSLO"), "MSLO1\t" + std::to_string(bId) + "\tKen");
    lounge.call([&] { lounge.server().sendListNow(); });
    const auto list = a.nextWith("MSMM");
    ASSERT_TRUE(list);
    EXPECT_EQ(names(*list), std::vector<std::string>{"Hana"});
    const auto left = lounge.call([&] { return observer.leftList; });
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].clientId, bId);
    EXPECT_EQ(left[0].appId, "Rken");
}

// The ranking side learns each identity the member list shows: the login's,
// and a rename's that names another AppID or TrueID; a rename of the name
// alone, or one that names the same IDs, or a malformed one, is no news.
TEST(LoungeMembers, ALoginAndARenameThatNamesOtherIdsAreAnnounced)
{
    RecordingObserver observer;
    RunningLounge lounge(quiet(), {}, &observer);
    LoopbackClient a(lounge.port());
    const int aId = logIn(a, "Hana", "Rhana");
    for (const std::string rename : {"MCRNHanako\x02"
                                     "000128000",
                                     "MCRNHanako\x02"
                                     "000128000\x02"
                                     "Ttrueid000000a\x02"
                                     "Rhana",
                                     "MCRNCOM LV.2\x02"
                                     "000128000\x02"
                                     "CPU\x02"
                                     "R_COM_LEVEL_02",
                                     "MCRNCOM LV.2\x02"
                                     "000128000\x02"
                                     "CPU\x02"
                                     "R_COM_LEVEL_02",
                                     "MCRNCOM LV.2\x02"
                                     "000128000\x02"
                                     "CPU\x02"
                                     "R_COM_LEVEL_\r",
                                     "MCRNHana\x02"
                                     "000128000\x02"
                                     "Ttrueid000000a\x02"
                                     "Rhana"})
        ASSERT_TRUE(a.sendMessage(rename));
    sync(a);
    const auto seen = lounge.call([&] { return observer.announcedList; });
    ASSERT_EQ(seen.size(), 3u);
    const std::pair<std::string, std::string> expected[] = {
        {"Rhana", "Ttrueid000000a"}, {"R_COM_LEVEL_02", "CPU"}, {"Rhana", "Ttrueid000000a"}};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].clientId, aId);
        EXPECT_EQ(std::pair(seen[i].appId, seen[i].data), expected[i]) << i;
    }
}

TEST(LoungeMembers, MalformedStatusRecordsAndNamesAreRefused)
{
    RunningLounge lounge(quiet());
    LoopbackClient a(lounge.port());
    logIn(a, "Hana");
    for (const char *bad : {"MCPR12\x01"
                            "1\x01",
                            "MCPR12\x01"
                            "1\x01\x01\x01"
                            "0\x01"
                            "300\x01"
                            "1\tX\x01",
                            "MCRNEvil\tname\x02"
                            "000000000",
                            "MCRN\r\x02"
                            "0",
                            "MCRNonly"})
        ASSERT_TRUE(a.sendMessage(bad));
    sync(a);
    lounge.call([&] { lounge.server().sendListNow(); });
    auto list = a.nextWith("MSMM");
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, "MSMM1\t1\t0\x01"
                     "0\x01\x01\x01"
                     "0\x01"
                     "0\x01"
                     "0\x01\tHana\t255000000");
    ASSERT_TRUE(a.sendMessage("MCPR3\x01"
                              "1\x01\x01\x01"
                              "0\x01"
                              "600\x01"
                              "0\x01"));
    ASSERT_TRUE(a.sendMessage("MCRNHanako\x02"
                              "000128000"));
    sync(a);
    lounge.call([&] { lounge.server().sendListNow(); });
    list = a.nextWith("MSMM");
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, "MSMM1\t1\t3\x01"
                     "1\x01\x01\x01"
                     "0\x01"
                     "600\x01"
                     "0\x01\tHanako\t000128000");
}

TEST(LoungeRelay, EveryDataMessageGoesToEveryMemberWithoutTheCreatorCode)
{
    RecordingObserver observer;
    RunningLounge lounge(quiet(), {}, &observer);
    LoopbackClient a(lounge.port());
    const int aId = logIn(a, "Hana", "Rhana");
    LoopbackClient b(lounge.port());
    logIn(b, "Ken");
    LoopbackClient outsider(lounge.port());       // connected, not logged in
    ASSERT_TRUE(a.sendMessage("MCDDxxxxforged")); // not its creator code
    ASSERT_TRUE(a.sendMessage("MCDDffffTSX\x02"
                              "1\x08"
                              "1\x03"
                              "1\x08"
                              "2\x02"
                              "19"));
    ASSERT_TRUE(a.sendMessage("MCZZsomething unknown"));
    ASSERT_TRUE(a.sendMessage("P"));
    ASSERT_TRUE(a.sendMessage("MCDDffffCTRhello"));
    for (LoopbackClient *c : {&a, &b}) {
        EXPECT_EQ(c->nextWith("MSDD"), "MSDDTSX\x02"
                                       "1\x08"
                                       "1\x03"
                                       "1\x08"
                                       "2\x02"
                                       "19");
        EXPECT_EQ(c->nextWith("MSDD"), "MSDDCTRhello");
    }
    const auto seen = lounge.call([&] { return observer.relayedList; });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].clientId, aId);
    EXPECT_EQ(seen[0].appId, "Rhana");
    EXPECT_EQ(seen[0].name, "Hana");
    EXPECT_EQ(seen[1].data, "CTRhello");
    // The outsider got nothing: its first bytes are the answer to its login.
    ASSERT_TRUE(outsider.sendMessage(loginLine("Late")));
    EXPECT_EQ(outsider.next()->substr(0, 4), "MSOK");
}

// A message the observer holds goes to the members only once released, or
// once the bound on a hold has passed; its sender's later messages wait
// behind it, the other members' do not.
TEST(LoungeRelay, AHeldMessageGoesWhenReleasedOrAtTheBoundAndItsSenderWaitsBehindIt)
{
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "released" : "at the bound");
        test::FakeClock clock;
        lounge::Settings s = quiet();
        s.holdTime = std::chrono::seconds(10);
        s.sweepInterval = std::chrono::milliseconds(10);
        RecordingObserver observer;
        observer.holdWhen = "LKS";
        RunningLounge lounge(s, clock.clock(), &observer);
        LoopbackClient a(lounge.port());
        logIn(a, "Hana");
        LoopbackClient b(lounge.port());
        logIn(b, "Ken");
        ASSERT_TRUE(a.sendMessage("MCDDffffLKSreport"));
        ASSERT_TRUE(a.sendMessage("MCDDffffCTRafter"));
        // Held: the observer has it, and nothing of Hana's behind it.
        const auto seenByObserver = [&] { return lounge.call([&] { return observer.relayedList; }); };
        std::vector<Seen> seen;
        for (const auto deadline = std::chrono::steady_clock::now() + test::kCeiling;
             seen.empty() && std::chrono::steady_clock::now() < deadline;)
            seen = seenByObserver();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].data, "LKSreport");
        const std::uint64_t report = seen[0].message;
        // Ken is not held.
        ASSERT_TRUE(b.sendMessage("MCDDffffCTRfromKen"));
        EXPECT_EQ(b.nextWith("MSDD"), "MSDDCTRfromKen");
        EXPECT_EQ(a.nextWith("MSDD"), "MSDDCTRfromKen");
        if (released)
            lounge.call([&] {
                observer.release(report);
                return 0;
            });
        else
            clock.advance(std::chrono::seconds(11));
        for (LoopbackClient *c : {&a, &b}) {
            EXPECT_EQ(c->nextWith("MSDD"), "MSDDLKSreport");
            EXPECT_EQ(c->nextWith("MSDD"), "MSDDCTRafter");
        }
        // A release once it went is nothing: the report goes out once.
        lounge.call([&] {
            observer.release(report);
            return 0;
        });
        ASSERT_TRUE(a.sendMessage("MCDDffffCTRlast"));
        EXPECT_EQ(b.nextWith("MSDD"), "MSDDCTRlast");
        EXPECT_EQ(seenByObserver().size(), 4u); // the report, Ken's, after, last
    }
}

namespace {

// Waits until the observer has been told of n messages; what it was told.
std::vector<Seen> waitRelayed(RunningLounge &lounge, RecordingObserver &observer, std::size_t n)
{
    std::vector<Seen> seen;
    for (const auto deadline = std::chrono::steady_clock::now() + test::kCeiling;
         seen.size() < n && std::chrono::steady_clock::now() < deadline;)
        seen = lounge.call([&] { return observer.relayedList; });
    return seen;
}

} // namespace

// A store stalled past the bound: the first report went at the bound, the
// member's next one is held, and then the first one's answer comes. It
// frees nothing but its own, long gone: the second report still waits for
// its own answer, and its sender's messages behind it.
TEST(LoungeRelay, ALateReleaseOfAnEarlierHoldLeavesTheNextOneHeld)
{
    test::FakeClock clock;
    lounge::Settings s = quiet();
    s.holdTime = std::chrono::seconds(10);
    s.sweepInterval = test::kNever; // the test sweeps
    RecordingObserver observer;
    observer.holdWhen = "LKS";
    RunningLounge lounge(s, clock.clock(), &observer);
    LoopbackClient a(lounge.port());
    logIn(a, "Hana");
    LoopbackClient b(lounge.port());
    logIn(b, "Ken");
    const auto release = [&](std::uint64_t message) {
        lounge.call([&] {
            observer.release(message);
            return 0;
        });
        // The release is posted: this runs after it.
        lounge.call([] { return 0; });
    };

    ASSERT_TRUE(a.sendMessage("MCDDffffLKSfirst"));
    const auto first = waitRelayed(lounge, observer, 1);
    ASSERT_EQ(first.size(), 1u);
    clock.advance(std::chrono::seconds(11));
    lounge.call([&] { lounge.server().sweepNow(); });
    for (LoopbackClient *c : {&a, &b})
        EXPECT_EQ(c->nextWith("MSDD"), "MSDDLKSfirst");

    ASSERT_TRUE(a.sendMessage("MCDDffffLKSsecond"));
    ASSERT_TRUE(a.sendMessage("MCDDffffCTRbehind"));
    const auto second = waitRelayed(lounge, observer, 2);
    ASSERT_EQ(second.size(), 2u);
    ASSERT_EQ(second[1].data, "LKSsecond");
    EXPECT_EQ(second[1].connection, first[0].connection);
    EXPECT_NE(second[1].message, first[0].message);

    release(first[0].message); // the stalled store's late answer
    ASSERT_TRUE(b.sendMessage("MCDDffffCTRfromKen"));
    for (LoopbackClient *c : {&a, &b})
        EXPECT_EQ(c->nextWith("MSDD"), "MSDDCTRfromKen"); // nothing of Hana's before it

    release(second[1].message);
    for (LoopbackClient *c : {&a, &b}) {
        EXPECT_EQ(c->nextWith("MSDD"), "MSDDLKSsecond");
        EXPECT_EQ(c->nextWith("MSDD"), "MSDDCTRbehind");
    }
}

// Nothing a member sends is read while its message is held, its keep-alives
// included: the time held is not its silence, even when the hold's bound and
// the silence's fall in one sweep. A member that sends nothing after its
// release is dropped as before.
TEST(LoungeKeepAlive, AMemberHeldNearTheKeepAliveIsNotDroppedForIt)
{
    for (const bool pings : {true, false}) {
        SCOPED_TRACE(pings ? "it pinged while held" : "silent after its release");
        test::FakeClock clock;
        lounge::Settings s = quiet();
        s.holdTime = std::chrono::seconds(10);
        s.keepAliveSilence = std::chrono::milliseconds(10'500);
        s.sweepInterval = test::kNever; // the test sweeps
        RecordingObserver observer;
        observer.holdWhen = "LKS";
        RunningLounge lounge(s, clock.clock(), &observer);
        LoopbackClient a(lounge.port());
        logIn(a, "Hana");
        LoopbackClient b(lounge.port());
        logIn(b, "Ken");
        ASSERT_TRUE(a.sendMessage("MCDDffffLKSreport"));
        ASSERT_EQ(waitRelayed(lounge, observer, 1).size(), 1u);
        for (int i = 0; pings && i < 3; ++i)
            ASSERT_TRUE(a.sendMessage("P"));
        // Ken pings on time throughout; the sweeps come after the clock moved.
        const auto later = [&](std::chrono::milliseconds by) {
            clock.advance(by);
            ASSERT_TRUE(b.sendMessage("P"));
            sync(b);
            lounge.call([&] { lounge.server().sweepNow(); });
        };
        // One sweep finds the hold past its bound and Hana unheard past the
        // keep-alive.
        later(std::chrono::seconds(11));
        EXPECT_EQ(b.nextWith("MSDD"), "MSDDLKSreport");
        EXPECT_EQ(lounge.call([&] { return lounge.server().memberCount(); }), 2u);
        if (pings) {
            sync(a); // its keep-alives are read
            later(std::chrono::seconds(10));
            EXPECT_EQ(lounge.call([&] { return lounge.server().memberCount(); }), 2u);
            continue;
        }
        later(std::chrono::seconds(11));
        EXPECT_TRUE(a.waitClosed());
        EXPECT_EQ(lounge.call([&] { return lounge.server().memberCount(); }), 1u);
    }
}

namespace {

// The kinds of data message that name their sender, as the clients write
// them, from a member with the given ID, handle and AppID.
struct SenderKind {
    const char *kind;
    std::string (*build)(const std::string &id, const std::string &name, const std::string &appId);
};

std::string fields(const std::vector<std::string> &f) { return qvl::test::joinAt(f, '\x02'); }

// A session of members 1 and 2 (owner 1): the messages below all claim to
// be of it; whose they are is only in their sender fields.
const std::string kSessionOf12 = "1\x08"
                                 "1\x03"
                                 "1\x08"
                                 "2";

const SenderKind kSenderKinds[] = {
    {"TSM",
     [](const std::string &id, const std::string &, const std::string &) {
         return fields({"TSM", kSessionOf12, id, "1"});
     }},
    {"TST",
     [](const std::string &id, const std::string &, const std::string &) {
         return fields({"TST", kSessionOf12, id, "19", "0"});
     }},
    {"TSE",
     [](const std::string &id, const std::string &, const std::string &) {
         return fields({"TSE", kSessionOf12, id});
     }},
    {"TSA",
     [](const std::string &id, const std::string &, const std::string &) {
         return fields({"TSA", kSessionOf12, id, "1"});
     }},
    {"TSR",
     [](const std::string &id, const std::string &name, const std::string &appId) {
         return fields({"TSR",
                        "1\x08"
                        "1",
                        "0", id, name, appId});
     }},
    {"TSO",
     [](const std::string &id, const std::string &name, const std::string &appId) {
         return fields({"TSO", kSessionOf12, id,
                        "OK1\x04"
                        "8x8\x04\x04"
                        "180\x04"
                        "0",
                        name, appId});
     }},
    {"TSS",
     [](const std::string &id, const std::string &, const std::string &) {
         return fields({"TSS", kSessionOf12, id, "2"});
     }},
    {"TSK",
     [](const std::string &id, const std::string &name, const std::string &) {
         return fields({"TSK", kSessionOf12, id, name});
     }},
    {"TSC",
     [](const std::string &, const std::string &name, const std::string &) {
         return fields({"TSC", kSessionOf12, name, "255000000", "gg"});
     }},
    {"CTR",
     [](const std::string &id, const std::string &name, const std::string &) {
         return fields({"CTR", name, id, "255000000", "hello all"});
     }},
    {"LKS",
     [](const std::string &, const std::string &name, const std::string &appId) {
         return fields({"LKS", "1", "0", name, appId, "Hana", "Rhana"});
     }},
};

} // namespace

TEST(LoungeRelay, AMessageNamingAnotherMemberAsItsSenderReachesNobody)
{
    RecordingObserver observer;
    RunningLounge lounge(quiet(), {}, &observer);
    LoopbackClient owner(lounge.port());
    ASSERT_EQ(logIn(owner, "Hana", "Rhana"), 1);
    LoopbackClient challenger(lounge.port());
    ASSERT_EQ(logIn(challenger, "Ken", "Rken"), 2);
    LoopbackClient third(lounge.port());
    const int thirdId = logIn(third, "Mallory", "Rmallory");
    ASSERT_EQ(thirdId, 3);
    std::vector<LoopbackClient *> all = {&owner, &challenger, &third};
    const std::string challengerId = "1\x08"
                                     "2";
    std::vector<std::string> relayed; // what the observer must have seen, in order
    int mark = 0;
    for (const SenderKind &k : kSenderKinds) {
        SCOPED_TRACE(k.kind);
        // The third member writes it as the challenger's, then a mark of its
        // own: the relay keeps a member's order, so a forged message let
        // through would arrive before the mark.
        const std::string forged = k.build(challengerId, "Ken", "Rken");
        const std::string markText = "CTR\x02Mallory\x02"
                                     "1\x08"
                                     "3\x02"
                                     "0\x02mark" +
                                     std::to_string(mark++);
        ASSERT_TRUE(third.sendMessage("MCDDffff" + forged));
        ASSERT_TRUE(third.sendMessage("MCDDffff" + markText));
        relayed.push_back(markText);
        for (LoopbackClient *c : all)
            EXPECT_EQ(c->nextWith("MSDD"), "MSDD" + markText);
        // The very same message from the challenger itself goes to all.
        ASSERT_TRUE(challenger.sendMessage("MCDDffff" + forged));
        relayed.push_back(forged);
        for (LoopbackClient *c : all)
            EXPECT_EQ(c->nextWith("MSDD"), "MSDD" + forged);
    }
    // Kinds only the lounge's side sends are no member's to send.
    for (const std::string &notice : {fields({"TSD", kSessionOf12, "the match is over"}), std::string("CTInews"),
                                      std::string("SPT"), std::string("LKG")}) {
        SCOPED_TRACE(notice);
        ASSERT_TRUE(third.sendMessage("MCDDffff" + notice));
        const std::string markText = "CTR\x02Mallory\x02"
                                     "1\x08"
                                     "3\x02"
                                     "0\x02mark" +
                                     std::to_string(mark++);
        ASSERT_TRUE(third.sendMessage("MCDDffff" + markText));
        relayed.push_back(markText);
        for (LoopbackClient *c : all)
            EXPECT_EQ(c->nextWith("MSDD"), "MSDD" + markText);
    }
    const auto seen = lounge.call([&] { return observer.relayedList; });
    ASSERT_EQ(seen.size(), relayed.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].data, relayed[i]) << i;
    // A rename adds a name the member may speak with; its login handle stays
    // its own too.
    ASSERT_TRUE(third.sendMessage("MCRNMal\x02"
                                  "000000000"));
    for (const std::string name : {"Mal", "Mallory"}) {
        const std::string chat = fields({"CTR", name,
                                         "1\x08"
                                         "3",
                                         "0", "hi"});
        ASSERT_TRUE(third.sendMessage("MCDDffff" + chat));
        EXPECT_EQ(owner.nextWith("MSDD"), "MSDD" + chat);
    }
}

TEST(LoungeRelay, TheLoungesOwnNoticeGoesToEveryMemberAndIsNoMembersMessage)
{
    RecordingObserver observer;
    RunningLounge lounge(quiet(), {}, &observer);
    LoopbackClient a(lounge.port());
    logIn(a, "Hana");
    LoopbackClient b(lounge.port());
    logIn(b, "Ken");
    lounge.call([&] {
        lounge.server().relayNotice("LKG");
        return 0;
    });
    for (LoopbackClient *c : {&a, &b})
        EXPECT_EQ(c->nextWith("MSDD"), "MSDDLKG");
    EXPECT_TRUE(lounge.call([&] { return observer.relayedList; }).empty());
}

TEST(LoungeRelay, AFlooderIsSlowedNotDroppedAndLosesNothing)
{
    lounge::Settings s = quiet();
    s.messageBurst = 5;
    s.messagesPerSecond = 200;
    RunningLounge lounge(s);
    LoopbackClient a(lounge.port());
    logIn(a, "Hana");
    LoopbackClient b(lounge.port());
    logIn(b, "Ken");
    std::string burst;
    for (int i = 0; i < 60; ++i)
        burst += "MCDDffffCTR" + std::to_string(i) + "\n\n";
    ASSERT_TRUE(a.send(burst));
    ASSERT_TRUE(b.sendMessage("MCDDffffCTRfrom Ken"));
    bool kenSeen = false;
    for (int i = 0; i < 60; ++i) {
        auto m = b.nextWith("MSDD");
        ASSERT_TRUE(m);
        if (*m == "MSDDCTRfrom Ken") {
            kenSeen = true;
            m = b.nextWith("MSDD");
            ASSERT_TRUE(m);
        }
        EXPECT_EQ(*m, "MSDDCTR" + std::to_string(i));
    }
    if (!kenSeen) {
        EXPECT_EQ(b.nextWith("MSDD"), "MSDDCTRfrom Ken");
    }
}

TEST(LoungeBounds, AnOversizedMessageClosesThatConnectionOnly)
{
    lounge::Settings s = quiet();
    s.maxMessageBytes = 1024;
    RunningLounge lounge(s);
    LoopbackClient a(lounge.port());
    logIn(a, "Hana");
    LoopbackClient b(lounge.port());
    const int bId = logIn(b, "Ken");
    LoopbackClient c(lounge.port());
    logIn(c, "Mio");
    ASSERT_TRUE(b.send("MCDDffff" + std::string(2000, 'x'))); // never ends
    EXPECT_TRUE(b.waitClosed());
    EXPECT_EQ(a.nextWith("MSLO"), "MSLO1\t" + std::to_string(bId) + "\tKen");
    ASSERT_TRUE(c.sendMessage("MCDDffff" + std::string(1100, 'y'))); // ends, too long
    EXPECT_TRUE(c.waitClosed());
    ASSERT_TRUE(a.sendMessage("MCDDffffCTRstill here"));
    EXPECT_EQ(a.nextWith("MSDD"), "MSDDCTRstill here");
}

TEST(LoungeBounds, AMemberThatNeverReadsIsDroppedAndTheOthersGoOn)
{
    lounge::Settings s = quiet();
    s.maxQueuedBytes = 256 * 1024;
    s.softQueuedBytes = s.maxQueuedBytes;
    s.messagesPerSecond = 1e6;
    s.messageBurst = 1e6;
    RunningLounge lounge(s);
    LoopbackClient sleeper(lounge.port(), "\n\n", 4096);
    const int sleeperId = logIn(sleeper, "Sleepy");
    LoopbackClient talker(lounge.port());
    logIn(talker, "Ken");
    const std::string data = "CTR" + std::string(32 * 1024, 'z');
    bool dropped = false;
    // Far more than the bound and every buffer of the system between.
    for (int i = 0; i < 4000 && !dropped; ++i) {
        ASSERT_TRUE(talker.sendMessage("MCDDffff" + data));
        for (;;) {
            const auto m = talker.next();
            ASSERT_TRUE(m);
            if (*m == "MSLO1\t" + std::to_string(sleeperId) + "\tSleepy") {
                dropped = true;
                break;
            }
            if (m->rfind("MSDD", 0) == 0) {
                EXPECT_TRUE(m->size() == 4 + data.size()) << m->size();
                break;
            }
        }
    }
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(sleeper.waitClosed());
    ASSERT_TRUE(talker.sendMessage("MCDDffffCTRafter"));
    EXPECT_TRUE(talker.nextWith("MSDDCTRafter"));
}

TEST(LoungeBounds, AMemberLongOverTheSoftBoundIsDropped)
{
    test::FakeClock clock;
    lounge::Settings s = quiet();
    s.softQueuedBytes = 64 * 1024;
    s.softQueuedTime = std::chrono::seconds(30);
    s.maxQueuedBytes = 1024 * 1024 * 1024; // the hard bound never trips here
    s.messagesPerSecond = 1e6;
    s.messageBurst = 1e6;
    s.sweepInterval = std::chrono::milliseconds(10);
    RunningLounge lounge(s, clock.clock());
    LoopbackClient sleeper(lounge.port(), "\n\n", 4096);
    const int sleeperId = logIn(sleeper, "Sleepy");
    LoopbackClient talker(lounge.port());
    logIn(talker, "Ken");
    // 8 MB: more than the system's buffers on the way can take, so most of
    // it stays in the sleeper's queue, over the soft bound.
    const std::string data = "CTR" + std::string(32 * 1024, 'z');
    for (int i = 0; i < 256; ++i) {
        ASSERT_TRUE(talker.sendMessage("MCDDffff" + data));
        ASSERT_TRUE(talker.nextWith("MSDD"));
    }
    sync(talker);
    EXPECT_EQ(lounge.call([&] { return lounge.server().memberCount(); }), 2u); // not yet
    clock.advance(std::chrono::seconds(31));
    EXPECT_EQ(talker.nextWith("MSLO"), "MSLO1\t" + std::to_string(sleeperId) + "\tSleepy");
    EXPECT_TRUE(sleeper.waitClosed());
}

TEST(LoungeBounds, HostileTrafficCostsTheOthersNothing)
{
    lounge::Settings s = quiet();
    s.maxMessageBytes = 4096;
    RecordingObserver observer;
    RunningLounge lounge(s, {}, &observer);
    LoopbackClient honest(lounge.port());
    logIn(honest, "Honest");
    std::mt19937 random(47);
    const auto bytes = [&](std::size_t n) {
        std::string b;
        for (std::size_t i = 0; i < n; ++i)
            b.push_back(static_cast<char>(random() % 8 == 0 ? random() % 32 : random() % 256));
        return b;
    };
    const std::vector<std::string> codes = {"MCDDffff", "MCDD", "MCPR", "MCRN", "MCRA",
                                            "MCMM",     "MCZZ", "P",    "M210", ""};
    std::vector<std::unique_ptr<LoopbackClient>> hostile;
    for (int c = 0; c < 12; ++c) {
        hostile.push_back(std::make_unique<LoopbackClient>(lounge.port()));
        std::string stream = c % 3 == 0 ? bytes(64) + "\n\n" : loginLine("h" + std::to_string(c)) + "\n\n";
        for (int m = 0; m < 200; ++m)
            stream += codes[random() % codes.size()] + bytes(random() % 300) + (random() % 4 ? "\n\n" : "\n");
        if (c % 4 == 1)
            stream += "MCDDffff" + std::string(5000, 'x'); // and then too long
        hostile.back()->send(stream);
    }
    // Whatever became of them, the honest member is served and the lounge
    // keeps count.
    for (auto &h : hostile)
        h->close();
    sync(honest);
    ASSERT_TRUE(honest.sendMessage("MCDDffffCTRstill served"));
    EXPECT_TRUE(honest.nextWith("MSDDCTRstill served"));
    // Bytes the hostile ones sent before they closed may still be read after
    // it: the honest message is among the relayed, not always the last.
    const auto relayed = lounge.call([&] { return observer.relayedList; });
    EXPECT_TRUE(std::any_of(relayed.begin(), relayed.end(), [](const Seen &s) { return s.data == "CTRstill served"; }));
    std::size_t members = lounge.call([&] { return lounge.server().memberCount(); });
    while (members > 1) { // the hostile ones' ends are being read
        honest.nextWith("MSLO");
        members = lounge.call([&] { return lounge.server().memberCount(); });
    }
    EXPECT_EQ(members, 1u);
}

TEST(LoungeKeepAlive, ASilentMemberIsDroppedAndTheOthersLearnIt)
{
    test::FakeClock clock;
    lounge::Settings s = quiet();
    s.keepAliveSilence = std::chrono::seconds(30);
    s.sweepInterval = std::chrono::milliseconds(10);
    RecordingObserver observer;
    RunningLounge lounge(s, clock.clock(), &observer);
    LoopbackClient a(lounge.port());
    const int aId = logIn(a, "Hana");
    LoopbackClient b(lounge.port());
    logIn(b, "Ken");
    clock.advance(std::chrono::seconds(20));
    ASSERT_TRUE(b.sendMessage("P"));
    sync(b); // heard at +20 s
    clock.advance(std::chrono::seconds(15));
    // Hana has been silent 35 s, Ken 15 s.
    EXPECT_EQ(b.nextWith("MSLO"), "MSLO1\t" + std::to_string(aId) + "\tHana");
    EXPECT_TRUE(a.waitClosed());
    sync(b);
    EXPECT_EQ(lounge.call([&] { return observer.leftList.size(); }), 1u);
    EXPECT_EQ(lounge.call([&] { return lounge.server().memberCount(); }), 1u);
}

TEST(LoungeStop, ClosesEveryConnectionAndReportsTheMembersGone)
{
    RecordingObserver observer;
    RunningLounge lounge(quiet(), {}, &observer);
    LoopbackClient a(lounge.port());
    logIn(a, "Hana");
    LoopbackClient b(lounge.port());
    lounge.call([&] { lounge.server().stop(); });
    EXPECT_TRUE(a.waitClosed());
    EXPECT_TRUE(b.waitClosed());
    EXPECT_EQ(lounge.call([&] { return observer.leftList.size(); }), 1u);
}
