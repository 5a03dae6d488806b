// The board picture on rendered pixels, the side information, the banner,
// the on-board button and the cell grid.

#include "game/testhost.h"
#include "view/boardpicture.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include <gtest/gtest.h>

using gametest::TestHost;

namespace {

// The same as the animation tests' helper, but w and h let one helper also build the 500×400
// backdrop and the 119×42 button.
QImage solid(QColor c, int w = 32, int h = 32)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// Test faces: plain squares in colours no other layer uses, full masks.
void plainFaces(TestHost &h)
{
    // These colours appear in no other layer, so a sampled pixel shows which layer drew it.
    h.pictures[QStringLiteral("reversi11")] = solid(QColor(250, 250, 250));
    h.pictures[QStringLiteral("reversi21")] = solid(QColor(5, 5, 5));
    h.pictures[QStringLiteral("reversi1mask")] = solid(Qt::black);
    h.pictures[QStringLiteral("reversiBack1")] = solid(QColor(60, 40, 20), 500, 400);
}

// Forces alpha to opaque, so pixels are compared by colour alone.
QRgb at(const QImage &img, int x, int y) { return img.pixel(x, y) | 0xff000000; }

// Scans the rectangle with both edges included; colour is made opaque as well, so callers can pass
// qRgb values.
bool anyPixel(const QImage &img, QRect r, QRgb colour)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (at(img, x, y) == (colour | 0xff000000))
                return true;
    return false;
}

// Cell i sits at column i%10 and row i/10 on a 34-pixel pitch with 32-pixel cells, leaving a
// 2-pixel gap: cell 11 is at (49, 81) and cell 99 at (321, 353).
int L(int i) { return 15 + 34 * (i % 10); }
int T(int i) { return 47 + 34 * (i / 10); }

} // namespace

TEST(BoardPicture, BoardColourShadowsAndDiscs)
{
    TestHost h;
    plainFaces(h);
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    const QImage img = view::boardPicture::compose(h);
    ASSERT_EQ(img.size(), QSize(500, 400));
    // Offset 16 samples the middle of the cell.
    EXPECT_EQ(at(img, L(11) + 16, T(11) + 16), qRgb(0, 124, 175)) << "empty used cell";
    EXPECT_EQ(at(img, L(0) + 16, T(0) + 16), qRgb(60, 40, 20)) << "backdrop outside the board";
    // Pixel 33 to the right of cell 18 lies in the gap before cell 19, where the shadow falls.
    EXPECT_EQ(at(img, L(18) + 33, T(18) + 10), qRgb(0, 0, 0)) << "shadow right of the board's edge";
    EXPECT_EQ(at(img, L(44) + 16, T(44) + 16), qRgb(250, 250, 250));
    EXPECT_EQ(at(img, L(45) + 16, T(45) + 16), qRgb(5, 5, 5));
    // The standard board carries coordinate labels on the backdrop; others not.
    EXPECT_TRUE(anyPixel(img, QRect(L(1), T(1), 32, 32), view::boardPicture::kLabel));
    EXPECT_TRUE(anyPixel(img, QRect(L(80), T(80), 32, 32), view::boardPicture::kLabel));
    TestHost other;
    plainFaces(other);
    // The same start with 27 as the last argument instead of 1 draws no labels.
    ASSERT_TRUE(other.model->MP_ReversiStart(2, 2, 27));
    const QImage img27 = view::boardPicture::compose(other);
    EXPECT_FALSE(anyPixel(img27, QRect(L(1), T(1), 32, 32), view::boardPicture::kLabel));
    // A new board colour shows at the next composition.
    h.prefs.BoardColorR = 200;
    h.prefs.BoardColorG = 10;
    h.prefs.BoardColorB = 10;
    EXPECT_EQ(at(view::boardPicture::compose(h), L(11) + 16, T(11) + 16), qRgb(200, 10, 10));
}

