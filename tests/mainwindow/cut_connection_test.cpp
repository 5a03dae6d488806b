// Cut connections: the lounge drops the real main window at random points of
// the log-in, a challenge, a match and the end of a match. Each time the
// window resets (no match timer left running, the board free, no session)
// and can log in again; at the end it plays a whole match on the same
// window. QVO_CUT_ROUNDS repeats the four cuts (default 1).

#include "online_fixture.h"

#include "match/gameendwindow.h"
#include "support/wait.h"

#include <QRandomGenerator>
#include <QTimer>

using mwtest::waitFor;

namespace {

class CutConnectionTest : public mwtest::OnlineWindowTest {
protected:
    // Cuts the window off and waits for its reset.
    void cutAndExpectReset(mainwindow::MainWindow &w, const char *where)
    {
        SCOPED_TRACE(where);
        const int client = windowClient();
        lounge.server.cutOff(client);
        ASSERT_TRUE(waitFor([&] { return !w.loungeConnected() && w.session().p_GamePlayCheck == 0; })) << where;
        // The reset runs from the event loop; give the queued steps their turn.
        ASSERT_TRUE(testing_support::drainEvents());
        expectReset(w);
        EXPECT_TRUE(w.session().p_JibunID.isEmpty());
        EXPECT_EQ(w.PagePanel1()->value(), 1) << "back on the lounge page";
        if (match::GameEndWindow::existing())
            match::GameEndWindow::existing()->PushButton3_Action();
        // The peer, still in the lounge, gives up on the lost session.
        if (peer.playState != 0)
            peer.flow.sessionEnd();
        peer.gameEndCheck = false;
    }

    // Lets what is in flight go on for a seeded number of event-loop passes,
    // so the rounds cut at varied points, counted in steps, not by a clock.
    static void runPasses(int passes)
    {
        for (int i = 0; i < passes; ++i)
            QCoreApplication::processEvents();
    }

    // Cuts the window off when its own message with the tag reaches the server.
    void cutOn(const QByteArray &tag) { cutTag = tag; }

    QByteArray cutTag;
    bool cutDone = false;
};

} // namespace

TEST_F(CutConnectionTest, TheWindowResetsAfterEveryCutAndPlaysAgain)
{
    mainwindow::MainWindow &w = open();
    const int rounds = std::max(1, qEnvironmentVariableIntValue("QVO_CUT_ROUNDS"));
    QRandomGenerator rng(20261214u);
    QObject::connect(&lounge.server, &testing_support::LoungeServer::messageReceived, &lounge.server,
                     [&](int client, const QByteArray &m) {
                         if (!cutTag.isEmpty() && client == windowClient() && m.startsWith("MCDD") &&
                             m.mid(8).startsWith(cutTag)) {
                             cutTag.clear();
                             QTimer::singleShot(0, &lounge.server, [&, client] {
                                 lounge.server.cutOff(client);
                                 cutDone = true;
                             });
                         }
                     });

    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));

        // 1. During the log-in: the server takes the login line and says nothing.
        lounge.server.answerLogin = false;
        w.TOWPSocket1()->MP_Start(QStringLiteral("ffff"), QStringLiteral("tester\x03R-W\x03MacOSX\x03x\x03T1"),
                                  QString(), 0, 0, lounge.server.entry());
        ASSERT_TRUE(waitFor([&] {
            return lounge.server.clientCount() > 0 &&
                   !lounge.server.client(lounge.server.clientCount() - 1).raw.isEmpty();
        }));
        runPasses(int(rng.bounded(30)));
        lounge.server.cutOff(lounge.server.clientCount() - 1);
        ASSERT_TRUE(waitFor([&] { return !w.loungeConnected(); }));
        ASSERT_TRUE(testing_support::drainEvents());
        expectReset(w);
        lounge.server.answerLogin = true;

        // 2. During a challenge: the window challenges the peer's room and is
        //    cut off as its challenge reaches the server.
        ASSERT_TRUE(logIn(w));
        peer.openRoom();
        ASSERT_TRUE(waitFor([&] { return w.ReversiListBox1()->rowCount() >= 1; }));
        cutOn("TSR");
        cutDone = false;
        w.ReversiListBox1()->setListIndex(0);
        w.ReversiListBox1_DoubleClick();
        ASSERT_TRUE(waitFor([&] { return cutDone; }));
        cutAndExpectReset(w, "challenge");
        EXPECT_FALSE(w.session().p_TaisenCallCheck);
        if (peer.roomDown)
            peer.openRoom(); // the click that takes the room back

        // 3. During a match, after a random number of moves.
        ASSERT_TRUE(logIn(w));
        ASSERT_TRUE(startMatch(w));
        const int moves = 1 + int(rng.bounded(12));
        for (int i = 0; i < moves && windowRunning(w); ++i) {
            ASSERT_TRUE(waitFor([&] { return synced(w) && (peer.ownTurn() || windowToMove(w)); }));
            stepMatch(w);
        }
        runPasses(int(rng.bounded(30)));
        cutAndExpectReset(w, "match");

        // 4. At the end: the match is over and the result report may be on
        //    its way when the window is cut off.
        ASSERT_TRUE(logIn(w));
        ASSERT_TRUE(startSmallMatch(w));
        playOut(w);
        runPasses(int(rng.bounded(30)));
        cutAndExpectReset(w, "end report");
        if (peer.roomDown)
            peer.openRoom();
    }

    // Logged in again, a whole match runs to its result.
    ASSERT_TRUE(logIn(w));
    plainMatch(w);
    expectFilesValid();
}
