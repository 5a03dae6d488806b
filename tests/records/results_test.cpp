#include "core/errors.h"
#include "core/file_write.h"
#include "core/write_notices.h"
#include "records/data_files.h"
#include "records/results.h"
#include "records/results_journal.h"
#include "support/failing_writes.h"
#include "support/fakes.h"
#include "support/save_versions.h"
#include "support/test_files.h"
#include "support/wait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

using testing_support::readFile;
using testing_support::writeFile;
using namespace records;

namespace {

QStringList row(const char *id, const char *name, const char *g, const char *w, const char *l, const char *d)
{
    return {QString::fromUtf8(id), QString::fromUtf8(name), QLatin1String(g), QLatin1String(w),
            QLatin1String(l),      QLatin1String(d),        QString()};
}

class Results : public ::testing::Test {
protected:
    testing_support::FakeServices fakes;
    DataFiles files;
    SeisekiTable table;
    int listRefreshes = 0;

    // The game model's recording: the table and the list's row at once, the
    // file on the results writer's thread, waited for here.
    void record(const QString &id, const QString &name, int code)
    {
        MP_SeisekiWrite(
            table, id, name, code, [&](qsizetype) { ++listRefreshes; }, [&] { files.recordResult(id, name, code); });
        ASSERT_TRUE(testing_support::waitFor([&] { return !files.resultsWriting(); }));
    }
    QStringList boxes() const
    {
        QStringList out;
        for (const auto &s : fakes.presenter->shown)
            out << s.box.message;
        return out;
    }
};

} // namespace

TEST_F(Results, EveryRecordedGameWritesTheFile)
{
    const QString path = DataFiles::resultsFilePath();
    record(QStringLiteral("R1"), QStringLiteral("太郎"), Won);
    EXPECT_EQ(readFile(path), QByteArray("R1,太郎,1,1,0,0,\n"));
    EXPECT_EQ(listRefreshes, 1);

    // Same ID, new name: the row keeps its place and reaches the file at once.
    record(QStringLiteral("R1"), QStringLiteral("Taro"), Lost);
    EXPECT_EQ(table.size(), 1);
    EXPECT_EQ(table[0], row("R1", "Taro", "2", "1", "1", "0"));
    EXPECT_EQ(readFile(path), QByteArray("R1,Taro,2,1,1,0,\n"));

    // IDs differing only in case are different opponents; a new one writes every row.
    record(QStringLiteral("r1"), QStringLiteral("Taro"), Drawn);
    EXPECT_EQ(readFile(path), QByteArray("R1,Taro,2,1,1,0,\nr1,Taro,1,0,0,1,\n"));
    EXPECT_EQ(listRefreshes, 3);
    EXPECT_TRUE(boxes().isEmpty());

    // A short row is filled out to its seven cells when it is counted.
    SeisekiTable shortRows = {{QStringLiteral("S"), QStringLiteral("old")}};
    EXPECT_EQ(recordGame(shortRows, QStringLiteral("S"), QStringLiteral("new"), Drawn), RecordOutcome::Updated);
    EXPECT_EQ(shortRows[0], row("S", "new", "1", "", "", "1"));
}

TEST_F(Results, NetworkTextCannotAddFieldsOrLines)
{
    record(QStringLiteral("R1"), QStringLiteral("a,b\r\nc"), Won);
    EXPECT_EQ(readFile(DataFiles::resultsFilePath()), QByteArray("R1,a，b  c,1,1,0,0,\n"));

    // A row with such a name reads back with its counters in place.
    SeisekiTable back;
    files.MP_SeisekiRead(back);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0], row("R1", "a，b  c", "1", "1", "0", "0"));

    // An ID with a separator is not recorded at all, and the user is told.
    for (const char *id : {"R2,x", "R2\n", "R\r2"}) {
        record(QString::fromLatin1(id), QStringLiteral("n"), Won);
        EXPECT_EQ(table.size(), 1) << id;
    }
    EXPECT_EQ(boxes(), QStringList(3, QStringLiteral("Error <成績保存>")));
}

