// The program's own lounge and ranking connections against the real server,
// quelvar-lounge, on 127.0.0.1: log-in, the member list, the relay of a data
// message to every member, the address answer, a member leaving, and a
// ranking request on the port the log-in names.

#include "net/lanking_socket.h"
#include "net/lounge_session.h"
#include "net/ranking_text.h"
#include "net/towp_socket.h"
#include "support/real_lounge.h"
#include "support/wait.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using testing_support::waitFor;

#ifdef QVO_LOUNGE_SERVER

namespace {

// One member: the connection and what it heard.
struct Member {
    explicit Member(const QString &name) : name(name)
    {
        using T = net::TOWPSocket;
        QObject::connect(&socket, &T::MSOK, &socket,
                         [this](T *, std::int32_t s, std::int32_t c, std::int32_t port, const QString &) {
                             memberId = net::memberId(s, c);
                             rankingPort = port;
                         });
        QObject::connect(&socket, &T::MSMM, &socket, [this](T *, const QString &list) { lists << list; });
        QObject::connect(&socket, &T::MSDD, &socket, [this](T *, const QString &data) { data_ << data; });
        QObject::connect(&socket, &T::MSRA, &socket, [this](T *, const QString &a) { address = a; });
        QObject::connect(&socket, &T::Error, &socket, [this](T *, std::int32_t code) { ended = code; });
    }
    void logIn(const QString &entry)
    {
        const QString record = net::loginRecord(name, QStringLiteral("R") + name.toUpper(),
                                                net::machineId(QStringLiteral("127.0.0.1"), false, 0),
                                                QStringLiteral("T") + name.toUpper());
        socket.p_MemberName = name;
        socket.MP_Start(QStringLiteral("ffff"), record, QStringLiteral("000000000"), 0, 0, entry);
    }
    // The names in the latest member list.
    QStringList names() const
    {
        QStringList out;
        if (lists.isEmpty())
            return out;
        for (const net::MemberRow &row : net::memberTable(lists.last()))
            if (!row[1].isEmpty())
                out << row[1];
        return out;
    }

    QString name;
    net::TOWPSocket socket;
    QString memberId;
    int rankingPort = 0;
    QStringList lists;
    QStringList data_;
    QString address;
    int ended = 0;
};

class RealLoungeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.error().toStdString(); }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.error().toStdString(); }

    testing_support::RealLounge server{QStringLiteral(QVO_LOUNGE_SERVER)};
};

} // namespace

TEST_F(RealLoungeTest, LogsInSeesTheMembersAndHearsEveryDataMessage)
{
    Member alice(QStringLiteral("alice")), bob(QStringLiteral("bob"));
    alice.logIn(server.entry());
    ASSERT_TRUE(waitFor([&] { return !alice.memberId.isEmpty(); })) << server.error().toStdString();
    EXPECT_EQ(alice.rankingPort, server.rankingPort());
    ASSERT_TRUE(waitFor([&] { return alice.names() == QStringList{QStringLiteral("alice")}; }));

    bob.logIn(server.entry());
    ASSERT_TRUE(waitFor([&] { return !bob.memberId.isEmpty(); }));
    EXPECT_NE(bob.memberId, alice.memberId);
    // Both hear the list with both, whatever order the server keeps.
    for (Member *m : {&alice, &bob})
        ASSERT_TRUE(waitFor([&] { return m->names().size() == 2 && m->names().contains(QStringLiteral("bob")); }))
            << m->name.toStdString();

    // The address as the server sees it.
    alice.socket.MP_MCRA();
    ASSERT_TRUE(waitFor([&] { return !alice.address.isEmpty(); }));
    EXPECT_EQ(alice.address, QStringLiteral("127.0.0.1"));

    // A status record shows in everyone's list.
    alice.socket.MP_MCPR(net::statusRecord(1, 1, QString(), QString(), false, 600, 0));
    ASSERT_TRUE(waitFor([&] {
        for (const net::MemberRow &row : net::memberTable(bob.lists.isEmpty() ? QString() : bob.lists.last()))
            if (row[1] == QLatin1String("alice") && row[4] == QLatin1String("1"))
                return true;
        return false;
    }));

    // A data message goes to every member, the sender included, as sent.
    const QString chat = QStringLiteral("CTR") + QChar(net::kStx) + QStringLiteral("alice") + QChar(net::kStx) +
                         alice.memberId + QChar(net::kStx) + QStringLiteral("000000000") + QChar(net::kStx) +
                         QStringLiteral("こんにちは");
    alice.socket.MP_MCDD(chat);
    for (Member *m : {&alice, &bob})
        ASSERT_TRUE(waitFor([&] { return m->data_.contains(chat); })) << m->name.toStdString();

    // Alice leaves: Bob's list loses her.
    alice.socket.MP_Disconnect();
    ASSERT_TRUE(waitFor([&] { return alice.ended != 0; }));
    ASSERT_TRUE(waitFor([&] { return bob.names() == QStringList{QStringLiteral("bob")}; }));
    EXPECT_EQ(bob.ended, 0);
}

TEST_F(RealLoungeTest, TheRankingServiceAnswersOnThePortTheLoginNames)
{
    Member carol(QStringLiteral("carol"));
    carol.logIn(server.entry());
    ASSERT_TRUE(waitFor([&] { return carol.rankingPort != 0; }));

    net::LankingSocket ranking;
    std::optional<QString> list;
    QObject::connect(&ranking, &net::LankingSocket::LankingReload, &ranking,
                     [&](net::LankingSocket *, const QString &payload) { list = payload; });
    bool failed = false;
    QObject::connect(&ranking, &net::LankingSocket::RequestFailed, &ranking,
                     [&](net::LankingSocket *, std::int32_t, bool) { failed = true; });
    ASSERT_TRUE(ranking.startRequest(net::ranking::kRankingList, QStringLiteral("127.0.0.1"), carol.rankingPort, true));
    ASSERT_TRUE(waitFor([&] { return list.has_value() || failed; }, 60000));
    ASSERT_FALSE(failed);
    // No match has been counted: a list with no player in it.
    EXPECT_TRUE(net::ranking::rankingRows(*list).isEmpty() || net::ranking::rankingRows(*list).first().name.isEmpty());
}

#else

TEST(RealLoungeTest, NeedsTheServerInTheBuild) { GTEST_SKIP() << "built without quelvar-lounge"; }

#endif
