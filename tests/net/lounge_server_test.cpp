// Two lounge connections against the scripted server: member lists, status
// records and the relay of data messages, sender included.

#include "net/net_fixture.h"

#include "net/lounge_session.h"
#include "net/towp_socket.h"
#include "support/fakes.h"
#include "support/lounge_server.h"

#include <gtest/gtest.h>

using nettest::EventLog;
using nettest::names;
using nettest::waitFor;

namespace {

void start(net::TOWPSocket &s, const QString &name, const QString &entry)
{
    s.MP_Start(QStringLiteral("ffff"),
               net::loginRecord(name, QStringLiteral("R1"), net::machineId(QString(), false, 0), QStringLiteral("T1")),
               QStringLiteral("000000000"), 0, 0, entry);
}

TEST(ScriptedLounge, TwoClientsSeeEachOtherAndEveryDataMessage)
{
    testing_support::FakeServices fakes;
    testing_support::LoungeServer server;
    ASSERT_TRUE(server.listen());
    net::TOWPSocket a, b;
    EventLog logA(a), logB(b);
    start(a, QStringLiteral("あきら"), server.entry());
    ASSERT_TRUE(waitFor([&] { return logA.count("MSOK") == 1; }));
    start(b, QStringLiteral("ben"), server.entry());
    ASSERT_TRUE(waitFor([&] { return names(a).size() == 2 && names(b).size() == 2; }));
    EXPECT_EQ(names(a), (QStringList{QStringLiteral("あきら"), QStringLiteral("ben")}));
    EXPECT_EQ(names(b), names(a));
    EXPECT_EQ(logA.count("MSLI"), 1);
    EXPECT_EQ(a.p_ClientID, 1);
    EXPECT_EQ(b.p_ClientID, 2);

    // A published status record reaches the other member's table.
    b.MP_MCPR(net::statusRecord(12, 1, QString(), QString(), false, 300, 1));
    ASSERT_TRUE(waitFor([&] {
        const auto t = net::memberTable(a.p_ClientMemberList);
        return t.size() == 2 && t[1][3] == QLatin1String("12");
    }));
    EXPECT_EQ(net::memberListRows(net::memberTable(a.p_ClientMemberList))[1].game, QStringLiteral("リバ"));

    // Every data message goes to every logged-in client, the sender included.
    a.MP_MCDD(QStringLiteral("CTRhello"));
    ASSERT_TRUE(waitFor([&] { return logA.count("MSDD") == 1 && logB.count("MSDD") == 1; }));
    EXPECT_TRUE(logA.events.contains(QStringLiteral("MSDD(CTRhello)")));
    EXPECT_TRUE(logB.events.contains(QStringLiteral("MSDD(CTRhello)")));

    // One leaves: the other hears it and sees the shorter list.
    // The one that left reports its own end from its event loop, which the
    // lounge's notice to the other does not wait for.
    b.MP_Disconnect();
    ASSERT_TRUE(waitFor([&] { return logA.count("MSLO") == 1 && names(a).size() == 1 && logB.count("Error") >= 1; }));
    EXPECT_EQ(logB.count("Error"), 1);
}

TEST(ScriptedLounge, ScriptsDropHoldAndRefuse)
{
    testing_support::FakeServices fakes;
    testing_support::LoungeServer server;
    ASSERT_TRUE(server.listen());
    server.acceptedVersion = "999";
    net::TOWPSocket a;
    EventLog log(a);
    start(a, QStringLiteral("old"), server.entry());
    ASSERT_TRUE(waitFor([&] { return log.count("MSN0") == 1; }));
    EXPECT_EQ(server.loggedInCount(), 0);

    server.acceptedVersion = "210";
    net::TOWPSocket b;
    EventLog logB(b);
    server.dropOutgoing = [](int, const QByteArray &m) { return m.startsWith("MSLI"); };
    start(b, QStringLiteral("new"), server.entry());
    ASSERT_TRUE(waitFor([&] { return logB.count("MSMM") >= 1; }));
    server.hold(1);
    b.MP_MCRA();
    ASSERT_TRUE(waitFor([&] { return server.receivedWith(1, "MCRA").size() == 1; }));
    EXPECT_EQ(logB.count("MSRA"), 0);
    server.release(1);
    ASSERT_TRUE(waitFor([&] { return logB.count("MSRA") == 1; }));
    EXPECT_EQ(b.p_remoteIP, QStringLiteral("127.0.0.1"));
}

} // namespace