TEST_F(Results, FailedFileWriteKeepsTheGameAndTellsOnce)
{
    // Something that is not a folder where the folder should be.
    const QString top = fakes.folders->prefs + QStringLiteral("/QuelvarOnline");
    writeFile(top, "x");
    record(QStringLiteral("R1"), QStringLiteral("n"), Won);
    record(QStringLiteral("R2"), QStringLiteral("m"), Lost);
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(listRefreshes, 2);
    ASSERT_TRUE(testing_support::waitFor([&] { return !boxes().isEmpty(); })); // the notice's timer
    testing_support::drainEvents();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].contains(DataFiles::resultsFilePath())) << boxes()[0].toStdString();
    EXPECT_TRUE(files.resultsPending());
    EXPECT_FALSE(files.MP_SeisekiWrite());
    EXPECT_EQ(boxes().size(), 1);
    // The close, once the way is clear, stores every game the writer kept.
    QFile::remove(top);
    EXPECT_TRUE(files.MP_SeisekiWrite());
    EXPECT_FALSE(files.resultsPending());
    EXPECT_EQ(readFile(DataFiles::resultsFilePath()), QByteArray("R1,n,1,1,0,0,\nR2,m,1,0,1,0,\n"));
}

TEST_F(Results, ListRowsAndWinRates)
{
    table = {row("A", "two-one", "3", "2", "1", "0"),  row("B", "win-draw", "2", "1", "0", "1"),
             row("C", "losses", "4", "0", "3", "1"),   row("D", "all wins", "5", "5", "0", "0"),
             row("E", "half", "8", "1", "7", "0"),     row("F", "nothing", "", "", "", ""),
             row("G", "disagree", "9", "1", "1", "0"), row("", "", "", "", "", ""),
             row("H", "junk", "x", "3abc", " 1", "-")};
    const QStringList rates = {"67%", "50%", "0%", "100%", "13%", "0%", "50%", "", "75%"};
    const QList<SeisekiListRow> rows = listRows(table);
    ASSERT_EQ(rows.size(), table.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].blank, table[i][SeisekiColumn::AppID].isEmpty()) << i;
        EXPECT_EQ(rows[i].cells[5], rates[i]) << i;
        if (!rows[i].blank) {
            EXPECT_EQ(rows[i].cells[0], table[i][SeisekiColumn::Name]);
            EXPECT_EQ(rows[i].cells[1], table[i][SeisekiColumn::Games]); // shown as stored
        }
    }

    QTreeWidget list;
    list.setColumnCount(6);
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{"stale"}));
    MP_SeisekiPrint(&list, table);
    ASSERT_EQ(list.topLevelItemCount(), table.size());
    EXPECT_TRUE(list.updatesEnabled());
    const QTreeWidgetItem *first = list.topLevelItem(0);
    EXPECT_EQ(first->text(0), "two-one");
    EXPECT_EQ(first->text(5), "67%");
    EXPECT_EQ(first->textAlignment(3) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_NE(first->textAlignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    const QTreeWidgetItem *blank = list.topLevelItem(7);
    for (int c = 0; c < 6; ++c)
        EXPECT_TRUE(blank->text(c).isEmpty());
    EXPECT_THROW(MP_SeisekiPrint(nullptr, table), core::errors::NilObjectException);
}

TEST_F(Results, ReadEdgeCases)
{
    const QString path = DataFiles::resultsFilePath();
    writeFile(path, "A,alice,5,3,1,1,\n"
                    "\n"
                    "B,bob,2\r\n"
                    "C,carol,1,1,0,0,extra,more,\r"
                    "D,dave,1,0,1,0");
    files.MP_SeisekiRead(table);
    ASSERT_EQ(table.size(), 5);
    EXPECT_EQ(table[0], row("A", "alice", "5", "3", "1", "1"));
    EXPECT_EQ(table[1], row("", "", "", "", "", ""));
    EXPECT_EQ(table[2], row("B", "bob", "2", "", "", ""));
    EXPECT_EQ(table[3], row("C", "carol", "1", "1", "0", "0"));
    EXPECT_EQ(table[4], row("D", "dave", "1", "0", "1", "0"));
    EXPECT_TRUE(boxes().isEmpty());

    // An empty counter becomes "1" with the next game.
    record(QStringLiteral("B"), QStringLiteral("bob"), Lost);
    EXPECT_EQ(table[2], row("B", "bob", "3", "", "1", ""));

    ASSERT_TRUE(files.MP_SeisekiWrite());
    EXPECT_EQ(readFile(path), QByteArray("A,alice,5,3,1,1,\n,,,,,,\nB,bob,3,,1,,\n"
                                         "C,carol,1,1,0,0,\nD,dave,1,0,1,0,\n"));
}

TEST_F(Results, AGameRewritesTheOtherRowsByteForByte)
{
    const QByteArray bytes("R20261201x,名前 ,3,2,1,0,\nT1,,0,0,0,0,\n,,,,,,\nR9,Bob,12,10,1,1,\n");
    writeFile(DataFiles::resultsFilePath(), bytes);
    files.MP_SeisekiRead(table);
    record(QStringLiteral("R9"), QStringLiteral("Bob"), Won);
    QByteArray want = bytes;
    want.replace("R9,Bob,12,10,", "R9,Bob,13,11,");
    EXPECT_EQ(readFile(DataFiles::resultsFilePath()), want);
}

TEST_F(Results, FirstRunAndEmptyFile)
{
    files.MP_SeisekiRead(table);
    EXPECT_TRUE(QFileInfo(fakes.folders->prefs + QStringLiteral("/QuelvarOnline/Records")).isDir());
    EXPECT_FALSE(QFileInfo::exists(DataFiles::resultsFilePath()));
    EXPECT_TRUE(table.isEmpty());

    // An empty file leaves what the table holds.
    writeFile(DataFiles::resultsFilePath(), "");
    table = {row("A", "a", "1", "1", "0", "0")};
    files.MP_SeisekiRead(table);
    EXPECT_EQ(table.size(), 1);

    // A close with no game recorded leaves the file as it is, whatever the
    // table shows: only this run's games go in.
    EXPECT_TRUE(files.MP_SeisekiWrite());
    EXPECT_EQ(readFile(DataFiles::resultsFilePath()), QByteArray());
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(Results, UnreadableFileIsReportedOnceAndNeverOverwritten)
{
    // A folder where the file should be: it exists but cannot be read.
    const QString path = DataFiles::resultsFilePath();
    QDir().mkpath(path);
    files.MP_SeisekiRead(table);
    ASSERT_EQ(boxes(), QStringList{QStringLiteral("ERROR Record Open")});
    // The box names the file and says that results are not being saved.
    const QString why = fakes.presenter->shown[0].box.explanation;
    EXPECT_TRUE(why.contains(path)) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("成績はこのファイルに保存されません"))) << why.toStdString();
    EXPECT_TRUE(table.isEmpty());
    EXPECT_FALSE(files.resultsReadWhole());

    // Neither a new opponent nor the close replaces what could not be read.
    record(QStringLiteral("R1"), QStringLiteral("n"), Won);
    EXPECT_EQ(table.size(), 1);
    EXPECT_FALSE(files.MP_SeisekiWrite());
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(boxes().size(), 1);
}

