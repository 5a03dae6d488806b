// The lounge page on the real main window: the page buttons, the painted
// banner and heading, the member list's colours, the record lists' stripes,
// the log-in toggle's lock-out, the clear-log button and the news line.

#include "mainwindow/window_fixture.h"

#include "core/resources.h"
#include "lounge/lounge_paint.h"
#include "lounge/news_line.h"
#include "lounge/news_strip.h"
#include "support/session_access.h"

#include <QPaintEvent>
#include <QPainter>

using mwtest::waitFor;

namespace {

class LoungePage : public mwtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The sound preference is set before each case so the sound counts below have a fixed
        // setting to run against.
        core::myGlobal::Pref().SoundCheck = 1;
    }
    int sounds() const { return static_cast<int>(fakes.sound->played.size()); }
    // An empty record gives an empty string, so the comparison fails cleanly instead of calling
    // back() on an empty vector.
    QString lastSound() const { return fakes.sound->played.empty() ? QString() : fakes.sound->played.back().path; }
    // Pixels within tolerance of a colour (small text is drawn smoothed).
    static int count(const QImage &img, const QColor &c, const QRect &area, int tolerance = 0)
    {
        // QRect's right() and bottom() are inclusive, so every pixel of the area is visited. A
        // pixel counts when each channel is within tolerance; with tolerance 40, (230, 240, 255)
        // counts as white.
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor p = img.pixelColor(x, y);
                n += std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance &&
                     std::abs(p.blue() - c.blue()) <= tolerance;
            }
        return n;
    }
};

TEST_F(LoungePage, PageButtonsFollowTheirTable)
{
    mainwindow::MainWindow &w = open();
    const QString switchSound = core::resources::soundForNumber(10)->path();
    struct Case {
        const char *button;
        void (mainwindow::MainWindow::*action)();
        int playState;
        int from;
        int to;
        bool sound;
    };
    // Each row reads: button, its action, play state, page before, page expected after, and
    // whether the switch sound plays. For example, PushButton2 on page 1 stays there in play
    // states 0 and 1, but goes to page 0 with the sound in states 2 and 3.
    const Case cases[] = {
        {"PushButton2", &mainwindow::MainWindow::PushButton2_Action, 0, 1, 1, false},
        {"PushButton2", &mainwindow::MainWindow::PushButton2_Action, 1, 1, 1, false},
        {"PushButton2", &mainwindow::MainWindow::PushButton2_Action, 2, 1, 0, true},
        {"PushButton2", &mainwindow::MainWindow::PushButton2_Action, 3, 1, 0, true},
        {"PushButton3", &mainwindow::MainWindow::PushButton3_Action, 0, 0, 0, false},
        {"PushButton3", &mainwindow::MainWindow::PushButton3_Action, 1, 0, 0, false},
        {"PushButton3", &mainwindow::MainWindow::PushButton3_Action, 2, 0, 1, true},
        {"PushButton3", &mainwindow::MainWindow::PushButton3_Action, 3, 0, 1, true},
        {"BevelButton2", &mainwindow::MainWindow::BevelButton2_Action, 0, 1, 3, false},
        {"BevelButton3", &mainwindow::MainWindow::BevelButton3_Action, 2, 1, 2, false},
        {"PushButton5", &mainwindow::MainWindow::PushButton5_Action, 0, 2, 1, false},
        {"PushButton6", &mainwindow::MainWindow::PushButton6_Action, 3, 3, 1, false},
    };
    for (const Case &c : cases) {
        // The play state is set before each call because the expected page depends on it.
        testing_support::session(w).p_GamePlayCheck = c.playState;
        w.PagePanel1()->setValue(c.from);
        // Sounds are counted from here, so each case checks only the sound its own call made.
        const int before = sounds();
        (w.*c.action)();
        EXPECT_EQ(w.PagePanel1()->value(), c.to) << c.button << " in play state " << c.playState;
        EXPECT_EQ(sounds() - before, c.sound ? 1 : 0) << c.button << " in play state " << c.playState;
        if (c.sound) {
            EXPECT_EQ(lastSound(), switchSound);
        }
    }
    // The match-record page is reached by a real click on its button.
    testing_support::session(w).p_GamePlayCheck = 0;
    w.PagePanel1()->setValue(1);
    // A real click goes through the button's own signal rather than a direct call of the action.
    w.BevelButton3()->click();
    EXPECT_EQ(w.PagePanel1()->value(), 2);
    w.PushButton5()->click();
    EXPECT_EQ(w.PagePanel1()->value(), 1);
}