TEST(BoardPicture, HintsOnlyInAMatchAndByTheSettings)
{
    // A hint shows only in state 2, and only when the setting for the side to move is on: jibun on
    // one's own turn, aite on the opponent's.
    const struct {
        int state, jibun, aite;
        bool ownTurn, shown;
    } cases[] = {
        {2, 1, 0, true, true},   {2, 0, 0, true, false}, {2, 0, 1, true, false}, {2, 0, 1, false, true},
        {2, 1, 0, false, false}, {1, 1, 1, true, false}, {3, 1, 1, true, false}, {0, 1, 1, true, false},
    };
    for (const auto &c : cases) {
        TestHost h;
        plainFaces(h);
        h.state = c.state;
        h.prefs.OkerubashoColorJibun = c.jibun;
        h.prefs.OkerubashoColorAite = c.aite;
        ASSERT_TRUE(h.model->MP_ReversiStart(c.state == 3 ? 3 : 2, c.ownTurn ? 2 : 1, 1));
        const QImage img = view::boardPicture::compose(h);
        // A hint is a green outline: corner pixels at +2 and +29 are green, and the middle keeps
        // the board colour. Cell 34 is legal for the side to move at the start.
        const bool green = at(img, L(34) + 2, T(34) + 2) == qRgb(0, 220, 0) &&
                           at(img, L(34) + 29, T(34) + 29) == qRgb(0, 220, 0) &&
                           at(img, L(34) + 16, T(34) + 16) == qRgb(0, 124, 175);
        EXPECT_EQ(green, c.shown) << c.state << " " << c.jibun << c.aite << " own turn " << c.ownTurn;
        EXPECT_NE(at(img, L(33) + 2, T(33) + 2), qRgb(0, 220, 0)) << "no hint on an illegal cell";
    }
}

TEST(BoardPicture, LastMoveMarkSitsOnThePlayedDisc)
{
    TestHost h;
    plainFaces(h);
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    ASSERT_TRUE(h.play(34));
    const QImage img = view::boardPicture::compose(h);
    // The mark sits near the middle of cell 34, while a lower-left pixel still shows the disc;
    // cell 44, flipped by the same move, carries no mark.
    EXPECT_EQ(at(img, L(34) + 15, T(34) + 13), qRgb(255, 0, 0));
    EXPECT_EQ(at(img, L(34) + 4, T(34) + 28), qRgb(5, 5, 5)) << "the disc around it";
    EXPECT_NE(at(img, L(44) + 15, T(44) + 13), qRgb(255, 0, 0));
}

TEST(BoardPicture, TextsBannerAndButton)
{
    TestHost h;
    plainFaces(h);
    // The info text uses CR as its line separator, and three lines reach the third-line region
    // checked below.
    h.model->MP_Print(QStringLiteral("あなたの番です"));
    h.area.info->p_Text = QStringLiteral("line\rline\rline\r");
    QImage img = view::boardPicture::compose(h);
    // The message band at (15, 13) and the info area at x 366 match the geometries checked in
    // CellGrid.
    EXPECT_TRUE(anyPixel(img, QRect(25, 15, 200, 18), view::boardPicture::kMessage));
    EXPECT_TRUE(anyPixel(img, QRect(366, 93, 119, 18), qRgb(255, 255, 255)));
    EXPECT_TRUE(anyPixel(img, QRect(366, 120, 119, 40), qRgb(255, 255, 255))) << "third line";
    // No banner is drawn before MP_WinInfo is called.
    EXPECT_FALSE(anyPixel(img, QRect(366, 250, 119, 60), qRgb(255, 30, 30)));

    const struct {
        int code;
        QRgb colour;
    } banners[] = {{1, qRgb(255, 30, 30)}, {2, qRgb(200, 200, 200)}, {3, qRgb(255, 255, 30)}, {4, qRgb(255, 255, 30)}};
    for (const auto &b : banners) {
        h.area.info->MP_WinInfo(b.code);
        img = view::boardPicture::compose(h);
        EXPECT_TRUE(anyPixel(img, QRect(366, 255, 119, 55), b.colour)) << b.code;
    }
    // Code 0 takes the banner away.
    h.area.info->MP_WinInfo(0);
    img = view::boardPicture::compose(h);
    EXPECT_FALSE(anyPixel(img, QRect(366, 255, 119, 55), qRgb(255, 255, 30)));

    // No button picture until the button is painted or hovered.
    h.pictures[QStringLiteral("GameButton")] = solid(QColor(1, 2, 3), 119, 42);
    h.pictures[QStringLiteral("GameButton2")] = solid(QColor(3, 2, 1), 119, 42);
    h.pictures[QStringLiteral("GameButtonMsk")] = solid(Qt::black, 119, 42);
    // (400, 360) lies inside the button at (366, 347, 119×42); hovering switches it to
    // GameButton2, and leaving brings back GameButton.
    EXPECT_NE(at(view::boardPicture::compose(h), 400, 360), qRgb(1, 2, 3));
    h.area.button->Event_MouseEnter();
    EXPECT_TRUE(h.area.button->p_OverCheck);
    EXPECT_EQ(at(view::boardPicture::compose(h), 400, 360), qRgb(3, 2, 1));
    h.area.button->Event_MouseExit();
    EXPECT_FALSE(h.area.button->p_OverCheck);
    EXPECT_EQ(at(view::boardPicture::compose(h), 400, 360), qRgb(1, 2, 3));
}