// Copies of the program on one home, each with its own table read at its
// start: every result any of them records reaches the file.
TEST_F(Results, CopiesOnOneHomeLoseNoResult)
{
    const QString path = DataFiles::resultsFilePath();
    writeFile(path, "R0,zero,1,1,0,0,\n");
    DataFiles other;
    SeisekiTable otherTable;
    files.MP_SeisekiRead(table);
    other.MP_SeisekiRead(otherTable);

    // One after the other, each write waited for.
    record(QStringLiteral("R1"), QStringLiteral("a"), Won);
    MP_SeisekiWrite(otherTable, QStringLiteral("R2"), QStringLiteral("b"), Lost, {},
                    [&] { other.recordResult(QStringLiteral("R2"), QStringLiteral("b"), Lost); });
    ASSERT_TRUE(testing_support::waitFor([&] { return !other.resultsWriting(); }));
    record(QStringLiteral("R0"), QStringLiteral("zero"), Drawn);
    EXPECT_EQ(readFile(path), QByteArray("R0,zero,2,1,0,1,\nR1,a,1,1,0,0,\nR2,b,1,0,1,0,\n"));

    // Both writers at once: the lock file keeps them apart. A write that
    // waited too long keeps its games for the close.
    for (int i = 0; i < 20; ++i) {
        files.recordResult(QStringLiteral("R1"), QStringLiteral("a"), Won);
        other.recordResult(QStringLiteral("R2"), QStringLiteral("b"), Won);
    }
    EXPECT_TRUE(other.MP_SeisekiWrite());
    EXPECT_TRUE(files.MP_SeisekiWrite());
    EXPECT_EQ(readFile(path), QByteArray("R0,zero,2,1,0,1,\nR1,a,21,21,0,0,\nR2,b,21,20,1,0,\n"));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock")));
}

