// The real main window watches a match between two clients of the match
// tests through the scripted lounge: its watch button, the replay on its own
// cells, the match chat in its game page's log, and the end button; and as
// a room owner it answers a third client's watch request.

#include "window_fixture.h"

#include "game/reversi.h"
#include "game/reversicanvas.h"
#include "lounge/context_text_area.h"
#include "mainwindow/spectatehost.h"
#include "match/match_client.h"
#include "match/spectate.h"
#include "support/same_items.h"
#include "support/session_access.h"
#include "support/wait.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

using matchtest::MatchClient;
using mwtest::waitFor;

namespace {

const QString S = QString(QChar(2));
const QString EOT = QString(QChar(4));

class SpectateWindowTest : public mwtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        core::myGlobal::Pref().AppID = QStringLiteral("R-W");
        core::myGlobal::Pref().TimeLimit = 600;
    }

    mainwindow::MainWindow &loggedIn(std::initializer_list<MatchClient *> peers)
    {
        mainwindow::MainWindow &w = open();
        testing_support::session(w).p_HandleName = QStringLiteral("tester");
        EXPECT_TRUE(lounge.login(w));
        EXPECT_TRUE(waitFor([&] { return !w.session().p_JibunID.isEmpty(); }));
        // What the log-in toggle sets before it connects.
        w.TOWPSocket1()->p_MemberName = w.session().p_HandleName;
        w.TOWPSocket1()->p_MemberColor = QStringLiteral("000128000");
        for (MatchClient *p : peers) {
            p->login(lounge.server.entry());
            EXPECT_TRUE(waitFor([&] { return !p->jibunId.isEmpty(); }));
        }
        const int members = 1 + static_cast<int>(peers.size());
        EXPECT_TRUE(waitFor([&] { return w.p_Member.rowCount() == members; }));
        return w;
    }

    void startPeerMatch()
    {
        a.openRoom();
        ASSERT_TRUE(waitFor([&] { return b.roomOf(a.jibunId) >= 0; }));
        b.challenge(b.rooms().rows[b.roomOf(a.jibunId)]);
        ASSERT_TRUE(waitFor([&] { return a.playState == 2 && b.running; }));
    }

    // The window's row of a member in its room list, or -1.
    static int windowRow(mainwindow::MainWindow &w, const QString &memberId)
    {
        for (int r = 0; r < w.ReversiListBox1()->rowCount(); ++r)
            if (w.ReversiListBox1()->cell(r, 2) == memberId)
                return r;
        return -1;
    }

    // The window's cells hold the same discs as a client's board.
    static bool sameBoard(mainwindow::MainWindow &w, const MatchClient &m)
    {
        for (int i = 0; i < 100; ++i) {
            const auto v = m.board[static_cast<std::size_t>(i)];
            if (v == cpu::kBorder)
                continue;
            if (w.reversiCanvas1(i)->PieceCheck != v)
                return false;
        }
        return true;
    }

    void peerStep()
    {
        MatchClient &mover = a.ownTurn() ? a : b;
        ASSERT_TRUE(mover.click(mover.firstLegal()));
        ASSERT_TRUE(waitFor([&] { return core::sameItems(a.record, b.record) && a.turn == b.turn; }));
    }

    // The last line of a chat log with its character formats: the text and
    // colour of each run.
    static QList<std::pair<QString, QColor>> lastLine(QTextEdit &log)
    {
        QList<std::pair<QString, QColor>> runs;
        const QTextBlock block = log.document()->lastBlock();
        for (auto it = block.begin(); !it.atEnd(); ++it)
            runs << std::make_pair(it.fragment().text(), it.fragment().charFormat().foreground().color());
        return runs;
    }

    mwtest::Lounge lounge;
    MatchClient a{QStringLiteral("あきら"), QStringLiteral("R-A")};
    MatchClient b{QStringLiteral("ben"), QStringLiteral("R-B")};
};

