// The ranking service connection against the scripted service on 127.0.0.1:
// the bytes of every request, replies whole, in pieces, with trailing bytes
// and never, the pairing of modes and reply codes, and the failures that
// give the starter its buttons back.

#include "net/lanking_socket.h"
#include "net/net_fixture.h"
#include "support/ranking_server.h"
#include "support/wait.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using nettest::waitFor;
using testing_support::RankingServer;

namespace {

// Every request and reply ends with these four bytes (LF CR LF CR). The expected wire bytes below
// append it, and the server's recorded requests lack it, so it is added back before comparing.
const QByteArray kEnd("\n\r\n\r");

// Each test gets one scripted RankingServer and one LankingSocket. Every signal the socket raises
// is appended to events as "Name(payload)", so a test checks both what happened and in what order
// with a single list comparison.
class LankingSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service must be listening before any start(), since start() reads its port.
        ASSERT_TRUE(service.listen());
        // The socket asks for the account when it builds a request, and this lambda answers with
        // the fixture's account field.
        socket.accountSource = [this] { return account; };
        // Builds one recorder per signal name. The name pointer is kept inside the returned
        // lambda, so only string literals, which live for the whole program, are passed in.
        auto log = [this](const char *name) {
            return [this, name](net::LankingSocket *, const QString &payload) {
                events << QString::fromLatin1(name) + QLatin1Char('(') + payload + QLatin1Char(')');
            };
        };
        QObject::connect(&socket, &net::LankingSocket::LankingReload, &socket, log("LankingReload"));
        QObject::connect(&socket, &net::LankingSocket::BanmenListLoad, &socket, log("BanmenListLoad"));
        QObject::connect(&socket, &net::LankingSocket::BanmenToroku, &socket, log("BanmenToroku"));
        QObject::connect(&socket, &net::LankingSocket::IDfukki, &socket, log("IDfukki"));
        QObject::connect(&socket, &net::LankingSocket::IDToroku, &socket, log("IDToroku"));
        // The registration flag prints as 0 or 1. For example, a failed board registration in mode
        // 1 reads "RequestFailed(1,1)", and a plain list request that failed reads
        // "RequestFailed(1,0)".
        QObject::connect(&socket, &net::LankingSocket::RequestFailed, &socket,
                         [this](net::LankingSocket *, qint32 mode, bool registration) {
                             events << QStringLiteral("RequestFailed(%1,%2)").arg(mode).arg(registration);
                         });
    }
    bool start(int mode, bool reset = true)
    {
        return socket.startRequest(mode, QStringLiteral("127.0.0.1"), service.port(), reset);
    }
    // Both conditions are needed: an event alone could be seen before the socket has freed itself,
    // and "not busy" alone is already true before the request starts.
    bool settled() { return !events.isEmpty() && !socket.isBusy(); }

    RankingServer service;
    net::LankingSocket socket;
    // Each field has distinct letters, so the wire bytes show where each field lands. The
    // non-ASCII name checks that text goes out as UTF-8.
    net::ranking::Account account{QStringLiteral("RABCDEFGHIJKLM"), QStringLiteral("TNOPQRSTUVWXYZ"),
                                  QStringLiteral("a@b.jp"), QStringLiteral("pass1234"), QStringLiteral("なまえ")};
    QStringList events;
};

