// The settings and install-ID files on a disk that fills up: the write fails
// for real (a file size limit in a child process), the old bytes stay, the
// user hears once per file, and the next write stores what was kept.

#include "core/file_write.h"
#include "core/write_notices.h"
#include "settings/preffile.h"
#include "settings/zorango.h"
#include "support/failing_writes.h"
#include "support/fakes.h"
#include "support/test_files.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using testing_support::FakeServices;
using testing_support::inChildWithFileLimit;
using testing_support::liftFileSizeLimit;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

QString shown(const FakeServices &fakes)
{
    QStringList out;
    for (const auto &s : fakes.presenter->shown)
        out << s.box.message;
    return out.join(u'|');
}

// The boxes once the notice of this moment has come.
QString told(const FakeServices &fakes)
{
    testing_support::waitFor([&] { return !fakes.presenter->shown.empty(); });
    testing_support::drainEvents();
    return shown(fakes);
}

QString qvoFile(const FakeServices &fakes) { return fakes.folders->prefs + QStringLiteral("/QVO"); }

} // namespace

TEST(FullDiskSettings, SettingsKeepTheirBytesUntilTheNextWrite)
{
    FakeServices fakes;
    writeFile(qvoFile(fakes), "TKEEPTHISID123\n");
    const QString file = settings::prefs::preferencesFile();
    const QByteArray old =
        settings::zorango::MG_angoEncode(QStringLiteral("RABCDEFGHIJKLM"), core::seams::site().scrambleKey).toUtf8() +
        "\n10\n20\n1\n0\nplayer\n255000128\n600\n1\n0\n0\n1\n2\n0\n124\n175\n";
    writeFile(file, old);
    const testing_support::ChildRun run = inChildWithFileLimit(8, [&](QStringList &out) {
        core::Preference p;
        settings::prefs::MP_PrefRead(p);
        p.KiokuUserName = QStringLiteral("renamed");
        out << (settings::prefs::MP_PrefWrete(p) ? "written" : "kept");
        out << (settings::prefs::MP_PrefWrete(p) ? "written" : "kept");
        out << QString::fromLatin1(readFile(file).toBase64()) << told(fakes);
        liftFileSizeLimit();
        out << (settings::prefs::MP_PrefWrete(p) ? "written" : "kept");
    });
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.lines.size(), 5);
    EXPECT_EQ(run.lines.mid(0, 2), (QStringList{"kept", "kept"}));
    EXPECT_EQ(QByteArray::fromBase64(run.lines[2].toLatin1()), old);
    // Once for both writes: the disk is full, the old contents stay, and
    // the next save writes again.
    const QString box = run.lines[3];
    EXPECT_FALSE(box.contains(u'|')) << box.toStdString();
    for (const QString &part :
         {file, QStringLiteral("ディスクがいっぱい"), QStringLiteral("前の内容がそのまま残っています"),
          QStringLiteral("もう一度書き込みます")})
        EXPECT_TRUE(box.contains(part)) << box.toStdString();
    EXPECT_EQ(run.lines[4], "written");
    QByteArray now = old;
    now.replace("\nplayer\n", "\nrenamed\n");
    EXPECT_EQ(readFile(file), now);
    EXPECT_EQ(readFile(qvoFile(fakes)), "TKEEPTHISID123\n");
}