TEST_F(LoungePage, ChangingThePageKeepsItsBookkeeping)
{
    mainwindow::MainWindow &w = open();
    // isVisible only reports true once the window itself is shown.
    w.show();
    w.EditField3()->setText(QStringLiteral("typed"));
    w.PushButton10()->setEnabled(false);
    w.PushButton11()->setEnabled(false);
    w.PagePanel1()->setValue(0);
    // Moving to page 0 empties EditField3 and re-enables the buttons disabled just above.
    EXPECT_TRUE(w.EditField3()->text().isEmpty());
    EXPECT_TRUE(w.PushButton2()->isEnabled());
    EXPECT_TRUE(w.PushButton10()->isEnabled());
    EXPECT_TRUE(w.PushButton11()->isEnabled());
    EXPECT_TRUE(w.BackgroundCanvas()->isVisible());
    w.PagePanel1()->setValue(1);
    EXPECT_FALSE(w.BackgroundCanvas()->isVisible());
    w.PushButton10()->setEnabled(false);
    // Page 5 also re-enables PushButton10.
    w.PagePanel1()->setValue(5);
    EXPECT_TRUE(w.PushButton10()->isEnabled());
}

TEST_F(LoungePage, BannerAndHeadingArePaintedWithTheirShadows)
{
    mainwindow::MainWindow &w = open();
    const QImage banner = w.Canvas2()->grab().toImage();
    ASSERT_EQ(banner.size(), QSize(500, 40));
    // Both corners show the banner's fill, so the fill covers the whole 500 by 40 area.
    EXPECT_EQ(banner.pixelColor(0, 0), QColor(50, 80, 255));
    EXPECT_EQ(banner.pixelColor(499, 39), QColor(50, 80, 255));
    // White text over its dark shadow, both left of the middle where "Quelvar Online" runs.
    EXPECT_GT(count(banner, Qt::white, QRect(10, 0, 300, 40)), 100);
    // The shadow colour near the text shows the shadow is drawn as well as the text.
    EXPECT_GT(count(banner, QColor(50, 50, 150), QRect(10, 0, 300, 40)), 20);
    // The right-hand 100 columns hold no white, so the text stays left of the middle.
    EXPECT_EQ(count(banner, Qt::white, QRect(400, 0, 100, 40)), 0);

    const QImage heading = w.Canvas3()->grab().toImage();
    ASSERT_EQ(heading.size(), QSize(280, 22));
    EXPECT_EQ(heading.pixelColor(0, 0), QColor(120, 180, 255));
    // The heading's text is small and smoothed, so white and its shadow are matched within
    // tolerances of 40 and 20.
    EXPECT_GT(count(heading, Qt::white, QRect(10, 0, 60, 22), 40), 10);
    EXPECT_GT(count(heading, QColor(100, 100, 200), QRect(10, 0, 60, 22), 20), 3);
    EXPECT_EQ(count(heading, Qt::white, QRect(120, 0, 160, 22), 40), 0);
}