TEST_F(LankingSocketTest, EveryModeWritesItsRequestBytes)
{
    struct Case {
        int mode;
        QString board;
        net::ranking::Account account;
        QByteArray wire;
    };
    // An account whose e-mail and password are empty QStrings, used to check that empty fields
    // still keep their TAB separators.
    const net::ranking::Account empty{QStringLiteral("RAPP"), QStringLiteral("TTRUE"), {}, {}, QStringLiteral("n")};
    // boardRegistrationData joins the board's name and data with \x04. Modes 1 with a board
    // therefore send "SPT", then the account's first field, then \x02, then this joined text.
    const QString board = net::ranking::boardRegistrationData(QStringLiteral("盤"), QStringLiteral("1,0, 21,"));
    // Mode 0 sends only its code. Mode 1 without a board sends "SPC" and asks for the list. Modes
    // 2 and 3 send GID or TID followed by the five account fields, TAB-separated.
    const Case cases[] = {
        {0, {}, account, "LKG" + kEnd},
        {1, {}, account, "SPC" + kEnd},
        {1, board, account,
         "SPTRABCDEFGHIJKLM\x02" + QStringLiteral("盤").toUtf8() +
             "\x04"
             "1,0, 21," +
             kEnd},
        {2,
         {},
         account,
         "GIDRABCDEFGHIJKLM\tTNOPQRSTUVWXYZ\ta@b.jp\tpass1234\t" + QStringLiteral("なまえ").toUtf8() + kEnd},
        {3,
         {},
         account,
         "TIDRABCDEFGHIJKLM\tTNOPQRSTUVWXYZ\ta@b.jp\tpass1234\t" + QStringLiteral("なまえ").toUtf8() + kEnd},
        // No e-mail and no password: three TABs in a row before the name.
        {2, {}, empty, "GIDRAPP\tTTRUE\t\t\tn" + kEnd},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(net::ranking::requestBytes(c.mode, c.board, c.account), c.wire) << c.mode;
    }
    // Nothing typed can end the request early or add a field.
    const net::ranking::Account sneaky{QStringLiteral("R\n\r\n\rX"), QStringLiteral("T"), QStringLiteral("a\t@b"),
                                       QStringLiteral("p\x02"), QStringLiteral("n\r")};
    // Each field loses its LF, CR, TAB and \x02 before being joined. For example, "R\n\r\n\rX"
    // becomes "RX", "a\t@b" becomes "a@b", "p\x02" becomes "p" and "n\r" becomes "n".
    EXPECT_EQ(net::ranking::requestBytes(3, {}, sneaky), "TIDRX\tT\ta@b\tp\tn" + kEnd);
    // The board text is cleaned as well: "b\n\r\n\r\x04" + "1," keeps only "b", its \x04 separator
    // and "1,". The account part is reduced to "RX" as above.
    EXPECT_EQ(net::ranking::requestBytes(1,
                                         QStringLiteral("b\n\r\n\r\x04"
                                                        "1,"),
                                         sneaky),
              "SPTRX\x02"
              "b\x04"
              "1," +
                  kEnd);
    // Mode 4 has no request at all, so the bytes are empty rather than a bare terminator.
    EXPECT_TRUE(net::ranking::requestBytes(4, {}, account).isEmpty());
    // An empty board in mode 1 gives "SPC" plus the 4-byte terminator, which is 7 bytes.
    EXPECT_EQ(net::ranking::requestBytes(1, {}, account).size(), 7);

    // And on the wire, one request per connection.
    service.script << RankingServer::Reply{RankingServer::reply("GID", QStringLiteral("NG"))};
    ASSERT_TRUE(start(2));
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    ASSERT_EQ(service.requests.size(), 1);
    // The service stores each request without its terminator, so kEnd is appended before the bytes
    // are compared with what requestBytes builds.
    EXPECT_EQ(service.requests[0].bytes + kEnd, net::ranking::requestBytes(2, {}, account));
    // A GID reply in mode 2 is reported as IDfukki with the text after the three-byte code as its
    // payload.
    EXPECT_EQ(events, QStringList{QStringLiteral("IDfukki(NG)")});
}

TEST_F(LankingSocketTest, BoardRegistrationDataLosesItsLineBreaksAndStx)
{
    // The \x02, LF and CR are removed from both parts, so "a\x02" + "b\nc" becomes "abc" and
    // "1,\r0, 21," becomes "1,0, 21,". The two parts are then joined with \x04.
    EXPECT_EQ(net::ranking::boardRegistrationData(QStringLiteral("a\x02"
                                                                 "b\nc"),
                                                  QStringLiteral("1,\r0, 21,")),
              QStringLiteral("abc\x04"
                             "1,0, 21,"));
}

