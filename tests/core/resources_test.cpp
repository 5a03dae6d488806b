/*
 * Checks the lazy loaders in core::resources against a temporary resources folder that the fake
 * folders service points at. A picture is cached once it has been read, while a missing or
 * unreadable picture is looked up again on every call. A sound is looked up at most once per run,
 * whether it was found or not. Playing goes through the fake sound service, which records the path
 * and volume it was given.
 */
#include "core/resources.h"
#include "support/fakes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Resources over a temp folder the test fills file by file.
class ResourcesTest : public ::testing::Test {
protected:
    testing_support::FakeServices fakes;
    // The resources shipped in the source tree; their path comes from the QVO_SOURCE_RESOURCES_DIR
    // build macro.
    QString shipped = QStringLiteral(QVO_SOURCE_RESOURCES_DIR);
    QString folder;

    void SetUp() override
    {
        folder = fakes.dir.path() + QStringLiteral("/res");
        QDir().mkpath(folder);
        fakes.folders->res = folder;
        // The caches are process-wide, so they are reset before and after each test to keep one
        // test's loads from reaching another.
        core::resources::resetForTesting();
    }
    void TearDown() override { core::resources::resetForTesting(); }

    void copyIn(const QString &file) { ASSERT_TRUE(QFile::copy(shipped + '/' + file, folder + '/' + file)); }
};

} // namespace

TEST_F(ResourcesTest, EveryShippedResourceLoads)
{
    fakes.folders->res = shipped;
// The X-macro lists expand to one non-null check per picture and per sound, naming the file when a
// check fails.
#define QVO_CHECK_PICTURE(name, file) EXPECT_NE(core::resources::name(), nullptr) << file;
    QVO_RESOURCE_PICTURES(QVO_CHECK_PICTURE)
#undef QVO_CHECK_PICTURE
#define QVO_CHECK_SOUND(name, file) EXPECT_NE(core::resources::name(), nullptr) << file;
    QVO_RESOURCE_SOUNDS(QVO_CHECK_SOUND)
#undef QVO_CHECK_SOUND
    EXPECT_EQ(core::resources::pictureFiles().size(), 26);
    EXPECT_EQ(core::resources::soundFiles().size(), 11);
    // The sizes the board picture, the button and the About window draw at.
    EXPECT_EQ(core::resources::reversiBack1()->size(), QSize(500, 400));
    EXPECT_EQ(core::resources::GameButton()->size(), QSize(119, 42));
    EXPECT_EQ(core::resources::GameButtonMsk()->size(), QSize(119, 42));
    EXPECT_EQ(core::resources::QuelvarOnlineTitle()->size(), QSize(376, 255));
    EXPECT_EQ(core::resources::reversi11()->size(), QSize(32, 32));
    EXPECT_EQ(core::resources::reversi6mask()->size(), QSize(32, 32));
}

TEST_F(ResourcesTest, APictureIsReadOnceThenServedFromTheCache)
{
    copyIn(QStringLiteral("reversiBack1.png"));
    const QPixmap *first = core::resources::reversiBack1();
    ASSERT_NE(first, nullptr);
    // The file is gone, yet the same pixmap pointer comes back, so the picture is not read again.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/reversiBack1.png")));
    EXPECT_EQ(core::resources::reversiBack1(), first);
}

TEST_F(ResourcesTest, AMissingPictureIsFoundOnceAdded)
{
    EXPECT_EQ(core::resources::Info(), nullptr);
    EXPECT_EQ(core::resources::Info(), nullptr);
    copyIn(QStringLiteral("Info.png"));
    EXPECT_NE(core::resources::Info(), nullptr);

    // A file that is not a picture counts as missing, and is tried again.
    QFile bad(folder + QStringLiteral("/GameButton.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    EXPECT_EQ(core::resources::GameButton(), nullptr);
    QFile::remove(bad.fileName());
    copyIn(QStringLiteral("GameButton.png"));
    EXPECT_NE(core::resources::GameButton(), nullptr);
}

TEST_F(ResourcesTest, NoResourcesFolderGivesNoneAndPicturesAreTriedAgain)
{
    fakes.folders->res = folder + QStringLiteral("/not-there");
    EXPECT_EQ(core::resources::reversi21(), nullptr);
    EXPECT_EQ(core::resources::PassSE(), nullptr);
    fakes.folders->res = shipped;
    EXPECT_NE(core::resources::reversi21(), nullptr);
    // PassSE was already looked up and not found at the missing folder, so it is not looked up
    // again.
    EXPECT_EQ(core::resources::PassSE(), nullptr); // a sound is tried once per run
}

TEST_F(ResourcesTest, ASoundIsTriedOncePerRun)
{
    EXPECT_EQ(core::resources::PassSE(), nullptr);
    copyIn(QStringLiteral("PassSE.wav"));
    // The file now exists, but the earlier failed lookup stands for the rest of the run.
    EXPECT_EQ(core::resources::PassSE(), nullptr);

    copyIn(QStringLiteral("GameEndSE.wav"));
    core::resources::Sound *s = core::resources::GameEndSE();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/GameEndSE.wav")));
    EXPECT_EQ(core::resources::GameEndSE(), s); // shared, not read again
}

TEST_F(ResourcesTest, SoundsPlayThroughTheSeamAndAMissingOnePlaysNothing)
{
    copyIn(QStringLiteral("GameEndSE.wav"));
    copyIn(QStringLiteral("endsound.wav"));
    // Number 5 maps to GameEndSE; 7 and 9 share one sound, 4 is PassSE, and 13 and -1 map to no
    // sound.
    core::resources::Sound *s = core::resources::soundForNumber(5);
    ASSERT_EQ(s, core::resources::GameEndSE());
    s->volume = 90; // set on the shared object, as the main window does
    EXPECT_TRUE(s->play());
    ASSERT_EQ(fakes.sound->played.size(), 1u);
    // play hands the shared object's file path and volume to the sound service.
    EXPECT_EQ(fakes.sound->played[0].path, folder + QStringLiteral("/GameEndSE.wav"));
    EXPECT_EQ(fakes.sound->played[0].volume, 90);
    EXPECT_EQ(core::resources::GameEndSE()->volume, 90);

    EXPECT_EQ(core::resources::soundForNumber(7), core::resources::soundForNumber(9));
    EXPECT_EQ(core::resources::soundForNumber(4), nullptr); // PassSE is missing
    EXPECT_EQ(core::resources::soundForNumber(13), nullptr);
    EXPECT_EQ(core::resources::soundForNumber(-1), nullptr);
    // Looking sounds up by number plays nothing; only the explicit play call above was recorded.
    EXPECT_EQ(fakes.sound->played.size(), 1u);

    // A file that is not a WAVE is no sound.
    QFile bad(folder + QStringLiteral("/KirikaeSE.wav"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // A RIFF header whose form type is not WAVE is rejected.
    bad.write("RIFF....AVI ");
    bad.close();
    EXPECT_EQ(core::resources::KirikaeSE(), nullptr);

    core::resources::releaseSounds();
    // After releaseSounds the lookup gives null, even though the file is still in the folder.
    EXPECT_EQ(core::resources::GameEndSE(), nullptr); // dropped at the end of the run
}
