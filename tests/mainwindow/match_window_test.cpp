// The real main window plays matches through the scripted lounge against a
// second client of the match tests: it opens a room or challenges one from
// its room list, plays by clicks on its cells, and records the result.

#include "support/peer_window_fixture.h"

#include "core/same_items.h"
#include "game/reversi.h"
#include "game/reversicanvas.h"
#include "match/gameendwindow.h"
#include "match/match_controller.h"
#include "support/session_access.h"

using matchtest::MatchClient;
using testing_support::waitFor;

namespace {

class MatchWindowTest : public testing_support::PeerWindowTest {
protected:
    static bool windowRunning(mainwindow::MainWindow &w) { return w.p_Reversi && w.p_Reversi->p_StartCheck; }
    // The window may move: its game runs, it is its turn and the board is
    // not in the pause between two turns.
    static bool windowToMove(mainwindow::MainWindow &w)
    {
        return windowRunning(w) && !w.reversiCanvas1(0)->AitenobanCheck && !w.reversiCanvas1(0)->WaitCheck;
    }
    bool synced(mainwindow::MainWindow &w) const { return core::sameItems(w.p_Reversi->p_Record, peer.record); }

    // Plays the game out: the window by clicks on its cells, the peer by its
    // own clicks, each taking the first legal cell.
    void playOut(mainwindow::MainWindow &w)
    {
        for (int i = 0; i < 200 && (windowRunning(w) || peer.running); ++i) {
            ASSERT_TRUE(waitFor([&] {
                return synced(w) && (peer.ownTurn() || windowToMove(w) || (!windowRunning(w) && !peer.running));
            })) << "move "
                << i;
            if (peer.ownTurn()) {
                ASSERT_TRUE(peer.click(peer.firstLegal()));
            } else if (windowToMove(w)) {
                const int before = static_cast<int>(w.p_Reversi->p_Record.size());
                w.reversiCanvas1(peer.firstLegal())->Event_MouseDown(1, 1);
                ASSERT_EQ(w.p_Reversi->p_Record.size(), before + 1);
            }
        }
        ASSERT_TRUE(waitFor([&] { return !windowRunning(w) && !peer.running && synced(w); }));
    }

    // The data messages the window sent with a tag.
    QStringList sent(const QString &tag) const
    {
        QStringList out;
        for (const QByteArray &m : lounge.data()) {
            const QString text = QString::fromUtf8(m.mid(8));
            if (text.startsWith(tag))
                out << text;
        }
        return out;
    }

