// A match between two clients with a third, hostile one in the lounge that
// writes whatever data messages it likes under the players' public IDs:
// nobody moves for a player, one match has one result, the queue stays
// bounded, and a match that cannot start ends on both sides.

#include "match_client.h"

#include "core/same_items.h"
#include "match/pending_moves.h"
#include "support/fakes.h"
#include "support/lounge_server.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using match::MatchTimer;
using matchtest::MatchClient;
using matchtest::waitFor;

namespace {

const QString S = QString(QChar(2));

class HostileMember : public ::testing::Test {
protected:
    testing_support::FakeServices fakes;
    testing_support::LoungeServer server;
    MatchClient a{QStringLiteral("あきら"), QStringLiteral("R-A")};  // room owner, black, client 0
    MatchClient b{QStringLiteral("ben"), QStringLiteral("R-B")};     // challenger, white, client 1
    MatchClient c{QStringLiteral("mallory"), QStringLiteral("R-C")}; // hostile, client 2

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        for (MatchClient *x : {&a, &b, &c}) {
            x->login(server.entry());
            ASSERT_TRUE(waitFor([&] { return !x->jibunId.isEmpty(); }));
        }
        ASSERT_TRUE(waitFor([&] { return a.members().size() == 3 && b.members().size() == 3; }));
    }

    QStringList dataFrom(int client, const QString &tag) const
    {
        QStringList out;
        for (const QByteArray &m : server.receivedWith(client, "MCDD")) {
            const QString d = QString::fromUtf8(m.mid(8));
            if (d.startsWith(tag))
                out << d;
        }
        return out;
    }

    void startMatch()
    {
        a.openRoom();
        ASSERT_TRUE(waitFor([&] { return b.roomOf(a.jibunId) >= 0; }));
        b.challenge(b.rooms().rows[b.roomOf(a.jibunId)]);
        ASSERT_TRUE(waitFor([&] { return a.playState == 2 && b.playState == 2 && b.running; }));
        ASSERT_EQ(a.own, 2); // black moves first
    }

    // The hostile client sends messages and every client has taken them.
    void forge(const QStringList &messages)
    {
        const qsizetype before = a.received.size();
        for (const QString &m : messages)
            c.send(m);
        ASSERT_TRUE(waitFor([&] { return a.received.size() >= before + messages.size(); }, 120000));
    }

    bool synced() const { return core::sameItems(a.record, b.record) && a.turn == b.turn; }

    void playOut()
    {
        for (int i = 0; i < 200 && (a.running || b.running); ++i) {
            MatchClient &mover = a.ownTurn() ? a : b;
            ASSERT_TRUE(mover.click(mover.firstLegal()));
            ASSERT_TRUE(waitFor([&] { return synced(); }));
        }
    }
};

} // namespace

TEST_F(HostileMember, NothingFromTheNetworkIsPlayedOnTheOwnTurn)
{
    startMatch();
    ASSERT_TRUE(a.ownTurn());
    const int legal = a.firstLegal(); // a real move for black: the owner's own colour
    const QString sid = a.sessionId;
    const struct {
        const char *what;
        std::function<void()> send;
    } cases[] = {
        {"move message", [&] { forge({match::moveMessage(sid, b.jibunId, legal, 0)}); }},
        {"line-check answer", [&] { forge({match::lineCheckAnswerMessage(sid, b.jibunId, legal)}); }},
        {"queued entry for this turn",
         [&] {
             a.pending = QStringList{match::pendingEntry(0, legal)};
             a.flow.pendingStep();
         }},
        {"move queued for a later own turn", [&] { forge({match::moveMessage(sid, b.jibunId, legal, 2)}); }},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.what);
        cs.send();
        for (int i = 0; i < 3; ++i)
            a.flow.pendingStep();
        EXPECT_TRUE(a.record.isEmpty());
        EXPECT_TRUE(a.cpuMoves.isEmpty());
        EXPECT_TRUE(dataFrom(0, "TST").isEmpty());
    }
    // The entry for the own turn two ahead stays until that turn is played
    // out by the owner, then it is dropped unplayed.
    ASSERT_EQ(a.pending.size(), 1);
    ASSERT_TRUE(a.click(legal));
    ASSERT_TRUE(waitFor([&] { return synced(); }));
    ASSERT_TRUE(b.click(b.firstLegal()));
    ASSERT_TRUE(waitFor([&] { return synced() && a.turn == 2; }));
    for (int i = 0; i < 3; ++i)
        a.flow.pendingStep();
    EXPECT_TRUE(a.pending.isEmpty());
    EXPECT_EQ(a.record.size(), 2);
    EXPECT_EQ(dataFrom(0, "TST").size(), 1);
}

