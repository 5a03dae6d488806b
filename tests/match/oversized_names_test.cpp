// Names and IDs far beyond any real one, sent by a member through every
// message that carries one into the own status record (MCPR): each is cut
// where it enters, so the record, the results and the requests sent on stay
// the size of real ones, and the lounge's member list stays under its cap.

#include "match_client.h"

#include "support/fakes.h"
#include "support/lounge_server.h"

#include <gtest/gtest.h>

using matchtest::MatchClient;
using matchtest::waitFor;

namespace {

const QChar EOT(4);

// 300 KB, with control characters near the front that must not survive
// (none that would end its field or message first).
QString hugeText(char16_t fill)
{
    QString t(300000, QChar(fill));
    t.insert(10, QStringLiteral("\x01\t\r\x03\x05"));
    return t;
}
const QString kCut = QString(64, QChar(u'N'));

// Two member IDs and an ETX, two names and a slash, and the short fields.
constexpr qsizetype kMaxStatusRecordBytes = 4 * (2 * 64 + 1) + 64 + 32;

class OversizedNames : public ::testing::Test {
protected:
    testing_support::FakeServices fakes;
    testing_support::LoungeServer server;
    MatchClient a{QStringLiteral("あきら"), QStringLiteral("R-A")};  // client 0
    MatchClient b{QStringLiteral("ben"), QStringLiteral("R-B")};     // client 1
    MatchClient m{QStringLiteral("mallory"), QStringLiteral("R-M")}; // client 2

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        for (MatchClient *x : {&a, &b, &m}) {
            x->login(server.entry());
            ASSERT_TRUE(waitFor([&] { return !x->jibunId.isEmpty(); }));
        }
        ASSERT_TRUE(waitFor([&] { return a.members().size() == 3 && b.members().size() == 3; }));
    }

    // The hostile member takes names of 300 KB once logged in.
    void malloryGoesHuge()
    {
        m.handleName = hugeText(u'N');
        m.appId = hugeText(u'N');
    }

    void expectSmallStatusRecords(int client)
    {
        ASSERT_TRUE(waitFor([&] { return !server.receivedWith(client, "MCPR").isEmpty(); }));
        for (const QByteArray &r : server.receivedWith(client, "MCPR"))
            EXPECT_LE(r.size(), kMaxStatusRecordBytes) << r.left(60).toStdString();
    }

    // The lounge's member list, built from the status records, stays the
    // size of three real members', and every client still reads it.
    void expectMemberListsWhole()
    {
        EXPECT_LT(server.memberList().size(), 3 * 1024);
        server.broadcastMemberList();
        ASSERT_TRUE(waitFor([&] { return a.members().size() == 3 && b.members().size() == 3; }));
    }
};

TEST_F(OversizedNames, AChallengersNameAndAppIdAreCutAtTheOwner)
{
    malloryGoesHuge();
    a.openRoom();
    ASSERT_TRUE(waitFor([&] { return m.roomOf(a.jibunId) >= 0; }));
    m.challenge(m.rooms().rows[m.roomOf(a.jibunId)]);
    ASSERT_TRUE(waitFor([&] { return a.playState == 2 && m.playState == 2; }));
    EXPECT_EQ(a.aiteName, kCut);
    EXPECT_EQ(a.aiteAppId, kCut);
    m.flow.endSheetResign();
    ASSERT_TRUE(waitFor([&] { return a.playState == 0; }));
    // The result goes to the results file as this row.
    EXPECT_EQ(a.results, (QList<std::tuple<QString, QString, int>>{{kCut, kCut, 0}}));
    expectSmallStatusRecords(0);
    expectMemberListsWhole();
}

TEST_F(OversizedNames, AnOwnersNameAndAppIdAreCutAtTheChallenger)
{
    malloryGoesHuge();
    m.openRoom();
    ASSERT_TRUE(waitFor([&] { return b.roomOf(m.jibunId) >= 0; }));
    b.challenge(b.rooms().rows[b.roomOf(m.jibunId)]);
    ASSERT_TRUE(waitFor([&] { return b.playState == 2 && b.running; }));
    EXPECT_EQ(b.aiteName, kCut);
    EXPECT_EQ(b.aiteAppId, kCut);
    m.flow.endSheetResign();
    ASSERT_TRUE(waitFor([&] { return b.playState == 0; }));
    EXPECT_EQ(b.results, (QList<std::tuple<QString, QString, int>>{{kCut, kCut, 0}}));
    expectSmallStatusRecords(1);
    expectMemberListsWhole();
}

// The reported case: a watch answer forged under the room owner's ID with
// names of 300 KB reaches a member waiting for the owner's answer.
TEST_F(OversizedNames, AForgedWatchAnswersNamesAreCutAtTheSpectator)
{
    a.openRoom();
    ASSERT_TRUE(waitFor([&] { return m.roomOf(a.jibunId) >= 0; }));
    m.challenge(m.rooms().rows[m.roomOf(a.jibunId)]);
    ASSERT_TRUE(waitFor([&] { return a.playState == 2 && m.playState == 2; }));
    ASSERT_TRUE(waitFor([&] { return b.roomOf(a.jibunId) >= 0 && b.rooms().rows[b.roomOf(a.jibunId)][3] == "2"; }));
    // The owner never sees the request; the forger answers first.
    server.hold(0);
    b.flow.reversiClick(&b.rooms().rows[b.roomOf(a.jibunId)]);
    const QString sid = b.sessionId;
    ASSERT_FALSE(sid.isEmpty());
    m.send(match::watchAnswerMessage(sid, a.jibunId, QStringLiteral("OK1") + EOT + EOT + EOT + "300" + EOT + "0",
                                     hugeText(u'N'), hugeText(u'N'), QStringLiteral("34,")));
    ASSERT_TRUE(waitFor([&] { return b.playState == 3; }));
    EXPECT_EQ(b.watchBlack, kCut);
    EXPECT_EQ(b.watchWhite, kCut);
    EXPECT_EQ(b.aiteName, kCut + QLatin1Char('/') + kCut);
    expectSmallStatusRecords(1);
    server.release(0);
    expectMemberListsWhole();
}

// A member list whose record for a match carries a huge session ID and
// opponent: a member who asks to watch that match keeps the session ID cut,
// and so publishes and requests with it.
TEST_F(OversizedNames, ASessionIdFromTheMemberListIsCutWhenARoomIsClicked)
{
    const QString huge = hugeText(u'S');
    m.socket.MP_MCPR(net::statusRecord(1, 2, huge, m.jibunId + QChar(3) + huge, false, 300, 0));
    ASSERT_TRUE(waitFor([&] { return b.roomOf(m.jibunId) >= 0; }));
    b.flow.reversiClick(&b.rooms().rows[b.roomOf(m.jibunId)]);
    EXPECT_LE(b.sessionId.size(), 2 * 64 + 1);
    EXPECT_TRUE(b.sessionId.startsWith(m.jibunId + QChar(3)));
    expectSmallStatusRecords(1);
    for (const QString &sent : b.sent)
        EXPECT_LE(sent.size(), 2 * (2 * 64 + 1) + 64);
}

} // namespace