    // The window's results row for the peer, or an empty list.
    QStringList resultRow(mainwindow::MainWindow &w) const
    {
        for (const QStringList &row : w.p_Reversi->p_Seiseki)
            if (row.value(records::SeisekiColumn::AppID) == peer.appId)
                return row;
        return {};
    }
};

TEST_F(MatchWindowTest, TheWindowOpensARoomAndPlaysAWholeMatchToItsRecordedResult)
{
    mainwindow::MainWindow &w = loggedIn();
    w.BevelButton1()->setValue(true);
    w.BevelButton1_Action();
    ASSERT_EQ(w.session().p_GamePlayCheck, 1);
    EXPECT_EQ(w.BevelButton1()->text(), QStringLiteral("部屋取り消し"));
    EXPECT_EQ(w.session().p_SelectGame, 1);

    ASSERT_TRUE(waitFor([&] { return peer.roomOf(w.session().p_JibunID) >= 0; }));
    // The window lists its own room too, green, as the peer sees it.
    ASSERT_TRUE(waitFor([&] { return w.ReversiListBox1()->rowCount() == 1; }));
    EXPECT_EQ(w.ReversiListBox1()->cell(0, 2), w.session().p_JibunID);
    EXPECT_EQ(w.ReversiListBox1()->cell(0, 7), QStringLiteral("総600秒"));

    peer.challenge(peer.rooms().rows[peer.roomOf(w.session().p_JibunID)]);
    ASSERT_TRUE(waitFor([&] { return w.session().p_GamePlayCheck == 2 && peer.playState == 2 && peer.running; }));
    EXPECT_EQ(w.PagePanel1()->value(), 0);
    EXPECT_EQ(w.session().p_AiteName, QStringLiteral("ben"));
    EXPECT_EQ(w.p_Reversi->p_JibunPiece + peer.own, 3);
    EXPECT_TRUE(w.TaskCashTimer1()->isActive());
    EXPECT_TRUE(w.TaisenTimeOutTimer()->isActive());

    playOut(w);
    const int mine = w.p_Reversi->MP_ColorCount(w.p_Reversi->p_JibunPiece);
    const int theirs = w.p_Reversi->MP_ColorCount(3 - w.p_Reversi->p_JibunPiece);
    ASSERT_NE(mine, theirs) << "this opening line draws";
    // The winner alone reports the result; both sides record it.
    QStringList reports = sent(QStringLiteral("LKS"));
    if (mine > theirs) {
        ASSERT_TRUE(waitFor([&] { return sent(QStringLiteral("LKS")).size() == 1; }));
        reports = sent(QStringLiteral("LKS"));
        EXPECT_TRUE(reports[0].startsWith(QStringLiteral("LKS") + QChar(2) + QStringLiteral("1") + QChar(2) +
                                          QStringLiteral("0") + QChar(2) + QStringLiteral("tester") + QChar(2) +
                                          QStringLiteral("R-W") + QChar(2) + QStringLiteral("ben") + QChar(2) +
                                          QStringLiteral("R-B") + QChar(2)))
            << reports[0].toStdString();
        EXPECT_EQ(resultRow(w).value(records::SeisekiColumn::Wins), QStringLiteral("1"));
    } else {
        EXPECT_TRUE(reports.isEmpty());
        EXPECT_EQ(resultRow(w).value(records::SeisekiColumn::Losses), QStringLiteral("1"));
    }
    ASSERT_EQ(peer.results.size(), 1);
    EXPECT_EQ(std::get<0>(peer.results[0]), QStringLiteral("R-W"));
    EXPECT_TRUE(w.GameEndCheckTimer()->isActive());

    // The end button beeps until the wait is over, then ends the session on
    // both sides.
    w.RStartButtonCanvas1_MouseDown(1, 1);
    EXPECT_EQ(fakes.beeper->beeps, 1);
    w.GameEndCheckTimer_Action();
    w.RStartButtonCanvas1_MouseDown(1, 1);
    ASSERT_TRUE(waitFor([&] { return w.session().p_GamePlayCheck == 0 && peer.playState == 0; }));
    EXPECT_EQ(w.PagePanel1()->value(), 1);
    EXPECT_EQ(w.BevelButton1()->text(), QStringLiteral("部屋を作る"));
    EXPECT_FALSE(w.BevelButton1()->Value());
    // No match timer outlives the session.
    EXPECT_FALSE(w.TaskCashTimer1()->isActive());
    EXPECT_FALSE(w.TaisenTimeOutTimer()->isActive());
    EXPECT_FALSE(w.GameEndCheckTimer()->isActive());
    EXPECT_FALSE(w.AitekakuninTimeOutTimer()->isActive());
}

TEST_F(MatchWindowTest, TheWindowChallengesFromItsRoomListAndPlaysOnACustomShape)
{
    mainwindow::MainWindow &w = loggedIn();
    peer.boardChoice = QStringLiteral("オリジナル");
    peer.customBoards[QStringLiteral("オリジナル")] = matchtest::smallBoardShape();
    peer.openRoom();
    ASSERT_TRUE(waitFor([&] { return w.ReversiListBox1()->rowCount() == 1; }));
    EXPECT_EQ(w.ReversiListBox1()->cell(0, 1), QStringLiteral("オリジナル"));
    EXPECT_EQ(w.ReversiListBox1()->cell(0, 3), QStringLiteral("1"));
    EXPECT_TRUE(w.BevelButton7()->isEnabled());

    // Selecting the waiting room offers the challenge on the room button.
    w.ReversiListBox1()->setListIndex(0);
    EXPECT_EQ(w.BevelButton1()->text(), QStringLiteral("対戦する"));
    w.ReversiListBox1_DoubleClick();
    EXPECT_TRUE(w.session().p_TaisenCallCheck);
    ASSERT_TRUE(waitFor([&] { return w.session().p_GamePlayCheck == 2 && windowRunning(w) && peer.running; }));
    EXPECT_EQ(w.session().p_SelectGame, 51);
    EXPECT_EQ(w.p_Reversi->p_BattleBoard, matchtest::smallBoardShape());
    EXPECT_FALSE(w.p_Reversi->p_8x8Check);
    EXPECT_TRUE(w.PushButton2()->isEnabled());

    playOut(w);
    EXPECT_EQ(w.p_Reversi->p_Record.size(), peer.record.size());
    EXPECT_FALSE(resultRow(w).isEmpty());
    ASSERT_EQ(peer.results.size(), 1);

    // The owner's end message ends the window's side too.
    peer.gameEndCheck = true;
    peer.flow.endButton();
    ASSERT_TRUE(waitFor([&] { return w.session().p_GamePlayCheck == 0 && peer.playState == 0; }));
    EXPECT_FALSE(w.PushButton2()->isEnabled());
}

TEST_F(MatchWindowTest, AMoveForALaterTurnWaitsInTheQueueAndALineCheckRestoresADroppedOne)
{
    mainwindow::MainWindow &w = loggedIn();
    w.BevelButton1()->setValue(true);
    w.BevelButton1_Action();
    ASSERT_TRUE(waitFor([&] { return peer.roomOf(w.session().p_JibunID) >= 0; }));
    peer.challenge(peer.rooms().rows[peer.roomOf(w.session().p_JibunID)]);
    ASSERT_TRUE(waitFor([&] { return w.session().p_GamePlayCheck == 2 && peer.running; }));
    // The peer drew black (the window's scripted draw gives it white).
    ASSERT_TRUE(peer.ownTurn());

    // The server loses the peer's first move; the window's line check asks
    // for the last move and plays it from the answer.
    int dropped = 0;
    lounge.server.dropIncoming = [&](int client, const QByteArray &m) {
        const bool drop = client == 1 && m.contains("TST") && dropped == 0;
        dropped += drop ? 1 : 0;
        return drop;
    };
    const int first = peer.firstLegal();
    ASSERT_TRUE(peer.click(first));
    ASSERT_TRUE(waitFor([&] { return dropped == 1; }));
    EXPECT_TRUE(w.p_Reversi->p_Record.isEmpty());
    w.TaisenTimeOutTimer_Action();
    EXPECT_TRUE(w.AitekakuninTimeOutTimer()->isActive());
    ASSERT_TRUE(waitFor([&] { return w.p_Reversi->p_Record == QVector<int>{first}; }));
    EXPECT_FALSE(w.AitekakuninTimeOutTimer()->isActive());

    // The peer's answer to the window's coming move arrives early: it waits
    // at the head of the queue until its turn has come and the board is free.
    ASSERT_TRUE(waitFor([&] { return windowToMove(w); }));
    const int reply = peer.firstLegal();
    cpu::Board next = peer.board;
    cpu::placeAndFlip(next, reply, w.p_Reversi->p_JibunPiece);
    cpu::MoveList answers;
    cpu::appendLegalMoves(answers, next, peer.own);
    ASSERT_FALSE(answers.empty());
    const int early = answers.front();
    w.TaskCashTimer1()->myTrun << QStringLiteral("2,") + QString::number(early);
    w.TaskCashTimer1_Action();
    EXPECT_EQ(w.TaskCashTimer1()->myTrun.size(), 1);
    w.reversiCanvas1(reply)->Event_MouseDown(1, 1);
    ASSERT_EQ(w.p_Reversi->p_Record.size(), 2);
    // The queue's own one-second timer may play it first on a slow machine;
    // otherwise this tick does.
    ASSERT_TRUE(waitFor([&] { return w.p_Reversi->p_TurnCount >= 2 && !w.reversiCanvas1(0)->WaitCheck; }));
    w.TaskCashTimer1_Action();
    EXPECT_TRUE(w.TaskCashTimer1()->myTrun.isEmpty());
    EXPECT_EQ(w.p_Reversi->p_Record, (QVector<int>{first, reply, early}));
    EXPECT_EQ(w.session().p_LastIndex, early);

    // Closing the window during the match opens the end-of-match dialog
    // and keeps the window.
    EXPECT_TRUE(w.Event_CancelClose(false));
    ASSERT_NE(match::GameEndWindow::existing(), nullptr);
    EXPECT_TRUE(match::GameEndWindow::existing()->isVisible());
    match::GameEndWindow::existing()->PushButton3_Action();
    EXPECT_TRUE(waitFor([&] { return match::GameEndWindow::existing() == nullptr; }));
    EXPECT_EQ(w.PagePanel1()->value(), 0);
    EXPECT_EQ(w.session().p_GamePlayCheck, 2);

    // Once the match has its result, closing offers the dialog no more: the
    // window ends the match and may close.
    w.matchFlow().endSheetResign();
    EXPECT_TRUE(w.matchFlow().resultTaken());
    EXPECT_FALSE(w.Event_CancelClose(false));
    EXPECT_EQ(match::GameEndWindow::existing(), nullptr);
}

// A dropped lounge connection ends the session, and with it the
// end-of-match dialog that was open on it.
TEST_F(MatchWindowTest, ADroppedConnectionClosesTheEndOfMatchDialog)
{
    mainwindow::MainWindow &w = loggedIn();
    peer.openRoom();
    ASSERT_TRUE(waitFor([&] { return w.ReversiListBox1()->rowCount() == 1; }));
    w.ReversiListBox1()->setListIndex(0);
    w.ReversiListBox1_DoubleClick();
    ASSERT_TRUE(waitFor([&] { return w.session().p_GamePlayCheck == 2 && windowRunning(w) && peer.running; }));

    EXPECT_TRUE(w.Event_CancelClose(false));
    QPointer<match::GameEndWindow> dialog = match::GameEndWindow::existing();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());

