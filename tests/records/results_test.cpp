#include "core/errors.h"
#include "core/file_attributes.h"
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
#include <QScopeGuard>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

using testing_support::isResultsFormat;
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

// What a left journal adds to the results file, wherever a kill came: what
// the file says it holds of the journal (its attribute, or an older file's
// first line) says which games it took; the journal's last mark says so too,
// and whether the file took them (its flipped last byte, or the file's bytes
// being the ones it names: good only while they are, so that must be written
// down before the file changes).
TEST(ResultsJournal, ALeftJournalCountsEachGameOnce)
{
    const QByteArray now = "R1,a,3,3,0,0,\n";
    const QByteArray nowHash = QCryptographicHash::hash(now, QCryptographicHash::Sha1).toHex();
    const QByteArray g1 = "G,1,0,R1,a\n", g2 = "G,2,1,R2,b，c\n", g3 = "G,3,2,R1,a\n";
    struct Case {
        const char *what;
        QByteArray journal;
        qint64 held; // what the file says it holds of it
        QList<qint64> merged;
        qint64 holds;    // and once it has them
        bool onTheBytes; // what it holds rests on its present bytes only
    };
    const Case cases[] = {
        {"none held: the file has none of them", g1 + g2, 0, {1, 2}, 2, false},
        {"the file holds the first", g1 + g2, 1, {2}, 2, false},
        {"the file holds them all", g1 + g2 + g3, 3, {}, 3, false},
        {"the file holds more than the journal names", g1, 5, {}, 5, false},
        {"killed before the replace", g1 + g2 + "M,0,2,0123abcd,?\n", 0, {1, 2}, 2, false},
        {"killed after the replace", g1 + g2 + "M,0,2," + nowHash + ",?\n", 0, {}, 2, true},
        {"killed after the replace, and held", g1 + g2 + "M,0,2," + nowHash + ",?\n", 2, {}, 2, false},
        {"killed after a replace that took nothing", g1 + g2 + "M,2,2," + nowHash + ",?\n", 0, {}, 2, false},
        {"an unflipped mark, the file written since, held", g1 + g2 + "M,0,2,0123abcd,?\n" + g3, 2, {3}, 3, false},
        {"flipped", g1 + g2 + "M,0,2,0123abcd,+\n", 0, {}, 2, false},
        {"flipped, and held before it", g1 + g2 + "M,0,2,0123abcd,+\n", 1, {}, 2, false},
        {"a game after the mark", g1 + g2 + "M,0,2,0123abcd,+\n" + g3, 0, {3}, 3, false},
        {"not flipped, said again flipped", g1 + g2 + "M,0,2,0123abcd,?\nM,2,2,0123abcd,+\n" + g3, 0, {3}, 3, false},
        {"a failed replace after a good one", g1 + "M,0,1,aa,+\n" + g2 + g3 + "M,1,3,bb,?\n", 0, {2, 3}, 3, false},
        {"a torn last line", g1 + "M,0,1,aa,+\n" + g2 + "G,3,2,R1", 0, {2}, 2, false},
        {"a torn mark", g1 + g2 + "M,0,2," + nowHash, 0, {1, 2}, 2, false},
        {"emptied after a merge", QByteArray(), 4, {}, 4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const records::ResultsJournal::Merge m = records::ResultsJournal::gamesToMerge(c.journal, now, c.held);
        QList<qint64> merged;
        for (const records::ResultsJournal::Game &g : m.games)
            merged << g.seq;
        EXPECT_EQ(merged, c.merged);
        EXPECT_EQ(m.holds, c.holds);
        EXPECT_EQ(m.onTheBytesOnly, c.onTheBytes);
    }
    const QList<records::ResultsJournal::Game> games = records::ResultsJournal::gamesToMerge(g2, now).games;
    ASSERT_EQ(games.size(), 1);
    EXPECT_EQ(games[0].appId, QStringLiteral("R2"));
    EXPECT_EQ(games[0].name, QStringLiteral("b，c"));
    EXPECT_EQ(games[0].code, Lost);
}

// What a results file says it holds of the journals, in whole entries or
// not at all: its attribute's value, and what a file of the version before
// the attribute carries after the six fields of its first line. Such a file
// reads as the same table, and written back it is its rows only.
TEST(ResultsJournal, WhatTheFileHoldsReadsInWholeEntries)
{
    using Held = records::ResultsJournal::Held;
    const QString a = QStringLiteral("41-0a1b2c3d-1"), b = QStringLiteral("7-ffffffff-12");
    struct Case {
        const char *what;
        QByteArray file;
        Held held;
    };
    const Case cases[] = {
        {"none: a file as its format has it", "R1,x,1,1,0,0,\nR2,y,1,0,1,0,\n", {}},
        {"two journals", "R1,x,1,1,0,0,J:41-0a1b2c3d-1:3,J:7-ffffffff-12:40,\n", {{a, 3}, {b, 40}}},
        {"a CR LF line end", "R1,x,1,1,0,0,J:41-0a1b2c3d-1:3,\r\nR2,y,1,0,1,0,\r\n", {{a, 3}}},
        {"a CR line end, without a last comma",
         "R1,x,1,1,0,0,J:41-0a1b2c3d-1:3\rR2,y,1,0,1,0,J:7-ffffffff-12:4,",
         {{a, 3}}},
        {"on a later line", "R1,x,1,1,0,0,\nR2,y,1,0,1,0,J:41-0a1b2c3d-1:3,\n", {}},
        {"among the six fields", "J:41-0a1b2c3d-1:3,x,1,1,0,0,\n", {}},
        {"one journal twice: the furthest game",
         "R1,x,1,1,0,0,J:41-0a1b2c3d-1:3,J:41-0a1b2c3d-1:9,J:41-0a1b2c3d-1:5,\n",
         {{a, 9}}},
        {"none whole",
         "R1,x,1,1,0,0,J:x:+3,J:x: 3,J:x:0,J:x:-1,J:x:99999999999999999999,J::3,J:a.b:3,K:x:3,J:x:3:4,j:x:3,J:x:,\n",
         {}},
        {"a cut line", "R1,x,1,1,0,0,J:41-0a1b2c3d-1:3,J:7-fff", {{a, 3}}},
        {"empty", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(records::ResultsJournal::heldOnFirstLine(c.file), c.held);
        EXPECT_EQ(records::ResultsJournal::heldInNote(records::ResultsJournal::note(c.held)), c.held);
        // The table reads as it would without them, and goes back without
        // them.
        const SeisekiTable rows = parseResultsFile(c.file);
        const QByteArray written = resultsFileBytes(rows);
        EXPECT_TRUE(isResultsFormat(written));
        EXPECT_EQ(parseResultsFile(written), rows);
        EXPECT_EQ(records::ResultsJournal::heldOnFirstLine(written), Held{});
    }
    // The attribute's value: the same entries, and nothing else.
    EXPECT_EQ(records::ResultsJournal::note({{b, 40}, {a, 3}}), QByteArray("J:41-0a1b2c3d-1:3,J:7-ffffffff-12:40,"));
    EXPECT_EQ(records::ResultsJournal::note({}), QByteArray());
    EXPECT_EQ(records::ResultsJournal::heldInNote("J:41-0a1b2c3d-1:3,R1,J:x:+3,J:7-ffffffff-12:40,J:7-fff"),
              (Held{{a, 3}, {b, 40}}));
    EXPECT_EQ(records::ResultsJournal::heldInNote(""), Held{});
}

namespace {

ResultsJournal::Game game(qint64 seq, const char *appId, int code)
{
    return {seq, QString::fromLatin1(appId), QStringLiteral("k"), code};
}

// Whether the file system of the folder keeps extended attributes.
bool attributesIn(const QString &folder)
{
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("/attribute-probe"));
    const bool kept = f.open(QIODevice::WriteOnly) && core::fileAttributes::set(f.handle(), "user.probe", "1");
    f.remove();
    return kept;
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

// The results file holds its rows and nothing else; what it holds of each
// journal goes beside them, in its attribute. A file of the version that
// wrote that on its first line, after the six fields, is read as before
// (the entries honoured) and written back as its rows; the attribute names
// a journal until the first write after the journal has gone; and a journal
// whose name the file could not hold is no journal of the program's.
TEST_F(Results, WhatTheFileHoldsOfTheJournalsGoesBesideItsRows)
{
    const QString path = DataFiles::resultsFilePath();
    const char *const attribute = ResultsJournal::kHeldAttribute;
    // The first of the left journal's games is in the file, as its entry says.
    writeFile(path, "R0,zero,1,1,0,0,J:4242-0a1b2c3d-1:1,\nR1,a,2,2,0,0,\n");
    // A killed copy's journal, its lock gone with it, and one no copy made.
    const QString left = path + QStringLiteral(".4242-0a1b2c3d-1.journal");
    writeFile(left, "G,1,0,R1,a\nG,2,2,R2,b\n");
    const QString stranger = path + QStringLiteral(".not.ours.journal");
    writeFile(stranger, "G,1,0,R1,a\n");
    files.MP_SeisekiRead(table);
    QByteArray rows = "R0,zero,1,1,0,0,\nR1,a,2,2,0,0,\nR2,b,1,0,0,1,\n";
    EXPECT_EQ(resultsFileBytes(table), rows);
    EXPECT_EQ(readFile(path), rows);
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_EQ(readFile(stranger), QByteArray("G,1,0,R1,a\n"));
    EXPECT_EQ(ResultsJournal::journalsOf(path), QStringList{});
    if (!attributesIn(QFileInfo(path).path()))
        GTEST_SKIP() << "no extended attributes here";
    // The replace said so of the journal before it went.
    EXPECT_EQ(testing_support::fileAttribute(path, attribute), QByteArray("J:4242-0a1b2c3d-1:2,"));
    {
        // A run's own games: the attribute names its journal, and no longer
        // the one that has gone.
        DataFiles run;
        ASSERT_TRUE(run.recordResult(QStringLiteral("R2"), QStringLiteral("b"), Won));
        ASSERT_TRUE(run.recordResult(QStringLiteral("R3"), QStringLiteral("c"), Lost));
        ASSERT_TRUE(run.MP_SeisekiWrite());
        rows = "R0,zero,1,1,0,0,\nR1,a,2,2,0,0,\nR2,b,2,1,0,1,\nR3,c,1,0,1,0,\n";
        EXPECT_EQ(readFile(path), rows);
        const ResultsJournal::Held held = ResultsJournal::heldInNote(
            testing_support::fileAttribute(path, attribute).value_or("none"));
        ASSERT_EQ(held.size(), 1);
        EXPECT_EQ(held.first(), 2);
        EXPECT_EQ(ResultsJournal::journalsOf(path), QStringList{ResultsJournal::pathOf(path, held.firstKey())});
    }
    // Its journal went at its end; the next write says nothing of it.
    EXPECT_EQ(ResultsJournal::journalsOf(path), QStringList{});
    ASSERT_TRUE(DataFiles::addResultsToFile(path, {{QStringLiteral("R0"), QStringLiteral("zero"), Drawn, 1}}));
    EXPECT_EQ(readFile(path), QByteArray("R0,zero,2,1,0,1,\nR1,a,2,2,0,0,\nR2,b,2,1,0,1,\nR3,c,1,0,1,0,\n"));
    EXPECT_FALSE(testing_support::fileAttribute(path, attribute));
}

// A journal an earlier version left with its last mark unflipped, after its
// replace (the file still has the bytes the mark names), that cannot be
// removed: the start that finds it writes down that the file holds its
// games (in the file's attribute; without attributes, in a mark of its own
// that counts whatever the file's bytes), so a later start counts none again
// once another copy has changed the file.
TEST_F(Results, AnEarlierVersionsUnflippedMarkCountsNoGameTwice)
{
    const QString path = DataFiles::resultsFilePath();
    const QString folder = QFileInfo(path).path();
    const QByteArray rows = "R1,a,1,1,0,0,\nR2,b,1,0,1,0,\n";
    const QString name = QStringLiteral("4242-0a1b2c3d-1");
    const QString left = ResultsJournal::pathOf(path, name);
    const bool attributesHere = attributesIn(folder);
    for (const bool attributes : {true, false}) {
        SCOPED_TRACE(attributes ? "with attributes" : "without attributes");
        if (attributes && !attributesHere)
            continue;
        core::fileAttributes::setUsable(attributes);
        const auto usable = qScopeGuard([] { core::fileAttributes::setUsable(true); });
        QDir(folder).removeRecursively();
        writeFile(path, rows);
        writeFile(left, "G,1,0,R1,a\nG,2,1,R2,b\nM,0,2," +
                            QCryptographicHash::hash(rows, QCryptographicHash::Sha1).toHex() + ",?\n");
        if (!testing_support::setAppendOnly(left, true))
            GTEST_SKIP() << "no append-only files here (root on a file system that has them)";
        // The temp folder must go whatever fails.
        const auto lift = qScopeGuard([&] { testing_support::setAppendOnly(left, false); });
        {
            DataFiles first;
            SeisekiTable read;
            first.MP_SeisekiRead(read);
            EXPECT_EQ(resultsFileBytes(read), rows);
        }
        EXPECT_EQ(readFile(path), rows);
        EXPECT_EQ(ResultsJournal::heldInNote(
                      testing_support::fileAttribute(path, ResultsJournal::kHeldAttribute).value_or(QByteArray())),
                  (attributes ? ResultsJournal::Held{{name, 2}} : ResultsJournal::Held{}));
        ASSERT_TRUE(DataFiles::addResultsToFile(path, {{QStringLiteral("R9"), QStringLiteral("z"), Won, 1}}));
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            if (start == 2) {
                ASSERT_TRUE(testing_support::setAppendOnly(left, false));
            }
            DataFiles next;
            SeisekiTable read;
            next.MP_SeisekiRead(read);
            EXPECT_EQ(readFile(path), rows + "R9,z,1,1,0,0,\n");
        }
        EXPECT_FALSE(QFileInfo::exists(left));
    }
}

// A merge after which the journal still holds the games the results file
// took: a journal that may only grow, so it cannot be cut after the replace
// (nor, without attributes, its mark flipped), or a kill between the
// replace and the cut; another copy writes the file before the kill or
// after it, a game is journaled and not written, and the copy is killed. Or
// the replace itself fails on a full disk. The next start counts every game
// once, and so does each start after it: the file's attribute says what it
// holds of the journal, or, on a file system without attributes, the
// journal's marks do. The file holds its rows and nothing else throughout.
TEST_F(Results, AMarkThatCouldNotBeFlippedCountsNoGameTwice)
{
    const QString path = DataFiles::resultsFilePath();
    const QString folder = QFileInfo(path).path();
    QDir().mkpath(folder);
    const QString probe = folder + QStringLiteral("/probe");
    writeFile(probe, "x");
    const bool appendOnlyHere = testing_support::setAppendOnly(probe, true);
    testing_support::setAppendOnly(probe, false);
    QFile::remove(probe);
    const bool attributesHere = attributesIn(folder);

    enum Journal { Cut, CannotBeCut, KilledBeforeTheCut, ReplaceFails };
    // When another copy writes the results file.
    enum Other { Never, BeforeTheKill, AfterTheKill };
    struct Case {
        const char *what;
        Journal journal;
        Other other;
        bool nextGame;   // a game journaled before the kill, not written
        QByteArray file; // the rows after the next start
    } cases[] = {
        {"the journal cannot be cut, another copy writes, killed at once", CannotBeCut, BeforeTheKill, false,
         "R1,k,1,1,0,0,\nR2,k,1,0,1,0,\nR9,z,1,1,0,0,\n"},
        {"the journal cannot be cut, another copy writes, a next game, killed", CannotBeCut, BeforeTheKill, true,
         "R1,k,2,2,0,0,\nR2,k,1,0,1,0,\nR9,z,1,1,0,0,\n"},
        {"the journal cannot be cut, killed at once", CannotBeCut, Never, false, "R1,k,1,1,0,0,\nR2,k,1,0,1,0,\n"},
        {"the journal cannot be cut, killed, another copy writes", CannotBeCut, AfterTheKill, false,
         "R1,k,1,1,0,0,\nR2,k,1,0,1,0,\nR9,z,1,1,0,0,\n"},
        {"killed between the replace and the cut", KilledBeforeTheCut, Never, false, "R1,k,1,1,0,0,\nR2,k,1,0,1,0,\n"},
        {"killed between the replace and the cut, another copy writes", KilledBeforeTheCut, AfterTheKill, false,
         "R1,k,1,1,0,0,\nR2,k,1,0,1,0,\nR9,z,1,1,0,0,\n"},
        {"cut, another copy writes, a next game, killed", Cut, BeforeTheKill, true,
         "R1,k,2,2,0,0,\nR2,k,1,0,1,0,\nR9,z,1,1,0,0,\n"},
        {"the replace fails on a full disk, another copy writes, killed", ReplaceFails, BeforeTheKill, false,
         "R9,z,1,1,0,0,\nR1,k,1,1,0,0,\nR2,k,1,0,1,0,\n"},
        {"the replace fails on a full disk, killed, another copy writes", ReplaceFails, AfterTheKill, false,
         "R1,k,1,1,0,0,\nR2,k,1,0,1,0,\nR9,z,1,1,0,0,\n"},
        {"the replace fails on a full disk, a next game, killed", ReplaceFails, Never, true,
         "R1,k,2,2,0,0,\nR2,k,1,0,1,0,\n"},
    };
    // What the killed copy's journal holds after its write, beside what it
    // held before: the same, emptied, or the same with marks after it.
    const auto journalAfter = [](const QByteArray &before, const QByteArray &after) {
        if (after == before)
            return QStringLiteral("kept");
        if (after.isEmpty())
            return QStringLiteral("cut");
        const QList<QByteArray> added = after.mid(before.size()).split('\n');
        const bool marks = after.startsWith(before) && after.endsWith('\n') &&
                           std::all_of(added.begin(), added.end() - 1,
                                       [](const QByteArray &l) { return l.startsWith("M,"); });
        return marks ? QStringLiteral("marked") : QString::fromLatin1(after);
    };
    int skipped = 0;
    for (const bool attributes : {true, false}) {
        if (attributes && !attributesHere) {
            skipped += int(std::size(cases));
            continue;
        }
        core::fileAttributes::setUsable(attributes);
        const auto usable = qScopeGuard([] { core::fileAttributes::setUsable(true); });
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (attributes ? ", with attributes" : ", without attributes"));
            if (c.journal == CannotBeCut && !appendOnlyHere) {
                ++skipped;
                continue;
            }
            QDir(folder).removeRecursively();
            // Longer than the full disk lets a file grow, which the lock file
            // and the journal are not.
            const QByteArray old = "R0," + QByteArray(600, 'o') + ",1,1,0,0,\n";
            writeFile(path, old);
            const testing_support::ChildRun run = testing_support::inChildWithFileLimit(1 << 20, [&](QStringList &out) {
                // Never destroyed: the copy ends as a kill leaves it.
                auto *journal = new ResultsJournal(path);
                out << journal->path();
                const QList<DataFiles::RecordedGame> games = {{QStringLiteral("R1"), QStringLiteral("k"), Won, 1},
                                                              {QStringLiteral("R2"), QStringLiteral("k"), Lost, 2}};
                for (const DataFiles::RecordedGame &g : games)
                    if (!journal->add({g.seq, g.appId, g.name, g.code}))
                        out << QStringLiteral("not added");
                const QByteArray journaled = readFile(journal->path());
                if (c.journal == CannotBeCut && !testing_support::setAppendOnly(journal->path(), true))
                    out << QStringLiteral("not append-only");
                if (c.journal == ReplaceFails)
                    testing_support::limitFileSize(old.size() / 2);
                out << QString::fromLatin1(DataFiles::addResultsToFile(path, games, journal) ? "written"
                                                                                             : "not written");
                testing_support::liftFileSizeLimit();
                if (c.journal == KilledBeforeTheCut) {
                    // What the journal held at the replace, as a kill
                    // right after it leaves it: its games, and without
                    // attributes the mark of the replace, not flipped.
                    const QByteArray atReplace =
                        attributes
                            ? journaled
                            : journaled + "M,0,2," +
                                  QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex() + ",?\n";
                    QFile f(journal->path());
                    if (!f.open(QIODevice::WriteOnly) || f.write(atReplace) != atReplace.size())
                        out << QStringLiteral("not put back");
                }
                out << journalAfter(journaled, readFile(journal->path()));
                if (!isResultsFormat(readFile(path)))
                    out << QStringLiteral("not six fields a line after the write");
                if (c.other == BeforeTheKill) {
                    // A copy with a journal of its own, which ends cleanly.
                    auto *other = new ResultsJournal(path);
                    const DataFiles::RecordedGame g{QStringLiteral("R9"), QStringLiteral("z"), Won, 1};
                    if (!other->add({g.seq, g.appId, g.name, g.code}) || !DataFiles::addResultsToFile(path, {g}, other))
                        out << QStringLiteral("other copy failed");
                    delete other;
                }
                if (c.nextGame && !journal->add({3, QStringLiteral("R1"), QStringLiteral("k"), Won}))
                    out << QStringLiteral("not added");
            });
            const QString left = run.lines.value(0);
            // The temp folder must go whatever fails.
            const auto lift = qScopeGuard([&] {
                if (!left.isEmpty())
                    testing_support::setAppendOnly(left, false);
            });
            ASSERT_TRUE(run.finished);
            ASSERT_EQ(run.lines.size(), 3) << run.lines.join(u' ').toStdString();
            // Without attributes a journal carries the mark of each replace
            // that took its games, and keeps it while it cannot be cut.
            const bool marked = !attributes && (c.journal == CannotBeCut || c.journal == KilledBeforeTheCut);
            EXPECT_EQ(run.lines.mid(1),
                      (QStringList{QString::fromLatin1(c.journal == ReplaceFails ? "not written" : "written"),
                                   QString::fromLatin1(c.journal == Cut ? "cut"
                                                       : marked         ? "marked"
                                                                        : "kept")}));
            // A copy without a journal of its own, which merges what the
            // killed one left.
            const DataFiles::RecordedGame other{QStringLiteral("R9"), QStringLiteral("z"), Won, 1};
            if (c.other == AfterTheKill) {
                ASSERT_TRUE(DataFiles::addResultsToFile(path, {other}));
            }
            // The next start, and the one after: each game once, and the
            // file its rows alone.
            for (int start = 1; start <= 2; ++start) {
                SCOPED_TRACE("start " + std::to_string(start));
                DataFiles next;
                SeisekiTable read;
                next.MP_SeisekiRead(read);
                const QByteArray bytes = readFile(path);
                EXPECT_EQ(bytes, old + c.file);
                EXPECT_TRUE(isResultsFormat(bytes));
                EXPECT_EQ(resultsFileBytes(read), old + c.file);
                // What the file says it holds of the journal, beside its
                // bytes where it can: all its games while it is there.
                const std::optional<QByteArray> note = testing_support::fileAttribute(path,
                                                                                      ResultsJournal::kHeldAttribute);
                if (attributes && QFileInfo::exists(left)) {
                    EXPECT_EQ(ResultsJournal::heldInNote(note.value_or(QByteArray()))
                                  .value(ResultsJournal::nameOf(left, path)),
                              c.nextGame ? 3 : 2);
                }
                EXPECT_TRUE(attributes || !note);
            }
            // A journal that may only grow cannot be removed either: it stays,
            // holding nothing the file does not, until it can go.
            EXPECT_EQ(QFileInfo::exists(left), c.journal == CannotBeCut);
            if (c.journal == CannotBeCut) {
                ASSERT_TRUE(testing_support::setAppendOnly(left, false));
                DataFiles next;
                SeisekiTable read;
                next.MP_SeisekiRead(read);
                EXPECT_EQ(readFile(path), old + c.file);
            }
            EXPECT_EQ(ResultsJournal::journalsOf(path), QStringList{});
        }
    }
    if (skipped)
        GTEST_SKIP() << skipped << " cases need append-only files (root on a file system that has them) or "
                     << "extended attributes";
}
