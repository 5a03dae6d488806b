// The six-frame flip animation: frame order in both directions, which discs
// animate, and what replaces or ends an animation.

#include "core/resources.h"
#include "game/pieceanimetiontimer.h"
#include "game/testhost.h"
#include "view/piecepictures.h"

#include <QTest>

#include <gtest/gtest.h>

using gametest::TestHost;

namespace {

// A one-colour 32×32 picture, the size of one cell.
QImage solid(QColor c)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// Every frame a colour of its own: towards black red 10..50, towards white
// green 10..50; the faces near white and near black.
void framePictures(TestHost &h)
{
    // Frame n gets colour component 10*(n-1), so n=2 gives 10 and n=6 gives 50; a sampled centre
    // therefore names the frame that was drawn.
    for (int n = 2; n <= 6; ++n) {
        h.pictures[QStringLiteral("reversi1%1").arg(n)] = solid(QColor(10 * (n - 1), 0, 0));
        h.pictures[QStringLiteral("reversi2%1").arg(n)] = solid(QColor(0, 10 * (n - 1), 0));
        h.pictures[QStringLiteral("reversi%1mask").arg(n)] = solid(Qt::black);
    }
    h.pictures[QStringLiteral("reversi11")] = solid(QColor(250, 250, 250));
    h.pictures[QStringLiteral("reversi21")] = solid(QColor(5, 5, 5));
    h.pictures[QStringLiteral("reversi1mask")] = solid(Qt::black);
}

// Gives 0 while the cell has no picture; otherwise alpha is forced to opaque, so the comparisons
// test colour alone.
QRgb centre(TestHost &h, int cell)
{
    const QImage &pic = h.model->p_PiecePic[cell];
    return pic.isNull() ? 0 : (pic.pixel(16, 16) | 0xff000000);
}

// Runs a cell's running animation to its end, collecting the frames.
std::vector<QRgb> runAnimation(TestHost &h, int cell)
{
    // The cap of 10 ticks stops a timer that never ends from hanging the test; the expected
    // animation takes six.
    std::vector<QRgb> frames;
    game::PieceAnimetionTimer *t = h.cell(cell).AnimeTimer();
    for (int k = 0; k < 10 && t->isActive(); ++k) {
        const qint64 before = h.area.background->picture().cacheKey();
        t->Event_Action();
        EXPECT_NE(h.area.background->picture().cacheKey(), before) << "each frame recomposes";
        frames.push_back(centre(h, cell));
    }
    return frames;
}

void finishAll(TestHost &h)
{
    // Walks all 100 cells of the 10×10 grid; a cell without a timer is skipped before isActive is
    // called.
    for (int i = 0; i < 100; ++i)
        if (h.cell(i).AnimeTimer() && h.cell(i).AnimeTimer()->isActive())
            runAnimation(h, i);
}

} // namespace

TEST(FlipAnimation, SixFramesInBothDirectionsEndingOnTheFinalFace)
{
    TestHost h;
    framePictures(h);
    // Anime 0 switches animation on; AnimationsOffShowEveryFaceAtOnce uses 1 to switch it off.
    h.prefs.Anime = 0;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1)); // the start discs animate
    game::PieceAnimetionTimer *t = h.cell(45).AnimeTimer();
    ASSERT_TRUE(t->isActive());
    // A repeating 30 ms timer: one tick per frame.
    EXPECT_EQ(t->interval(), 30);
    EXPECT_FALSE(t->isSingleShot());
    EXPECT_TRUE(t->TimerStart);
    EXPECT_EQ(t->PieceCheck, 2);
    EXPECT_TRUE(h.model->p_PiecePic[45].isNull()) << "nothing until the first tick";
    // The board value changes at once and only the picture lags behind, so game logic never waits
    // on the animation.
    EXPECT_EQ(h.piece(45), 2) << "the rules see the piece at once";

    // Piece 2 takes five red frames (10..50) and ends on the dark face on its sixth tick.
    EXPECT_EQ(runAnimation(h, 45), (std::vector<QRgb>{qRgb(10, 0, 0), qRgb(20, 0, 0), qRgb(30, 0, 0), qRgb(40, 0, 0),
                                                      qRgb(50, 0, 0), qRgb(5, 5, 5)}));
    EXPECT_FALSE(t->isActive());
    // After the last tick every field of the timer is back at its idle value, so the timer can be
    // started again.
    EXPECT_EQ(t->AnimationCount, 0);
    EXPECT_EQ(t->PieceCanvas, nullptr);
    EXPECT_EQ(t->PieceCheck, 0);
    EXPECT_FALSE(t->TimerStart);

    // Cell 44 runs the other way: green frames, ending on the light face.
    EXPECT_EQ(runAnimation(h, 44), (std::vector<QRgb>{qRgb(0, 10, 0), qRgb(0, 20, 0), qRgb(0, 30, 0), qRgb(0, 40, 0),
                                                      qRgb(0, 50, 0), qRgb(250, 250, 250)}));
}

