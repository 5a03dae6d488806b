/*
 * Checks how App::Event_UnhandledException reports an error that escaped. It shows one box with no
 * icon and only an OK button, naming the exception's kind or, for kinds outside its table, a fixed
 * message. Through the fake host, it also checks whether the report leaves a match and cuts the
 * line. The fixture routes the unhandled handler to the app, so errors escaping guard() arrive by
 * the same path, and it restores an empty handler afterwards.
 */
#include "app/app.h"
#include "core/errors.h"
#include "support/fake_shell_host.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

using namespace core::errors;
using testing_support::FakeServices;
using testing_support::ScopedFakeHost;

namespace {

// Is a KeyNotFoundException and an OutOfBoundsException at once. The box names
// KeyNotFoundException, the kind of the two that the report checks first.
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
    // IOException and a plain std::runtime_error fall outside the table and both get the fixed
    // message.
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
    // A thrown int is no std::exception, yet it still reaches the report, as an unknown error.
    guard([] { throw 42; });
    EXPECT_EQ(boxes(), (QStringList{"OutOfBoundsException", QStringLiteral("不明なエラーです。作者に報告して下さい")}));
}

// Whether a match is on and the line is live is the match flow's question
// (its tests pin the message); the report asks it, and cuts the line only
// after a match was left.
TEST_F(ErrorReport, AMatchLeftIsFollowedByTheDisconnect)
{
    // Connected with a match on: the match is left first, and only then is the line cut.
    host->connected = true;
    host->matchOn = true;
    EXPECT_TRUE(app.Event_UnhandledException(NilObjectException()));
    ASSERT_EQ(host->sent.size(), 2u);
    EXPECT_EQ(host->sent[0].kind, "leave match");
    EXPECT_EQ(host->sent[1].kind, "disconnect");
    EXPECT_EQ(boxes(), QStringList{"NilObjectException"});
}

TEST_F(ErrorReport, WithNoMatchToLeaveTheLineStays)
{
    host->connected = true;
    // Leave match is still sent; with no match to leave, no disconnect follows.
    host->matchOn = false;
    app.Event_UnhandledException(NilObjectException());
    ASSERT_EQ(host->sent.size(), 1u);
    EXPECT_EQ(host->sent[0].kind, "leave match");
    EXPECT_TRUE(host->connected);
    EXPECT_EQ(boxes(), QStringList{"NilObjectException"});
}

TEST_F(ErrorReport, BeforeTheMainWindowExistsOnlyTheBoxIsShown)
{
    // With no main window, nothing is sent to the host and no window is made.
    host->windowExists = false;
    host->connected = true; // would matter only for an existing window
    host->matchOn = true;
    app.Event_UnhandledException(NilObjectException());
    EXPECT_TRUE(host->sent.empty());
    EXPECT_EQ(host->windowsMade, 0);
    EXPECT_EQ(boxes(), QStringList{"NilObjectException"});
}

} // namespace
