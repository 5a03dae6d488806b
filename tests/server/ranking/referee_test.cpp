// The referee alone, fed the data messages of whole matches as the relay
// passes them on: which reports count, and that everything else counts
// nothing.

#include "match_script.h"
#include "ranking/rating.h"
#include "ranking/referee.h"
#include "store/database.h"
#include "store/queries.h"
#include "store/schema.h"
#include "support/server_process.h"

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
        m.play(2);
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

TEST_F(RefereeTest, AMatchCountsOnlyWhenBothSidesMoved)
{
    // The challenger plays black and moves first: after one move only it has
    // moved. A time-out is the same resignation message, so it is covered.
    struct Case {
        const char *what;
        int moves;
        bool ownerResigns;
        Referee::Verdict verdict;
    };
    const Case cases[] = {
        {"the owner resigns before either side moved", 0, true, Referee::Verdict::Unplayed},
        {"the challenger resigns before either side moved", 0, false, Referee::Verdict::Unplayed},
        {"the owner resigns before its first move", 1, true, Referee::Verdict::Unplayed},
        {"the challenger resigns before the owner moved", 1, false, Referee::Verdict::Unplayed},
        {"the owner resigns after both moved", 2, true, Referee::Verdict::Counted},
        {"the challenger resigns after both moved", 2, false, Referee::Verdict::Counted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        counted.clear();
        MatchScript m(relay, alice, bob);
        m.setUp(2);
        m.play(c.moves);
        const Member &resigner = c.ownerResigns ? m.owner : m.challenger;
        m.resign(resigner);
        m.report(m.other(resigner), false);
        EXPECT_EQ(referee.lastVerdict(), c.verdict);
        EXPECT_EQ(counted.size(), c.verdict == Referee::Verdict::Counted ? 1u : 0u);
        m.end(alice);
        m.end(bob);
    }
}

TEST_F(RefereeTest, OnePlayerOnBothSidesCountsNothing)
{
    // Two connections under one AppID play a whole game and report it.
    Member twin{4, 1, 8, alice.appId, "alice-too"};
    MatchScript m(relay, alice, twin);
    m.setUp(2);
    m.play();
    m.report(m.reporter(), m.outcome() == ranking::Replay::Outcome::Draw);
    EXPECT_EQ(referee.lastVerdict(), Referee::Verdict::OnePlayer);
    EXPECT_TRUE(counted.empty());
    // One connection cannot even challenge itself.
    relay(alice, test::joined({"TSR", alice.id(), "0", alice.id(), alice.name, alice.appId}));
    EXPECT_EQ(referee.challenges(), 0u);
}

namespace {

// The referee counting into a real store on a file, as the service does but
// on the test's thread: what the store's count refuses shows here too.
class RefereeAndStoreTest : public ::testing::Test {
protected:
    void open(store::NewPlayerBound bound, const std::string &file = "ranking.db")
    {
        referee.reset();
        queries.reset();
        db.reset();
        db = std::make_unique<store::Database>(dir.file(file));
        store::migrate(*db);
        queries = std::make_unique<store::Queries>(*db, store::PasswordCost::minimum(), ranking::kStartRating, 200, 20,
                                                   bound);
        referee = std::make_unique<Referee>(
            [this](store::Result r) { outcomes.push_back(queries->count(r, ranking::elo)); }, Referee::Limits{});
    }

    // A short match that the loser resigns after both moved; the winner
    // reports it. The store's answer, or none when the referee refused.
    std::optional<store::Counted> match(const Member &winner, const Member &loser)
    {
        outcomes.clear();
        test::Relay relay = [this](const Member &from, const std::string &data) {
            referee->relayed(from.sender(), data);
        };
        MatchScript m(relay, winner, loser);
        m.setUp(2);
        m.play(2);
        m.resign(loser);
        m.report(winner, false);
        m.end(winner);
        m.end(loser);
        if (outcomes.empty())
            return std::nullopt;
        return outcomes.front();
    }

    static constexpr auto kCounted = store::Counted::None;

    // The refusal of the match's count; NotRegisteredInstall and the others
    // name the store's reasons.
    store::Counted::Refusal refusalOf(const Member &winner, const Member &loser)
    {
        const auto c = match(winner, loser);
        EXPECT_TRUE(c) << "the referee refused the match: " << static_cast<int>(referee->lastVerdict());
        return c ? c->refusal : store::Counted::Repeated;
    }

    test::TempDir dir;
    std::unique_ptr<store::Database> db;
    std::unique_ptr<store::Queries> queries;
    std::unique_ptr<Referee> referee;
    std::vector<store::Counted> outcomes;
};

} // namespace

TEST_F(RefereeAndStoreTest, ARegisteredAppIdCountsOnlyFromTheInstallItWasRegisteredFrom)
{
    open({0});
    Member alice{1, 1, 5, "RALICEAAAAAAA", "alice", "TALICEHOMEAAAA"};
    Member bob{2, 1, 6, "RBOBBBBBBBBBB", "bob", "TBOBBBBBBBBBBB"}; // never registered: counts from anywhere
    ASSERT_EQ(queries->registerAccount({alice.appId, "TALICEHOMEAAAA", "alice@example.jp", "pass1234", "alice"}),
              store::Registration::Created);

    struct Case {
        const char *what;
        std::string aliceTrueId;
        bool aliceWins;
        store::Counted::Refusal refusal;
    };
    const Case before[] = {
        {"an impersonator loses as alice", "TIMPOSTORAAAAA", false, store::Counted::NotRegisteredInstall},
        {"an impersonator wins as alice", "TIMPOSTORAAAAA", true, store::Counted::NotRegisteredInstall},
        {"computer mode's TrueID is not alice's install", "CPU", false, store::Counted::NotRegisteredInstall},
        {"alice from her own install", "TALICEHOMEAAAA", true, kCounted},
    };
    const Case afterRecovery[] = {
        {"the install she left", "TALICEHOMEAAAA", false, store::Counted::NotRegisteredInstall},
        {"the install she recovered her ID on", "TALICENEWAAAAA", false, kCounted},
    };
    auto run = [&](const Case &c) {
        SCOPED_TRACE(c.what);
        const auto ratingBefore = queries->rating(alice.appId);
        alice.trueId = c.aliceTrueId;
        EXPECT_EQ(c.aliceWins ? refusalOf(alice, bob) : refusalOf(bob, alice), c.refusal);
        if (c.refusal != kCounted)
            EXPECT_EQ(queries->rating(alice.appId), ratingBefore);
        else
            EXPECT_NE(queries->rating(alice.appId), ratingBefore);
    };
    for (const Case &c : before)
        run(c);
    EXPECT_EQ(queries->rating(alice.appId), ranking::kStartRating + 16);

    // A new install recovers alice's ID and registers again with it.
    ASSERT_EQ(queries->recover("alice@example.jp", "pass1234").appId, alice.appId);
    ASSERT_EQ(queries->registerAccount({alice.appId, "TALICENEWAAAAA", "alice@example.jp", "pass1234", "alice"}),
              store::Registration::Updated);
    for (const Case &c : afterRecovery)
        run(c);
}

TEST_F(RefereeAndStoreTest, OneAddressBringsABoundedNumberOfNewPlayersIntoTheRanking)
{
    {
        // The local set-up: the user and two computer opponents, all on
        // this machine, at the default bound.
        open({}, "local.db");
        const Member user{1, 1, 1, "RUSERAAAAAAAA", "user"};
        const Member easy{2, 1, 2, "RCPUEASYAAAAA", "easy", "CPU"};
        const Member strong{3, 1, 3, "RCPUSTRONGAAA", "strong", "CPU"};
        EXPECT_EQ(refusalOf(user, easy), kCounted);
        EXPECT_EQ(refusalOf(strong, user), kCounted);
    }
    open({3, 24 * 60 * 60});
    auto from = [](std::uint64_t n, const char *appId, const char *address) {
        return Member{n, 1, static_cast<int>(n), appId, appId, "T" + std::string(appId), address};
    };
    const Member a = from(1, "RAAAAAAAAAAAA", "10.0.0.1"), b = from(2, "RBBBBBBBBBBBB", "10.0.0.1"),
                 c = from(3, "RCCCCCCCCCCCC", "10.0.0.1"), d = from(4, "RDDDDDDDDDDDD", "10.0.0.1"),
                 e = from(5, "REEEEEEEEEEEE", "10.0.0.2");
    struct Case {
        const char *what;
        Member winner, loser;
        store::Counted::Refusal refusal;
    };
    const Case cases[] = {
        {"two new players from one address", a, b, kCounted},
        {"a third", c, a, kCounted},
        {"a fourth, as loser", a, d, store::Counted::TooManyNewPlayers},
        {"a fourth, as winner", d, b, store::Counted::TooManyNewPlayers},
        {"players already ranked", b, c, kCounted},
        {"a new player from another address", e, a, kCounted},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(refusalOf(t.winner, t.loser), t.refusal);
    }
    EXPECT_EQ(queries->rating(d.appId), std::nullopt);

    // The count survives a restart; once a day has passed the address may
    // bring new players again.
    open({3, 24 * 60 * 60});
    EXPECT_EQ(refusalOf(d, a), store::Counted::TooManyNewPlayers);
    db->exec("UPDATE newcomers SET admitted = admitted - 86400");
    EXPECT_EQ(refusalOf(d, a), kCounted);
    EXPECT_TRUE(queries->rating(d.appId).has_value());
}

// The new players' bound counts by the key of every per-address bound: a
// host that picks a fresh address in its IPv6 /64 for each new player is
// one address; an IPv4 peer is itself, also mapped into IPv6.
TEST_F(RefereeAndStoreTest, TheNewPlayersBoundCountsAnIPv6AddressByItsSlash64)
{
    open({2, 24 * 60 * 60});
    auto from = [](std::uint64_t n, const char *appId, const char *address) {
        return Member{n, 1, static_cast<int>(n), appId, appId, "T" + std::string(appId), address};
    };
    const Member a = from(1, "RAAAAAAAAAAAA", "2001:db8:1:2::a"), b = from(2, "RBBBBBBBBBBBB", "2001:db8:1:2::b"),
                 c = from(3, "RCCCCCCCCCCCC", "2001:db8:1:2:ffff:ffff:ffff:c"),
                 d = from(4, "RDDDDDDDDDDDD", "2001:db8:1:3::d"), e = from(5, "REEEEEEEEEEEE", "10.0.0.1"),
                 f = from(6, "RFFFFFFFFFFFF", "10.0.0.2"), g = from(7, "RGGGGGGGGGGGG", "10.0.0.1"),
                 h = from(8, "RHHHHHHHHHHHH", "::ffff:10.0.0.1");
    struct Case {
        const char *what;
        Member winner, loser;
        store::Counted::Refusal refusal;
    };
    const Case cases[] = {
        {"two new players from two addresses of one /64", a, b, kCounted},
        {"a third from another address of that /64", c, a, store::Counted::TooManyNewPlayers},
        {"a new player from the next /64", d, a, kCounted},
        {"IPv4: two addresses", e, f, kCounted},
        {"a second new player from one of them", g, f, kCounted},
        {"a third from it, mapped into IPv6", h, e, store::Counted::TooManyNewPlayers},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(refusalOf(t.winner, t.loser), t.refusal);
    }
    EXPECT_EQ(queries->rating(c.appId), std::nullopt);
    EXPECT_EQ(queries->rating(h.appId), std::nullopt);
}
