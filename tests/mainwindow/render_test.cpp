// Renders each of the six pages offscreen into PNG files in the build folder
// ("mainwindow-pages/page<N>.png") for a person to look at, and checks that
// the Japanese captions are drawn with a font that has their glyphs.
#include "window_fixture.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>

using mwtest::WindowTest;

TEST_F(WindowTest, RendersEachPageToAPng)
{
    mainwindow::MainWindow &w = open();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/mainwindow-pages");
    ASSERT_TRUE(QDir().mkpath(dir));
    for (int page = 0; page < 6; ++page) {
        SCOPED_TRACE(page);
        w.PagePanel1()->setValue(page);
        QCoreApplication::processEvents();
        const QPixmap shot = w.centralWidget()->grab();
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(500, 520));
        const QString file = dir + QStringLiteral("/page%1.png").arg(page);
        ASSERT_TRUE(shot.save(file, "PNG")) << file.toStdString();
        // Something was drawn: not a single flat colour.
        const QImage img = shot.toImage();
        const QRgb first = img.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < img.height() && !varied; y += 7)
            for (int x = 0; x < img.width() && !varied; x += 7)
                varied = img.pixel(x, y) != first;
        EXPECT_TRUE(varied);
    }
}

TEST_F(WindowTest, JapaneseCaptionsHaveTheirGlyphs)
{
    mainwindow::MainWindow &w = open();
    for (QWidget *c : std::initializer_list<QWidget *>{w.BevelButton1(), w.StaticText1(), w.StaticText5(),
                                                       w.PushButton10(), w.StaticText13()}) {
        SCOPED_TRACE(c->objectName().toStdString());
        const QFontMetrics fm(c->font());
        for (const QChar ch : QStringLiteral("部屋対戦成績必須復帰"))
            EXPECT_TRUE(fm.inFontUcs4(ch.unicode())) << QString(ch).toStdString();
    }
}