TEST_F(SpectateWindowTest, TheWindowWatchesAMatchChatsAndLeavesWithTheEndButton)
{
    mainwindow::MainWindow &w = loggedIn({&a, &b});
    startPeerMatch();
    for (int i = 0; i < 3; ++i)
        peerStep();

    // Without a selected row the watch button asks for one.
    EXPECT_TRUE(w.BevelButton4()->isEnabled());
    ASSERT_TRUE(waitFor(
        [&] { return windowRow(w, a.jibunId) >= 0 && w.ReversiListBox1()->cell(windowRow(w, a.jibunId), 3) == "2"; }));
    // The log-in notice is still deferred or already shown, depending on
    // the machine's pace: it is shown first, and the boxes counted by text.
    testing_support::showDeferredBox();
    const QString pick = QStringLiteral("対戦中の相手をリストで選択してください");
    w.BevelButton4_Action();
    EXPECT_EQ(fakes.presenter->countOf(pick), 1);
    ASSERT_FALSE(fakes.presenter->shown.empty());
    EXPECT_EQ(fakes.presenter->shown.back().box.message, pick);
    w.ReversiListBox1()->setListIndex(windowRow(w, a.jibunId));
    w.BevelButton4_Action();
    ASSERT_TRUE(waitFor([&] { return w.session().p_GamePlayCheck == 3; }));
    const QByteArray join = mwtest::Lounge::expected(QStringLiteral("TSC") + S + a.sessionId + S + "tester" + S +
                                                     w.TOWPSocket1()->p_MemberColor + S + "testerが観戦します");
    ASSERT_TRUE(waitFor([&] { return !lounge.data().isEmpty() && lounge.data().last() == join; }));
    EXPECT_EQ(w.PagePanel1()->value(), 0);
    EXPECT_EQ(w.session().p_AiteName, QStringLiteral("あきら/ben"));
    EXPECT_EQ(w.p_Reversi->p_JibunPiece, 1);
    EXPECT_TRUE(w.reversiCanvas1(0)->WatchMode);
    EXPECT_TRUE(w.ReplayTimer1()->isActive());
    EXPECT_EQ(w.ReplayTimer1()->interval(), 500);

    // The replay timer plays the three listed moves, one per tick, then
    // follows the live ones.
    ASSERT_TRUE(waitFor([&] { return core::sameItems(w.p_Reversi->p_Record, a.record); }));
    EXPECT_TRUE(sameBoard(w, a));
    EXPECT_EQ(w.ReplayTimer1()->Count, a.record.last());
    // A click on the watched board plays nothing.
    ASSERT_TRUE(waitFor([&] { return !w.reversiCanvas1(0)->WaitCheck; }));
    w.reversiCanvas1(a.firstLegal())->Event_MouseDown(1, 1);
    EXPECT_TRUE(testing_support::sameItems(w.p_Reversi->p_Record, a.record));
    for (int i = 0; i < 4; ++i) {
        peerStep();
        ASSERT_TRUE(waitFor([&] { return core::sameItems(w.p_Reversi->p_Record, a.record) && sameBoard(w, a); })) << i;
    }

    // Match chat lines: grey time stamp, then the name and text in the
    // sender's colour, the text shown as it was typed.
    QTextEdit &log = *w.EditField4();
    ASSERT_TRUE(waitFor([&] { return log.document()->blockCount() == 1 && !log.toPlainText().isEmpty(); }));
    EXPECT_EQ(log.toPlainText(), QStringLiteral("[09:05:03] tester :  testerが観戦します"));
    a.spectate.sendChat(QStringLiteral("hi <b>all</b> &amp;"));
    ASSERT_TRUE(waitFor([&] { return log.document()->blockCount() == 2; }));
    const auto runs = lastLine(log);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].first, QStringLiteral("[09:05:03] "));
    EXPECT_EQ(runs[0].second, QColor(120, 120, 120));
    EXPECT_EQ(runs[1].first, QStringLiteral("あきら :  hi <b>all</b> &amp;"));
    EXPECT_EQ(runs[1].second, QColor(0, 0, 255));
    EXPECT_EQ(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());
    // The window's own chat goes out from the game page's input and comes back.
    w.EditField3()->setText(QStringLiteral("watching"));
    w.PushButton4_Action();
    EXPECT_TRUE(w.EditField3()->text().isEmpty());
    ASSERT_TRUE(waitFor([&] { return log.document()->blockCount() == 3 && b.chatLog.size() == 3; }));
    EXPECT_EQ(b.chatLog.last().text, QStringLiteral("[09:05:07] tester :  watching"));
    EXPECT_EQ(b.chatLog.last().colour, (match::Rgb{0, 128, 0}));

    // The end button leaves: the players see the leave notice, the window is
    // back in the lounge with its log emptied and its replay stopped.
    w.RStartButtonCanvas1_MouseDown(1, 1);
    EXPECT_EQ(w.session().p_GamePlayCheck, 0);
    EXPECT_EQ(w.PagePanel1()->value(), 1);
    EXPECT_TRUE(w.session().p_SessionID.isEmpty());
    EXPECT_FALSE(w.ReplayTimer1()->isActive());
    EXPECT_TRUE(w.ReplayTimer1()->p_ReplayData.isEmpty());
    EXPECT_TRUE(log.toPlainText().isEmpty());
    ASSERT_TRUE(waitFor([&] { return a.chatLog.size() == 4; }));
    EXPECT_EQ(a.chatLog.last().text, QStringLiteral("[09:05:07] tester :  testerが観戦を終了します"));
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_TRUE(log.toPlainText().isEmpty());
}

