// Saves that survive a kill: a separate process (qvo-save-writer) writes one
// of the program's files through the program's own writer over and over and
// is killed with SIGKILL at a random moment; the file it leaves must be one
// whole version (the old or the new), never a cut one. The game database is
// the one exception: its records go in before its count, so a kill between
// the two leaves one record the count does not cover yet, which the next
// write mends. QVO_KILL_RUNS sets the kills per file (default 3). The
// results run once as on a file system with extended attributes and once
// as on one without (the journals' marks).

#include "core/file_attributes.h"
#include "records/data_files.h"
#include "records/kifu_files.h"
#include "records/results_journal.h"
#include "settings/preffile.h"
#include "support/fakes.h"
#include "support/save_versions.h"
#include "support/test_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace testing_support;

namespace {

int killRuns()
{
    const int n = qEnvironmentVariableIntValue("QVO_KILL_RUNS");
    return n > 0 ? n : 3;
}

// The results, by writers that run as on a file system that keeps no
// extended attributes.
constexpr const char *kWithoutAttributes = "resultsWithoutAttributes";

// The environment of a writer that runs as on a file system that keeps no
// extended attributes.
QProcessEnvironment withoutAttributes()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QVO_NO_FILE_ATTRIBUTES"), QStringLiteral("1"));
    return env;
}

class KillSave : public ::testing::TestWithParam<const char *> {
protected:
    // Starts the writer, lets it run a random while after its first version
    // and kills it. False when it never got going.
    bool writeAndKill(QRandomGenerator &rng)
    {
        QProcess writer;
        const bool attributes = std::strcmp(GetParam(), kWithoutAttributes) != 0;
        if (!attributes)
            writer.setProcessEnvironment(withoutAttributes());
        writer.start(QStringLiteral(QVO_SAVE_WRITER),
                     {fakes.dir.path(), QString::fromLatin1(attributes ? GetParam() : "results")});
        if (!writer.waitForStarted(10000) || !writer.waitForReadyRead(20000)) {
            ADD_FAILURE() << "the writer did not start: " << writer.readAllStandardError().toStdString();
            return false;
        }
        QThread::usleep(rng.bounded(40000));
        writer.kill(); // SIGKILL
        writer.waitForFinished(10000);
        return true;
    }

    FakeServices fakes;
};

// Every file reads as one version the writer wrote; returns it (0 none yet).
int checkPreferences()
{
    const QByteArray bytes = readFile(settings::prefs::preferencesFile());
    EXPECT_TRUE(bytes.endsWith('\n'));
    EXPECT_EQ(bytes.count('\n'), 16) << bytes.toStdString();
    core::Preference p;
    EXPECT_EQ(settings::prefs::MP_PrefRead(p), settings::prefs::ReadResult::Ready);
    const int n = p.WindowPosLeft;
    const core::Preference want = saves::preferences(n);
    EXPECT_EQ(p.AppID, want.AppID);
    EXPECT_EQ(p.WindowPosTop, n);
    EXPECT_EQ(p.NokorijikanBar, n);
    EXPECT_EQ(p.UserName, want.UserName);
    EXPECT_EQ(p.BoardColorR, want.BoardColorR);
    EXPECT_EQ(p.BoardColorB, 175);
    return n;
}

int checkResults(bool attributes)
{
    const QString path = records::DataFiles::resultsFilePath();
    const QByteArray bytes = readFile(path);
    const records::SeisekiTable t = records::parseResultsFile(bytes);
    EXPECT_FALSE(t.isEmpty());
    if (t.isEmpty())
        return 0;
    // Version n holds n games in all, and the file nothing but its rows.
    int n = 0;
    for (const QStringList &row : t)
        n += row[records::SeisekiColumn::Games].toInt();
    EXPECT_EQ(bytes, records::resultsFileBytes(saves::resultsAfter(n))) << "version " << n;
    // What it holds of the writers' journals, beside its bytes: no run has
    // recorded more games than the file holds.
    const std::optional<QByteArray> note = fileAttribute(path, records::ResultsJournal::kHeldAttribute);
    EXPECT_TRUE(attributes || !note);
    for (const qint64 seq : records::ResultsJournal::heldInNote(note.value_or(QByteArray())))
        EXPECT_LE(seq, n) << note->toStdString();
    return n;
}

int checkBoards()
{
    const QByteArray bytes = readFile(records::DataFiles::boardsFilePath());
    records::BoardDictionary d;
    records::parseBoardsFile(bytes, d);
    const int n = d.value(QStringLiteral("version")).toInt();
    EXPECT_GT(n, 0);
    EXPECT_EQ(bytes, records::boardsFileBytes(saves::boards(n))) << "version " << n;
    return n;
}