TEST_F(LoungePage, MemberRowsAreColouredByStateAndNamesByTheirColour)
{
    mainwindow::MainWindow &w = open();
    controls::ListBox &list = *w.MemberListBox1();
    // The image starts magenta so any pixel the handler leaves unpainted stays magenta; the
    // handler returns false each time.
    auto paintRow = [&](int row) {
        QImage img(140, 16, QImage::Format_RGB32);
        img.fill(Qt::magenta);
        QPainter p(&img);
        EXPECT_FALSE(w.MemberListBox1_CellBackgroundPaint(p, img.rect(), row, 0));
        p.end();
        return img;
    };
    // One row: no colour and no line.
    list.addRow({QStringLiteral("solo"), QString(), QStringLiteral("255000000"), QStringLiteral("2")});
    EXPECT_EQ(paintRow(0).pixelColor(5, 5), QColor(Qt::magenta));

    list.deleteAllRows();
    struct Row {
        const char *state;
        QColor fill;
    };
    // State "0" and an empty state both give white; "1" green, "2" rose and "3" blue.
    const Row rows[] = {{"0", QColor(255, 255, 255)},
                        {"1", QColor(200, 255, 200)},
                        {"2", QColor(255, 210, 200)},
                        {"3", QColor(200, 200, 255)},
                        {"", QColor(255, 255, 255)}};
    for (const Row &r : rows)
        list.addRow({QStringLiteral("████"), QString(), QStringLiteral("000000255"), QString::fromLatin1(r.state)});
    for (int i = 0; i < 5; ++i) {
        const QImage img = paintRow(i);
        EXPECT_EQ(img.pixelColor(5, 5), rows[i].fill) << i;
        // y = 15 is the bottom row of a 16-pixel image, where every row gets a grey line.
        EXPECT_EQ(img.pixelColor(5, 15), QColor(200, 200, 200)) << i;
    }
    // Row 5 lies past the five rows added, so nothing is painted.
    EXPECT_EQ(paintRow(5).pixelColor(5, 5), QColor(Qt::magenta)); // past the last row

    // The name's colour is the pen the list draws it with; other columns keep theirs.
    struct Name {
        const char *colour;
        QColor pen;
    };
    // Colour text "" gives black and "12x" gives (12, 0, 0), as these cases show.
    for (const Name &n :
         {Name{"000000255", QColor(0, 0, 255)}, Name{"", QColor(0, 0, 0)}, Name{"12x", QColor(12, 0, 0)}}) {
        list.setCell(0, 2, QString::fromLatin1(n.colour));
        QImage img(10, 10, QImage::Format_RGB32);
        QPainter p(&img);
        p.setPen(Qt::green);
        // Only the name column, column 0, gets the colour from column 2; column 1 keeps the pen
        // the painter had.
        EXPECT_FALSE(w.MemberListBox1_CellTextPaint(p, img.rect(), 0, 0, 3, 8));
        EXPECT_EQ(p.pen().color(), n.pen) << n.colour;
        p.setPen(Qt::green);
        w.MemberListBox1_CellTextPaint(p, img.rect(), 0, 1, 3, 8);
        EXPECT_EQ(p.pen().color(), QColor(Qt::green));
    }
    EXPECT_TRUE(w.MemberListBox1_HeaderPressed(0));

    // On screen: the playing member's row is rose and its name blue.
    list.setCell(0, 2, QStringLiteral("000000255"));
    // The list is resized so its rows are laid out and on screen before the grab.
    list.resize(140, 230);
    const QImage shot = list.viewport()->grab().toImage();
    // Row 2 has state "2", so its fill is rose.
    const QRect row2 = list.visualItemRect(list.topLevelItem(2));
    // The fill is sampled three pixels in from the right edge, away from the name text.
    EXPECT_EQ(shot.pixelColor(row2.right() - 3, row2.center().y()), QColor(255, 210, 200));
    // The bottom pixel row is left out so the grey line is not counted; the name's pixels should
    // be blue.
    EXPECT_GT(count(shot, QColor(0, 0, 255), row2.adjusted(0, 0, 0, -1)), 10);
}

TEST_F(LoungePage, RecordListsStripeEveryEvenRow)
{
    mainwindow::MainWindow &w = open();
    for (auto handler : {&mainwindow::MainWindow::SeisekiListBox1_CellBackgroundPaint,
                         &mainwindow::MainWindow::LankingListBox1_CellBackgroundPaint}) {
        // Rows 0 and 2 are striped; rows 1 and 7 are left as they were, whatever the column.
        for (int row : {0, 1, 2, 7}) {
            QImage img(20, 10, QImage::Format_RGB32);
            img.fill(Qt::magenta);
            QPainter p(&img);
            EXPECT_FALSE((w.*handler)(p, img.rect(), row, 3));
            p.end();
            EXPECT_EQ(img.pixelColor(4, 4), row % 2 == 0 ? QColor(220, 255, 255) : QColor(Qt::magenta)) << row;
        }
    }
}