TEST_F(LankingSocketTest, RepliesWholeSplitOrWithTrailingBytesRaiseTheirEventOnce)
{
    using D = RankingServer::Delivery;
    const QString list = QStringLiteral("1500\tA\tくろ\t3\t1\t5");
    // Reply fields are the bytes, how they are delivered, extra bytes sent after them, and whether
    // the service then closes. The extra "LKGmore" reply and the junk after a close must not raise
    // a second event.
    const RankingServer::Reply replies[] = {
        {RankingServer::reply("LKG", list), D::Whole, {}, false},
        {RankingServer::reply("LKG", list), D::Pieces, {}, false},
        {RankingServer::reply("LKG", list), D::Whole, "LKGmore\n\r\n\r", false},
        {RankingServer::reply("LKG", list), D::Pieces, "junk", true},
    };
    for (const auto &r : replies) {
        events.clear();
        service.script << r;
        ASSERT_TRUE(start(0));
        ASSERT_TRUE(waitFor([&] { return settled(); }));
        ASSERT_TRUE(testing_support::drainEvents()); // anything late would show now
        // Exactly one LankingReload per reply: bytes after the first terminator are not read as a
        // second reply.
        EXPECT_EQ(events, QStringList{QStringLiteral("LankingReload(") + list + QLatin1Char(')')});
        // After each reply the socket is back at Mode 0 with an empty Buffer, so the next start()
        // on the same socket begins clean.
        EXPECT_EQ(socket.Mode, 0);
        EXPECT_TRUE(socket.Buffer.isEmpty());
    }
    // An empty payload is a reply too.
    events.clear();
    // "LKG" followed directly by the terminator, sent with the default delivery.
    service.script << RankingServer::Reply{"LKG" + kEnd};
    ASSERT_TRUE(start(0));
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(events, QStringList{QStringLiteral("LankingReload()")});
}

TEST_F(LankingSocketTest, ModesTakeOnlyTheirOwnCodes)
{
    // Mode 1 accepts both SPT and SPC, whichever was asked. The other modes accept only their own
    // code. A reply shorter than a code, or a mode with no request, fails with registration 0
    // because start() was used.
    struct Case {
        int mode;
        QByteArray reply;
        QString event;
    };
    const Case cases[] = {
        {1,
         "SPT"
         "done" +
             kEnd,
         QStringLiteral("BanmenToroku(done)")}, // SPC was asked
        {1,
         "SPC"
         "\x02x" +
             kEnd,
         QStringLiteral("BanmenListLoad(\x02x)")},
        {0, "SPC" + kEnd, QStringLiteral("RequestFailed(0,0)")},
        {2, "TIDOK" + kEnd, QStringLiteral("RequestFailed(2,0)")},
        {3, "TIDOKはい" + kEnd, QStringLiteral("IDToroku(OKはい)")},
        {3, "T" + kEnd, QStringLiteral("RequestFailed(3,0)")},
        {7, "LKG" + kEnd, QStringLiteral("RequestFailed(7,0)")}, // a mode that asks for nothing
    };
    for (const Case &c : cases) {
        events.clear();
        service.script << RankingServer::Reply{c.reply};
        ASSERT_TRUE(start(c.mode));
        ASSERT_TRUE(waitFor([&] { return settled(); })) << c.mode;
        EXPECT_EQ(events, QStringList{c.event}) << c.mode;
        // Mode returns to 0 after a failure just as after a success.
        EXPECT_EQ(socket.Mode, 0);
    }
}