TEST_F(HostileMember, ALineCheckAnswerWithAnyCellFieldStopsTheAnswerTimer)
{
    startMatch();
    const QString sid = a.sessionId;
    for (const QString &cellField : {QString(), QStringLiteral("x"), QStringLiteral("-3"), QStringLiteral("1e2")}) {
        SCOPED_TRACE(cellField.toStdString());
        a.startTimer(MatchTimer::LineCheckAnswer, false);
        forge({QStringLiteral("TSU") + S + sid + S + b.jibunId + S + cellField});
        EXPECT_FALSE(a.timerOn(MatchTimer::LineCheckAnswer));
        EXPECT_TRUE(a.record.isEmpty());
    }
}

TEST_F(HostileMember, OneResultPerMatch)
{
    startMatch();
    const QString sid = a.sessionId;
    // Three resignations under the challenger's ID reach the owner together.
    server.hold(0);
    const QString resign = match::stopMessage(sid, b.jibunId, true);
    const qsizetype seen = c.received.size();
    c.send(resign);
    c.send(resign);
    c.send(resign);
    ASSERT_TRUE(waitFor([&] { return c.received.size() >= seen + 3; }));
    server.release(0);
    ASSERT_TRUE(waitFor([&] { return a.playState == 0; }));
    EXPECT_EQ(a.results, (QList<std::tuple<QString, QString, int>>{{"R-B", "ben", 0}}));
    EXPECT_EQ(dataFrom(0, "LKS").size(), 1);
}

// A computer opponent takes a resignation or an abort request only when its
// sender field names its opponent and it is for its own match: one that
// names the third member, or the opponent under another session, is noise.
TEST_F(HostileMember, AComputerOpponentTakesStopMessagesOnlyFromItsOpponent)
{
    a.cpuCheck = true;
    startMatch();
    const QString sid = a.sessionId;
    const QString otherSession = c.jibunId + QChar(3) + b.jibunId;
    forge({match::stopMessage(sid, c.jibunId, true), match::stopMessage(sid, c.jibunId, false),
           match::stopMessage(otherSession, b.jibunId, true), match::stopMessage(otherSession, b.jibunId, false),
           QStringLiteral("TSM") + S + sid + S + S + "1"});
    EXPECT_EQ(a.playState, 2);
    EXPECT_TRUE(a.results.isEmpty());
    EXPECT_FALSE(a.flow.resultTaken());
    EXPECT_TRUE(dataFrom(0, "LKS").isEmpty());
    EXPECT_TRUE(dataFrom(0, "TSE").isEmpty());
    EXPECT_TRUE(dataFrom(0, "TSA").isEmpty());
    // The opponent's own resignation still ends the match, once.
    b.flow.endSheetResign();
    ASSERT_TRUE(waitFor([&] { return a.playState == 0; }));
    EXPECT_EQ(a.results, (QList<std::tuple<QString, QString, int>>{{"R-B", "ben", 0}}));
    EXPECT_EQ(dataFrom(0, "LKS").size(), 1);
}

TEST_F(HostileMember, ADoubleResignationCountsOnce)
{
    startMatch();
    b.flow.endSheetResign();
    b.flow.endSheetResign();
    EXPECT_EQ(b.results.size(), 1);
    ASSERT_TRUE(waitFor([&] { return a.playState == 0 && b.playState == 0; }));
    EXPECT_EQ(dataFrom(1, "TSM").size(), 1);
    EXPECT_EQ(a.results.size(), 1);
    EXPECT_EQ(dataFrom(0, "LKS").size(), 1);
}

TEST_F(HostileMember, NothingCountsAfterTheGameIsOverOnTheBoard)
{
    startMatch();
    playOut();
    ASSERT_FALSE(a.running);
    ASSERT_EQ(a.playState, 2); // the 8 s wait before leaving
    const int reports = dataFrom(0, "LKS").size() + dataFrom(1, "LKS").size();
    // A late resignation for either side, the own "まいった" and a time-out.
    forge({match::stopMessage(a.sessionId, b.jibunId, true), match::stopMessage(a.sessionId, a.jibunId, true)});
    a.flow.endSheetResign();
    b.flow.endSheetResign();
    a.flow.clockTick(true, 0, true);
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(a.results.size(), 1);
    EXPECT_EQ(b.results.size(), 1);
    EXPECT_EQ(dataFrom(0, "LKS").size() + dataFrom(1, "LKS").size(), reports);
    EXPECT_TRUE(dataFrom(0, "TSM").isEmpty() && dataFrom(1, "TSM").isEmpty());
    // The end button leaves without offering the dialog again.
    a.flow.endButton();
    EXPECT_EQ(a.endSheets, 0);
    ASSERT_TRUE(waitFor([&] { return a.playState == 0 && b.playState == 0; }));
    // The next match starts with a clean slate.
    EXPECT_FALSE(a.flow.resultTaken());
}