TEST_F(LoungePage, LogInToggleIsLockedForFiveSecondsAfterEachPress)
{
    mwtest::Lounge lounge;
    // The local lounge's server entry is added before the window opens so the log-in toggle has a
    // server to use.
    core::myGlobal::g_ServerList() << lounge.server.entry(QStringLiteral("local"));
    mainwindow::MainWindow &w = open();
    w.BevelButton5()->click();
    EXPECT_TRUE(w.BevelButton5()->Value());
    EXPECT_FALSE(w.BevelButton5()->isEnabled());
    // Mode 1 with a 5000 ms period: the timer fires once, five seconds after the press.
    EXPECT_EQ(w.Timer2()->Mode(), 1);
    EXPECT_EQ(w.Timer2()->Period(), 5000);
    // A second press in the meantime does nothing.
    w.BevelButton5()->click();
    EXPECT_TRUE(w.BevelButton5()->Value());
    // The test waits until PushButton1 is enabled before running the timer's action.
    ASSERT_TRUE(waitFor([&] { return w.PushButton1()->isEnabled(); }));
    // The timer's action is called directly rather than waiting five seconds; it re-enables the
    // toggle.
    w.Timer2_Action();
    EXPECT_TRUE(w.BevelButton5()->isEnabled());
}

TEST_F(LoungePage, ClearLogEmptiesTheLoungeLogOnly)
{
    mainwindow::MainWindow &w = open();
    w.EditField1()->setPlainText(QStringLiteral("old lines"));
    w.EditField4()->setPlainText(QStringLiteral("game"));
    w.BevelButton8()->click();
    EXPECT_TRUE(w.EditField1()->toPlainText().isEmpty());
    // EditField4 keeps its text, so the button clears EditField1 only.
    EXPECT_EQ(w.EditField4()->toPlainText(), QStringLiteral("game"));
}