    lounge.server.cutOff(0);
    ASSERT_TRUE(waitFor([&] { return w.session().p_GamePlayCheck == 0; }));
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    EXPECT_TRUE(waitFor([&] { return match::GameEndWindow::existing() == nullptr; }));
}

// A quit nobody can answer (SIGTERM) during a running game: no dialog keeps
// the window; the end message goes out, then the connection closes, and the
// close saves as every close does.
TEST_F(MatchWindowTest, AnUnaskedCloseEndsARunningMatchWithoutTheDialog)
{
    int writes = 0;
    mainwindow::MainWindow::appLinks().writePreferences = [&] { ++writes; };
    mainwindow::MainWindow::appLinks().writeCustomBoards = [&] { ++writes; };
    mainwindow::MainWindow::appLinks().writeResults = [&] { ++writes; };
    QPointer<mainwindow::MainWindow> w = &loggedIn();
    peer.openRoom();
    ASSERT_TRUE(waitFor([&] { return w->ReversiListBox1()->rowCount() == 1; }));
    w->ReversiListBox1()->setListIndex(0);
    w->ReversiListBox1_DoubleClick();
    ASSERT_TRUE(waitFor([&] { return w->session().p_GamePlayCheck == 2 && windowRunning(*w) && peer.running; }));
    const QString session = w->session().p_SessionID;
    const QString own = w->session().p_JibunID;

    w->closeUnasked();
    EXPECT_EQ(match::GameEndWindow::existing(), nullptr);
    EXPECT_EQ(mainwindow::MainWindow::existing(), nullptr);
    EXPECT_EQ(writes, 3);
    EXPECT_TRUE(waitFor([&] { return !sent(QStringLiteral("TSE")).isEmpty(); }));
    const QChar stx(2);
    EXPECT_EQ(sent(QStringLiteral("TSE")), QStringList{QStringLiteral("TSE") + stx + session + stx + own});
    // The peer's side of the match ends on it.
    EXPECT_TRUE(waitFor([&] { return peer.playState == 0; }));
}

TEST_F(MatchWindowTest, InComputerModeTheWindowAnswersEachMoveByItself)
{
    mainwindow::MainWindow &w = loggedIn();
    testing_support::session(w).p_CPUCheck = true;
    testing_support::session(w).p_CPULevel = 3;
    w.BevelButton1()->setValue(true);
    w.BevelButton1_Action();
    ASSERT_TRUE(waitFor([&] { return peer.roomOf(w.session().p_JibunID) >= 0; }));
    peer.challenge(peer.rooms().rows[peer.roomOf(w.session().p_JibunID)]);
    ASSERT_TRUE(waitFor([&] { return w.session().p_GamePlayCheck == 2 && peer.running; }));
    ASSERT_TRUE(peer.ownTurn());

    // Each of the peer's moves reaches the computer player's own board, and
    // about a second later its answer comes back over the lounge.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(peer.click(peer.firstLegal()));
        ASSERT_TRUE(waitFor([&] { return peer.ownTurn() && peer.record.size() == 2 * i && synced(w); }, 20000))
            << "answer " << i;
    }
    EXPECT_EQ(w.p_ReversiCPU->p_Oitakazu, 6); // both sides' moves, laid on its own board
}

} // namespace
