#include "core/errors.h"
#include "core/file_write.h"
#include "support/failing_writes.h"
#include "support/fakes.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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

TEST_F(FileWrite, TheUserHearsOncePerFile)
{
    const QString a = path("Record");
    const QString b = path("wth_QVOkifu.wtb");
    tellNotWritten(a);
    tellNotWritten(a);
    tellNotWritten(b);
    tellNotWritten(QDir(fakes.dir.path()).filePath(QStringLiteral("./Record")));
    ASSERT_EQ(fakes.presenter->shown.size(), 2u);
    EXPECT_EQ(fakes.presenter->shown[0].box.message, notWrittenMessage(a));
    EXPECT_EQ(fakes.presenter->shown[1].box.message, notWrittenMessage(b));
    // The text names the file and says what became of it, in Japanese.
    EXPECT_TRUE(notWrittenMessage(a).contains(a));
    EXPECT_TRUE(notWrittenMessage(a).contains(QStringLiteral("書き込めませんでした")));
    EXPECT_TRUE(notWrittenMessage(a).contains(QStringLiteral("前の内容がそのまま残っています")));

    // Met while received bytes are handled, the box waits for the event loop.
    const QString c = path("QuelvarOnline.pref");
    {
        const core::errors::ReceivePath receiving;
        tellNotWritten(c);
        EXPECT_EQ(fakes.presenter->shown.size(), 2u);
    }
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(fakes.presenter->shown.size(), 3u);
    EXPECT_EQ(fakes.presenter->shown[2].box.message, notWrittenMessage(c));
}