TEST_F(LoungePage, NewsTimerRunsOnlyOnTheLoungePageOrWithNewsQueued)
{
    mainwindow::MainWindow &w = open();
    ASSERT_EQ(w.PagePanel1()->value(), 1);
    // Mode 2 with a 20 ms period: the strip ticks repeatedly while the lounge page is shown.
    EXPECT_EQ(w.Timer1()->Mode(), 2);
    EXPECT_EQ(w.Timer1()->Period(), 20);
    w.PagePanel1()->setValue(2);
    // Off the lounge page with no news queued, the timer stops.
    EXPECT_EQ(w.Timer1()->Mode(), 0);
    // The message text after "CTI" is split on "\r" into queued lines, and queuing news starts the
    // timer even off the lounge page.
    w.MP_TOWP_DD_CT(QStringLiteral("CTIa\rb"));
    EXPECT_EQ(w.LoungeInfoCanvas1()->InfoText, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(w.Timer1()->Mode(), 2);
    w.PagePanel1()->setValue(0);
    // Page 0 keeps the timer running because news is queued.
    EXPECT_EQ(w.Timer1()->Mode(), 2);
    // A connection error empties the queue; off the lounge page the strip rests.
    w.LoungeInfoCanvas1()->SclCount = 40;
    w.newsLineRestart(true);
    EXPECT_TRUE(w.LoungeInfoCanvas1()->InfoText.isEmpty());
    EXPECT_EQ(w.LoungeInfoCanvas1()->SclCount, 0);
    // Page 0 with an empty queue: the timer stops.
    EXPECT_EQ(w.Timer1()->Mode(), 0);
    w.PagePanel1()->setValue(1);
    EXPECT_EQ(w.Timer1()->Mode(), 2);
}

// The idle window's only work is the strip's tick: it repaints the strip's
// own rectangle at once (nothing waits for another round of the event loop),
// and a strip off the page only moves on.
TEST_F(LoungePage, ATickRepaintsTheStripAloneAtOnceAndAHiddenStripOnlyMovesOn)
{
    // The filter records every paint event as object name and rectangle size, and returns false so
    // each event is still delivered.
    struct Paints : QObject {
        QStringList seen;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                seen << o->objectName() + QStringLiteral(" ") +
                            QString::number(static_cast<QPaintEvent *>(e)->rect().width()) + QStringLiteral("x") +
                            QString::number(static_cast<QPaintEvent *>(e)->rect().height());
            return false;
        }
    } paints;
    mainwindow::MainWindow &w = open();
    w.show();
    lounge::LoungeInfoCanvas &news = *w.LoungeInfoCanvas1();
    ASSERT_TRUE(waitFor([&] { return news.isVisible(); }));
    // Pending paints from showing the window are flushed here so they are not counted.
    QCoreApplication::processEvents();
    // Only the ticks below move the strip.
    w.Timer1()->setMode(0);
    // Installed on the application, the filter sees paint events of every widget.
    qApp->installEventFilter(&paints);
    w.Timer1_Action();
    w.Timer1_Action();
    qApp->removeEventFilter(&paints);
    // Exactly two paints, both of the strip at its full 482 by 25: each tick repaints the strip at
    // once, and nothing else is painted.
    EXPECT_EQ(paints.seen,
              QStringList({QStringLiteral("LoungeInfoCanvas1 482x25"), QStringLiteral("LoungeInfoCanvas1 482x25")}));

    w.MP_TOWP_DD_CT(QStringLiteral("CTInews"));
    w.PagePanel1()->setValue(2);
    // Queuing news and changing the page restart the timer, so it is stopped again to leave only
    // the manual ticks.
    w.Timer1()->setMode(0);
    QCoreApplication::processEvents();
    const qint32 before = news.SclCount;
    paints.seen.clear();
    qApp->installEventFilter(&paints);
    for (int i = 0; i < 5; ++i)
        w.Timer1_Action();
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&paints);
    // Five ticks off the page paint nothing, even after the event loop runs.
    EXPECT_TRUE(paints.seen.isEmpty()) << paints.seen.join(u',').toStdString();
    // Each hidden tick still advances the count by one.
    EXPECT_EQ(news.SclCount, before + 5);
    // Back on the page, the strip shows where the line has got to.
    w.PagePanel1()->setValue(1);
    // Changing the page restarts the timer; stopping it keeps the count fixed while the strip is
    // grabbed.
    w.Timer1()->setMode(0);
    // The grabbed strip must match drawing the line directly at the same count.
    EXPECT_EQ(news.grab().toImage().convertToFormat(QImage::Format_RGB32),
              newstest::stripDrawnDirectly(QStringLiteral("news"), news.SclCount));
}

TEST_F(LoungePage, APressOnTheNewsLinePausesAndASecondGoesOn)
{
    mainwindow::MainWindow &w = open();
    w.show();
    lounge::LoungeInfoCanvas &news = *w.LoungeInfoCanvas1();
    for (int i = 0; i < 5; ++i)
        w.Timer1_Action();
    // With nothing queued, the five ticks move the hint, so the count is 5.
    EXPECT_EQ(news.SclCount, 5);
    QTest::mouseClick(&news, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(news.SclStop);
    // While paused, neither this tick nor the arrival of news changes the count.
    w.Timer1_Action();
    w.MP_TOWP_DD_CT(QStringLiteral("CTIx\ry"));
    EXPECT_EQ(news.SclCount, 5);
    QTest::mouseClick(&news, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(news.SclStop);
    w.Timer1_Action();
    // After the second press, ticks advance the count again.
    EXPECT_EQ(news.SclCount, 6);
    // Both lines from the news message are still queued.
    EXPECT_EQ(news.InfoText.size(), 2);
}

} // namespace