TEST(BoardPicture, MovesRecomposeTheCanvas)
{
    TestHost h;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    const qint64 before = h.area.background->picture().cacheKey();
    // Even a refused click changes the background's cacheKey, so the picture was recomposed.
    h.click(33); // refused: still recomposed
    const qint64 refused = h.area.background->picture().cacheKey();
    EXPECT_NE(refused, before);
    h.click(34);
    EXPECT_NE(h.area.background->picture().cacheKey(), refused);
}

TEST(SideInformation, LinesByModeAndOwnColour)
{
    TestHost h;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    const QString cr(QChar(13));
    // The start already shows the discs it laid.
    EXPECT_TRUE(h.area.info->p_Text.contains(QStringLiteral("黒 = 2") + cr));
    h.model->p_BattleBoardName = QStringLiteral("8x8盤 *");
    // Mode 2 lists the board name in brackets, then each colour's count with its player below it;
    // the own side is shown by the fixed label, the other side by its name.
    h.model->MP_GameInfo(2);
    EXPECT_EQ(h.area.info->p_Text, QStringLiteral("［8x8盤 *］") + cr + cr + QStringLiteral("黒 = 2") + cr +
                                       QStringLiteral("あなた") + cr + cr + QStringLiteral("白 = 2") + cr +
                                       QStringLiteral("opp") + cr + cr);
    // With the own piece set to 1, the black line is now followed by the opponent's name.
    h.model->p_JibunPiece = 1;
    h.model->MP_GameInfo(-1);
    EXPECT_TRUE(h.area.info->p_Text.contains(QStringLiteral("黒 = 2") + cr + QStringLiteral("opp") + cr));
    h.model->p_WatchSenkouName = QStringLiteral("Kuro");
    h.model->p_WatchKoukouName = QStringLiteral("Shiro");
    // Mode 3 puts the watched players' names under the counts instead.
    h.model->MP_GameInfo(3);
    EXPECT_TRUE(h.area.info->p_Text.contains(QStringLiteral("黒 = 2") + cr + QStringLiteral("Kuro") + cr));
    EXPECT_TRUE(h.area.info->p_Text.contains(QStringLiteral("白 = 2") + cr + QStringLiteral("Shiro") + cr));
    const QString kept = h.area.info->p_Text;
    // Mode 4 leaves the text as it was.
    h.model->MP_GameInfo(4);
    EXPECT_EQ(h.area.info->p_Text, kept);
}