// Two processes of the program's writer record the same games into one file
// at the same time.
TEST_F(Results, TwoProcessesRecordingAtOnceLoseNoResult)
{
    constexpr int kGames = 40;
    QProcess copies[2];
    for (QProcess &p : copies)
        p.start(QStringLiteral(QVO_SAVE_WRITER),
                {fakes.dir.path(), QStringLiteral("results"), QString::number(kGames)});
    for (QProcess &p : copies) {
        ASSERT_TRUE(p.waitForFinished(60000)) << p.readAllStandardError().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    EXPECT_EQ(readFile(DataFiles::resultsFilePath()),
              resultsFileBytes(testing_support::saves::resultsAfter(kGames, 2)));
}

// The file is among those whose data is not on disk now.
static bool waitingFile(const QString &path)
{
    const QList<core::fileWrite::Failure> failing = core::fileWrite::failingFiles();
    return std::any_of(failing.begin(), failing.end(),
                       [&](const core::fileWrite::Failure &f) { return f.path == QFileInfo(path).absoluteFilePath(); });
}

// Another copy holding the lock makes the write wait, then give up with the
// games kept and the file untouched; a lock left by a killed copy is taken
// over.
TEST_F(Results, ALockHeldElsewhereDelaysTheWriteAndLosesNothing)
{
    const QString path = DataFiles::resultsFilePath();
    writeFile(path, "R0,zero,1,1,0,0,\n");
    files.MP_SeisekiRead(table);
    {
        QLockFile held(path + QStringLiteral(".lock"));
        ASSERT_TRUE(held.tryLock(0));
        files.recordResult(QStringLiteral("R1"), QStringLiteral("a"), Won);
        EXPECT_FALSE(files.MP_SeisekiWrite());
        EXPECT_EQ(readFile(path), QByteArray("R0,zero,1,1,0,0,\n"));
        ASSERT_TRUE(testing_support::waitFor([&] { return !boxes().isEmpty(); })); // the notice's timer
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_TRUE(boxes().value(0).contains(path));
        EXPECT_TRUE(boxes().value(0).contains(QStringLiteral("ほかに起動しているこのプログラムが使っています")));
        EXPECT_TRUE(files.resultsPending());
        // The close hears of it too, so the games are not lost unsaid.
        EXPECT_TRUE(waitingFile(path));
    }
    EXPECT_TRUE(files.MP_SeisekiWrite());
    EXPECT_FALSE(waitingFile(path));
    EXPECT_EQ(readFile(path), QByteArray("R0,zero,1,1,0,0,\nR1,a,1,1,0,0,\n"));

    QProcess holder;
    holder.start(QStringLiteral(QVO_SAVE_WRITER), {fakes.dir.path(), QStringLiteral("hold-results-lock")});
    ASSERT_TRUE(holder.waitForStarted(10000));
    ASSERT_TRUE(holder.waitForReadyRead(20000)) << holder.readAllStandardError().toStdString();
    holder.kill(); // SIGKILL: its lock file stays behind
    ASSERT_TRUE(holder.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".lock")));
    files.recordResult(QStringLiteral("R1"), QStringLiteral("a"), Lost);
    EXPECT_TRUE(files.MP_SeisekiWrite());
    EXPECT_EQ(readFile(path), QByteArray("R0,zero,1,1,0,0,\nR1,a,2,1,1,0,\n"));
}

