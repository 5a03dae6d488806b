#pragma once
// The real main window logged in to the scripted lounge with a second client
// (the match tests' client, "ben") beside it: the log-in every test of the
// window against a peer starts from.

#include "mainwindow/window_fixture.h"
#include "match/match_client.h"
#include "support/session_access.h"
#include "support/wait.h"

namespace testing_support {

class PeerWindowTest : public mwtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        core::Preference &p = core::myGlobal::Pref();
        p.AppID = QStringLiteral("R-W");
        p.TimeLimit = 600;
    }

    static bool windowLoggedIn(mainwindow::MainWindow &w)
    {
        return w.loungeConnected() && !w.session().p_JibunID.isEmpty();
    }

    // Logs the window in (again) and, the first time, the peer too; true once
    // both are in and the window lists them both.
    bool logIn(mainwindow::MainWindow &w)
    {
        testing_support::session(w).p_HandleName = QStringLiteral("tester");
        const QString record = QStringLiteral("tester\x03R-W\x03MacOSX\x03") + QString(32, u'a') +
                               QStringLiteral("\x03T20261214B");
        w.TOWPSocket1()->MP_Start(QStringLiteral("ffff"), record, QString(), 0, 0, lounge.server.entry());
        if (!waitFor([&] { return windowLoggedIn(w); }))
            return false;
        if (peer.jibunId.isEmpty())
            peer.login(lounge.server.entry());
        return waitFor([&] { return !peer.jibunId.isEmpty() && w.p_Member.rowCount() >= 2; });
    }

    // The window, opened and logged in with the peer.
    mainwindow::MainWindow &loggedIn()
    {
        mainwindow::MainWindow &w = open();
        EXPECT_TRUE(logIn(w));
        return w;
    }

    mwtest::Lounge lounge;
    matchtest::MatchClient peer{QStringLiteral("ben"), QStringLiteral("R-B")};
};

} // namespace testing_support