TEST_F(LankingSocketTest, ASilentServiceTimesOutAndFrees)
{
    // The reply timer is shortened to 300 ms so the test does not wait the real kReplyTimeoutMs,
    // which is checked below to be 30000.
    socket.replyTimer()->setInterval(300);
    // With Delivery::Never the service accepts the connection and the request but sends nothing
    // back.
    service.script << RankingServer::Reply{{}, RankingServer::Delivery::Never};
    // registerBoard starts a mode-1 request carrying board data, which is why the failure below
    // carries registration 1.
    ASSERT_TRUE(socket.registerBoard(QStringLiteral("b\x04"
                                                    "1,"),
                                     QStringLiteral("127.0.0.1"), service.port()));
    EXPECT_TRUE(socket.isBusy());
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(events, QStringList{QStringLiteral("RequestFailed(1,1)")});
    // The board data is dropped on failure, so a later mode-1 start cannot send it again.
    EXPECT_TRUE(socket.p_BanmenData.isEmpty());
    EXPECT_EQ(net::LankingSocket::kReplyTimeoutMs, 30000);
}

TEST_F(LankingSocketTest, UnreachableOrClosingServiceFails)
{
    // Nothing listens on a port just freed.
    QTcpServer probe;
    // Binding an ephemeral port and closing it at once gives a port where the connection is
    // refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 dead = probe.serverPort();
    probe.close();
    ASSERT_TRUE(socket.startRequest(0, QStringLiteral("127.0.0.1"), dead, true));
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(events, QStringList{QStringLiteral("RequestFailed(0,0)")});

    // Before the first log-in the endpoint is empty.
    events.clear();
    // An empty host with port 0 is still accepted by startRequest. The failure is then reported
    // through RequestFailed rather than through the return value.
    ASSERT_TRUE(socket.startRequest(1, QString(), 0, false));
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(events, QStringList{QStringLiteral("RequestFailed(1,0)")});

    // Closing before the terminator.
    events.clear();
    // "LKGhalf" with no terminator, after which the service closes; the close before a terminator
    // is expected to fail mode 0.
    service.script << RankingServer::Reply{"LKGhalf", RankingServer::Delivery::Whole, {}, true};
    ASSERT_TRUE(start(0));
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(events, QStringList{QStringLiteral("RequestFailed(0,0)")});
}

TEST_F(LankingSocketTest, AConnectingSocketIsBusyAndNoOldBoardIsResent)
{
    service.script << RankingServer::Reply{"SPTok" + kEnd};
    ASSERT_TRUE(socket.registerBoard(QStringLiteral("b\x04"
                                                    "1,"),
                                     QStringLiteral("127.0.0.1"), service.port()));
    // Still connecting: every starter stands back.
    EXPECT_FALSE(start(0, false));
    EXPECT_FALSE(start(1, false));
    EXPECT_FALSE(socket.registerBoard(QStringLiteral("c\x04"
                                                     "1,"),
                                      QStringLiteral("127.0.0.1"), service.port()));
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(events, QStringList{QStringLiteral("BanmenToroku(ok)")});

    // A board starter that does not reset still asks for the list only.
    events.clear();
    // Board text is left in p_BanmenData by hand to check that a start without reset ignores it.
    socket.p_BanmenData = QStringLiteral("left\x04"
                                         "1,");
    ASSERT_TRUE(start(1, false));
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    ASSERT_EQ(service.requests.size(), 2);
    // The second connection's request is the bare list request, "SPC", without the leftover board.
    EXPECT_EQ(service.requests[1].bytes, QByteArray("SPC"));
}

TEST_F(LankingSocketTest, AnEndlessReplyIsCut)
{
    // No terminator ever arrives, and the byte count passes kMaxReplyBytes by 10. The socket is
    // expected to give up with a single failure instead of buffering without end.
    QByteArray flood(net::LankingSocket::kMaxReplyBytes + 10, 'x');
    service.script << RankingServer::Reply{"LKG" + flood};
    ASSERT_TRUE(start(0));
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(events, QStringList{QStringLiteral("RequestFailed(0,0)")});
}

} // namespace

