// The news line's stepping, driven without a window, and its drawing.

#include "lounge/news_line.h"

#include "lounge/lounge_paint.h"
#include "lounge/news_strip.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

using lounge::newsStep;

// With W = 10, a pass takes 3W + 1 = 31 steps.
constexpr int W = 10; // a narrow strip keeps the passes short

// Holds the same state a strip keeps between steps: the queued lines, the step count and the pause
// flag.
struct Strip {
    QStringList lines;
    qint32 count = 0;
    bool paused = false;
    // newsStep returns no frame while paused, as the paused case shows.
    std::optional<lounge::NewsFrame> step() { return newsStep(lines, count, paused, W); }
    // Steps until the shown text changes; returns the steps taken.
    int stepsWhileShowing(const QString &text, int limit = 1000)
    {
        // Returns the number of the first step that shows other text, or -1 if text stays shown
        // for limit steps. It dereferences each frame, so the strip must not be paused.
        for (int i = 1; i <= limit; ++i)
            if (step()->text != text)
                return i;
        return -1;
    }
};

TEST(NewsStep, HintPassesAgainAndAgainInThreeWidthsPlusOneSteps)
{
    Strip s;
    std::vector<int> xs;
    // Steps 1 to 30 move the hint from x = 9 to x = -20, one pixel per step; step 31 restarts the
    // pass.
    for (int i = 0; i < 3 * W + 1; ++i) {
        const auto f = s.step();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->text, lounge::newsHint());
        xs.push_back(f->x);
    }
    // Enters at W - 1, leaves at -2W, and the restart step draws at W.
    EXPECT_EQ(xs.front(), W - 1);
    EXPECT_EQ(xs[3 * W - 1], -2 * W);
    EXPECT_EQ(xs.back(), W);
    // The restart step sets the count back to 0.
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.step()->x, W - 1); // and the next pass begins
}

TEST(NewsStep, ALoneLinePassesForeverAndASecondOneWaitsForTheEndOfThePass)
{
    Strip s;
    s.lines = {QStringLiteral("a")};
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < 3 * W + 1; ++i)
            ASSERT_EQ(s.step()->text, QStringLiteral("a"));
    // b arrives mid-pass: a finishes its pass first, then b enters at the right edge.
    for (int i = 0; i < 5; ++i)
        s.step();
    s.lines << QStringLiteral("b");
    // After 5 steps, a shows on steps 6 to 30; the restart step, the 26th counted here, already
    // shows b.
    EXPECT_EQ(s.stepsWhileShowing(QStringLiteral("a")), 3 * W + 1 - 5);
    // a is dropped from the queue once b replaces it.
    EXPECT_EQ(s.lines, QStringList({QStringLiteral("b")}));
    EXPECT_EQ(s.step()->x, W - 1);
}

TEST(NewsStep, ThreeLinesFollowOneAnotherAndTheLastRepeats)
{
    Strip s;
    s.lines = {QStringLiteral("now")};
    s.step();
    s.lines << QStringLiteral("1") << QStringLiteral("2") << QStringLiteral("3");
    // One step was taken before the others arrived, so "now" is replaced on the 30th further step,
    // at the restart.
    EXPECT_EQ(s.stepsWhileShowing(QStringLiteral("now")), 3 * W);
    // Each following line shows on its restart step plus 30 moving steps, 31 in all.
    EXPECT_EQ(s.stepsWhileShowing(QStringLiteral("1")), 3 * W + 1);
    EXPECT_EQ(s.stepsWhileShowing(QStringLiteral("2")), 3 * W + 1);
    // The last line has nothing to replace it, so it stays on through 100 steps.
    EXPECT_EQ(s.stepsWhileShowing(QStringLiteral("3"), 10 * W), -1);
}

TEST(NewsStep, ALineTakesTheHintsPlaceAtTheSamePosition)
{
    Strip s;
    for (int i = 0; i < W; ++i)
        s.step();
    s.lines << QStringLiteral("news");
    const auto f = s.step();
    EXPECT_EQ(f->text, QStringLiteral("news"));
    // After W steps the hint stood at x = 0; the new line takes the next position, x = -1, with no
    // restart.
    EXPECT_EQ(f->x, W - (W + 1));
}

TEST(NewsStep, PausedStripNeitherMovesNorDropsLines)
{
    Strip s;
    s.lines = {QStringLiteral("a")};
    for (int i = 0; i < 7; ++i)
        s.step();
    s.paused = true;
    s.lines << QStringLiteral("b") << QStringLiteral("c");
    for (int i = 0; i < 10 * W; ++i)
        EXPECT_FALSE(s.step());
    EXPECT_EQ(s.count, 7);
    EXPECT_EQ(s.lines.size(), 3);
    s.paused = false;
    // The count resumes from 7, so the next frame is at W - 8 = 2.
    EXPECT_EQ(s.step()->x, W - 8);
}