TEST(FullDiskSettings, InstallIdIsWrittenWholeOrNotAtAll)
{
    // Nothing fits, or the ID fits only in part.
    for (long long limit : {0LL, 5LL}) {
        SCOPED_TRACE(limit);
        FakeServices fakes;
        const testing_support::ChildRun run = inChildWithFileLimit(limit, [&](QStringList &out) {
            core::Preference p;
            out << (settings::prefs::MP_PrefRead(p) == settings::prefs::ReadResult::Ready ? "ready" : "quit");
            out << p.TrueID << QString::fromLatin1(readFile(qvoFile(fakes))) << told(fakes);
            // The close is the next chance.
            liftFileSizeLimit();
            out << (settings::prefs::MP_PrefWrete(p) ? "written" : "kept");
        });
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.lines.size(), 5);
        EXPECT_EQ(run.lines[0], "ready");
        const QString id = run.lines[1];
        EXPECT_TRUE(id.startsWith(u'T') && id.size() == 14) << id.toStdString();
        EXPECT_EQ(run.lines[2], "<missing>");
        // A first run: no old contents are there to keep.
        const QString box = run.lines[3];
        for (const QString &part :
             {qvoFile(fakes), QStringLiteral("ディスクがいっぱい"), QStringLiteral("まだ作られていません")})
            EXPECT_TRUE(box.contains(part)) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("前の内容"))) << box.toStdString();
        EXPECT_EQ(run.lines[4], "written");
        EXPECT_EQ(readFile(qvoFile(fakes)), id.toUtf8() + '\n');
    }
}

TEST(FullDiskSettings, AnInstallIdFileThatHoldsNoIdCountsAsMissing)
{
    // What a write cut short by a full disk left behind.
    for (const char *left : {"", "\n", " \r\n"}) {
        SCOPED_TRACE(left);
        FakeServices fakes;
        writeFile(qvoFile(fakes), left);
        core::Preference p;
        ASSERT_EQ(settings::prefs::MP_PrefRead(p), settings::prefs::ReadResult::Ready);
        // A new install ID, written at once.
        EXPECT_TRUE(p.TrueID.startsWith(u'T') && p.TrueID.size() == 14) << p.TrueID.toStdString();
        EXPECT_EQ(readFile(qvoFile(fakes)), p.TrueID.toUtf8() + '\n');
        EXPECT_EQ(shown(fakes), QString());

        // Once it holds an ID, that stays.
        core::Preference again;
        settings::prefs::MP_PrefRead(again);
        EXPECT_EQ(again.TrueID, p.TrueID);
    }
}

// A settings file the user may not read (mode 000): the user hears, with the
// path, that the file is kept and this session's settings do not go into
// it; the close leaves it alone. Read as a user, not as root, whom no mode
// stops.
TEST(FullDiskSettings, AnUnreadableSettingsFileIsToldAndKept)
{
    FakeServices fakes;
    writeFile(qvoFile(fakes), "TKEEPTHISID123\n");
    const QString file = settings::prefs::preferencesFile();
    const QByteArray old("the player's settings\n");
    writeFile(file, old);
    QStringList folders{fakes.dir.path()};
    for (int i = 0; i < folders.size(); ++i) {
        QFile::setPermissions(folders[i], QFile::Permissions(0x7777));
        for (const QFileInfo &f :
             QDir(folders[i]).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (f.isDir())
                folders << f.filePath();
            else
                QFile::setPermissions(f.filePath(), QFile::Permissions(0x6666));
        }
    }
    QFile::setPermissions(file, QFile::Permissions());
    const testing_support::ChildRun run = inChildWithFileLimit(1 << 20, [&](QStringList &out) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            return;
        core::Preference p;
        out << (settings::prefs::MP_PrefRead(p) == settings::prefs::ReadResult::Ready ? "ready" : "quit");
        out << shown(fakes);
        p.KiokuUserName = QStringLiteral("this session");
        out << (settings::prefs::MP_PrefWrete(p) ? "written" : "kept");
    });
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.lines.size(), 3);
    EXPECT_EQ(run.lines[0], "ready");
    EXPECT_EQ(run.lines[1], settings::prefs::unreadMessage(file));
    EXPECT_TRUE(run.lines[1].contains(file));
    EXPECT_TRUE(run.lines[1].contains(QStringLiteral("この回の設定はこのファイルに保存されません")));
    EXPECT_EQ(run.lines[2], "kept");
    EXPECT_EQ(readFile(file), old);
}
