// The sound table through the sound seam: gating by the sound switch, the
// resource of each number, the two reduced volumes and missing files.
#include "window_fixture.h"

#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using mwtest::WindowTest;

namespace {

// Each test gets a fresh window fixture plus its own folder of sound files, so the file paths can
// be checked exactly.
class SoundTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A resources folder of its own, so what one test finds missing does
        // not hold for the next.
        fakes.folders->res = res.path();
        // The eleven files the table names are written before any window opens.
        for (const char *name : {"LoungeEnterSE.wav", "LoungeChatSE.wav", "GameStartSE.wav", "ReverseSE2.wav",
                                 "PassSE.wav", "GameEndSE.wav", "GameChatSE.wav", "endsound.wav", "KirikaeSE.wav",
                                 "specialaddsound.wav", "ReverseSEdown.wav"}) {
            // The length 12 is passed because the literal holds NUL bytes, and a QByteArray built
            // from a bare char pointer would stop at the first one.
            testing_support::writeFile(path(name), QByteArray("RIFF\0\0\0\0WAVE", 12));
        }
    }
    QString path(const char *name) const { return res.path() + QLatin1Char('/') + QString::fromLatin1(name); }
    // The folder and its files go away with the fixture, so a file removed in one test is back for
    // the next.
    QTemporaryDir res;
};

} // namespace

TEST_F(SoundTest, EveryNumberPlaysItsResourceAtItsVolume)
{
    mainwindow::MainWindow &w = open();
    core::myGlobal::Pref().SoundCheck = 1;
    struct Case {
        int number;
        const char *file;
        int volume;
    };
    // Numbers 7, 8 and 9 share endsound.wav. Only 5 (90) and 11 (70) play below 100.
    const Case cases[] = {
        {0, "LoungeEnterSE.wav", 100},  {1, "LoungeChatSE.wav", 100}, {2, "GameStartSE.wav", 100},
        {3, "ReverseSE2.wav", 100},     {4, "PassSE.wav", 100},       {5, "GameEndSE.wav", 90},
        {6, "GameChatSE.wav", 100},     {7, "endsound.wav", 100},     {8, "endsound.wav", 100},
        {9, "endsound.wav", 100},       {10, "KirikaeSE.wav", 100},   {11, "specialaddsound.wav", 70},
        {12, "ReverseSEdown.wav", 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        // The list is emptied per case so that played[0] is this number's play.
        fakes.sound->played.clear();
        w.MP_Sound(c.number);
        ASSERT_EQ(fakes.sound->played.size(), 1u);
        EXPECT_EQ(fakes.sound->played[0].path, path(c.file));
        EXPECT_EQ(fakes.sound->played[0].volume, c.volume);
        // The same again: the volume is set before every play of 5 and 11.
        w.MP_Sound(c.number);
        EXPECT_EQ(fakes.sound->played.back().volume, c.volume);
    }
}

TEST_F(SoundTest, OnlyASwitchOfExactlyOnePlays)
{
    mainwindow::MainWindow &w = open();
    // Zero, two, negative and large values all stay silent; only 1 plays.
    for (int sw : {0, 2, -1, 100}) {
        SCOPED_TRACE(sw);
        core::myGlobal::Pref().SoundCheck = sw;
        for (int n = 0; n <= 12; ++n)
            w.MP_Sound(n);
    }
    EXPECT_TRUE(fakes.sound->played.empty());
    // The switch is read on every call.
    core::myGlobal::Pref().SoundCheck = 1;
    w.MP_Sound(3);
    EXPECT_EQ(fakes.sound->played.size(), 1u);
}

TEST_F(SoundTest, NumbersOutsideTheTableAreSilent)
{
    mainwindow::MainWindow &w = open();
    core::myGlobal::Pref().SoundCheck = 1;
    // Values just past each end of 0..12, and INT32_MIN, all play nothing.
    for (int n : {-1, 13, 1000, INT32_MIN})
        w.MP_Sound(n);
    EXPECT_TRUE(fakes.sound->played.empty());
}

TEST_F(SoundTest, AMissingFileSilencesOnlyItsNumbersForTheRestOfTheRun)
{
    // The file is removed before open(), so the first calls for 7, 8 and 9 find it missing.
    ASSERT_TRUE(QFile::remove(path("endsound.wav")));
    mainwindow::MainWindow &w = open();
    core::myGlobal::Pref().SoundCheck = 1;
    for (int n : {7, 8, 9})
        w.MP_Sound(n);
    EXPECT_TRUE(fakes.sound->played.empty());
    // Tried once per run: the file turning up later changes nothing.
    testing_support::writeFile(path("endsound.wav"), QByteArray());
    w.MP_Sound(7);
    EXPECT_TRUE(fakes.sound->played.empty());
    // Number 12 uses another file and still plays, so only the numbers of the missing file fall
    // silent.
    w.MP_Sound(12);
    ASSERT_EQ(fakes.sound->played.size(), 1u);
    EXPECT_EQ(fakes.sound->played[0].path, path("ReverseSEdown.wav"));
}

TEST_F(SoundTest, TheMemberJoinAndLeaveHandlersPlayTheirSounds)
{
    mainwindow::MainWindow &w = open();
    core::myGlobal::Pref().SoundCheck = 1;
    // In the expected order, the join plays 0 (LoungeEnterSE), the leave plays 12 (ReverseSEdown),
    // and the reverse sound with 44 plays 3 (ReverseSE2).
    w.TOWPSocket1_MSLI(1, 2, QString(), QString(), QString());
    w.TOWPSocket1_MSLO(1, 2, QString());
    w.reversiCanvas1_ReverseSound(44);
    ASSERT_EQ(fakes.sound->played.size(), 3u);
    EXPECT_EQ(fakes.sound->played[0].path, path("LoungeEnterSE.wav"));
    EXPECT_EQ(fakes.sound->played[1].path, path("ReverseSEdown.wav"));
    EXPECT_EQ(fakes.sound->played[2].path, path("ReverseSE2.wav"));
}