// After one game the list changes only that game's row, or adds it.
TEST_F(Results, OneGameChangesOneRowOfTheList)
{
    table = {row("A", "a", "1", "1", "0", "0"), row("B", "b", "1", "0", "1", "0")};
    QTreeWidget list;
    list.setColumnCount(6);
    MP_SeisekiPrint(&list, table);
    QTreeWidgetItem *const first = list.topLevelItem(0);
    QTreeWidgetItem *const second = list.topLevelItem(1);
    auto show = [&](const char *id, int code) {
        MP_SeisekiWrite(table, QString::fromLatin1(id), QStringLiteral("n"), code,
                        [&](qsizetype r) { MP_SeisekiPrintRow(&list, table, r); }, {});
    };
    show("B", Won);
    EXPECT_EQ(list.topLevelItem(1), second); // the same item, refilled
    EXPECT_EQ(second->text(0), "n");
    EXPECT_EQ(second->text(1), "2");
    EXPECT_EQ(second->text(5), "50%");
    EXPECT_EQ(first->text(0), "a");
    show("C", Drawn);
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.topLevelItem(0), first);
    EXPECT_EQ(list.topLevelItem(2)->text(4), "1");
    EXPECT_EQ(list.topLevelItem(2)->textAlignment(4) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // A list that does not follow the table is refilled whole.
    list.clear();
    show("A", Lost);
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.topLevelItem(0)->text(1), "2");
    EXPECT_EQ(list.topLevelItem(2)->text(0), "n");
}

