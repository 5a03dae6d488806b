/*
 * Tests the about window reached through applemenu::instance(), which opens it or hands back the
 * one already open, and existing(), which is null once it has closed. Each test starts with no
 * window, because the fixture closes any window left open and runs pending deferred deletes. The
 * fakes record every page the window asks the desktop to open.
 */
#include "app/aboutwindow.h"
#include "support/fakes.h"

#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::FakeServices;

namespace {

class About : public ::testing::Test {
protected:
    // Runs pending deferred deletes after the close, so whatever the close scheduled for deletion
    // is gone before the next test calls instance().
    ~About() override
    {
        if (app::applemenu *w = app::applemenu::existing())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    FakeServices fakes;
};

TEST_F(About, AccessorReturnsTheOpenWindowUntilItCloses)
{
    app::applemenu *w = app::applemenu::instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(376, 255));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(app::applemenu::instance(), w);
    w->close();
    EXPECT_EQ(app::applemenu::existing(), nullptr);
    app::applemenu *fresh = app::applemenu::instance();
    EXPECT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->p_OpenCheck);
    EXPECT_FALSE(fresh->p_VerUpCompCheck);
    EXPECT_TRUE(fresh->statusText().isEmpty());
}

TEST_F(About, StatusLineIsPaintedOverTheWholePicture)
{
    app::applemenu *w = app::applemenu::instance();
    const QImage blank = w->picture().toImage();
    w->MP_Back(QStringLiteral("初期化中"));
    EXPECT_EQ(w->statusText(), QStringLiteral("初期化中"));
    const QImage withStatus = w->picture().toImage();
    ASSERT_EQ(withStatus.size(), QSize(376, 255));
    // Only the status band changes.
    const QRect band(0, 219 - 20, 376, 30);
    bool bandChanged = false, elsewhereChanged = false;
    for (int y = 0; y < 255; ++y)
        for (int x = 0; x < 376; ++x)
            if (blank.pixel(x, y) != withStatus.pixel(x, y))
                (band.contains(x, y) ? bandChanged : elsewhereChanged) = true;
    EXPECT_TRUE(bandChanged);
    EXPECT_FALSE(elsewhereChanged);
    // Clearing the status must give back the exact blank picture, with nothing of the old text
    // left.
    w->MP_Back(QString());
    EXPECT_EQ(w->picture().toImage(), blank);
}

TEST_F(About, StartUpScreenIgnoresClicks)
{
    app::applemenu *w = app::applemenu::instance();
    // Set as during start-up: then neither button closes the window or fills its menu.
    w->p_OpenCheck = true;
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseClick(w, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(app::applemenu::existing(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->ContextualMenu1()->actions().isEmpty());
}

TEST_F(About, MenuWindowOffersTheMakerPageAndClosesOnClick)
{
    app::applemenu *w = app::applemenu::instance();
    QTest::mouseClick(w, Qt::RightButton, {}, QPoint(50, 50));
    QMenu *menu = w->ContextualMenu1();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Harnwick HPへ"));
    menu->actions()[0]->trigger();
    ASSERT_EQ(fakes.desktop->opened.size(), 1u);
    EXPECT_EQ(fakes.desktop->opened[0], QUrl(QStringLiteral("http://127.0.0.1/")));
    menu->close();
    EXPECT_EQ(app::applemenu::existing(), w);
    // Once the menu is closed, a left click closes the window.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(app::applemenu::existing(), nullptr);
}

} // namespace