TEST(NewsQueue, KeepsTheLineOnShowAndDropsTheOldestWaiting)
{
    QStringList q = {QStringLiteral("showing")};
    QStringList more;
    for (int i = 0; i < 250; ++i)
        more << QString::number(i);
    lounge::appendNews(q, more);
    ASSERT_EQ(q.size(), lounge::kNewsQueueLimit);
    // The line on show is kept; the dropped lines are the oldest waiting ones, so waiting lines
    // from "51" onwards remain.
    EXPECT_EQ(q.first(), QStringLiteral("showing"));
    EXPECT_EQ(q.at(1), QStringLiteral("51"));
    EXPECT_EQ(q.last(), QStringLiteral("249"));
}

TEST(NewsCanvas, EachStepDrawsTheWholeStrip)
{
    lounge::LoungeInfoCanvas canvas;
    canvas.resize(482, 25);
    canvas.InfoText = {QStringLiteral("██████████")};
    // 100 steps with SclCount starting at 0.
    for (int i = 0; i < 100; ++i)
        canvas.MP_Print();
    const QImage before = canvas.BufferPic();
    ASSERT_EQ(before.size(), QSize(482, 25));
    EXPECT_EQ(before.pixelColor(0, 0), QColor(70, 70, 70));
    // Both corners show the dark grey background, so the background fills the whole 482 by 25
    // picture.
    EXPECT_EQ(before.pixelColor(481, 24), QColor(70, 70, 70));
    // The text, 100 pixels in from the right edge, is green.
    int green = 0;
    // After 100 steps the text starts 100 pixels in from the right edge, x = 382 to 481.
    for (int x = 382; x < 482; ++x)
        for (int y = 0; y < 25; ++y)
            green += before.pixelColor(x, y) == QColor(0, 255, 0);
    EXPECT_GT(green, 20);
    canvas.SclStop = true;
    canvas.MP_Print();
    EXPECT_EQ(canvas.SclCount, 100);
    // A stopped strip neither counts nor changes its picture.
    EXPECT_EQ(canvas.BufferPic(), before);
}

TEST(NewsQueue, LinesAreCutToWhatAPassShows)
{
    const QString smile = QStringLiteral("\U0001F600");
    const int L = lounge::kNewsLineLimit;
    struct Case {
        QString line;
        QString kept;
    };
    const Case cases[] = {
        {QString(L, u'a'), QString(L, u'a')},
        {QString(L + 1, u'a'), QString(L, u'a')},
        {QString(900000, u'字'), QString(L, u'字')},
        // Characters beyond one UTF-16 unit count once and are never split.
        {QString(L - 1, u'a') + smile + smile, QString(L - 1, u'a') + smile},
        {smile.repeated(L + 5), smile.repeated(L)},
        {QStringLiteral("short"), QStringLiteral("short")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.size());
        EXPECT_EQ(lounge::cutNewsLine(c.line), c.kept);
        QStringList q;
        // appendNews cuts each line the same way cutNewsLine does.
        lounge::appendNews(q, {c.line, c.line});
        EXPECT_EQ(q, QStringList({c.kept, c.kept}));
    }
}

// The strip moves a picture of the line made once; what it shows must be
// what drawing the line itself at that step would show.
TEST(NewsCanvas, MovedPictureShowsWhatDrawingTheLineShows)
{
    lounge::LoungeInfoCanvas canvas;
    canvas.resize(482, 25);
    QString longest;
    while (longest.size() < lounge::kNewsLineLimit)
        longest += QStringLiteral("Wお知らせ長い行 ");
    // The cut longest line, a short line with descenders and an empty queue, which shows the hint.
    const QString lines[] = {lounge::cutNewsLine(longest), QStringLiteral("jgy短い行"), QString()};
    for (const QString &line : lines) {
        SCOPED_TRACE(line.left(10).toStdString());
        canvas.InfoText = line.isEmpty() ? QStringList() : QStringList{line};
        canvas.SclCount = 0;
        // The step counts are multiples of the strip width (482, 964, 1446) and points in between.
        for (int steps : {1, 30, 482, 700, 964, 1446}) {
            while (canvas.SclCount < steps)
                canvas.MP_Print();
            EXPECT_EQ(canvas.BufferPic(),
                      newstest::stripDrawnDirectly(line.isEmpty() ? lounge::newsHint() : line, steps))
                << "after " << steps << " steps";
        }
    }
}

} // namespace
