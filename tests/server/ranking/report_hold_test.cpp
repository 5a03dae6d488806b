// The referee in the real lounge on 127.0.0.1, two members playing over
// real sockets, and a store that answers only when the test says: a result
// report is held from the other members until the answer of its own count.

#include "match_script.h"
#include "ranking/referee.h"
#include "support/loopback_client.h"
#include "support/running_lounge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvl;
using qvl::ranking::Referee;
using qvl::test::LoopbackClient;
using qvl::test::Member;
using qvl::test::RunningLounge;

namespace {

// Logs in and returns the client ID from MSOK.
int logIn(LoopbackClient &c, std::string_view name, std::string_view appId)
{
    EXPECT_TRUE(c.sendMessage(test::loginLine(name, appId)));
    const auto ok = c.next();
    if (!ok || !ok->starts_with("MSOK")) {
        ADD_FAILURE() << "no MSOK: " << ok.value_or("(closed)");
        return -1;
    }
    return std::stoi(test::splitAt(ok->substr(4), '\t').at(1));
}

// What c receives up to the data message mark (which is not returned).
std::vector<std::string> receivedUpTo(LoopbackClient &c, const std::string &mark)
{
    std::vector<std::string> out;
    for (;;) {
        auto m = c.next();
        if (!m) {
            ADD_FAILURE() << "closed before " << mark;
            return out;
        }
        if (*m == "MSDD" + mark)
            return out;
        out.push_back(std::move(*m));
    }
}

bool anyReport(const std::vector<std::string> &messages)
{
    for (const auto &m : messages)
        if (m.starts_with("MSDDLKS"))
            return true;
    return false;
}

} // namespace

// A store stalled past the lounge's bound on a hold: the first report went
// to the members at the bound, the winner's next report is held, and then
// the first count's answer comes at last. It frees nothing but its own
// report: the second waits for the answer of its own count.
TEST(ReportHold, AReportIsReleasedOnlyByTheAnswerOfItsOwnCount)
{
    std::vector<Referee::Stored> answers; // the store's answers not yet given, in order
    Referee referee([&answers](store::Result, Referee::Stored stored) { answers.push_back(std::move(stored)); },
                    Referee::Limits{});
    test::FakeClock clock;
    lounge::Settings s = test::quietSettings();
    s.holdTime = std::chrono::seconds(10);
    s.sweepInterval = test::kNever; // the test sweeps
    RunningLounge lounge(s, clock.clock(), &referee);
    LoopbackClient hana(lounge.port());
    LoopbackClient ken(lounge.port());
    const Member owner{1, 1, logIn(hana, "Hana", "RHANAAAAAAAAA"), "RHANAAAAAAAAA", "Hana"};
    const Member challenger{2, 1, logIn(ken, "Ken", "RKENAAAAAAAAA"), "RKENAAAAAAAAA", "Ken"};

    // Each message is handled before the next is sent, whoever sends it;
    // a report is held, so nothing of its sender's is handled after it.
    test::Relay relay = [&](const Member &from, const std::string &data) {
        LoopbackClient &c = from.connection == owner.connection ? hana : ken;
        ASSERT_TRUE(c.sendMessage("MCDDffff" + data));
        if (data.starts_with("LKS"))
            return;
        ASSERT_TRUE(c.sendMessage("MCRA"));
        ASSERT_TRUE(c.nextWith("MSRA"));
    };
    const auto waitAnswers = [&](std::size_t n) {
        std::size_t seen = 0;
        for (const auto deadline = std::chrono::steady_clock::now() + test::kCeiling;
             seen < n && std::chrono::steady_clock::now() < deadline;)
            seen = lounge.call([&] { return answers.size(); });
        return seen;
    };
    const auto answer = [&](std::size_t i) {
        lounge.call([&] {
            answers.at(i)();
            return 0;
        });
        lounge.call([] { return 0; }); // the release it posts has run
    };
    // A match the challenger resigns: the owner reports its win.
    const auto playAndReport = [&] {
        test::MatchScript m(relay, owner, challenger);
        m.setUp(2);
        m.play(2);
        m.resign(challenger);
        m.report(owner, false);
    };

    playAndReport();
    ASSERT_EQ(waitAnswers(1), 1u);
    ASSERT_TRUE(ken.sendMessage("MCDDffffCTRone"));
    EXPECT_FALSE(anyReport(receivedUpTo(ken, "CTRone"))); // held
    clock.advance(std::chrono::seconds(11));
    lounge.call([&] { lounge.server().sweepNow(); }); // the bound: it goes unanswered
    EXPECT_TRUE(ken.nextWith("MSDDLKS"));

    playAndReport();
    ASSERT_EQ(waitAnswers(2), 2u);
    answer(0); // the first count's answer, late
    ASSERT_TRUE(ken.sendMessage("MCDDffffCTRtwo"));
    EXPECT_FALSE(anyReport(receivedUpTo(ken, "CTRtwo"))); // the second report still held
    EXPECT_FALSE(anyReport(receivedUpTo(hana, "CTRtwo")));

    answer(1);
    ASSERT_TRUE(ken.sendMessage("MCDDffffCTRthree"));
    const auto after = receivedUpTo(ken, "CTRthree");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(after[0].starts_with("MSDDLKS")) << after[0];
}
