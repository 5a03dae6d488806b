/*
 * Tests the version check that the About window runs against a local VersionServer. They cover the
 * request it sends, the start, notice, dialog or silent outcome chosen from the first line of the
 * body, how server entries are appended, and when a reply counts as whole: by Content-Length, by
 * the connection ending, or by the size cap. The last two tests call the pure helpers
 * contentLength, replyComplete, parse and leadingNumber directly. The fixture points the maker
 * port at the test's own server and clears the global list before each test, and it tears the
 * window and globals down afterwards.
 */
#include "app/aboutwindow.h"
#include "app/versioncheck.h"
#include "core/global.h"
#include "support/fakes.h"
#include "support/version_server.h"
#include "support/wait.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

using testing_support::FakeServices;
using testing_support::VersionServer;
using testing_support::waitFor;

namespace {

class VersionCheck : public ::testing::Test {
protected:
    // Each test's server listens on its own free port. The list is cleared because entries are
    // appended to whatever it already holds.
    void SetUp() override
    {
        fakes.current().site.makerPort = server.port();
        core::myGlobal::g_ServerList().clear();
    }
    // Closing the window ends its connection. Flushing deferred deletes removes the window before
    // the next test, so instance() builds a fresh one, and releaseAll drops globals such as the
    // message timer.
    void TearDown() override
    {
        if (app::applemenu *w = app::applemenu::existing())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core::myGlobal::releaseAll();
    }
    // Runs a check against the server and waits until its connection is over.
    app::applemenu *check()
    {
        app::applemenu *w = app::applemenu::instance();
        w->MP_VerUpCheck();
        // p_VerUpCompCheck is set when the connection ends even if nothing was read, so this also
        // returns after failed connections. EXPECT rather than ASSERT lets the window still be
        // returned.
        EXPECT_TRUE(waitFor([w] { return w->p_VerUpCompCheck; }));
        return w;
    }
    void reply(const QByteArray &body) { server.pieces = {VersionServer::httpReply(body)}; }