TEST_F(SpectateWindowTest, WhenThePlayersVanishTheEndButtonStillLeaves)
{
    mainwindow::MainWindow &w = loggedIn({&a, &b});
    startPeerMatch();
    peerStep();
    ASSERT_TRUE(waitFor(
        [&] { return windowRow(w, a.jibunId) >= 0 && w.ReversiListBox1()->cell(windowRow(w, a.jibunId), 3) == "2"; }));
    w.ReversiListBox1()->setListIndex(windowRow(w, a.jibunId));
    w.ReversiListBox1_DoubleClick();
    ASSERT_TRUE(
        waitFor([&] { return w.session().p_GamePlayCheck == 3 && core::sameItems(w.p_Reversi->p_Record, a.record); }));

    lounge.server.cutOff(1);
    lounge.server.cutOff(2);
    ASSERT_TRUE(waitFor([&] { return w.p_Member.rowCount() == 1; }));
    EXPECT_EQ(w.session().p_GamePlayCheck, 3);
    w.RStartButtonCanvas1_MouseDown(1, 1);
    EXPECT_EQ(w.session().p_GamePlayCheck, 0);
    EXPECT_EQ(w.PagePanel1()->value(), 1);
    EXPECT_FALSE(w.p_Reversi->p_StartCheck);
}

TEST_F(SpectateWindowTest, TheWindowAsRoomOwnerAnswersAWatchRequestWithItsRecord)
{
    MatchClient &c = a; // the spectator
    mainwindow::MainWindow &w = loggedIn({&b, &c});
    w.BevelButton1()->setValue(true);
    w.BevelButton1_Action();
    ASSERT_TRUE(waitFor([&] { return b.roomOf(w.session().p_JibunID) >= 0; }));
    b.challenge(b.rooms().rows[b.roomOf(w.session().p_JibunID)]);
    ASSERT_TRUE(waitFor([&] { return w.session().p_GamePlayCheck == 2 && b.running; }));

    // Four moves: the peer's by its clicks, the window's by clicks on its cells.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(waitFor([&] {
            return core::sameItems(w.p_Reversi->p_Record, b.record) &&
                   (b.ownTurn() || (!w.reversiCanvas1(0)->AitenobanCheck && !w.reversiCanvas1(0)->WaitCheck));
        }));
        if (b.ownTurn())
            ASSERT_TRUE(b.click(b.firstLegal()));
        else
            w.reversiCanvas1(b.firstLegal())->Event_MouseDown(1, 1);
        ASSERT_TRUE(
            waitFor([&] { return core::sameItems(w.p_Reversi->p_Record, b.record) && b.record.size() == i + 1; }));
    }

    ASSERT_TRUE(waitFor([&] {
        return c.roomOf(w.session().p_JibunID) >= 0 && c.rooms().rows[c.roomOf(w.session().p_JibunID)][3] == "2";
    }));
    c.flow.reversiClick(&c.rooms().rows[c.roomOf(w.session().p_JibunID)]);
    ASSERT_TRUE(waitFor([&] { return c.playState == 3; }));
    QString moves;
    for (int cell : w.p_Reversi->p_Record)
        moves += QString::number(cell) + ",";
    const bool ownBlack = w.p_Reversi->p_JibunPiece == 2;
    const QString names = ownBlack ? QStringLiteral("tester") + EOT + "ben" : QStringLiteral("ben") + EOT + "tester";
    QList<QByteArray> answers;
    for (const QByteArray &m : lounge.data())
        if (m.startsWith("MCDDffffTSW"))
            answers << m;
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0],
              mwtest::Lounge::expected(QStringLiteral("TSW") + S + w.session().p_SessionID + S + w.session().p_JibunID +
                                       S + "OK1" + EOT + w.PopupMenu1()->currentText() + EOT + EOT +
                                       QString::number(w.session().p_TimeLimit) + EOT +
                                       QString::number(w.session().p_TimeLimitMode) + S + names + EOT + moves));
    c.catchUp();
    EXPECT_TRUE(testing_support::sameItems(c.record, w.p_Reversi->p_Record));
    EXPECT_TRUE(sameBoard(w, c));
    // The spectator's join notice reaches the window's log.
    ASSERT_TRUE(waitFor([&] { return w.EditField4()->toPlainText().endsWith(QStringLiteral("あきらが観戦します")); }));
}

TEST(MatchChatLog, LinesAppendAsPlainTextWithTwoFormats)
{
    lounge::ContextTextArea log;
    mainwindow::appendMatchChatLine(log, match::chatLine("09:05:07", "player1", "hi", "255000000"));
    mainwindow::appendMatchChatLine(log, match::chatLine("09:05:08", "<i>x</i>", "<a href=\"y\">y</a>", "000255000"));
    EXPECT_EQ(log.toPlainText(),
              QStringLiteral("[09:05:07] player1 :  hi\n[09:05:08] <i>x</i> :  <a href=\"y\">y</a>"));
    EXPECT_EQ(log.document()->blockCount(), 2);
    const QTextBlock first = log.document()->firstBlock();
    auto it = first.begin();
    EXPECT_EQ(it.fragment().text(), QStringLiteral("[09:05:07] "));
    EXPECT_EQ(it.fragment().charFormat().foreground().color(), QColor(120, 120, 120));
    ++it;
    EXPECT_EQ(it.fragment().text(), QStringLiteral("player1 :  hi"));
    EXPECT_EQ(it.fragment().charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_FALSE(log.document()->toHtml().contains(QStringLiteral("<a href")));
}

} // namespace