TEST_F(HostileMember, AFloodOfQueuedMovesStaysAtTheCapAndTheMatchGoesOn)
{
    startMatch();
    const QString sid = a.sessionId;
    QStringList flood;
    for (int i = 0; i < 20000; ++i)
        flood << match::moveMessage(sid, b.jibunId, i % 100, 1 + (i / 100) % 4);
    forge(flood);
    EXPECT_EQ(a.pending.size(), match::kMaxPendingMoves);
    EXPECT_EQ(a.pending.removeDuplicates(), 0);
    for (const QString &e : a.pending) // none more than two turns ahead
        EXPECT_LE(match::readPendingEntry(e)->turn, 2) << e.toStdString();
    EXPECT_TRUE(a.record.isEmpty());
    EXPECT_EQ(a.playState, 2);
    // The real moves still go through, and the queue drains as turns pass.
    ASSERT_TRUE(a.click(a.firstLegal()));
    ASSERT_TRUE(waitFor([&] { return synced(); }));
    ASSERT_TRUE(b.click(b.firstLegal()));
    ASSERT_TRUE(waitFor([&] { return synced() && a.turn == 2; }));
    for (int i = 0; i < 2 * match::kMaxPendingMoves && !a.pending.isEmpty(); ++i)
        a.flow.pendingStep();
    EXPECT_TRUE(a.pending.isEmpty());
    EXPECT_EQ(a.record.size(), 2);
    ASSERT_TRUE(a.click(a.firstLegal()));
    ASSERT_TRUE(waitFor([&] { return synced() && b.turn == 3; }));
}

TEST_F(HostileMember, AStartThatFailsOnEitherSideEndsTheSession)
{
    for (const bool ownerFails : {true, false}) {
        SCOPED_TRACE(ownerFails ? "owner" : "challenger");
        (ownerFails ? a : b).startFails = true;
        a.notices.clear();
        b.notices.clear();
        a.openRoom();
        ASSERT_TRUE(waitFor([&] { return b.roomOf(a.jibunId) >= 0 && b.rooms().rows[b.roomOf(a.jibunId)][3] == "1"; }));
        b.challenge(b.rooms().rows[b.roomOf(a.jibunId)]);
        ASSERT_TRUE(waitFor([&] { return !b.taisenCallCheck; }));
        ASSERT_TRUE(waitFor([&] { return b.playState == 0 && a.playState != 2; }));
        MatchClient &failed = ownerFails ? a : b;
        EXPECT_TRUE(failed.notices.value(0).startsWith(QStringLiteral("対戦を開始できませんでした")));
        EXPECT_FALSE(a.running || b.running);
        EXPECT_TRUE(b.sessionId.isEmpty());
        EXPECT_TRUE(a.sessionId.isEmpty());
        if (ownerFails) {
            EXPECT_EQ(dataFrom(0, "TSO").last().section(S, 3, 3), QStringLiteral("NO"));
            EXPECT_TRUE(dataFrom(0, "TSS").isEmpty());
            EXPECT_EQ(a.playState, 1); // the room goes on waiting
            a.openRoom();              // and is closed by hand
        } else {
            // The challenger's end message takes the owner out of the match.
            EXPECT_FALSE(dataFrom(1, "TSE").isEmpty());
            EXPECT_EQ(a.playState, 0);
        }
        ASSERT_EQ(a.playState, 0);
        a.startFails = b.startFails = false;
    }
}

TEST_F(HostileMember, AGameRecordThatCannotBeWrittenStillYieldsTheResult)
{
    a.kifu = 1;
    a.kifuFails = true;
    startMatch();
    ASSERT_TRUE(a.click(a.firstLegal()));
    ASSERT_TRUE(waitFor([&] { return synced(); }));
    b.flow.endSheetResign();
    ASSERT_TRUE(waitFor([&] { return a.playState == 0; }));
    EXPECT_EQ(a.results, (QList<std::tuple<QString, QString, int>>{{"R-B", "ben", 0}}));
    ASSERT_EQ(dataFrom(0, "LKS").size(), 1);
    EXPECT_FALSE(dataFrom(0, "LKS")[0].section(S, 7).isEmpty()); // the record part is still sent
    ASSERT_TRUE(waitFor([&] { return !a.asked.isEmpty(); }));
    ASSERT_TRUE(testing_support::drainEvents());
    ASSERT_EQ(a.asked.size(), 1);
    EXPECT_EQ(a.asked[0].message, QStringLiteral("棋譜を保存できませんでした"));
    EXPECT_FALSE(a.flow.resultTaken());
}

TEST_F(HostileMember, RepeatedServerNoticesOpenOneBoxAtATime)
{
    startMatch();
    const QString notice = QStringLiteral("TSD") + S + "x" + S + QStringLiteral("お知らせ");
    // Both arrive in one read, before the first box could open.
    server.hold(0);
    server.broadcast(QByteArray("MSDD") + notice.toUtf8());
    server.broadcast(QByteArray("MSDD") + notice.toUtf8());
    server.release(0);
    ASSERT_TRUE(waitFor([&] { return a.playState == 0; }));
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(a.asked.size(), 1);
}
