// The lounge connection against the scripted lounge server on 127.0.0.1.

#include "net/net_fixture.h"

#include "core/errors.h"
#include "net/towp_socket.h"
#include "support/fakes.h"
#include "support/lounge_server.h"
#include "support/wait.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using nettest::EventLog;
using nettest::waitFor;
using testing_support::LoungeServer;

namespace {

// The login record, with fields split by \x03. The login line sends it verbatim, and it is what
// p_AppName holds until a reset.
const QString kRecord = QStringLiteral("ハンドル\x03R20261214A\x03MacOSX\x03") + QString(32, u'a') +
                        QStringLiteral("\x03T20261214B");

// Each test gets fresh fakes, a listening scripted server, one socket and a log of that socket;
// log is declared after sock because it binds to it.
class LoungeConnection : public ::testing::Test {
protected:
    // If the server cannot listen, the test stops before any connection is tried.
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    // Connects and waits until the server has the login line and the
    // client has the server's answer.
    void logIn(const QString &color = QStringLiteral("255000128"))
    {
        // Two waits are needed: the server's OK, then at least one member list. After that the log
        // is cleared, so each test sees only what it caused.
        sock.MP_Start(QStringLiteral("ffff"), kRecord, color, 0, 0, server.entry());
        ASSERT_TRUE(waitFor([&] { return log.count("MSOK") == 1; }));
        ASSERT_TRUE(waitFor([&] { return log.count("MSMM") >= 1; }));
        log.events.clear();
    }

    // Messages as the server split them, without their terminators; raw holds the exact bytes
    // including each "\n\n".
    QList<QByteArray> received() const { return server.client(0).received; }