// What a left journal adds to the results file, wherever a kill came: the
// last mark says which games the file took, and whether it took them (its
// flipped last byte, or the file's bytes being the ones it names).
TEST(ResultsJournal, ALeftJournalCountsEachGameOnce)
{
    const QByteArray now = "R1,a,3,3,0,0,\n";
    const QByteArray nowHash = QCryptographicHash::hash(now, QCryptographicHash::Sha1).toHex();
    const QByteArray g1 = "G,1,0,R1,a\n", g2 = "G,2,1,R2,b，c\n", g3 = "G,3,2,R1,a\n";
    struct Case {
        const char *what;
        QByteArray journal;
        QList<qint64> merged;
    };
    const Case cases[] = {
        {"no mark: the file has none of them", g1 + g2, {1, 2}},
        {"killed before the replace", g1 + g2 + "M,0,2,0123abcd,?\n", {1, 2}},
        {"killed after the replace", g1 + g2 + "M,0,2," + nowHash + ",?\n", {}},
        {"flipped", g1 + g2 + "M,0,2,0123abcd,+\n", {}},
        {"a game after the mark", g1 + g2 + "M,0,2,0123abcd,+\n" + g3, {3}},
        {"a failed replace after a good one", g1 + "M,0,1,aa,+\n" + g2 + g3 + "M,1,3,bb,?\n", {2, 3}},
        {"a torn last line", g1 + "M,0,1,aa,+\n" + g2 + "G,3,2,R1", {2}},
        {"a torn mark", g1 + g2 + "M,0,2," + nowHash, {1, 2}},
        {"emptied after a merge", QByteArray(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<qint64> merged;
        for (const records::ResultsJournal::Game &g : records::ResultsJournal::gamesToMerge(c.journal, now))
            merged << g.seq;
        EXPECT_EQ(merged, c.merged);
    }
    const QList<records::ResultsJournal::Game> games = records::ResultsJournal::gamesToMerge(g2, now);
    ASSERT_EQ(games.size(), 1);
    EXPECT_EQ(games[0].appId, QStringLiteral("R2"));
    EXPECT_EQ(games[0].name, QStringLiteral("b，c"));
    EXPECT_EQ(games[0].code, Lost);
}

namespace {

// The results file's bytes with these games counted, in this order.
QByteArray fileWith(const QList<ResultsJournal::Game> &games)
{
    SeisekiTable t;
    for (const ResultsJournal::Game &g : games)
        recordGame(t, g.appId, g.name, g.code);
    return resultsFileBytes(t);
}

ResultsJournal::Game game(qint64 seq, const char *appId, int code)
{
    return {seq, QString::fromLatin1(appId), QStringLiteral("k"), code};
}

} // namespace

// A copy killed with games in its journal (its lock left with a dead
// owner): a running copy's next write counts them into the file once, and
// the journal goes.
TEST_F(Results, ARunningCopyMergesAKilledCopysJournalAtItsNextWrite)
{
    const QString path = DataFiles::resultsFilePath();
    writeFile(path, "R0,zero,1,1,0,0,\n");
    files.MP_SeisekiRead(table);
    const testing_support::ChildRun killed = testing_support::inChildWithFileLimit(1 << 20, [&](QStringList &out) {
        // Never destroyed: the copy ends as a kill leaves it.
        auto *journal = new ResultsJournal(path);
        out << journal->path();
        if (!journal->add(game(1, "R1", Won)) || !journal->add(game(2, "R2", Lost)))
            out << QStringLiteral("not added");
    });
    ASSERT_TRUE(killed.finished);
    ASSERT_EQ(killed.lines.size(), 1) << killed.lines.join(u' ').toStdString();
    const QString left = killed.lines[0];
    ASSERT_TRUE(QFileInfo::exists(left));

    record(QStringLiteral("R3"), QStringLiteral("c"), Drawn);
    EXPECT_EQ(readFile(path), QByteArray("R0,zero,1,1,0,0,\nR1,k,1,1,0,0,\nR2,k,1,0,1,0,\nR3,c,1,0,0,1,\n"));
    EXPECT_FALSE(QFileInfo::exists(left));
    // The next write finds nothing more of it.
    record(QStringLiteral("R3"), QStringLiteral("c"), Won);
    EXPECT_EQ(readFile(path), QByteArray("R0,zero,1,1,0,0,\nR1,k,1,1,0,0,\nR2,k,1,0,1,0,\nR3,c,2,1,0,1,\n"));
}

// The mark of a merge whose flip cannot be written (a full disk), in a copy
// killed later: the next start counts no game twice, though another copy
// may have written the file meanwhile, and loses none.
TEST_F(Results, AMarkThatCouldNotBeFlippedCountsNoGameTwice)
{
    const QString path = DataFiles::resultsFilePath();
    struct Case {
        const char *what;
        bool nothingWrites;   // the journal cannot be written again either
        bool otherCopyWrites; // another copy writes the file before the kill
        bool nextGame;        // a game is recorded before the kill
        const char *settled;  // what markMerged says
        QByteArray file;      // the file after the next start
    } cases[] = {
        {"written again without the merged games", false, true, false, "settled",
         "R1,k,2,2,0,0,\nR2,k,1,0,1,0,\nR9,z,1,1,0,0,\n"},
        {"nothing can be written, the next game settles it", true, true, true, "owed",
         "R1,k,2,2,0,0,\nR2,k,2,1,1,0,\nR9,z,1,1,0,0,\n"},
        {"nothing can be written, killed at once", true, false, false, "owed", "R1,k,2,2,0,0,\nR2,k,1,0,1,0,\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(QFileInfo(path).path()).removeRecursively();
        QDir().mkpath(QFileInfo(path).path());
        const testing_support::ChildRun run = testing_support::inChildWithFileLimit(1 << 20, [&](QStringList &out) {
            // Never destroyed: the copy ends as a kill leaves it.
            auto *journal = new ResultsJournal(path);
            journal->add(game(1, "R1", Won));
            journal->add(game(2, "R2", Lost));
            const QByteArray after = fileWith({game(1, "R1", Won), game(2, "R2", Lost)});
            if (!journal->markMerging(0, 2, after) || !core::fileWrite::replaceWhole(path, after)) {
                out << QStringLiteral("no merge");
                return;
            }
            // Recorded while the write ran.
            journal->add(game(3, "R1", Won));
            const QByteArray bytes = readFile(journal->path());
            // The flip's byte lies past the limit; the journal written
            // again without the first two games does not.
            testing_support::limitFileSize(c.nothingWrites ? 1 : bytes.indexOf(",?\n") + 1);
            out << QString::fromLatin1(journal->markMerged() ? "settled" : "owed");
            out << QString::fromLatin1(waitingFile(journal->path()) ? "failing" : "clean");
            testing_support::liftFileSizeLimit();
            if (c.otherCopyWrites &&
                !DataFiles::addResultsToFile(path, {{QStringLiteral("R9"), QStringLiteral("z"), Won, 1}}))
                out << QStringLiteral("other copy failed");
            if (c.nextGame && !journal->add(game(4, "R2", Won)))
                out << QStringLiteral("not added");
        });
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.lines, (QStringList{QString::fromLatin1(c.settled),
                                          QString::fromLatin1(c.nothingWrites ? "failing" : "clean")}));
        // The next start.
        DataFiles next;
        SeisekiTable read;
        next.MP_SeisekiRead(read);
        EXPECT_EQ(readFile(path), c.file);
        EXPECT_EQ(ResultsJournal::journalsOf(path), QStringList{});
    }
}
