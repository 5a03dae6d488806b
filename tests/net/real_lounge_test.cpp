// The client's own lounge connection against the real lounge server,
// quelvar-lounge, started as a process on a free port.

#include "net/net_fixture.h"

#include "net/lounge_session.h"
#include "net/towp_socket.h"
#include "support/fakes.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef QVO_LOUNGE_BINARY

using nettest::EventLog;
using nettest::names;
using nettest::waitFor;

namespace {

class RealLounge {
public:
    RealLounge()
    {
        process_.setProgram(QStringLiteral(QVO_LOUNGE_BINARY));
        process_.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"),
                               dir_.filePath(QStringLiteral("ports")), QStringLiteral("--data-dir"),
                               dir_.filePath(QStringLiteral("data")), QStringLiteral("--log-level"),
                               QStringLiteral("warn")});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
    }
    ~RealLounge()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(20000);
        }
    }

    // Waits for the port file.
    bool ready()
    {
        return waitFor([&] {
            QFile f(dir_.filePath(QStringLiteral("ports")));
            if (!f.open(QIODevice::ReadOnly))
                return false;
            const QStringList parts = QString::fromLatin1(f.readAll()).simplified().split(QLatin1Char(' '));
            if (parts.size() != 2)
                return false;
            port = parts[0].toInt();
            rankingPort = parts[1].toInt();
            return port > 0 && rankingPort > 0;
        });
    }
    QString entry() const { return QStringLiteral("Real:127.0.0.1:") + QString::number(port); }

    // SIGTERM; the exit code, or -1 when it did not end.
    int stop()
    {
        process_.terminate();
        if (!process_.waitForFinished(20000))
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    int port = 0;
    int rankingPort = 0;

private:
    QTemporaryDir dir_;
    QProcess process_;
};

void start(net::TOWPSocket &s, const QString &name, const QString &entry)
{
    s.MP_Start(QStringLiteral("ffff"),
               net::loginRecord(name, QStringLiteral("Rrealtest00001"), net::machineId(QString(), false, 0),
                                QStringLiteral("Trealtest00001")),
               QStringLiteral("255000000"), 0, 0, entry);
}

} // namespace

TEST(RealLounge, TheClientLogsInSeesTheOthersAndEveryDataMessage)
{
    testing_support::FakeServices fakes;
    RealLounge lounge;
    ASSERT_TRUE(lounge.ready());
    net::TOWPSocket a, b;
    EventLog logA(a), logB(b);
    start(a, QStringLiteral("あきら"), lounge.entry());
    ASSERT_TRUE(waitFor([&] { return logA.count("MSOK") == 1; }));
    // The ranking port the client will use is the one the server listens on.
    EXPECT_TRUE(logA.events.contains(QStringLiteral("MSOK(1,1,%1,quelvar-lounge)").arg(lounge.rankingPort)))
        << logA.events.join(QLatin1Char('\n')).toStdString();
    a.MP_MCRA();
    ASSERT_TRUE(waitFor([&] { return logA.count("MSRA") == 1; }));
    EXPECT_EQ(a.p_remoteIP, QStringLiteral("127.0.0.1"));

    start(b, QStringLiteral("ben"), lounge.entry());
    ASSERT_TRUE(waitFor([&] { return names(a).size() == 2 && names(b).size() == 2; }));
    EXPECT_EQ(names(a), (QStringList{QStringLiteral("あきら"), QStringLiteral("ben")}));
    EXPECT_EQ(names(b), names(a));
    EXPECT_EQ(logA.count("MSLI"), 1);
    EXPECT_EQ(b.p_ClientID, 2);

    // A published status record and a new name reach the other member.
    b.MP_MCPR(net::statusRecord(12, 1, QString(), QString(), false, 300, 1));
    b.MP_MCRN(QStringLiteral("benjamin") + QChar(2) + QStringLiteral("000128000"));
    ASSERT_TRUE(waitFor([&] {
        const auto t = net::memberTable(a.p_ClientMemberList);
        return t.size() == 2 && t[1][3] == QLatin1String("12") && t[1][1] == QLatin1String("benjamin");
    }));
    const auto rows = net::memberListRows(net::memberTable(a.p_ClientMemberList));
    EXPECT_EQ(rows[1].game, QStringLiteral("リバ"));

    // Every data message goes to every member, the sender included, without
    // the creator code.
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

    // A stopping server ends the connection.
    EXPECT_EQ(lounge.stop(), 0);
    ASSERT_TRUE(waitFor([&] { return logA.count("Error") == 1; }));
}

#endif
