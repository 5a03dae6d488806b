#include "app/app.h"
#include "core/errors.h"
#include "support/fake_shell_host.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

using namespace core::errors;
using testing_support::FakeServices;
using testing_support::ScopedFakeHost;

namespace {

class Both : public KeyNotFoundException, public OutOfBoundsException {
public:
    Both() : KeyNotFoundException("a"), OutOfBoundsException("b") {}
};

class ErrorReport : public ::testing::Test {
protected:
    ErrorReport()
    {
        setUnhandledHandler([this](const std::exception &e) { app.Event_UnhandledException(e); });
    }
    ~ErrorReport() override { setUnhandledHandler({}); }
    QStringList boxes() const
    {
        QStringList out;
        for (const auto &s : fakes.presenter->shown)
            out << s.box.message;
        return out;
    }

    FakeServices fakes;
    ScopedFakeHost host;
    app::App app;
};

TEST_F(ErrorReport, BoxNamesTheKindInTableOrder)
{
    EXPECT_TRUE(app.Event_UnhandledException(NilObjectException("x")));
    EXPECT_TRUE(app.Event_UnhandledException(static_cast<const KeyNotFoundException &>(Both())));
    EXPECT_TRUE(app.Event_UnhandledException(TypeMismatchException()));
    EXPECT_TRUE(app.Event_UnhandledException(IOException("disk full")));
    EXPECT_TRUE(app.Event_UnhandledException(std::runtime_error("other")));
    EXPECT_EQ(boxes(), (QStringList{"NilObjectException", "KeyNotFoundException", "TypeMismatchException",
                                    QStringLiteral("不明なエラーです。作者に報告して下さい"),
                                    QStringLiteral("不明なエラーです。作者に報告して下さい")}));
    for (const auto &s : fakes.presenter->shown) {
        EXPECT_TRUE(s.box.buttons.isEmpty()); // one OK button
        EXPECT_EQ(s.box.icon, core::seams::BoxIcon::None);
    }
}

TEST_F(ErrorReport, ErrorsEscapingAGuardedHandlerReachTheReport)
{
    guard([] { throw OutOfBoundsException("cell 100"); });
    guard([] { throw 42; });
    EXPECT_EQ(boxes(), (QStringList{"OutOfBoundsException", QStringLiteral("不明なエラーです。作者に報告して下さい")}));
}

TEST_F(ErrorReport, PlayingOnALiveConnectionEndsTheMatchFirst)
{
    host->connected = true;
    host->state = 2;
    EXPECT_TRUE(app.Event_UnhandledException(NilObjectException()));
    ASSERT_EQ(host->sent.size(), 2u);
    EXPECT_EQ(host->sent[0].kind, "data");
    EXPECT_EQ(host->sent[0].text, QStringLiteral("TSE\x02S1\x03S2\x02M01"));
    EXPECT_EQ(host->sent[1].kind, "disconnect");
    EXPECT_EQ(boxes(), QStringList{"NilObjectException"});
}

TEST_F(ErrorReport, OtherStatesSendNothing)
{
    struct Case {
        bool connected;
        int state;
    };
    const Case cases[] = {{true, 0}, {true, 1}, {true, 3}, {false, 2}, {false, 0}};
    for (const Case &c : cases) {
        host->connected = c.connected;
        host->state = c.state;
        app.Event_UnhandledException(NilObjectException());
        EXPECT_TRUE(host->sent.empty()) << c.connected << " " << c.state;
        EXPECT_EQ(host->connected, c.connected);
    }
    EXPECT_EQ(fakes.presenter->shown.size(), std::size(cases));
}

TEST_F(ErrorReport, BeforeTheMainWindowExistsOnlyTheBoxIsShown)
{
    host->windowExists = false;
    host->connected = true; // would matter only for an existing window
    host->state = 2;
    app.Event_UnhandledException(NilObjectException());
    EXPECT_TRUE(host->sent.empty());
    EXPECT_EQ(host->windowsMade, 0);
    EXPECT_EQ(boxes(), QStringList{"NilObjectException"});
}

} // namespace

// The same report on a real lounge connection to the scripted lounge server.
#include "net/towp_socket.h"
#include "support/lounge_server.h"
#include "support/version_server.h"
#include "support/wait.h"

namespace {

class LoopbackHost final : public app::LoungeShellHost {
public:
    net::TOWPSocket socket;
    int state = 2;
    QWidget window;
    QWidget *mainWindow() override { return &window; }
    QWidget *existingMainWindow() override { return &window; }
    int playState() override { return state; }
    QString sessionId() override
    {
        return QStringLiteral("A01\x03"
                              "B02");
    }
    QString ownMemberId() override { return QStringLiteral("A01"); }
    bool computerMode() override { return false; }
    bool loggedIn() override { return true; }
    bool loginToggleDown() override { return true; }
    void showPage(int) override {}
    void setRegistrationName(const QString &) override {}
    void propertyChange(bool) override {}
    void forgetTemporaryName() override {}

protected:
    net::TOWPSocket *lounge() override { return &socket; }
};

TEST(ErrorReportOnTheLounge, SendsTheEndMessageThenDisconnects)
{
    for (int state : {2, 3}) {
        SCOPED_TRACE(state);
        FakeServices fakes;
        testing_support::LoungeServer server;
        ASSERT_TRUE(server.listen());
        auto host = std::make_shared<LoopbackHost>();
        host->state = state;
        auto previous = core::setHost(host);
        host->socket.MP_Start(QStringLiteral("ffff"),
                              QStringLiteral("name\x03R1\x03"
                                             "x\x03"
                                             "y\x03T1"),
                              QString(), 0, 0, server.entry());
        ASSERT_TRUE(
            testing_support::waitFor([&] { return server.loggedInCount() == 1 && host->socket.isConnected(); }));

        app::App app;
        EXPECT_TRUE(app.Event_UnhandledException(NilObjectException()));
        ASSERT_EQ(fakes.presenter->shown.size(), 1u);
        EXPECT_EQ(fakes.presenter->shown[0].box.message, "NilObjectException");
        if (state == 2) {
            ASSERT_TRUE(testing_support::waitFor([&] { return !server.receivedWith(0, "MCDD").isEmpty(); }));
            EXPECT_EQ(server.receivedWith(0, "MCDD"), QList<QByteArray>{QByteArray("MCDDffffTSE\x02"
                                                                                   "A01\x03"
                                                                                   "B02\x02"
                                                                                   "A01")});
            EXPECT_TRUE(testing_support::waitFor([&] { return !server.client(0).socket; }) ||
                        server.client(0).socket->state() != QAbstractSocket::ConnectedState);
            EXPECT_FALSE(host->socket.isConnected());
        } else {
            ASSERT_TRUE(testing_support::drainEvents());
            EXPECT_TRUE(server.receivedWith(0, "MCDD").isEmpty());
            EXPECT_TRUE(host->socket.isConnected());
        }
        core::setHost(previous);
    }
}

} // namespace