int checkKifu()
{
    const QByteArray db = readFile(records::DataFiles::wthorFilePath());
    EXPECT_GE(db.size(), records::kWthorHeaderSize);
    if (db.size() < records::kWthorHeaderSize)
        return 0;
    // Whole records only; the count covers all of them, or all but the one
    // whose count the kill came before.
    const qint64 whole = (db.size() - records::kWthorHeaderSize) / records::kWthorRecordSize;
    EXPECT_EQ(db.size(), records::kWthorHeaderSize + whole * records::kWthorRecordSize);
    const quint32 games = qFromLittleEndian<quint32>(db.constData() + 4);
    EXPECT_TRUE(games == whole || games + 1 == whole) << games << " counted, " << whole << " records";
    const QByteArray record = records::wthorRecord(saves::kifu());
    for (qsizetype at = records::kWthorHeaderSize; at + records::kWthorRecordSize <= db.size();
         at += records::kWthorRecordSize)
        EXPECT_EQ(db.mid(at, records::kWthorRecordSize), record) << "record at " << at;

    // The day's text file: whole lines only, at least one per counted game
    // (a line goes in before its database record).
    const QStringList texts = QDir(records::DataFiles::kifuFolderPath()).entryList({"*_kifu.txt"}, QDir::Files);
    EXPECT_EQ(texts.size(), 1);
    const QByteArray lines = readFile(records::DataFiles::kifuFolderPath() + QLatin1Char('/') + texts.value(0));
    EXPECT_TRUE(lines.endsWith('\n'));
    for (const QByteArray &line : lines.split('\n').mid(0, lines.count('\n')))
        EXPECT_TRUE(line.endsWith(("\t" + saves::players() + "\t" + saves::kifu()).toUtf8())) << line.toStdString();
    EXPECT_GE(lines.count('\n'), qsizetype(whole));
    if (games == whole)
        return int(games);
    // The next write mends the count, and adds its own game.
    records::DataFiles files;
    files.MP_KifuWrite(saves::kifu(), saves::players(), 2);
    const QByteArray mended = readFile(records::DataFiles::wthorFilePath());
    EXPECT_EQ(mended.left(db.size()).mid(8), db.mid(8)); // nothing before rewritten
    EXPECT_EQ(mended.size(), db.size() + records::kWthorRecordSize);
    EXPECT_EQ(qFromLittleEndian<quint32>(mended.constData() + 4), quint32(whole + 1));
    return int(whole + 1);
}

} // namespace

TEST_P(KillSave, AFileIsAlwaysOneWholeVersionAfterAKill)
{
    const QString kind = QString::fromLatin1(GetParam());
    QRandomGenerator rng(20261214u + uint(qHash(kind)));
    const int runs = killRuns();
    int lastVersionSeen = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("kill " + std::to_string(run));
        ASSERT_TRUE(writeAndKill(rng));
        int version = 0;
        if (kind == QLatin1String("preferences"))
            version = checkPreferences();
        else if (kind == QLatin1String("results") || kind == QLatin1String(kWithoutAttributes))
            version = checkResults(kind == QLatin1String("results"));
        else if (kind == QLatin1String("boards"))
            version = checkBoards();
        else
            version = checkKifu();
        EXPECT_GT(version, 0);
        lastVersionSeen = version;
        if (::testing::Test::HasFailure())
            break;
    }
    RecordProperty("last_version", lastVersionSeen);
}

INSTANTIATE_TEST_SUITE_P(EveryFile, KillSave,
                         ::testing::Values("preferences", "results", kWithoutAttributes, "boards", "kifu"),
                         [](const auto &info) { return std::string(info.param); });

// Kills right after game ends, on a file system that keeps extended
// attributes and on one that does not (this process and the writers it
// starts).
class KillAfterGameEnd : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { core::fileAttributes::setUsable(GetParam()); }
    void TearDown() override { core::fileAttributes::setUsable(true); }

    void startWriter(QProcess &writer, int count)
    {
        if (!GetParam())
            writer.setProcessEnvironment(withoutAttributes());
        writer.start(QStringLiteral(QVO_SAVE_WRITER),
                     {fakes.dir.path(), QStringLiteral("results-at-once"), QString::number(count)});
    }

    FakeServices fakes;
};

