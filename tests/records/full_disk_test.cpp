// Every data file on a disk that fills up: the write fails for real (a file
// size limit in a child process), the old bytes stay, the user hears once
// per file, and what was not written goes in at the next chance.

#include "core/file_write.h"
#include "core/write_notices.h"
#include "records/data_files.h"
#include "records/kifu_files.h"
#include "records/results.h"
#include "support/failing_writes.h"
#include "support/fakes.h"
#include "support/test_files.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace records;
using testing_support::inChildWithFileLimit;
using testing_support::liftFileSizeLimit;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// A database made on `made` holding the games, as the writer leaves it.
QByteArray database(const QDate &made, const QStringList &games)
{
    QByteArray db = wthorHeader(made, static_cast<std::uint32_t>(games.size()));
    for (const QString &g : games)
        db += wthorRecord(g);
    return db;
}

// A file's bytes as one report line.
QString snapshot(const QString &path) { return QString::fromLatin1(readFile(path).toBase64()); }
QByteArray fromSnapshot(const QString &line) { return QByteArray::fromBase64(line.toLatin1()); }

class FullDisk : public ::testing::Test {
protected:
    testing_support::FakeServices fakes;
    DataFiles files;
    // The boxes shown so far, as one report line each.
    QStringList shown() const
    {
        QStringList out;
        for (const auto &s : fakes.presenter->shown)
            out << s.box.message;
        return out;
    }
    // The notice of this moment, once its timer has shown it.
    QStringList told() const
    {
        testing_support::waitFor([&] { return !fakes.presenter->shown.empty(); });
        testing_support::drainEvents();
        return shown();
    }
};

} // namespace

TEST_F(FullDisk, WholeFilesKeepTheirBytesAndGetTheChangeLater)
{
    // A file written whole, its old bytes, and the change that cannot go in.
    struct Case {
        const char *name;
        QString path;
        QByteArray old;
        std::function<bool(DataFiles &)> write; // one change more each call
        QByteArray after;                       // the file after two changes
    };
    SeisekiTable table = {seisekiRow({"R1", "alice", "1", "1", "0", "0"})};
    BoardDictionary boards;
    boards.insert(QStringLiteral("old"), QStringLiteral("x"));
    const Case cases[] = {
        {"results", DataFiles::resultsFilePath(), "R1,alice,1,1,0,0,\n",
         [&table](DataFiles &f) {
             MP_SeisekiWrite(table, QStringLiteral("R2"), QStringLiteral("bob"), Won, {},
                             [&] { f.recordResult(QStringLiteral("R2"), QStringLiteral("bob"), Won); });
             return f.MP_SeisekiWrite();
         },
         "R1,alice,1,1,0,0,\nR2,bob,2,2,0,0,\n"},
        {"custom boards", DataFiles::boardsFilePath(), "old\tx\n",
         [&boards](DataFiles &f) {
             boards.insert(QStringLiteral("b%1").arg(boards.size()), QStringLiteral("y"));
             return f.MP_OriginalBoardWrite(&boards);
         },
         "b1\ty\nb2\ty\nold\tx\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.path, c.old);
        // Room for a few bytes only: the disk fills up inside the write.
        const testing_support::ChildRun run = inChildWithFileLimit(8, [&](QStringList &out) {
            out << (c.write(files) ? "written" : "kept");
            out << snapshot(c.path);
            out << told().join(u'|');
            liftFileSizeLimit();
            out << (c.write(files) ? "written" : "kept");
        });
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.lines.size(), 4);
        EXPECT_EQ(run.lines[0], "kept");
        EXPECT_EQ(fromSnapshot(run.lines[1]), c.old);
        // One box, as the write that failed tells it: the disk is full, the
        // old contents stay, a later write comes.
        const QStringList box = {run.lines[2]};
        EXPECT_EQ(box[0].count(QStringLiteral("ファイルに書き込めませんでした")), 1) << box[0].toStdString();
        EXPECT_TRUE(box[0].contains(c.path) && box[0].contains(QStringLiteral("ディスクがいっぱい")) &&
                    box[0].contains(QStringLiteral("前の内容がそのまま残っています")) &&
                    box[0].contains(QStringLiteral("もう一度書き込みます")))
            << box[0].toStdString();
        EXPECT_EQ(run.lines[3], "written");
        const QByteArray after = readFile(c.path);
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(FullDisk, GameRecordsKeepTheirBytesAndTheGamesWait)
{
    const QString text = DataFiles::kifuFolderPath() + QStringLiteral("/20261214_kifu.txt");
    const QByteArray oldText("20261214\t08:00:00\tb\tw\tf5d6\n");
    const QStringList oldGames = {QStringLiteral("f5d6c3"), QStringLiteral("f5f6")};
    const QByteArray oldDb = database(QDate(2026, 12, 1), oldGames);
    const QString players = QStringLiteral("b\tw");
    // The next chance is the next game, or the close.
    for (const bool atClose : {false, true}) {
        SCOPED_TRACE(atClose ? "the close" : "the next game");
        writeFile(text, oldText);
        writeFile(DataFiles::wthorFilePath(), oldDb);
        // The line fits in part, the database not at all.
        const long long limit = oldText.size() + 10;
        ASSERT_LT(limit, oldDb.size());
        const testing_support::ChildRun run = inChildWithFileLimit(limit, [&](QStringList &out) {
            DataFiles files;
            files.MP_KifuWrite(QStringLiteral("c4"), players, 2);
            files.MP_KifuWrite(QStringLiteral("e6"), players, 2);
            out << snapshot(text) << snapshot(DataFiles::wthorFilePath()) << told().join(u'|');
            liftFileSizeLimit();
            if (atClose)
                writeAtClose({}, files, nullptr);
            else
                files.MP_KifuWrite(QStringLiteral("d3"), players, 2);
            out << (files.kifuPending() ? "waiting" : "none waiting");
        });
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.lines.size(), 4);
        EXPECT_EQ(fromSnapshot(run.lines[0]), oldText);
        EXPECT_EQ(fromSnapshot(run.lines[1]), oldDb);
        // Both files of the moment in one box, each named once.
        const QString box = run.lines[2];
        EXPECT_EQ(box.count(QStringLiteral("ファイルに書き込めませんでした")), 1) << box.toStdString();
        EXPECT_EQ(box.count(text), 1) << box.toStdString();
        EXPECT_EQ(box.count(DataFiles::wthorFilePath()), 1) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("ディスクがいっぱい"))) << box.toStdString();
        EXPECT_EQ(run.lines[3], "none waiting");

        // Every game is in, in the order played, each once.
        QStringList games = {QStringLiteral("c4"), QStringLiteral("e6")};
        if (!atClose)
            games << QStringLiteral("d3");
        QByteArray wantText = oldText;
        for (const QString &g : games)
            wantText += "20261214\t09:05:03\tb\tw\t" + g.toLatin1() + '\n';
        const QByteArray wantDb = database(QDate(2026, 12, 1), oldGames + games);
        EXPECT_EQ(readFile(text), wantText);
        EXPECT_EQ(readFile(DataFiles::wthorFilePath()), wantDb);
    }
}

