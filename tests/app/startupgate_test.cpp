#include "app/aboutwindow.h"
#include "app/app.h"
#include "app/startupgate.h"
#include "core/global.h"
#include "core/seams.h"
#include "support/fake_shell_host.h"
#include "support/fakes.h"
#include "support/version_server.h"

#include <QApplication>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

using testing_support::FakeServices;
using testing_support::ScopedFakeHost;
using testing_support::VersionServer;
using testing_support::waitFor;

namespace {

struct Flags {
    bool ended, read, allowed;
};

class Gate : public ::testing::Test {
protected:
    Gate()
    {
        gate.openMainWindow = [this] {
            ++opened;
            aboutOpenWhenMainOpened = app::applemenu::existing() != nullptr;
        };
        gate.quit = [this](int code) { quitCodes.push_back(code); };
        about = app::applemenu::instance();
        about->p_OpenCheck = true;
        gate.start();
    }
    ~Gate() override
    {
        if (app::applemenu *w = app::applemenu::existing())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void set(Flags f)
    {
        about->p_VerUpCompCheck = f.ended;
        about->p_ServerListReadCheck = f.read;
        about->p_KidouOK = f.allowed;
    }

    FakeServices fakes;
    app::StartupTimer gate;
    QPointer<app::applemenu> about;
    int opened = 0;
    bool aboutOpenWhenMainOpened = true;
    std::vector<int> quitCodes;
};

TEST_F(Gate, IsARepeatingTwoSecondTimer)
{
    EXPECT_EQ(gate.interval(), 2000);
    EXPECT_FALSE(gate.isSingleShot());
    EXPECT_TRUE(gate.isActive());
    EXPECT_EQ(gate.p_Count, 0);
}

TEST_F(Gate, OpensAtFirstTickAfterAnAllowingAnswer)
{
    set({true, true, true});
    gate.Event_Action();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(aboutOpenWhenMainOpened); // the About window closes first
    EXPECT_TRUE(about.isNull() || !about->isVisible());
    EXPECT_FALSE(gate.isActive());
    EXPECT_TRUE(quitCodes.empty());
    EXPECT_EQ(gate.p_Count, 0);
}

TEST_F(Gate, CountsUntilBothCompletionFlagsAreSet)
{
    const Flags incomplete[] = {{false, false, false}, {true, false, false}, {false, true, true}, {true, false, true}};
    for (const Flags &f : incomplete) {
        set(f);
        gate.Event_Action();
    }
    EXPECT_EQ(gate.p_Count, 4);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(quitCodes.empty());
    EXPECT_TRUE(gate.isActive());
    set({true, true, true});
    gate.Event_Action();
    EXPECT_EQ(opened, 1);
}

TEST_F(Gate, QuitsAfterARefusingAnswer)
{
    gate.Event_Action();
    set({true, true, false});
    gate.Event_Action();
    EXPECT_EQ(quitCodes, std::vector<int>{0});
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(gate.isActive());
}

TEST_F(Gate, OpensAtSeventhTickWithoutAnswerAndOverrulesLateRefusal)
{
    for (int i = 0; i < 6; ++i)
        gate.Event_Action();
    EXPECT_EQ(gate.p_Count, 6);
    EXPECT_EQ(opened, 0);
    // A refusal completed between the sixth and the seventh tick.
    set({true, true, false});
    gate.Event_Action();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(quitCodes.empty());
    EXPECT_FALSE(gate.isActive());
    EXPECT_EQ(gate.p_Count, 6);
}

// The About window closing on the way to the main window must not end the run.
TEST(GateRun, ProgramKeepsRunningAfterTheAboutWindowCloses)
{
    FakeServices fakes;
    QApplication::setQuitOnLastWindowClosed(true);
    QWidget mainWindow;
    app::StartupTimer gate;
    // The main window comes up a moment after the About window has gone.
    gate.openMainWindow = [&] { QTimer::singleShot(0, &mainWindow, [&] { mainWindow.show(); }); };
    gate.quit = [](int code) { QCoreApplication::exit(code); };
    app::applemenu *about = app::applemenu::instance();
    about->p_OpenCheck = true;
    about->p_VerUpCompCheck = about->p_ServerListReadCheck = about->p_KidouOK = true;
    ASSERT_TRUE(about->isVisible());
    QTimer::singleShot(0, &gate, [&] { gate.Event_Action(); });
    // The run ends here once the main window is up and the hold's release
    // (queued before) has had its pass; a run that quits on its own ends
    // with 0 first. A fixed time would race the queued show on a loaded
    // machine.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, qApp, [&] {
        if (!mainWindow.isVisible())
            return;
        poll.stop();
        QTimer::singleShot(100, qApp, [] { QCoreApplication::exit(7); });
    });
    poll.start(5);
    QTimer::singleShot(60000, qApp, [] { QCoreApplication::exit(8); }); // never up
    EXPECT_EQ(QApplication::exec(), 7);
    EXPECT_EQ(app::applemenu::existing(), nullptr);
    EXPECT_TRUE(mainWindow.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A notice (or any parentless box) answered during the start-up screen is the
// last counted window when it closes: the run must still reach the main window.
TEST(GateRun, ParentlessBoxClosedBeforeFirstTickDoesNotEndTheRun)
{
    FakeServices fakes;
    QApplication::setQuitOnLastWindowClosed(true);
    QWidget mainWindow;
    auto *gate = new app::StartupTimer;
    gate->openMainWindow = [&] { mainWindow.show(); };
    gate->quit = [](int code) { QCoreApplication::exit(code); };
    app::applemenu *about = app::applemenu::instance();
    about->p_OpenCheck = true;
    about->p_VerUpCompCheck = about->p_ServerListReadCheck = about->p_KidouOK = true;
    gate->start();

    QWidget notice;
    QTimer::singleShot(0, &notice, [&] { notice.show(); });
    QTimer::singleShot(20, &notice, [&] { notice.close(); });
    QTimer::singleShot(100, gate, [gate] { gate->Event_Action(); });
    QTimer::singleShot(300, qApp, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 7);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_FALSE(gate->isActive());
    delete gate;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A refusal still ends the run through the gate's own quit.
TEST(GateRun, RefusalEndsTheRunWhileTheHoldIsOn)
{
    FakeServices fakes;
    QApplication::setQuitOnLastWindowClosed(true);
    app::StartupTimer gate;
    gate.quit = [](int code) { QCoreApplication::exit(code); };
    app::applemenu *about = app::applemenu::instance();
    about->p_OpenCheck = true;
    about->p_VerUpCompCheck = about->p_ServerListReadCheck = true;
    about->p_KidouOK = false;
    QTimer::singleShot(0, &gate, [&] { gate.Event_Action(); });
    QTimer::singleShot(1000, qApp, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 0);
    about->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The start-up sequence as the program runs it, against a version file that
// allows the start.
TEST(StartUp, OpenShowsStartScreenRunsCheckAndStartsGate)
{
    FakeServices fakes;
    ScopedFakeHost host;
    host->windowExists = false;
    VersionServer server;
    server.pieces = {VersionServer::httpReply("QVO2101\nA:h:8200\n")};
    fakes.current().site.makerPort = server.port();
    core::myGlobal::g_ServerList().clear();

    app::App app;
    std::vector<int> quits;
    app.setQuit([&](int c) { quits.push_back(c); });
    app.Event_Open();
    ASSERT_TRUE(core::myGlobal::hasPref());
    app::applemenu *about = app::applemenu::existing();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->p_OpenCheck);
    EXPECT_EQ(about->statusText(), QStringLiteral("最新版をチェックしています"));
    ASSERT_NE(app.OpenTimer(), nullptr);
    EXPECT_TRUE(app.OpenTimer()->isActive());
    EXPECT_EQ(app.OpenTimer()->interval(), 2000);

    ASSERT_TRUE(waitFor([about] { return about->p_VerUpCompCheck && about->p_ServerListReadCheck; }));
    app.OpenTimer()->Event_Action();
    EXPECT_EQ(host->windowsMade, 1);
    EXPECT_TRUE(host->mainWindow()->isVisible());
    EXPECT_EQ(app::applemenu::existing(), nullptr);
    EXPECT_FALSE(app.OpenTimer()->isActive());
    EXPECT_TRUE(quits.empty());
    EXPECT_EQ(core::myGlobal::g_ServerList(), QStringList{"A:h:8200"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::myGlobal::releaseAll();
}

// With no maker host set (the built-in placeholder) the start asks no one:
// the check is complete at once, no connection is begun, and the gate's
// first tick opens the main window with the server list untouched.
TEST(StartUp, WithNoMakerHostTheFirstTickOpensTheMainWindow)
{
    FakeServices fakes;
    ScopedFakeHost host;
    host->windowExists = false;
    fakes.current().site.makerHost = core::seams::SiteSettings::builtIn().makerHost;
    ASSERT_FALSE(fakes.current().site.hasMakerHost());
    core::myGlobal::g_ServerList().clear();

    app::App app;
    std::vector<int> quits;
    app.setQuit([&](int c) { quits.push_back(c); });
    app.Event_Open();
    app::applemenu *about = app::applemenu::existing();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->p_OpenCheck);
    EXPECT_NE(about->statusText(), QStringLiteral("最新版をチェックしています"));
    EXPECT_TRUE(about->p_VerUpCompCheck);
    EXPECT_TRUE(about->p_ServerListReadCheck);
    EXPECT_TRUE(about->p_KidouOK);
    EXPECT_EQ(about->VerUpCheckSocket()->state(), QAbstractSocket::UnconnectedState);
    ASSERT_NE(app.OpenTimer(), nullptr);
    EXPECT_TRUE(app.OpenTimer()->isActive());

    app.OpenTimer()->Event_Action();
    EXPECT_EQ(app.OpenTimer()->p_Count, 0);
    EXPECT_EQ(host->windowsMade, 1);
    EXPECT_TRUE(host->mainWindow()->isVisible());
    EXPECT_EQ(app::applemenu::existing(), nullptr);
    EXPECT_TRUE(quits.empty());
    EXPECT_TRUE(core::myGlobal::g_ServerList().isEmpty());
    EXPECT_TRUE(fakes.presenter->shown.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::myGlobal::releaseAll();
}

} // namespace
