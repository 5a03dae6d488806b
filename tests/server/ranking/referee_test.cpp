// The referee alone, fed the data messages of whole matches as the relay
// passes them on: which reports count, and that everything else counts
// nothing.

#include "match_script.h"
#include "ranking/referee.h"

#include <gtest/gtest.h>

using namespace qvl;
using qvl::ranking::Referee;
using qvl::test::MatchScript;
using qvl::test::Member;

namespace {

class RefereeTest : public ::testing::Test {
protected:
    Referee referee{[this](store::Result r) { counted.push_back(std::move(r)); }, Referee::Limits{}};
    std::vector<store::Result> counted;
    test::Relay relay = [this](const Member &from, const std::string &data) { referee.relayed(from.sender(), data); };
    Member alice{1, 1, 5, "RALICEAAAAAAA", "alice"};
    Member bob{2, 1, 6, "RBOBBBBBBBBBB", "bob"};
    Member mallory{3, 1, 7, "RMALLORYAAAAA", "mallory"};
};

} // namespace

TEST_F(RefereeTest, AMatchEndedByItsMovesCountsOnceForItsWinner)
{
    for (int piece : {2, 1}) {
        counted.clear();
        MatchScript m(relay, alice, bob);
        m.setUp(piece);
        m.play();
        ASSERT_NE(m.outcome(), ranking::Replay::Outcome::Playing);
        const bool draw = m.outcome() == ranking::Replay::Outcome::Draw;
        const Member &winner = m.reporter();
        m.report(winner, draw);
        ASSERT_EQ(counted.size(), 1u);
        EXPECT_EQ(counted[0].firstAppId, winner.appId);
        EXPECT_EQ(counted[0].otherAppId, m.other(winner).appId);
        EXPECT_EQ(counted[0].firstName, winner.name);
        EXPECT_EQ(counted[0].drawn, draw);
        EXPECT_EQ(counted[0].ending, "board");
        EXPECT_EQ(counted[0].board, 1);
        EXPECT_FALSE(counted[0].matchKey.empty());

        m.report(winner, draw);
        EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::Repeated);
        m.end(winner);
        m.end(m.other(winner));
        m.report(winner, draw);
        EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::NoMatch);
        EXPECT_EQ(counted.size(), 1u);
        EXPECT_EQ(referee.records(), 0u);
    }
}

TEST_F(RefereeTest, AResignationCountsForTheOtherSideOnly)
{
    bob.name = "bo\tb\r"; // a name that would split the ranking list is not listed as it is
    MatchScript m(relay, alice, bob);
    m.setUp();
    m.play(6);
    m.resign(bob);
    m.report(bob, false); // the one who gave up cannot claim the win
    EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::Contradicting);
    m.report(alice, true); // nor is it a draw
    EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::Contradicting);
    m.report(alice, false);
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0].firstAppId, alice.appId);
    EXPECT_EQ(counted[0].ending, "resignation");
    EXPECT_EQ(counted[0].otherName, "?");
}

TEST_F(RefereeTest, ReportsThatAreForgedOrDoNotAgreeCountNothing)
{
    MatchScript m(relay, alice, bob);
    m.setUp(2); // bob black
    m.play(10);
    // Not ended yet.
    m.report(bob, false);
    EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::NotEnded);
    m.play();
    const Member &winner = m.reporter();
    const Member &loser = m.other(winner);
    const bool draw = m.outcome() == ranking::Replay::Outcome::Draw;

    // A third member writes the winner's report: another connection.
    relay(mallory,
          test::joined({"LKS", "1", draw ? "1" : "0", winner.name, winner.appId, loser.name, loser.appId, ""}));
    EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::ForgedSender);
    // The winner's connection naming someone else's AppID as the sender.
    m.report(winner, draw, mallory.appId);
    EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::ForgedSender);
    // Another opponent, another board, the loser claiming the win.
    m.report(winner, draw, std::nullopt, mallory.appId);
    EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::Contradicting);
    m.report(winner, draw, std::nullopt, std::nullopt, 3);
    EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::Contradicting);
    m.report(loser, false);
    EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::Contradicting);
    // A member that played nothing here.
    relay(mallory, test::joined({"LKS", "1", "0", mallory.name, mallory.appId, bob.name, bob.appId, ""}));
    EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::NoMatch);
    EXPECT_TRUE(counted.empty());

    // The right report still counts after all that.
    m.report(winner, draw);
    EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::Counted);
    EXPECT_EQ(counted.size(), 1u);
}