TEST(FlipAnimation, TheClickedDiscShowsAtOnceWhileCapturedDiscsAnimate)
{
    TestHost h;
    framePictures(h);
    h.prefs.Anime = 0;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    // The start discs finish first, so the only timers running afterwards come from this click.
    finishAll(h);
    ASSERT_TRUE(h.click(34));
    // The placed disc gets its final face with no timer, while the captured disc 44 keeps its old
    // light face until its first tick.
    EXPECT_EQ(centre(h, 34), qRgb(5, 5, 5));
    EXPECT_FALSE(h.cell(34).AnimeTimer()->isActive());
    EXPECT_TRUE(h.cell(44).AnimeTimer()->isActive());
    EXPECT_EQ(centre(h, 44), qRgb(250, 250, 250)) << "old face during the first period";
    h.settle();

    // A remote move shows its disc at once too; the computer's own move animates.
    h.cell(33).MouseDownCheck = true;
    ASSERT_TRUE(h.cell(33).MP_Action(true));
    EXPECT_FALSE(h.cell(33).AnimeTimer()->isActive());
    h.settle();
    finishAll(h);
    // Any legal cell will do; the first one is taken.
    const int cpuMove = h.legalCells().front();
    ASSERT_TRUE(h.cell(cpuMove).MP_Action(false));
    EXPECT_TRUE(h.cell(cpuMove).AnimeTimer()->isActive());
}

TEST(FlipAnimation, AnimationsOffShowEveryFaceAtOnce)
{
    TestHost h;
    framePictures(h);
    h.prefs.Anime = 1;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    for (int i : {44, 45, 54, 55}) {
        EXPECT_FALSE(h.cell(i).AnimeTimer()->isActive());
        EXPECT_NE(centre(h, i), 0u);
    }
}

TEST(FlipAnimation, ANewPieceChangeReplacesTheRunningTimer)
{
    TestHost h;
    framePictures(h);
    h.prefs.Anime = 0;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    game::reversiCanvas &c = h.cell(45);
    // Two ticks leave frame 2 on screen, red 20.
    c.AnimeTimer()->Event_Action();
    c.AnimeTimer()->Event_Action();
    EXPECT_EQ(centre(h, 45), qRgb(20, 0, 0));
    // Reversing mid-flip swaps in a fresh timer whose count starts again at 0, aimed at the new
    // piece code.
    c.MP_PieceReverse(1);
    game::PieceAnimetionTimer *fresh = c.AnimeTimer();
    EXPECT_TRUE(fresh->isActive());
    EXPECT_EQ(fresh->AnimationCount, 0);
    EXPECT_EQ(fresh->PieceCheck, 1);
    EXPECT_EQ(centre(h, 45), qRgb(20, 0, 0)) << "keeps the frame drawn last until the next tick";
    fresh->Event_Action();
    // The fresh timer's first tick draws the first green frame, not the third.
    EXPECT_EQ(centre(h, 45), qRgb(0, 10, 0));
    // Piece code 0 and codes outside 0..2: a new timer that stays off.
    c.MP_PieceReverse(3);
    EXPECT_FALSE(c.AnimeTimer()->isActive());
    // Code 3 leaves the board value at 1, while code 0 clears it; neither one starts a timer.
    EXPECT_EQ(h.piece(45), 1);
    c.MP_PieceReverse(0);
    EXPECT_FALSE(c.AnimeTimer()->isActive());
    EXPECT_EQ(h.piece(45), 0);
    EXPECT_EQ(centre(h, 45), qRgb(0, 10, 0)) << "the picture stays until the next board is set";
}