    testing_support::FakeServices fakes;
    LoungeServer server;
    net::TOWPSocket sock;
    EventLog log{sock};
};

TEST_F(LoungeConnection, LoginLineBytesAreExact)
{
    // Two passes on one socket: one with a colour and one with an empty colour, where the login
    // line has two adjacent tabs.
    for (const QString &color : {QStringLiteral("255000128"), QString()}) {
        SCOPED_TRACE(color.toStdString());
        // The index is taken before connecting, so it names the server-side client this pass will
        // create.
        const int index = server.clientCount();
        sock.MP_Start(QStringLiteral("ffff"), kRecord, color, 0, 0, server.entry());
        ASSERT_TRUE(waitFor([&] { return server.clientCount() > index && !server.client(index).raw.isEmpty(); }));
        // A growing buffer can be non-empty before it is complete, so the test waits for the
        // terminator before comparing.
        ASSERT_TRUE(waitFor([&] { return server.client(index).raw.endsWith("\n\n"); }));
        // Example with the set colour: "M210ffff" + record + "\t255000128\t0\t0\n\n".
        const QByteArray expected = "M210ffff" + kRecord.toUtf8() + "\t" + color.toUtf8() + "\t0\t0\n\n";
        EXPECT_EQ(server.client(index).raw, expected);
        EXPECT_EQ(log.count("Connected"), 1);
        EXPECT_TRUE(sock.Connectioncheck);
        ASSERT_TRUE(waitFor([&] { return log.count("MSOK") == 1; }));
        sock.MP_Disconnect();
        // Disconnecting and waiting for the one Error frees the socket for the next pass; clearing
        // the log lets each pass expect exactly one Connected.
        ASSERT_TRUE(waitFor([&] { return log.count("Error") == 1; }));
        log.events.clear();
    }
}

TEST_F(LoungeConnection, EveryCommandIsWrittenExactly)
{
    logIn();
    const QString sep = QStringLiteral("\x02");
    struct Row {
        std::function<void()> write;
        // The bytes expected from each writer; the terminator is added when the expected stream is
        // built.
        QByteArray bytes; // empty: the writer sends nothing
    };
    // Details these rows check: MCMN(-1) writes no number. MCDR, MCDD and MCOC carry the creator
    // code "ffff". The numbers 65 and 66 go out as the characters A and B. MCOC drops its text for
    // modes 0 and 4 and writes nothing at all for mode 5.
    const std::vector<Row> rows = {
        {[&] { sock.MP_MCSR(QStringLiteral("s")); }, "MCSRs"},
        {[&] { sock.MP_MCSC(-3); }, "MCSC-3"},
        {[&] { sock.MP_MCCR(QStringLiteral("r")); }, "MCCRr"},
        {[&] { sock.MP_MCCC(12); }, "MCCC12"},
        {[&] { sock.MP_MCMN(-1); }, "MCMN"},
        {[&] { sock.MP_MCMN(0); }, "MCMN0"},
        {[&] { sock.MP_MCNR(); }, "MCNR"},
        {[&] { sock.MP_MCCN(); }, "MCCN"},
        {[&] { sock.MP_MCRA(); }, "MCRA"},
        {[&] { sock.MP_MCCM(QStringLiteral("m")); }, "MCCMm"},
        {[&] { sock.MP_MCMR(); }, "MCMR"},
        {[&] { sock.MP_MCMC(7); }, "MCMC7"},
        {[&] { sock.MP_MCDR(QStringLiteral("d")); }, "MCDRffffd"},
        {[&] { sock.MP_MCAR(65, QStringLiteral("one"), QStringLiteral("two")); }, "MCARAone\nfffftwo"},
        {[&] { sock.MP_MCDD(QStringLiteral("CTR\x02名前")); }, "MCDDffffCTR\x02" + QStringLiteral("名前").toUtf8()},
        {[&] { sock.MP_MCSN(); }, "MCSN"},
        {[&] {
             sock.MP_MCPR(QStringLiteral("12\x01"
                                         "1\x01\x01\x01"
                                         "1\x01"
                                         "300\x01"
                                         "1\x01"));
         },
         "MCPR12\x01"
         "1\x01\x01\x01"
         "1\x01"
         "300\x01"
         "1\x01"},
        {[&] { sock.MP_MCBC(1); }, "MCBC1"},
        {[&] { sock.MP_MCLC(2); }, "MCLC2"},
        {[&] { sock.MP_MCMM(); }, "MCMM"},
        {[&] { sock.MP_MCRN(QStringLiteral("name") + sep + QStringLiteral("000255000")); }, "MCRNname\x02"
                                                                                            "000255000"},
        {[&] { sock.MP_MCRS(QStringLiteral("x")); }, "MCRSx"},
        {[&] { sock.MP_MCCL(); }, "MCCL"},
        {[&] { sock.MP_MCOC(66, 0, QStringLiteral("ignored")); }, "MCOCffffB0"},
        {[&] { sock.MP_MCOC(66, 2, QStringLiteral("s")); }, "MCOCffffB2s"},
        {[&] { sock.MP_MCOC(66, 4, QStringLiteral("ignored")); }, "MCOCffffB4"},
        {[&] { sock.MP_MCOC(66, 5, QStringLiteral("never")); }, ""},
        {[&] { sock.MP_MCBA(QStringLiteral("b")); }, "MCBAb"},
        {[&] { sock.MP_MCMS(QStringLiteral("s")); }, "MCMSs"},
        {[&] { sock.MP_Ping(); }, "P"},
    };
    // The login line is already in raw, so the expected stream starts from it.
    const QByteArray before = server.client(0).raw;
    QByteArray expected = before;
    // Every writer runs before anything is awaited, so the final comparison checks the order of
    // the writes as well as their bytes.
    for (const Row &r : rows) {
        r.write();
        if (!r.bytes.isEmpty())
            expected += r.bytes + "\n\n";
    }
    // Waiting only for the length, then comparing everything, makes extra or reordered bytes fail
    // too.
    ASSERT_TRUE(waitFor([&] { return server.client(0).raw.size() >= expected.size(); }));
    EXPECT_EQ(server.client(0).raw, expected);
}

// Commands issued before the server's OK are dropped, not queued: the server ends up with exactly
// the login line and the later MCRA.
TEST_F(LoungeConnection, NothingIsWrittenAheadOfTheLoginLine)
{
    sock.MP_Start(QStringLiteral("ffff"), kRecord, QString(), 0, 0, server.entry());
    sock.MP_MCPR(QStringLiteral("early"));
    sock.MP_Ping();
    ASSERT_TRUE(waitFor([&] { return log.count("MSOK") == 1; }));
    sock.MP_MCRA();
    ASSERT_TRUE(waitFor([&] { return server.client(0).received.size() == 2; }));
    EXPECT_TRUE(server.client(0).received.at(0).startsWith("M210ffff"));
    EXPECT_EQ(server.client(0).received.at(1), "MCRA");
}

// Input is cut at each "\n\n", and the bytes of an unfinished message stay in the buffer until the
// next read completes it.
TEST_F(LoungeConnection, MessagesAreCutAsTheyArriveWhateverTheReads)
{
    logIn();
    // The terminator split over two reads: nothing before the second.
    server.sendRaw(0, "MSSNone\n");
    // "MSSNone\n" is 8 bytes, all of them held because the terminator is not yet complete.
    ASSERT_TRUE(waitFor([&] { return sock.bufferedBytes() == 8; }));
    EXPECT_TRUE(log.events.isEmpty());
    // The rest of it, a whole message, and the start of a third in one read.
    server.sendRaw(0, "\nMSSNtwo\n\nMSS");
    ASSERT_TRUE(waitFor([&] { return log.count("MSSN") == 2; }));
    // "\nMSSNtwo\n\nMSS" completes "one" and "two" and leaves the 3 bytes "MSS" buffered.
    EXPECT_EQ(sock.bufferedBytes(), 3);
    server.sendRaw(0, "Nthree\n\n");
    ASSERT_TRUE(waitFor([&] { return log.count("MSSN") == 3; }));
    EXPECT_EQ(sock.bufferedBytes(), 0);
    // Empty pieces are skipped, never a reason to drop what follows; a
    // third line feed starts a message that matches no code.
    server.sendRaw(0, "\n\nMSSNfour\n\n\n\nMSSNfive\n\n\nMSSNsix\n\nMSSNseven\n\n");
    ASSERT_TRUE(waitFor([&] { return log.count("MSSN") == 6; }));
    const QStringList names = log.events.filter(QStringLiteral("MSSN("));
    EXPECT_EQ(names, (QStringList{"MSSN(one)", "MSSN(two)", "MSSN(three)", "MSSN(four)", "MSSN(five)", "MSSN(seven)"}));
    // Each MSSN overwrites the server name, so the last one raised wins.
    EXPECT_EQ(sock.p_ServerName, QStringLiteral("seven"));
}

// What the lounge says about this client (its name, colour, address, the
// server's name) goes on into chat and watch messages and onto the screen:
// each is cut where it enters, however long the lounge makes it.
TEST_F(LoungeConnection, TheLoungesTextsAboutThisClientAreCut)
{
    logIn();
    // All four messages go out in one send, and the test waits for MSSN, the last of them, before
    // reading the four fields.
    const QByteArray huge(300000, 'n');
    server.sendRaw(0, "MSMN\x01" + huge + "\n\nMSCL" + huge + "\n\nMSRA" + huge + "\n\nMSSN" + huge + "\n\n");
    ASSERT_TRUE(waitFor([&] { return log.count("MSSN") == 1; }));
    // Each field is cut to 64 characters. For MSMN, the leading \x01 is stripped before the cut,
    // as the dispatch table shows.
    const QString cut(64, u'n');
    EXPECT_EQ(sock.p_MemberName, cut);
    EXPECT_EQ(sock.p_MemberColor, cut);
    EXPECT_EQ(sock.p_remoteIP, cut);
    EXPECT_EQ(sock.p_ServerName, cut);
}

TEST_F(LoungeConnection, AnOversizedMessageIsSkippedAndTheConnectionStays)
{
    // A message over the limit is dropped and counted, but it raises no Error, does not close the
    // connection and does not lose the message after it.
    logIn();
    // 1.1 MiB in one message, sent in pieces as a relay would, then a valid one.
    const QByteArray big = "MSDD" + QByteArray(1100 * 1024, 'x') + "\n\n";
    const QByteArray tail = "MSSNafter\n\n";
    // Pieces of 200 KiB, so the limit is crossed across several reads, never within one.
    for (qsizetype at = 0; at < big.size(); at += 200 * 1024)
        server.sendRaw(0, big.mid(at, 200 * 1024));
    server.sendRaw(0, tail);
    ASSERT_TRUE(waitFor([&] { return log.count("MSSN") == 1; }));
    EXPECT_EQ(log.events.filter(QStringLiteral("MSSN(")), QStringList{QStringLiteral("MSSN(after)")});
    EXPECT_EQ(log.count("MSDD"), 0);
    EXPECT_EQ(log.count("Error"), 0);
    EXPECT_TRUE(sock.isConnected());
    EXPECT_EQ(sock.skippedMessages(), 1);
    EXPECT_EQ(sock.bufferedBytes(), 0);

    // Whole in one read, its terminator split from the next message's start;
    // the buffer never holds much more than the limit.
    net::TOWPSocket cut;
    EventLog cutLog{cut};
    // "one" is raised, and the trailing run of y, longer than the limit, is no longer held in
    // full, so the buffer stays within the limit.
    cut.MP_kiriwake("MSSNone\n\n" + QByteArray(net::TOWPSocket::kMaxMessageBytes + 10, 'y'));
    EXPECT_LE(cut.bufferedBytes(), net::TOWPSocket::kMaxMessageBytes);
    // The oversized message still has no terminator; more of it still keeps the buffer within the
    // limit.
    cut.MP_kiriwake(QByteArray(5000, 'y') + "\n");
    EXPECT_LE(cut.bufferedBytes(), net::TOWPSocket::kMaxMessageBytes);
    // The first "\n" ends the oversized y message, which is skipped (count 1). Next come "two",
    // then an MSSN of limit-plus-four bytes that is also skipped (count 2), then "three".
    cut.MP_kiriwake("\nMSSNtwo\n\nMSSN" + QByteArray(net::TOWPSocket::kMaxMessageBytes, 'z') + "\n\nMSSNthree\n\n");
    EXPECT_EQ(cutLog.events.filter(QStringLiteral("MSSN(")),
              (QStringList{QStringLiteral("MSSN(one)"), QStringLiteral("MSSN(two)"), QStringLiteral("MSSN(three)")}));
    EXPECT_EQ(cut.skippedMessages(), 2);
    EXPECT_EQ(cut.bufferedBytes(), 0);
}

TEST_F(LoungeConnection, BytesThatArriveWhileAHandlerWaitsAreHandledWithoutMoreTraffic)
{
    // Bytes that reach the socket while a handler runs a nested event loop must still be handled
    // after that handler returns, even if no further data arrives.
    logIn();
    // The first message's handler runs a nested event loop, as a modal box
    // would; the server sends the second one meanwhile and then nothing more.
    bool waited = false;
    log.hook = [&](const QString &event) {
        // The flag keeps this to the first message, so the nested loop runs once.
        if (event == QStringLiteral("MSSN(first)") && !waited) {
            waited = true;
            server.sendRaw(0, "MSSNsecond\n\nMSSNthird\n\n");
            // A failed ASSERT here leaves only the lambda; the outer wait then times out and fails
            // the test.
            ASSERT_TRUE(testing_support::drainEvents());
        }
    };
    server.sendRaw(0, "MSSNfirst\n\n");
    // first must come before second and third, even though those bytes arrived while first was
    // still being handled.
    ASSERT_TRUE(waitFor([&] { return log.count("MSSN") == 3; }));
    EXPECT_EQ(
        log.events.filter(QStringLiteral("MSSN(")),
        (QStringList{QStringLiteral("MSSN(first)"), QStringLiteral("MSSN(second)"), QStringLiteral("MSSN(third)")}));
}

// One row per server message: the events it raises in order, and a field
// the message writes, checked as the first event arrives.
TEST(LoungeDispatch, EveryCodeWritesItsFieldsThenRaisesItsEventsInOrder)
{
    // Each row runs on a fresh, unconnected socket. MP_MainTask takes one message without its
    // terminator.
    testing_support::FakeServices fakes;
    struct Row {
        QByteArray message;
        QStringList events;
        std::function<QString(const net::TOWPSocket &)> field;
        QString fieldValue;
    };
    // These read the ids the message should have set, formatted so they can be compared as text;
    // ids gives "server/client".
    auto sid = [](const net::TOWPSocket &s) { return QString::number(s.p_ServerID); };
    auto ids = [](const net::TOWPSocket &s) {
        return QString::number(s.p_ServerID) + "/" + QString::number(s.p_ClientID);
    };
    auto cid = [](const net::TOWPSocket &s) { return QString::number(s.p_ClientID); };
    // Events come in two orders: for MSDD, MSLI, MSLO, MSDR, MSSI and MSSO the specific event
    // comes first, and for the rest DataAvailable comes first. Number parsing shown here: "0042"
    // gives 42, "9x" gives 9, and the first MSOC character with code 7 gives 7, or 0 when the
    // message is empty. MSMN drops \x01 and \r, MSSN drops the tab, and MSN0 and MSN1 send fixed
    // text as DataAvailable's body in place of their own.
    const std::vector<Row> rows = {
        {"MSOK3\t17", {"DataAvailable(MSOK,3\t17)", "MSOK(3,17,0,)"}, ids, "3/17"},
        {"MSOK4\t5\t8201\tx\ty", {"DataAvailable(MSOK,4\t5\t8201\tx\ty)", "MSOK(4,5,8201,x)"}, ids, "4/5"},
        {"MSDDTSM\x02"
         "a",
         {"MSDD(TSM\x02"
          "a)",
          "DataAvailable(MSDD,TSM\x02"
          "a)"},
         {},
         {}},
        {"MSLI1\t2", {"MSLI(1,2,,,)", "DataAvailable(MSLI,1\t2)"}, {}, {}},
        {"MSLO4\t5\tbob", {"MSLO(4,5,bob)", "DataAvailable(MSLO,4\t5\tbob)"}, {}, {}},
        {"MSDAd", {"DataAvailable(MSDA,d)", "MSDA(d)"}, {}, {}},
        {"MSMM1\t5\t\x01\tn\t000000000",
         {"DataAvailable(MSMM,1\t5\t\x01\tn\t000000000)", "MSMM(1\t5\t\x01\tn\t000000000)"},
         [](const net::TOWPSocket &s) { return s.p_ClientMemberList; },
         "1\t5\t\x01\tn\t000000000"},
        {"MSOC\x07rest", {"DataAvailable(MSOC,\x07rest)", "MSOC(7,rest)"}, {}, {}},
        {"MSOC", {"DataAvailable(MSOC,)", "MSOC(0,)"}, {}, {}},
        {"MSMNab\x01\rc",
         {"DataAvailable(MSMN,ab\x01\rc)", "MSMN(abc)"},
         [](const net::TOWPSocket &s) { return s.p_MemberName; },
         "abc"},
        {"MSMRr", {"DataAvailable(MSMR,r)", "MSMR(r)"}, {}, {}},
        {"MSARa", {"DataAvailable(MSAR,a)", "MSAR(a)"}, {}, {}},
        {"MSDRd", {"MSDR(d)", "DataAvailable(MSDR,d)"}, {}, {}},
        {"MSNR0042", {"DataAvailable(MSNR,42)", "MSNR(42)"}, sid, "42"},
        {"MSSIi", {"MSSI(i)", "DataAvailable(MSSI,i)"}, {}, {}},
        {"MSSOo", {"MSSO(o)", "DataAvailable(MSSO,o)"}, {}, {}},
        {"MSSCc", {"DataAvailable(MSSC,c)", "MSSC(c)"}, {}, {}},
        {"MSCCc", {"DataAvailable(MSCC,c)", "MSCC(c)"}, {}, {}},
        {"MSLCl", {"DataAvailable(MSLC,l)", "MSLC(l)"}, {}, {}},
        {"MSRA127.0.0.1",
         {"DataAvailable(MSRA,127.0.0.1)", "MSRA(127.0.0.1)"},
         [](const net::TOWPSocket &s) { return s.p_remoteIP; },
         "127.0.0.1"},
        {"MSCL255000000",
         {"DataAvailable(MSCL,255000000)", "MSCL(255000000)"},
         [](const net::TOWPSocket &s) { return s.p_MemberColor; },
         "255000000"},
        {"MSSNlounge\t1",
         {"DataAvailable(MSSN,lounge\t1)", "MSSN(lounge1)"},
         [](const net::TOWPSocket &s) { return s.p_ServerName; },
         "lounge1"},
        {"MSCN9x", {"DataAvailable(MSCN,9x)", "MSCN(9)"}, cid, "9"},
        {"MSBAb", {"DataAvailable(MSBA,b)", "MSBA(b)"}, {}, {}},
        {"MSN0", {"DataAvailable(MSN0,バージョンエラー)", "MSN0()"}, {}, {}},
        {"MSN1ignored", {"DataAvailable(MSN1,プロトコルエラー)", "MSN1()"}, {}, {}},
        // Not ours: unknown, short, lower case, or starting with a line feed.
        {"MSXXa", {}, {}, {}},
        {"MS", {}, {}, {}},
        {"msok1\t2", {}, {}, {}},
        {"\nMSOK1\t2", {}, {}, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.message.toStdString());
        net::TOWPSocket sock;
        EventLog log(sock);
        QString seen;
        // The field is read at the first event only, which shows it was written before any event
        // was raised.
        log.hook = [&](const QString &) {
            // A default QString is null, so this is true until the first read.
            if (r.field && seen.isNull())
                seen = r.field(sock);
        };
        sock.MP_MainTask(r.message);
        EXPECT_EQ(log.events, r.events);
        if (r.field) {
            EXPECT_EQ(seen, r.fieldValue);
        }
    }
    // None of these messages opens a box.
    EXPECT_TRUE(fakes.presenter->shown.empty());
}

TEST(LoungeDispatch, AFailingHandlerStopsOnlyItsOwnMessage)
{
    testing_support::FakeServices fakes;
    net::TOWPSocket sock;
    EventLog log(sock);
    // Throwing for "bad" messages proves the guard isolates them. Their log entries stay, because
    // appending comes before the hook, but their DataAvailable is never raised.
    log.hook = [](const QString &e) {
        if (e.startsWith(QLatin1String("MSDD(bad")))
            throw core::errors::NilObjectException("handler");
    };
    sock.MP_kiriwake("MSDDbad\n\nMSDDgood\n\nMSDDbad again\n\n");
    // The message after a failed one is still raised, so one failure does not stop the rest of the
    // bytes.
    EXPECT_EQ(log.events, (QStringList{"MSDD(bad)", "MSDD(good)", "DataAvailable(MSDD,good)", "MSDD(bad again)"}));
    // The box opens from the event loop once the bytes are handled, once
    // for the same place.
    EXPECT_TRUE(fakes.presenter->shown.empty());
    // Two failures from the same place lead to one box, and it opens only once the event loop
    // runs.
    ASSERT_TRUE(testing_support::drainEvents());
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    EXPECT_EQ(fakes.presenter->shown[0].box.message, QStringLiteral("TOWP MP_MainTask error"));
}

// A handler may group the work of one read (the lounge log lays a burst
// out once): every message a read completes comes between its two events,
// a failing handler included, and a message completed by the next read
// belongs to that read.
TEST(LoungeDispatch, EveryMessageOfAReadComesBetweenTheReadsBeginAndEnd)
{
    testing_support::FakeServices fakes;
    net::TOWPSocket sock;
    QStringList seen;
    // Each MP_kiriwake call is bracketed by ReadBegins and ReadEnds, even when a handler inside
    // throws.
    QObject::connect(&sock, &net::TOWPSocket::ReadBegins, [&](net::TOWPSocket *) { seen << QStringLiteral("begin"); });
    QObject::connect(&sock, &net::TOWPSocket::ReadEnds, [&](net::TOWPSocket *) { seen << QStringLiteral("end"); });
    // This handler uses guardHandler directly, as EventLog does, so the throw on "bad" is caught
    // per message.
    QObject::connect(&sock, &net::TOWPSocket::MSDD, [&](net::TOWPSocket *, const QString &data) {
        sock.guardHandler([&] {
            seen << data;
            if (data == QLatin1String("bad"))
                throw core::errors::NilObjectException("handler");
        });
    });
    // "MSDDc" has no terminator, so it stays buffered and belongs to the next read.
    sock.MP_kiriwake("MSDDa\n\nMSDDbad\n\nMSDDb\n\nMSDDc");
    EXPECT_EQ(seen, (QStringList{"begin", "a", "bad", "b", "end"}));
    seen.clear();
    // The terminator alone completes "c", which is raised inside this second read's bracket.
    sock.MP_kiriwake("\n\n");
    EXPECT_EQ(seen, (QStringList{"begin", "c", "end"}));
}

TEST_F(LoungeConnection, KeepAliveAndUnknownMessagesRaiseNothing)
{
    logIn();
    // Keep-alive "P", "Pxyz", unknown or short codes, and an MSOK that starts with a third line
    // feed all raise nothing; only the two MSSN messages get through.
    server.sendRaw(0, "P\n\nPxyz\n\nMSXX1\n\nMS\n\nMSSNa\n\n\nMSOK1\t2\n\nMSSNlast\n\n");
    ASSERT_TRUE(waitFor([&] { return log.count("MSSN") == 2; }));
    EXPECT_EQ(log.events, (QStringList{"DataAvailable(MSSN,a)", "MSSN(a)", "DataAvailable(MSSN,last)", "MSSN(last)"}));
}

TEST(LoungeReconnect, ErrorOneOhOneRetriesEightTimesThenGivesUpAndResets)
{
    testing_support::FakeServices fakes;
    // A port nobody listens on: every attempt is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    net::TOWPSocket sock;
    // A new socket has ids 0; after a reset they are -1.
    EXPECT_EQ(sock.p_ServerID, 0);
    EXPECT_EQ(sock.p_ClientID, 0);
    EventLog log(sock);
    int countAtError = -1;
    QString recordAtError;
    // Read from inside the Error handler, so these values show the state before the reset that
    // follows the event.
    QObject::connect(&sock, &net::TOWPSocket::Error, &sock, [&](net::TOWPSocket *s, std::int32_t) {
        countAtError = s->connectCount();
        recordAtError = s->p_AppName;
    });
    sock.MP_Start(QStringLiteral("ffff"), kRecord, QString(), 0, 0,
                  QStringLiteral("x:127.0.0.1:") + QString::number(port));
    ASSERT_TRUE(waitFor([&] { return log.count("Error") == 1; }));
    EXPECT_EQ(log.events, (QStringList{"LinkError()", "Error(101)"}));
    // 9 = the first attempt plus the eight retries the test name gives.
    EXPECT_EQ(countAtError, 9);
    EXPECT_EQ(recordAtError, kRecord);
    // The reset.
    EXPECT_EQ(sock.connectCount(), 0);
    EXPECT_FALSE(sock.startCheck());
    EXPECT_FALSE(sock.Connectioncheck);
    EXPECT_EQ(sock.p_ServerID, -1);
    EXPECT_EQ(sock.p_ClientID, -1);
    EXPECT_TRUE(sock.p_AppName.isEmpty());
    EXPECT_TRUE(sock.p_CreatorCode.isEmpty());
    // Draining the event loop brings no further events, so no attempt is made after giving up.
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(log.events.size(), 2);
}

TEST_F(LoungeConnection, ALocalDisconnectIsReportedOnceAfterWhatWasWrittenLeft)
{
    logIn();
    bool checkAtError = false;
    QString nameAtError;
    // During Error the socket still reports itself connected and keeps its creator code; both are
    // cleared after that.
    QObject::connect(&sock, &net::TOWPSocket::Error, &sock, [&](net::TOWPSocket *s, std::int32_t) {
        checkAtError = s->Connectioncheck;
        nameAtError = s->p_CreatorCode;
    });
    sock.MP_MCDD(QStringLiteral("TSEend"));
    sock.MP_Disconnect();
    // Written after the disconnect, this message never reaches the server; the last thing it
    // received is the MCDD sent before.
    sock.MP_MCDD(QStringLiteral("TSEtoo late"));
    ASSERT_TRUE(waitFor([&] { return log.count("Error") == 1; }));
    EXPECT_EQ(log.events.last(), QStringLiteral("Error(104)"));
    EXPECT_TRUE(checkAtError);
    EXPECT_EQ(nameAtError, QStringLiteral("ffff"));
    EXPECT_FALSE(sock.Connectioncheck);
    EXPECT_EQ(sock.p_ServerID, -1);
    ASSERT_TRUE(waitFor([&] { return !server.client(0).socket; }));
    EXPECT_EQ(server.client(0).received.last(), "MCDDffffTSEend");
    // No second Error arrives later from the event loop.
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(log.count("Error"), 1);
}

TEST_F(LoungeConnection, ARemoteDisconnectIsReportedOnce)
{
    logIn();
    // The server closing its end gives code 102, which differs from a local disconnect (104).
    server.cutOff(0);
    ASSERT_TRUE(waitFor([&] { return log.count("Error") == 1; }));
    EXPECT_EQ(log.events, QStringList{QStringLiteral("Error(102)")});
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(log.events.size(), 1);
    // Here the count is 0 and no retry is made, unlike after a refused connect.
    EXPECT_EQ(sock.connectCount(), 0);
}

TEST(LoungeServerEntry, HostAndPortComeFromTheEntry)
{
    struct Row {
        QString entry, host;
        int port;
    };
    // The entry is "name:host:port". The port falls back to 8200 when it is missing, empty, 0, not
    // a number or too large (99999). With no colon at all the host is empty.
    for (const Row &r : std::vector<Row>{{"main:lounge.example:8300", "lounge.example", 8300},
                                         {"main:lounge.example", "lounge.example", 8200},
                                         {"main:lounge.example:", "lounge.example", 8200},
                                         {"main:lounge.example:0", "lounge.example", 8200},
                                         {"main:lounge.example:abc", "lounge.example", 8200},
                                         {"main:lounge.example:99999", "lounge.example", 8200},
                                         {"nocolon", "", 8200}}) {
        const auto e = net::TOWPSocket::parseServerEntry(r.entry);
        EXPECT_EQ(e.host, r.host) << r.entry.toStdString();
        EXPECT_EQ(e.port, r.port) << r.entry.toStdString();
    }
}

} // namespace