INSTANTIATE_TEST_SUITE_P(FileSystems, KillAfterGameEnd, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Attributes" : "NoAttributes"); });

// A kill right after a game end, with the results writer anywhere in its
// write: the next start has every result of the killed run, each once, and
// so has the start after it.
TEST_P(KillAfterGameEnd, EveryResultSurvivesAndCountsOnce)
{
    QRandomGenerator rng(20261215u);
    int games = 0;
    for (int run = 0; run < 2 * killRuns(); ++run) {
        SCOPED_TRACE("kill " + std::to_string(run));
        const int count = 1 + int(rng.bounded(4));
        QProcess writer;
        startWriter(writer, count);
        ASSERT_TRUE(writer.waitForStarted(10000));
        QByteArray said;
        while (!said.contains("done\n") && writer.waitForReadyRead(20000))
            said += writer.readAllStandardOutput();
        ASSERT_TRUE(said.contains("done\n")) << writer.readAllStandardError().toStdString();
        // At once, or a little later: the writer's round is somewhere
        // between its lock and its end.
        if (run % 2)
            QThread::usleep(rng.bounded(20000));
        writer.kill(); // SIGKILL
        writer.waitForFinished(10000);
        games += count;

        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            records::DataFiles files;
            records::SeisekiTable table;
            files.MP_SeisekiRead(table);
            EXPECT_EQ(records::resultsFileBytes(table), records::resultsFileBytes(saves::resultsAfter(games)));
            EXPECT_EQ(readFile(records::DataFiles::resultsFilePath()),
                      records::resultsFileBytes(saves::resultsAfter(games)));
            EXPECT_TRUE(QDir(QFileInfo(records::DataFiles::resultsFilePath()).path())
                            .entryList({QStringLiteral("*.journal")}, QDir::Files)
                            .isEmpty());
        }
        if (::testing::Test::HasFailure())
            break;
    }
}

// What the results folder holds, for a failure's message: each file with
// its size, and the text of the small ones (locks, journals).
std::string folderShown()
{
    const QDir dir(QFileInfo(records::DataFiles::resultsFilePath()).path());
    std::string out = "\n" + dir.path().toStdString() + ":";
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        out += "\n  " + f.fileName().toStdString() + " (" + std::to_string(f.size()) + " bytes, " +
               std::to_string(f.lastModified().msecsTo(QDateTime::currentDateTime())) + " ms old)";
        if (f.size() < 4096)
            out += ": " + readFile(f.filePath()).replace('\n', " | ").toStdString();
    }
    return out;
}

// Two copies on one home, each killed right after a few game ends with its
// results writer anywhere in its write, the second perhaps while it merges
// what the first left: the next start has every result of both, each once,
// and so has the start after it.
TEST_P(KillAfterGameEnd, TwoCopiesKilledAtOnceCountEachGameOnce)
{
    QRandomGenerator rng(20261216u);
    // Opponent -> games, wins, losses, draws.
    QMap<QString, std::array<qint64, 4>> want;
    for (int run = 0; run < 2 * killRuns(); ++run) {
        SCOPED_TRACE("kill " + std::to_string(run));
        QProcess writers[2];
        int counts[2] = {};
        for (int i = 0; i < 2; ++i) {
            counts[i] = 1 + int(rng.bounded(4));
            startWriter(writers[i], counts[i]);
        }
        int from[2] = {-1, -1};
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(writers[i].waitForStarted(10000));
            QByteArray said;
            while (!said.contains("done\n") && writers[i].waitForReadyRead(20000))
                said += writers[i].readAllStandardOutput();
            ASSERT_TRUE(said.contains("done\n")) << writers[i].readAllStandardError().toStdString();
            for (const QByteArray &line : said.split('\n'))
                if (line.startsWith("from "))
                    from[i] = line.mid(5).toInt();
            ASSERT_GE(from[i], 0) << said.toStdString();
        }
        for (QProcess &w : writers) {
            if (rng.bounded(2))
                QThread::usleep(rng.bounded(20000));
            w.kill(); // SIGKILL
            w.waitForFinished(10000);
        }
        for (int i = 0; i < 2; ++i) {
            for (int n = 1; n <= counts[i]; ++n) {
                const saves::ResultGame g = saves::resultGame(from[i] + n);
                std::array<qint64, 4> &row = want[g.appId];
                ++row[0];
                ++row[1 + g.code];
            }
        }

        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            records::DataFiles files;
            records::SeisekiTable table;
            files.MP_SeisekiRead(table);
            QMap<QString, std::array<qint64, 4>> have;
            for (const QStringList &row : std::as_const(table)) {
                EXPECT_FALSE(have.contains(row[records::SeisekiColumn::AppID]));
                have[row[records::SeisekiColumn::AppID]] = {
                    row[records::SeisekiColumn::Games].toLongLong(), row[records::SeisekiColumn::Wins].toLongLong(),
                    row[records::SeisekiColumn::Losses].toLongLong(), row[records::SeisekiColumn::Draws].toLongLong()};
            }
            EXPECT_EQ(have, want) << folderShown();
            const QByteArray bytes = readFile(records::DataFiles::resultsFilePath());
            EXPECT_TRUE(isResultsFormat(bytes));
            EXPECT_EQ(bytes, records::resultsFileBytes(table));
            EXPECT_TRUE(QDir(QFileInfo(records::DataFiles::resultsFilePath()).path())
                            .entryList({QStringLiteral("*.journal")}, QDir::Files)
                            .isEmpty());
        }
        if (::testing::Test::HasFailure())
            break;
    }
}