// The reading every arrival goes through, without a connection: completeness
// at the first terminator, the mode's codes, and the cap on a reply that has
// no terminator yet.
TEST(ReplyReading, CompleteAtTheFirstTerminatorWithTheModesCodeOrFailed)
{
    using R = net::ranking::ReplyRead;
    struct Case {
        std::int32_t mode;
        QByteArray received;
        qsizetype cap;
        R::Status status;
        R::Event event;
        QString payload;
    };
    // Each case gives the bytes received so far, the mode, and the byte cap. For example, "LKGa" +
    // kEnd + "LKGb" + kEnd in mode 0 is accepted with payload "a", because reading stops at the
    // first terminator.
    const Case cases[] = {
        {0, "LKG1500\tA", 100, R::Incomplete, R::None, {}},
        {0, "LKG1500\tA\n\r\n", 100, R::Incomplete, R::None, {}}, // the terminator cut short
        {0, "LKGa" + kEnd + "LKGb" + kEnd, 100, R::Accepted, R::LankingReload, QStringLiteral("a")},
        {1, "SPC\x02x" + kEnd, 100, R::Accepted, R::BanmenListLoad, QStringLiteral("\x02x")},
        {1, "SPTok" + kEnd, 100, R::Accepted, R::BanmenToroku, QStringLiteral("ok")},
        {2, "GIDR1" + kEnd, 100, R::Accepted, R::IDfukki, QStringLiteral("R1")},
        {3, "TIDOK" + kEnd, 100, R::Accepted, R::IDToroku, QStringLiteral("OK")},
        {2, "TIDOK" + kEnd, 100, R::Failed, R::None, {}},
        {4, "LKG" + kEnd, 100, R::Failed, R::None, {}}, // a mode that asks for nothing
        {-1, "LKG" + kEnd, 100, R::Failed, R::None, {}},
        {0, "LK" + kEnd, 100, R::Failed, R::None, {}},
        // The cap counts only while no terminator has come.
        {0, QByteArray(10, 'x'), 10, R::Incomplete, R::None, {}},
        {0, QByteArray(11, 'x'), 10, R::Failed, R::None, {}},
        {0, "LKG" + QByteArray(20, 'x') + kEnd, 10, R::Accepted, R::LankingReload, QString(20, QLatin1Char('x'))},
    };
    for (const Case &c : cases) {
        // Without a fourth argument, the search for the terminator starts at byte 0.
        const R r = net::ranking::readReply(c.received, c.mode, c.cap);
        EXPECT_EQ(r.status, c.status) << c.received.toStdString();
        EXPECT_EQ(r.event, c.event) << c.received.toStdString();
        EXPECT_EQ(r.payload, c.payload) << c.received.toStdString();
    }
}

// Arrival by arrival, each look starting where the last one left off: a
// terminator split over two arrivals, at every split point, is still found.
TEST(ReplyReading, ATerminatorSplitBetweenArrivalsIsFound)
{
    // The reply is 13 bytes: "LKGab", the 4-byte terminator from offset 5 to 8, and "tail". Cuts 1
    // to 12 split it at every point.
    const QByteArray reply = "LKGab" + kEnd + "tail";
    for (qsizetype cut = 1; cut < reply.size(); ++cut) {
        const QByteArray first = reply.left(cut);
        // From cut 9 onwards the first arrival already holds the whole terminator and is accepted;
        // these cuts are skipped.
        const net::ranking::ReplyRead early = net::ranking::readReply(first, 0, 100);
        if (early.status == net::ranking::ReplyRead::Accepted)
            continue; // the whole terminator came in the first arrival
        // searchedUpTo(first) tells the next read where to resume. For cut 7, the first arrival
        // ends with "\n\r", so resuming must still find the terminator that starts at offset 5.
        const net::ranking::ReplyRead r = net::ranking::readReply(reply, 0, 100, net::ranking::searchedUpTo(first));
        EXPECT_EQ(r.status, net::ranking::ReplyRead::Accepted) << cut;
        EXPECT_EQ(r.payload, QStringLiteral("ab")) << cut;
    }
}
