// The end-of-match dialog: its form, its three ways out and its close request.

#include "match_client.h"

#include "match/gameendwindow.h"
#include "support/fakes.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using matchtest::MatchClient;

namespace {

// Each test gets a shown parent window and a client whose fields describe a match in progress, so
// every effect of the dialog shows up as a change to those fields.
struct Sheet : ::testing::Test {
    testing_support::FakeServices fakes;
    QWidget window;
    MatchClient c{QStringLiteral("a"), QStringLiteral("R-A")};

    void SetUp() override
    {
        c.playState = 2;
        c.sessionId = QStringLiteral("1\b1\x03"
                                     "1\b2");
        c.jibunId = QStringLiteral("1\b1");
        c.aiteId = QStringLiteral("1\b2");
        c.aiteName = QStringLiteral("ben");
        c.aiteAppId = QStringLiteral("R-B");
        // The clock starts running and page 1 is set, so the tests can see opening stop the clock
        // and a close request move to page 0.
        c.clockRunning = true;
        c.page = 1;
        window.resize(500, 400);
        window.show();
    }
    void TearDown() override
    {
        // A dialog left open would be returned by existing() in the next test.
        if (match::GameEndWindow *w = match::GameEndWindow::existing())
            delete w;
    }
    match::GameEndWindow &open()
    {
        match::GameEndWindow::showSheet(&window, c.flow);
        return *match::GameEndWindow::existing();
    }
};

} // namespace

TEST_F(Sheet, FormAndOpening)
{
    match::GameEndWindow &w = open();
    EXPECT_EQ(w.size(), QSize(346, 200));
    EXPECT_TRUE(w.windowTitle().isEmpty());
    EXPECT_EQ(w.windowModality(), Qt::WindowModal);
    EXPECT_EQ(w.PushButton1()->text(), QStringLiteral("対戦中止"));
    EXPECT_EQ(w.PushButton2()->text(), QStringLiteral("まいった"));
    EXPECT_EQ(w.PushButton3()->text(), QStringLiteral("キャンセル"));
    EXPECT_EQ(w.PushButton1()->geometry(), QRect(232, 155, 94, 20));
    EXPECT_EQ(w.StaticText2()->text(), QStringLiteral("対戦中止----------相手の同意が必要で勝敗はノーカウント"));
    EXPECT_EQ(w.StaticText3()->text(), QStringLiteral("まいった-----------自分の負けで対戦を終了する"));
    EXPECT_EQ(w.StaticText4()->text(), QStringLiteral("キャンセル---------このウインドウを閉じます"));
    // Opening stops the turn clock; asking again returns the same dialog without reopening.
    EXPECT_FALSE(c.clockRunning);
    EXPECT_EQ(c.stopped, 1);
    // Asking again with the same arguments returns the same dialog without stopping the clock a
    // second time.
    EXPECT_EQ(&match::GameEndWindow::instance(&window, c.flow), &w);
    EXPECT_EQ(c.stopped, 1);
}

TEST_F(Sheet, ResignRecordsOneLossAndCloses)
{
    // A resignation sends one TSM message whose last field is 1 and records one result for the
    // opponent's app ID and name with the value 1.
    open().PushButton2()->click();
    EXPECT_EQ(c.sent.size(), 1);
    EXPECT_TRUE(c.sent[0].startsWith(QStringLiteral("TSM")));
    EXPECT_TRUE(c.sent[0].endsWith(QStringLiteral("\x02"
                                                  "1")));
    EXPECT_EQ(c.results, (QList<std::tuple<QString, QString, int>>{{"R-B", "ben", 1}}));
    // The close request goes back to the game page.
    EXPECT_EQ(c.page, 0);
    EXPECT_FALSE(c.clockRunning);
    // existing() becomes null only after deferred deletions run, so closing removes the dialog
    // with deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(match::GameEndWindow::existing(), nullptr);
}

TEST_F(Sheet, AbortSendsTheRequestAndArmsItsTimeOut)
{
    // An abort sends a message whose last field is 0, arms AbortAnswer to fire once and records no
    // result.
    open().PushButton1()->click();
    ASSERT_EQ(c.sent.size(), 1);
    EXPECT_TRUE(c.sent[0].endsWith(QStringLiteral("\x02"
                                                  "0")));
    EXPECT_TRUE(c.timerOn(match::MatchTimer::AbortAnswer));
    EXPECT_FALSE(c.repeating[match::MatchTimer::AbortAnswer]);
    EXPECT_TRUE(c.results.isEmpty());
}

TEST_F(Sheet, CancelRunsTheClockOnlyOnTheOwnTurn)
{
    // On the opponent's turn, cancel leaves the clock stopped.
    c.aitenoban = true;
    open().PushButton3()->click();
    EXPECT_FALSE(c.clockRunning);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    c.aitenoban = false;
    match::GameEndWindow &w = open();
    // Reopening stops the clock again, so the count rises to 2.
    EXPECT_EQ(c.stopped, 2);
    // The cancel key presses cancel; the return key presses nothing.
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &ret);
    EXPECT_TRUE(w.isVisible());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &esc);
    EXPECT_TRUE(c.clockRunning);
    EXPECT_TRUE(c.sent.isEmpty());
}

TEST_F(Sheet, AfterTheMatchTheButtonsOnlyClose)
{
    match::GameEndWindow &w = open();
    c.playState = 0;
    // With playState 0 the resign button sends nothing, records nothing and leaves page 1
    // unchanged.
    w.PushButton2()->click();
    EXPECT_TRUE(c.sent.isEmpty());
    EXPECT_TRUE(c.results.isEmpty());
    EXPECT_EQ(c.page, 1); // no game page to go back to
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    open().close(); // the close box: nothing sent, the clock stays off
    EXPECT_TRUE(c.sent.isEmpty());
    EXPECT_FALSE(c.clockRunning);
}