// A match's end on a full disk: the day's file, the database and the results
// file come in one box, and the results writer's own failure after it adds
// no second one.
TEST_F(FullDisk, AMatchEndIsOneBox)
{
    writeFile(DataFiles::resultsFilePath(), "R1,alice,1,1,0,0,\n");
    const testing_support::ChildRun run = inChildWithFileLimit(4, [&](QStringList &out) {
        DataFiles files;
        files.MP_KifuWrite(QStringLiteral("c4"), QStringLiteral("b\tw"), 2);
        files.recordResult(QStringLiteral("R2"), QStringLiteral("bob"), Won);
        testing_support::waitFor([&] { return !files.resultsWriting(); });
        out << told();
    });
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.lines.size(), 1) << run.lines.join(u'|').toStdString();
    const QString box = run.lines[0];
    for (const QString &path : {DataFiles::kifuFolderPath() + QStringLiteral("/20261214_kifu.txt"),
                                DataFiles::wthorFilePath(), DataFiles::resultsFilePath()})
        EXPECT_EQ(box.count(path), 1) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("ディスクの空きを作ってください"))) << box.toStdString();
}

// The results file's lock file cannot be made: the notice gives the cause
// the error gives, and what to do about it.
TEST_F(FullDisk, ALockFileThatCannotBeMadeSaysWhy)
{
    const QString path = DataFiles::resultsFilePath();
    writeFile(path, "R1,alice,1,1,0,0,\n");
    // Everyone may pass through the temp folder; the child may write as nobody.
    QFile::setPermissions(fakes.dir.path(), QFile::Permissions(0x7777));
    struct Case {
        const char *what;
        long long limit;
        bool asNobody;
        QString why;
        QString todo;
    };
    const Case cases[] = {
        {"a full disk", 4, false, QStringLiteral("ディスクがいっぱい"),
         QStringLiteral("ディスクの空きを作ってください")},
        {"a read-only folder", 1 << 20, true, QStringLiteral("書き込む権限がない"),
         QStringLiteral("書き込めるようにしてください")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const testing_support::ChildRun run = inChildWithFileLimit(c.limit, [&](QStringList &out) {
            if (c.asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                return;
            out << (DataFiles::addResultsToFile(path, {{QStringLiteral("R2"), QStringLiteral("bob"), Won}}) ? "written"
                                                                                                            : "kept");
            core::fileWrite::tellNotWritten(path);
            out << told();
        });
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.lines.size(), 2);
        EXPECT_EQ(run.lines[0], "kept");
        EXPECT_TRUE(run.lines[1].contains(path) && run.lines[1].contains(c.why) && run.lines[1].contains(c.todo))
            << run.lines[1].toStdString();
        EXPECT_EQ(readFile(path), "R1,alice,1,1,0,0,\n");
    }
}