    FakeServices fakes;
    VersionServer server;
};

TEST_F(VersionCheck, SendsExactRequestAndAllowsCurrentVersion)
{
    reply("QVO2101\n");
    app::applemenu *w = check();
    ASSERT_EQ(server.requests.size(), 1);
    // HTTP/1.0 with a Host header equal to the maker host, here 127.0.0.1.
    EXPECT_EQ(server.requests[0], QByteArray("GET /qvover.txt HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_TRUE(w->p_ServerListReadCheck);
    EXPECT_TRUE(w->p_KidouOK);
    // p_VerStr is the three characters after QVO. For "QVO2101" that is "210"; the byte after it
    // is not part of it.
    EXPECT_EQ(w->p_VerStr, "210");
    EXPECT_EQ(w->statusText(), QStringLiteral("初期化中"));
    EXPECT_TRUE(fakes.presenter->shown.empty());
    // A current version arms no message timer.
    EXPECT_EQ(core::myGlobal::g_MsgTimer(), nullptr);
}

TEST_F(VersionCheck, DecisionTable)
{
    enum Outcome { Start, Notice, Dialog, Silent };
    struct Case {
        const char *body;
        Outcome outcome;
    };
    // Expected outcomes: "QVO2101" (210) and "QVO2091" start, and "QVO2111" gives a notice yet
    // still allows the start. "QVO2110", "QVO211" with no byte after, "QVO2201" and "QVO3001" give
    // the dialog. "QVOabc1" starts because leadingNumber("abc") is 0. Bodies that do not begin
    // with QVO at byte 0, such as a leading space or a BOM, stay silent.
    const Case cases[] = {
        {"QVO2101", Start},  {"QVO2091", Start},   {"QVO2111", Notice},
        {"QVO2110", Dialog}, {"QVO211", Dialog},   {"QVO2201", Dialog},
        {"QVO3001", Dialog}, {"QVOabc1", Start},   {"<html>Not Found</html>", Silent},
        {"", Silent},        {" QVO2101", Silent}, {"\xEF\xBB\xBFQVO2101", Silent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        // Releasing the globals each round keeps one Notice case's message timer from showing up
        // in the next case's g_MsgTimer check.
        core::myGlobal::releaseAll();
        fakes.presenter->shown.clear();
        fakes.desktop->opened.clear();
        // Every body carries one entry, so the list size tells the Silent cases (no entry kept)
        // apart from the rest.
        reply(QByteArray(c.body) + "\nLabel:host:8200\n");
        app::applemenu *w = check();
        EXPECT_TRUE(w->p_ServerListReadCheck);
        EXPECT_EQ(w->p_KidouOK, c.outcome == Start || c.outcome == Notice);
        EXPECT_EQ(core::myGlobal::g_ServerList().size(), c.outcome == Silent ? 0 : 1);
        // The notice's box comes from a timer that a loaded machine may
        // already have fired: shown now either way, and counted by its text.
        testing_support::showDeferredBox();
        if (c.outcome == Dialog) {
            ASSERT_EQ(fakes.presenter->shown.size(), 1u);
            const core::seams::Box &box = fakes.presenter->shown[0].box;
            EXPECT_EQ(box.icon, core::seams::BoxIcon::Caution);
            EXPECT_EQ(box.message, QStringLiteral("最新版が見つかりました"));
            EXPECT_EQ(box.explanation, QStringLiteral("WEBサイトへアクセスして最新版をダウンロードしてください。"));
            EXPECT_EQ(box.buttons, (QStringList{QStringLiteral("WEBサイトへ"), QStringLiteral("終了")}));
            // The default answer opens the maker's page.
            ASSERT_EQ(fakes.desktop->opened.size(), 1u);
            // The page opened is built from the maker host.
            EXPECT_EQ(fakes.desktop->opened[0], QUrl(QStringLiteral("http://127.0.0.1/")));
        } else if (c.outcome == Notice) {
            EXPECT_EQ(fakes.presenter->shown.size(), 1u);
            EXPECT_EQ(fakes.presenter->countOf(QStringLiteral("最新版が見つかりました")), 1);
        } else {
            EXPECT_TRUE(fakes.presenter->shown.empty());
        }
        // A notice leaves a message timer holding the heading and a sub text that ends with the
        // maker URL.
        if (c.outcome == Notice) {
            ASSERT_NE(core::myGlobal::g_MsgTimer(), nullptr);
            EXPECT_EQ(core::myGlobal::g_MsgTimer()->MsgText, QStringLiteral("最新版が見つかりました"));
            EXPECT_EQ(core::myGlobal::g_MsgTimer()->MsgTextSub,
                      QStringLiteral("エクストラメニューからWEBサイトへアクセスして最新版をダウンロードしてください。"
                                     "http://127.0.0.1/"));
        } else {
            EXPECT_EQ(core::myGlobal::g_MsgTimer(), nullptr);
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(VersionCheck, QuitButtonOfTheUpdateDialogOpensNothing)
{
    // Answer 1 picks the second button, the quit one. Nothing is opened and the start stays
    // refused.
    fakes.presenter->answers = {1};
    reply("QVO2110\n");
    app::applemenu *w = check();
    EXPECT_EQ(fakes.presenter->shown.size(), 1u);
    EXPECT_TRUE(fakes.desktop->opened.empty());
    EXPECT_TRUE(w->p_ServerListReadCheck);
    EXPECT_FALSE(w->p_KidouOK);
}

TEST_F(VersionCheck, ServerListEntriesAppendedInFileOrder)
{
    // The old entry stays first. The bare blank line is skipped and the duplicate A is kept.
    core::myGlobal::g_ServerList() << QStringLiteral("Old:old.example:8200");
    reply("QVO2101\nA:h1:8200\n\nB:h2:8300\nA:h1:8200\n");
    check();
    EXPECT_EQ(core::myGlobal::g_ServerList(),
              (QStringList{"Old:old.example:8200", "A:h1:8200", "B:h2:8300", "A:h1:8200"}));
}

TEST_F(VersionCheck, LineEndsAndBodyEnd)
{
    struct Case {
        const char *body;
        QStringList entries;
        bool allowed;
    };
    const Case cases[] = {
        // CR LF lines: byte 7 is still the flag and each entry keeps its CR.
        {"QVO2111\r\nA:h:1\r\nB:h:2\r\n", {"A:h:1\r", "B:h:2\r"}, true},
        // An empty line written as CR LF CR LF ends the body.
        {"QVO2101\nA:h:1\r\n\r\nB:h:2\n", {"A:h:1"}, true},
        // Only the first line: no entry.
        {"QVO2101", {}, true},
        // Japanese label, kept as sent.
        {"QVO2101\n白鯖:lounge.example:8200\n", {QStringLiteral("白鯖:lounge.example:8200")}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        core::myGlobal::g_ServerList().clear();
        reply(c.body);
        app::applemenu *w = check();
        EXPECT_EQ(core::myGlobal::g_ServerList(), c.entries);
        EXPECT_EQ(w->p_KidouOK, c.allowed);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(VersionCheck, ReplyInPiecesReadsLikeOneReply)
{
    const QByteArray whole = VersionServer::httpReply("QVO2111\nA:h1:8200\nB:h2:8300\n");
    // Cut inside the headers, inside the empty line, inside the magic and inside an entry.
    const int cuts[] = {10, static_cast<int>(whole.indexOf("\r\n\r\n")) + 2, static_cast<int>(whole.indexOf("QVO")) + 2,
                        static_cast<int>(whole.indexOf("h1")) + 1};
    QList<QByteArray> pieces;
    int from = 0;
    for (int cut : cuts) {
        pieces << whole.mid(from, cut - from);
        from = cut;
    }
    pieces << whole.mid(from);
    server.pieces = pieces;
    app::applemenu *w = check();
    // The server sent every piece before the client was done.
    EXPECT_TRUE(server.finished);
    EXPECT_TRUE(w->p_ServerListReadCheck);
    EXPECT_TRUE(w->p_KidouOK);
    EXPECT_EQ(w->p_VerStr, "211");
    EXPECT_EQ(core::myGlobal::g_ServerList(), (QStringList{"A:h1:8200", "B:h2:8300"}));
    // The version is 211 with a last byte of 1, so this is a notice and a timer exists.
    ASSERT_NE(core::myGlobal::g_MsgTimer(), nullptr);
}

TEST_F(VersionCheck, NoConnectionSetsOnlyTheEndFlag)
{
    // A port nobody listens on.
    quint16 closedPort = 0;
    {
        // Listening on port 0 gets a free port, and destroying the probe at the end of the block
        // frees it, so the connection is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    fakes.current().site.makerPort = closedPort;
    app::applemenu *w = check();
    EXPECT_FALSE(w->p_ServerListReadCheck);
    EXPECT_FALSE(w->p_KidouOK);
    // The status stays at the checking text. It changes only once data arrives, as the test at 517
    // shows.
    EXPECT_EQ(w->statusText(), QStringLiteral("最新版をチェックしています"));
    EXPECT_TRUE(core::myGlobal::g_ServerList().isEmpty());
}

TEST_F(VersionCheck, ClosedWithoutDataSetsOnlyTheEndFlag)
{
    // With no pieces, the server closes without sending anything.
    server.pieces.clear();
    app::applemenu *w = check();
    EXPECT_FALSE(w->p_ServerListReadCheck);
    EXPECT_FALSE(w->p_KidouOK);
}

TEST_F(VersionCheck, OpenConnectionWithoutAnswerSetsNothing)
{
    server.pieces.clear();
    server.closeAfterReply = false;
    // check() cannot be used here because the end flag is never set while the connection stays
    // open.
    app::applemenu *w = app::applemenu::instance();
    w->MP_VerUpCheck();
    ASSERT_TRUE(waitFor([this] { return server.finished; }));
    // Pending events are processed so that any flag the client could set has already been set.
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_FALSE(w->p_VerUpCompCheck);
    EXPECT_FALSE(w->p_ServerListReadCheck);
    EXPECT_FALSE(w->p_KidouOK);
    // Closing the window ends its connection, and with it the check.
    QPointer<QTcpSocket> socket = w->VerUpCheckSocket();
    w->close();
    EXPECT_EQ(socket->state(), QAbstractSocket::UnconnectedState);
}

TEST_F(VersionCheck, DataWithoutLengthOrCloseIsReadWhenTheConnectionEnds)
{
    // No Content-Length: only the connection's end says the body is whole.
    server.pieces = {QByteArray("HTTP/1.0 200 OK\r\n\r\nQVO2101\nA:h:1\n")};
    server.closeAfterReply = false;
    app::applemenu *w = app::applemenu::instance();
    w->MP_VerUpCheck();
    // The status changes as soon as data arrives, but parsing waits for the end of the body.
    ASSERT_TRUE(waitFor([w] { return w->statusText() == QStringLiteral("初期化中"); }));
    EXPECT_FALSE(w->p_ServerListReadCheck);
    EXPECT_TRUE(core::myGlobal::g_ServerList().isEmpty());
    // With no Content-Length, ending the connection from the client side is what makes the body
    // whole.
    w->VerUpCheckSocket()->disconnectFromHost();
    ASSERT_TRUE(waitFor([w] { return w->p_VerUpCompCheck; }));
    EXPECT_TRUE(w->p_ServerListReadCheck);
    EXPECT_TRUE(w->p_KidouOK);
    EXPECT_EQ(core::myGlobal::g_ServerList(), QStringList{"A:h:1"});
}

TEST_F(VersionCheck, ReplyWithLengthHeldOpenIsDecidedWhenTheBodyIsWhole)
{
    // A refusing version file whose host keeps the connection open.
    reply("QVO2110\nA:h:1\n");
    server.closeAfterReply = false;
    app::applemenu *w = check();
    EXPECT_TRUE(w->p_ServerListReadCheck);
    EXPECT_FALSE(w->p_KidouOK);
    EXPECT_EQ(fakes.presenter->shown.size(), 1u);
    EXPECT_EQ(core::myGlobal::g_ServerList(), QStringList{"A:h:1"});
    EXPECT_EQ(w->VerUpCheckSocket()->state(), QAbstractSocket::UnconnectedState);
}

TEST_F(VersionCheck, StreamingHostIsDecidedAtTheCap)
{
    // A refusing version file followed by server entries without end, and no
    // Content-Length: what is kept stops at the cap and the refusal is acted on.
    QByteArray lines;
    // Each block is at least 8192 bytes of six-byte lines. Forty blocks, sent 1 ms apart, far
    // exceed the cap.
    while (lines.size() < 8192)
        lines += "B:h:2\n";
    server.pieces = {QByteArray("HTTP/1.0 200 OK\r\n\r\nQVO2200\n")};
    for (int i = 0; i < 40; ++i)
        server.pieces << lines;
    server.pauseMs = 1;
    server.closeAfterReply = false;
    app::applemenu *w = check();
    // The server is still sending when the client stops at the cap and disconnects.
    EXPECT_FALSE(server.finished);
    EXPECT_TRUE(w->p_ServerListReadCheck);
    EXPECT_FALSE(w->p_KidouOK);
    EXPECT_EQ(fakes.presenter->shown.size(), 1u);
    // Each entry's characters plus one for its newline approximate the body bytes kept. The test
    // requires this to fall between half the cap and the cap.
    qsizetype kept = 0;
    for (const QString &entry : core::myGlobal::g_ServerList())
        kept += entry.size() + 1;
    EXPECT_GT(kept, app::versioncheck::kMaxReply / 2);
    EXPECT_LE(kept, app::versioncheck::kMaxReply);
    EXPECT_EQ(w->VerUpCheckSocket()->state(), QAbstractSocket::UnconnectedState);
}

TEST(VersionReply, LengthAndCompleteness)
{
    struct Case {
        QByteArray raw;
        std::optional<qsizetype> length;
        bool complete;
        const char *verStr;
    };
    // A body of exactly kMaxReply bytes with no length counts as complete at the cap.
    const QByteArray big(app::versioncheck::kMaxReply, 'x');
    // The header name matches in any case and the space after the colon is optional. A length of 3
    // cuts the body to "QVO", so verStr is empty. A non-numeric value or a prefixed name gives no
    // length, and the reply is then incomplete. Headers with no blank line yield no body. A
    // partial body "QVO21" still parses to "21".
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 7\r\n\r\nQVO2101", 7, true, "210"},
        {"HTTP/1.0 200 OK\r\ncontent-length:7\r\n\r\nQVO21", 7, false, "21"},
        // Bytes past the given length are not part of the body.
        {"HTTP/1.0 200 OK\r\nCONTENT-LENGTH: 3\r\n\r\nQVO2101", 3, true, ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: x\r\n\r\nQVO2101", std::nullopt, false, "210"},
        {"HTTP/1.0 200 OK\r\nX-Content-Length: 7\r\n\r\nQVO2101", std::nullopt, false, "210"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 7\r\n", std::nullopt, false, ""},
        {"HTTP/1.0 200 OK\r\n\r\n" + big, std::nullopt, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw.left(60).toStdString());
        EXPECT_EQ(app::versioncheck::contentLength(c.raw), c.length);
        EXPECT_EQ(app::versioncheck::replyComplete(c.raw), c.complete);
        EXPECT_EQ(app::versioncheck::parse(c.raw).verStr, QString::fromLatin1(c.verStr));
    }
}

TEST(VersionNumber, LeadingDigits)
{
    // Digits are read up to the first non-digit, and no leading digit gives 0.
    EXPECT_EQ(app::versioncheck::leadingNumber("210"), 210);
    EXPECT_EQ(app::versioncheck::leadingNumber("21"), 21);
    EXPECT_EQ(app::versioncheck::leadingNumber("2a1"), 2);
    EXPECT_EQ(app::versioncheck::leadingNumber("abc"), 0);
    EXPECT_EQ(app::versioncheck::leadingNumber(""), 0);
}

} // namespace