TEST(FlipAnimation, RealTicksRunTheAnimationToItsEnd)
{
    TestHost h;
    framePictures(h);
    h.prefs.Anime = 0;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    game::PieceAnimetionTimer *t = h.cell(55).AnimeTimer();
    // Runs the real event loop; six 30 ms ticks need about 180 ms, far below the 10 s limit.
    QTRY_VERIFY_WITH_TIMEOUT(!t->isActive(), 10000);
    EXPECT_EQ(centre(h, 55), qRgb(250, 250, 250));
}

TEST(PiecePictures, StandInsCoverEveryResourceTheBoardUses)
{
    for (int target : {1, 2})
        for (int n = 1; n <= 6; ++n) {
            EXPECT_FALSE(view::piecePictures::standIn(view::piecePictures::frameName(target, n)).isNull());
            EXPECT_FALSE(view::piecePictures::standIn(view::piecePictures::maskName(n)).isNull());
        }
    for (const char *name : {"GameButton", "GameButton2", "GameButtonMsk", "reversiBack1"})
        EXPECT_FALSE(view::piecePictures::standIn(QString::fromLatin1(name)).isNull()) << name;
    EXPECT_EQ(view::piecePictures::frameName(2, 1), QStringLiteral("reversi12"));
    EXPECT_EQ(view::piecePictures::frameName(1, 5), QStringLiteral("reversi26"));
    // Only target 2 uses the reversi1 pictures; any other target uses reversi2.
    EXPECT_EQ(view::piecePictures::frameName(7, 6), QStringLiteral("reversi11")) << "anything but 2 turns white";
    EXPECT_EQ(view::piecePictures::maskName(1), QStringLiteral("reversi2mask"));
    // A mask's white pixels leave the picture transparent.
    QImage face(32, 32, QImage::Format_ARGB32);
    face.fill(QColor(9, 9, 9));
    QImage mask(32, 32, QImage::Format_RGB32);
    mask.fill(Qt::white);
    mask.setPixel(3, 3, qRgb(0, 0, 0));
    // The one black mask pixel at (3,3) keeps the face there opaque; the white pixels around it
    // leave alpha 0.
    const QImage out = view::piecePictures::combine(face, mask, 32, 32);
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
    EXPECT_EQ(out.pixel(3, 3), qRgba(9, 9, 9, 255));
}

TEST(PiecePictures, TheProgramsOwnResourcesLoadUnderTheirAccessorNames)
{
    testing_support::FakeServices services;
    // The resources folder of the source tree holds the generated pictures.
    services.folders->res = QStringLiteral(QVO_SOURCE_RESOURCES_DIR);
    // Clears the resource cache before and after, so pictures loaded from the source folder do not
    // leak into other tests.
    core::resources::resetForTesting();
    for (const char *name : {"reversi11", "reversi21", "reversi1mask", "reversi12", "reversi26", "reversi6mask",
                             "GameButton", "GameButtonMsk", "reversiBack1"})
        EXPECT_FALSE(view::piecePictures::appResource(QString::fromLatin1(name)).isNull()) << name;
    EXPECT_TRUE(view::piecePictures::appResource(QStringLiteral("noSuchPicture")).isNull());
    const QImage white = view::piecePictures::combine(view::piecePictures::appResource(QStringLiteral("reversi11")),
                                                      view::piecePictures::appResource(QStringLiteral("reversi1mask")),
                                                      32, 32);
    // In the real white disc the centre is opaque and the corner is transparent, so the mask
    // shapes a round disc.
    EXPECT_EQ(qAlpha(white.pixel(16, 16)), 255);
    EXPECT_EQ(qAlpha(white.pixel(0, 0)), 0);
    core::resources::resetForTesting();
}