// A watched player's name of the longest kind a peer can send (64
// characters) and a long board name: drawn cut inside the side information's
// own width, so nothing runs past it to the window's edge, and shown whole
// while the pointer rests on the side information.
TEST(SideInformation, LongNamesStayBesideTheBoardAndShowWholeOnHover)
{
    TestHost h;
    plainFaces(h);
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    // 16 characters plus 48 make the 64 checked just below.
    const QString player = QStringLiteral("alice_the_great_") + QString(48, QLatin1Char('W'));
    ASSERT_EQ(player.size(), 64);
    const QString board = QStringLiteral("ごちゃごちゃ盤面の長い名前");
    h.model->p_BattleBoardName = board;
    h.model->p_WatchSenkouName = player;
    h.model->p_WatchKoukouName = QStringLiteral("bob");
    h.model->MP_GameInfo(3);
    ASSERT_TRUE(h.area.info->p_Text.contains(player));

    const QRect info = h.area.info->geometry();
    ASSERT_LE(info.right(), h.page.width() - 1) << "the side information lies inside the window";
    const QImage img = view::boardPicture::compose(h);
    EXPECT_TRUE(anyPixel(img, info, qRgb(255, 255, 255)));
    // The strip from the info area's right edge to the image's right edge must hold no text pixel.
    const QRect beyond(info.right() + 1, info.top(), img.width() - info.right() - 1, info.height());
    EXPECT_FALSE(anyPixel(img, beyond, qRgb(255, 255, 255))) << "text past the side information's width";

    // The short name fits and is drawn whole, while the long one is drawn cut; cutSideLines gives
    // only the lines that did not fit, whole and joined by newlines.
    const QStringList shown = view::boardPicture::shownSideLines(h.area.info->p_Text, info.width());
    EXPECT_TRUE(shown.contains(QStringLiteral("bob")));
    EXPECT_FALSE(shown.contains(player));
    EXPECT_EQ(view::boardPicture::cutSideLines(h.area.info->p_Text, info.width()),
              QStringLiteral("［") + board + QStringLiteral("］\n") + player);

    // The hover point lies inside the info area, and the tooltip shows the same text cutSideLines
    // gives.
    const QPoint inside(10, 60);
    QHelpEvent hover(QEvent::ToolTip, inside, h.area.info->mapToGlobal(inside));
    QApplication::sendEvent(h.area.info, &hover);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("［") + board + QStringLiteral("］\n") + player);
    QToolTip::hideText();
}

TEST(ResultBanner, TextsAndCodes)
{
    TestHost h;
    view::InfoCanvas &info = *h.area.info;
    const struct {
        int code;
        QString text;
    } rows[] = {{1, QStringLiteral("勝利!")},
                {2, QStringLiteral("敗北!")},
                {3, QStringLiteral("引分!")},
                {4, QStringLiteral("終了!")},
                {0, QString()}};
    for (const auto &r : rows) {
        info.MP_WinInfo(r.code);
        EXPECT_EQ(info.p_Text2, r.text);
        EXPECT_EQ(info.p_WinCheck, r.code);
    }
    // An unknown code such as 9 keeps the previous banner text but still stores the code.
    info.MP_WinInfo(2);
    info.MP_WinInfo(9);
    EXPECT_EQ(info.p_Text2, QStringLiteral("敗北!"));
    EXPECT_EQ(info.p_WinCheck, 9);
}

TEST(CellGrid, PositionsAndStacking)
{
    TestHost h;
    const struct {
        int cell, left, top;
    } rows[] = {{0, 15, 47}, {9, 321, 47}, {11, 49, 81}, {88, 287, 319}, {90, 15, 353}, {99, 321, 353}};
    for (const auto &r : rows) {
        EXPECT_EQ(h.cell(r.cell).geometry(), QRect(r.left, r.top, 32, 32)) << r.cell;
        EXPECT_EQ(h.cell(r.cell).index(), r.cell);
    }
    // Indexes outside 0..99 give no cell.
    EXPECT_EQ(h.boardCell(-1), nullptr);
    EXPECT_EQ(h.boardCell(100), nullptr);
    // A press in the gap between two cells reaches no cell.
    EXPECT_EQ(h.page.childAt(47, 50), h.area.background);
    EXPECT_EQ(h.page.childAt(49, 81), &h.cell(11));
    EXPECT_EQ(h.page.childAt(318, 350), &h.cell(88));
    EXPECT_EQ(h.area.info->geometry(), QRect(366, 91, 119, 240));
    EXPECT_EQ(h.area.button->geometry(), QRect(366, 347, 119, 42));
    EXPECT_EQ(h.area.message->geometry(), QRect(15, 13, 338, 22));
}
