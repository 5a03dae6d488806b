#include "core/errors.h"
#include "core/file_attributes.h"
#include "core/file_write.h"
#include "core/write_notices.h"
#include "support/failing_writes.h"
#include "support/fakes.h"
#include "support/test_files.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace core::fileWrite;
using testing_support::inChildWithFileLimit;
using testing_support::liftFileSizeLimit;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

QString yes(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

class FileWrite : public ::testing::Test {
protected:
    testing_support::FakeServices fakes;
    QString path(const char *name) const { return fakes.dir.path() + u'/' + QLatin1String(name); }
    QStringList folderEntries() const { return QDir(fakes.dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

TEST_F(FileWrite, FailedReplaceLeavesTheOldFileAndNoTemporary)
{
    const QByteArray old("the player's 36 bytes of old results\n");
    const QByteArray next = old + QByteArray(200, 'n');
    // Nothing may be written, or the disk fills up part of the way.
    for (long long limit : {0LL, 5LL, static_cast<long long>(old.size()) + 10}) {
        SCOPED_TRACE(limit);
        const QString file = path("Record");
        writeFile(file, old);
        const QStringList before = folderEntries();
        const testing_support::ChildRun run = inChildWithFileLimit(limit, [&](QStringList &out) {
            out << yes(replaceWhole(file, next));
            out << QString::fromLatin1(readFile(file).toBase64());
            out << folderEntries().join(u'|');
            liftFileSizeLimit();
            out << yes(replaceWhole(file, next));
        });
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.lines.size(), 4);
        EXPECT_EQ(run.lines[0], "false");
        EXPECT_EQ(QByteArray::fromBase64(run.lines[1].toLatin1()), old);
        EXPECT_EQ(run.lines[2], before.join(u'|')); // the temporary file is gone
        EXPECT_EQ(run.lines[3], "true");
        EXPECT_EQ(readFile(file), next);
    }
}

TEST_F(FileWrite, ReplaceGivesThePermissionsBeforeTheFileAppears)
{
    const QString file = path("QVO");
    ASSERT_TRUE(replaceWhole(file, "T1\n", QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(readFile(file), "T1\n");
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    // A folder where the file should be cannot be replaced.
    QDir().mkpath(path("folder"));
    EXPECT_FALSE(replaceWhole(path("folder"), "x"));
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());
}

// What must go with a replace is put on the new file before it takes the
// old one's place: the file's attribute comes with its bytes, in one rename.
// A step that fails stops the replace, and the old file stays with its own.
TEST_F(FileWrite, WhatGoesWithAReplaceIsOnTheNewFileBeforeIt)
{
    const QString file = path("Record");
    const char *const name = "user.qvo-test";
    int seen = 0;
    const auto note = [&](const QByteArray &value) {
        return [&, value](int fd) {
            // Nothing has taken the old file's place yet.
            seen += readFile(file) == "old\n";
            return core::fileAttributes::set(fd, name, value);
        };
    };
    writeFile(file, "old\n");
    if (!replaceWhole(file, "new\n", {}, note("1"))) {
        ASSERT_EQ(readFile(file), "old\n");
        GTEST_SKIP() << "no extended attributes here";
    }
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(readFile(file), "new\n");
    EXPECT_EQ(testing_support::fileAttribute(file, name), QByteArray("1"));

    EXPECT_FALSE(replaceWhole(file, "newer\n", {}, [](int) { return false; }));
    EXPECT_EQ(readFile(file), "new\n");
    EXPECT_EQ(testing_support::fileAttribute(file, name), QByteArray("1"));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Record")}); // no temporary left

    // As on a file system without attributes: none is set or found.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(core::fileAttributes::get(f.handle(), name), QByteArray("1"));
    core::fileAttributes::setUsable(false);
    const auto usable = qScopeGuard([] { core::fileAttributes::setUsable(true); });
    EXPECT_EQ(core::fileAttributes::get(f.handle(), name), std::nullopt);
    EXPECT_FALSE(replaceWhole(file, "newer\n", {}, note("2")));
    EXPECT_EQ(readFile(file), "new\n");
    EXPECT_EQ(testing_support::fileAttribute(file, name), QByteArray("1"));
}

TEST_F(FileWrite, FailedAppendCutsBackToTheOldSize)
{
    const QString file = path("20261214_kifu.txt");
    const QByteArray old("20261214\t09:05:03\tb\tw\tf5\n");
    const QByteArray line("20261214\t10:00:00\tblack\twhite\tf5d6c3d3c4\n");
    writeFile(file, old);
    const QString fresh = path("20261215_kifu.txt");
    const testing_support::ChildRun run = inChildWithFileLimit(old.size() + 10, [&](QStringList &out) {
        out << yes(appendWhole(file, line));
        out << QString::fromLatin1(readFile(file).toBase64());
        // A file the append made is not left behind in part (only the
        // first bytes fit): it goes.
        out << yes(appendWhole(fresh, old + line));
        out << yes(QFileInfo::exists(fresh));
        liftFileSizeLimit();
        out << yes(appendWhole(file, line));
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.lines, (QStringList{"false", QString::fromLatin1(old.toBase64()), "false", "false", "true"}));
    EXPECT_EQ(readFile(file), old + line);
}

// The database's two steps: records added after the last whole one (a torn
// tail dropped), then a count written in place without changing the size.
TEST_F(FileWrite, AppendAfterAndOverwriteAtKeepWhatWasThere)
{
    const QString file = path("wth_QVOkifu.wtb");
    const QByteArray old("HEADER--records");
    const QByteArray more(40, 'r');
    writeFile(file, old + "torn");
    const testing_support::ChildRun run = inChildWithFileLimit(old.size() + 10, [&](QStringList &out) {
        // The disk fills up part of the way: nothing of the new bytes stays,
        // and the torn tail is gone all the same.
        out << yes(appendAfter(file, old.size(), more));
        out << QString::fromLatin1(readFile(file).toBase64());
        // In place never grows the file, so a full disk does not stop it.
        out << yes(overwriteAt(file, 0, "header"));
        liftFileSizeLimit();
        out << yes(appendAfter(file, old.size(), more));
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.lines, (QStringList{"false", QString::fromLatin1(old.toBase64()), "true", "true"}));
    EXPECT_EQ(readFile(file), "header--records" + more);

    // What the calls refuse, leaving the file as it is.
    const QByteArray now = readFile(file);
    EXPECT_FALSE(appendAfter(file, now.size() + 1, "x"));   // keeps more than is there
    EXPECT_FALSE(overwriteAt(file, now.size() - 2, "xyz")); // would grow it
    EXPECT_FALSE(overwriteAt(path("missing"), 0, "x"));     // not made
    EXPECT_FALSE(appendAfter(path("missing"), 4, "x"));     // nothing to keep
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
    EXPECT_EQ(readFile(file), now);
    // A missing file is made when nothing is to be kept.
    EXPECT_TRUE(appendAfter(path("new"), 0, "abc"));
    EXPECT_EQ(readFile(path("new")), "abc");
}

TEST_F(FileWrite, TheFilesOfOneMomentComeInOneBoxOncePerFile)
{
    const QString a = path("Record");
    const QString b = path("wth_QVOkifu.wtb");
    tellNotWritten(a);
    tellNotWritten(a);
    tellNotWritten(b);
    tellNotWritten(QDir(fakes.dir.path()).filePath(QStringLiteral("./Record")));
    // The box comes from a timer, after what is being done now.
    EXPECT_TRUE(fakes.presenter->shown.empty());
    ASSERT_TRUE(testing_support::waitFor([&] { return !fakes.presenter->shown.empty(); }));
    testing_support::drainEvents();
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    const QString told = fakes.presenter->shown[0].box.message;
    EXPECT_TRUE(told.contains(a) && told.contains(b)) << told.toStdString();
    EXPECT_EQ(told.count(a), 1) << told.toStdString();

    // Later failures of the same files are not told again; a new file is,
    // and met while received bytes are handled it waits the same way.
    const QString c = path("QuelvarOnline.pref");
    {
        const core::errors::ReceivePath receiving;
        tellNotWritten(a);
        tellNotWritten(c);
        EXPECT_EQ(fakes.presenter->shown.size(), 1u);
    }
    ASSERT_TRUE(testing_support::waitFor([&] { return fakes.presenter->shown.size() == 2u; }));
    testing_support::drainEvents();
    ASSERT_EQ(fakes.presenter->shown.size(), 2u);
    const QString second = fakes.presenter->shown[1].box.message;
    EXPECT_TRUE(second.contains(c) && !second.contains(a)) << second.toStdString();
}

// What the notice says comes from the write that failed: why, whether the
// file holds its old contents, and whether a later write will come. Each
// notice is the box the program shows.
TEST_F(FileWrite, TheNoticeSaysWhyWhatTheFileHoldsAndWhatComesNext)
{
    const QString kept = path("Record");
    const QString fresh = path("OriginalBoard");
    const QString closed = path("QuelvarOnline.pref");
    const QString locked = path("locked/QVO");
    writeFile(kept, "old results\n");
    writeFile(closed, "old settings\n");
    QDir().mkpath(path("locked"));
    // Everyone may pass through the temp folder; only root may write in
    // "locked", and the child writes as nobody.
    QFile::setPermissions(fakes.dir.path(), QFile::Permissions(0x7777));
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    const testing_support::ChildRun run = inChildWithFileLimit(4, [&](QStringList &out) {
        // The box the program shows for the file, once its timer has run.
        const auto notice = [&](const QString &file) {
            const std::size_t before = fakes.presenter->shown.size();
            tellNotWritten(file);
            testing_support::waitFor([&] { return fakes.presenter->shown.size() > before; });
            return fakes.presenter->shown.size() > before ? fakes.presenter->shown.back().box.message : QString();
        };
        out << yes(replaceWhole(kept, QByteArray(100, 'r')));
        out << notice(kept);
        out << yes(appendWhole(fresh, QByteArray(100, 'b')));
        out << notice(fresh);
        // A box still to come when the close begins never shows over the
        // close's own, which lists the file.
        replaceWhole(closed, QByteArray(100, 's'));
        const std::size_t beforeClose = fakes.presenter->shown.size();
        tellNotWritten(closed);
        setClosing(true);
        testing_support::drainEvents();
        out << QString::number(fakes.presenter->shown.size() - beforeClose);
        setClosing(false);
        // This test's files only: others of the run may be waiting too.
        const auto failingHere = [&] {
            QStringList failing;
            for (const Failure &f : failingFiles())
                if (f.path.startsWith(fakes.dir.path()) && f.path != closed)
                    failing << f.path;
            return failing;
        };
        out << failingHere().join(u'|');
        liftFileSizeLimit();
        out << yes(replaceWhole(kept, "new\n")) << failingHere().join(u'|');
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            return;
        out << yes(replaceWhole(locked, "T1\n"));
        out << notice(locked);
    });
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.lines.size(), 10);
    const QString full = QStringLiteral("ディスクがいっぱい");
    const QString oldKept = QStringLiteral("前の内容がそのまま残っています");
    const QString notMade = QStringLiteral("まだ作られていません");
    const QString retry = QStringLiteral("もう一度書き込みます");
    const QString makeRoom = QStringLiteral("ディスクの空きを作ってください");
    struct Case {
        int line;
        QString path;
        QString why;
        bool existed;
        bool retries;
    };
    const Case cases[] = {
        {1, kept, full, true, true},
        {3, fresh, full, false, true},
        {9, locked, QStringLiteral("書き込む権限がない"), false, true},
    };
    EXPECT_EQ(run.lines[0], "false");
    EXPECT_EQ(run.lines[2], "false");
    EXPECT_EQ(run.lines[8], "false");
    EXPECT_EQ(run.lines[4], "0");
    for (const Case &c : cases) {
        const QString &m = run.lines[c.line];
        SCOPED_TRACE(m.toStdString());
        EXPECT_TRUE(m.contains(QStringLiteral("書き込めませんでした")));
        EXPECT_TRUE(m.contains(c.path));
        EXPECT_TRUE(m.contains(c.why));
        EXPECT_EQ(m.contains(oldKept), c.existed);
        EXPECT_EQ(m.contains(notMade), !c.existed);
        EXPECT_EQ(m.contains(retry), c.retries);
        EXPECT_EQ(m.contains(makeRoom), c.why == full);
    }
    // Both files wait; a write that goes through takes its file off.
    EXPECT_EQ(run.lines[5], kept + u'|' + fresh);
    EXPECT_EQ(run.lines.mid(6, 2), (QStringList{"true", fresh}));
    EXPECT_EQ(readFile(kept), "new\n");

    // A cause the caller gives: a file it refuses is written neither now
    // nor later.
    const QString archive = path("wth_QVOkifu.wtb");
    writeFile(archive, "short");
    tellNotWritten(archive, Cause::NotGameDatabase);
    ASSERT_TRUE(testing_support::waitFor([&] { return !fakes.presenter->shown.empty(); }));
    const QString m = fakes.presenter->shown[0].box.message;
    EXPECT_TRUE(m.contains(QStringLiteral("棋譜データベースではありません"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("ファイルはそのまま残します"))) << m.toStdString();
    EXPECT_TRUE(failingFiles().isEmpty() || failingFiles().last().path != QFileInfo(archive).absoluteFilePath());
    EXPECT_FALSE(m.contains(retry)) << m.toStdString();
}