TEST_F(RefereeTest, MessagesFromOutsideTheMatchChangeNothingInIt)
{
    MatchScript m(relay, alice, bob);
    m.setUp(2);
    // Mallory writes a resignation and a move in bob's name, over her own
    // connection: neither is bob's.
    relay(mallory, test::joined({"TSM", m.session(), bob.id(), "1"}));
    relay(mallory, test::joined({"TST", m.session(), bob.id(), "34", "0"}));
    m.report(alice, false);
    EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::NotEnded);
    // An answer and start for a session mallory is not in set nothing up.
    relay(mallory, test::joined({"TSO", mallory.id() + '\x03' + bob.id(), mallory.id(),
                                 "OK1\x04x\x04\x04"
                                 "1\x04"
                                 "0",
                                 "m", mallory.appId}));
    EXPECT_EQ(referee.records(), 1u);
    m.play();
    m.report(m.reporter(), m.outcome() == ranking::Replay::Outcome::Draw);
    EXPECT_EQ(counted.size(), 1u);
}

TEST_F(RefereeTest, AMatchItCouldNotFollowCountsNothing)
{
    {
        // A move the rules do not allow.
        MatchScript m(relay, alice, bob);
        m.setUp(2);
        m.move(bob, 0, 0);
        m.play();
        m.report(m.reporter(), m.outcome() == ranking::Replay::Outcome::Draw);
        EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::Unfollowed);
    }
    {
        // A player that takes another AppID in the middle of the match.
        MatchScript m(relay, alice, bob);
        m.setUp(2);
        m.play(4);
        m.challenger.appId = "RCOMPUTERAAAA";
        m.play();
        test::Member winner = m.reporter();
        m.report(winner, m.outcome() == ranking::Replay::Outcome::Draw);
        EXPECT_NE(referee.lastVerdict(), Referee::Verdict::Counted);
    }
    {
        // A board on which no ranking games are played.
        MatchScript m(relay, alice, bob, 2);
        m.setUp(2);
        m.resign(bob);
        m.report(alice, false);
        EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::NotRanked);
    }
    EXPECT_TRUE(counted.empty());
}

TEST_F(RefereeTest, RecordsAreForgottenWhenMatchesEndOrMembersLeave)
{
    {
        MatchScript m(relay, alice, bob);
        m.setUp();
        m.play(5);
        m.end(alice); // an abort: over without a result
        EXPECT_EQ(referee.records(), 0u);
        m.report(alice, false);
        EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::NoMatch);
    }
    {
        MatchScript m(relay, alice, bob);
        m.setUp();
        m.play(5);
        referee.left(bob.sender());
        EXPECT_EQ(referee.records(), 0u);
    }
    {
        // The loser resigns and leaves at once: the winner may still report.
        MatchScript m(relay, alice, bob);
        m.setUp();
        m.resign(bob);
        m.end(bob);
        referee.left(bob.sender());
        EXPECT_EQ(referee.records(), 1u);
        m.report(alice, false);
        EXPECT_EQ(counted.size(), 1u);
        referee.left(alice.sender());
        EXPECT_EQ(referee.records(), 0u);
    }
    // Challenges never answered are bounded and go with their member.
    relay(mallory, test::joined({"TSR", alice.id(), "0", mallory.id(), "m", mallory.appId}));
    EXPECT_EQ(referee.challenges(), 1u);
    referee.left(mallory.sender());
    EXPECT_EQ(referee.challenges(), 0u);
}

TEST_F(RefereeTest, BoundsHoldAgainstAFloodOfMessages)
{
    Referee small([this](store::Result r) { counted.push_back(std::move(r)); }, Referee::Limits{4, 128});
    test::Relay toSmall = [&](const Member &from, const std::string &data) { small.relayed(from.sender(), data); };
    for (int i = 0; i < 100; ++i) {
        Member c{100u + static_cast<std::uint64_t>(i), 2, i, "RX", "x"};
        toSmall(c, test::joined({"TSR", alice.id(), "0", c.id(), "x", "RX"}));
    }
    EXPECT_LE(small.challenges(), 4u);
    // Moves past any real game leave the match unfollowed, not growing.
    MatchScript m(relay, alice, bob);
    m.setUp(2);
    for (int i = 0; i < 1000; ++i)
        m.move(bob, 34, 0);
    m.resign(alice);
    m.report(bob, false);
    EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::Unfollowed);
}
