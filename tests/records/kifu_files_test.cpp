#include "core/errors.h"
#include "core/file_write.h"
#include "core/global.h"
#include "core/write_notices.h"
#include "cpu/cpu_board.h"
#include "records/data_files.h"
#include "records/kifu_files.h"
#include "records/notation.h"
#include "support/failing_writes.h"
#include "support/fakes.h"
#include "support/test_files.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>

using testing_support::readFile;
using testing_support::writeFile;
using namespace records;

namespace {

// The file's inode: a file replaced by another (a whole rewrite) gets a new one.
ino_t inode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

class KifuFiles : public ::testing::Test {
protected:
    testing_support::FakeServices fakes;
    DataFiles files;
    QString textFile(const char *date8) const
    {
        return DataFiles::kifuFolderPath() + u'/' + QLatin1String(date8) + QStringLiteral("_kifu.txt");
    }
};

// The header of a database made on 2026-12-14 holding n games.
QByteArray header20261214(int n) { return bytes({20, 26, 12, 14, n, 0, 0, 0, 0, 0, 0xEA, 0x07, 0, 0, 0, 0}); }

} // namespace

TEST_F(KifuFiles, TextLineAndDailyFileName)
{
    files.MP_KifuWrite(QStringLiteral("f5d6c3"), playersText(QStringLiteral("黒い人"), QStringLiteral("White")), 1);
    fakes.clock->advanceMs(3600 * 1000 + 2000);
    files.MP_KifuWrite(QString(), QStringLiteral("a\r\nb\tc"), 1);
    EXPECT_EQ(readFile(textFile("20261214")), QByteArray("20261214\t09:05:03\t黒い人\tWhite\tf5d6c3\n"
                                                         "20261214\t10:05:05\ta  b\tc\t\n"));
    // Mode 1 never touches the database.
    EXPECT_FALSE(QFileInfo::exists(DataFiles::wthorFilePath()));

    // The next day starts its own file.
    fakes.clock->current = QDateTime(QDate(2027, 1, 2), QTime(0, 0, 1));
    files.MP_KifuWrite(QStringLiteral("f5"), QStringLiteral("b\tw"), 2);
    EXPECT_EQ(readFile(textFile("20270102")), QByteArray("20270102\t00:00:01\tb\tw\tf5\n"));
}

TEST_F(KifuFiles, SavingSettingChoosesTheFiles)
{
    core::myGlobal::createPref().KifuKiroku = 0;
    files.MP_KifuWrite(QStringLiteral("f5"), QStringLiteral("b\tw"));
    EXPECT_TRUE(QFileInfo(DataFiles::kifuFolderPath()).isDir());
    EXPECT_TRUE(QDir(DataFiles::kifuFolderPath()).isEmpty());

    core::myGlobal::Pref().KifuKiroku = 2;
    files.MP_KifuWrite(QStringLiteral("f5"), QStringLiteral("b\tw"));
    EXPECT_EQ(readFile(textFile("20261214")), QByteArray("20261214\t09:05:03\tb\tw\tf5\n"));
    EXPECT_EQ(readFile(DataFiles::wthorFilePath()).size(), 84);
    core::myGlobal::releasePref();
}

TEST_F(KifuFiles, WthorFileCreatedAndAppendedByteByByte)
{
    const QString players = QStringLiteral("b\tw");
    files.MP_KifuWrite(QStringLiteral("f5d6c3"), players, 2);
    // Black leads 5 to 2 with 57 squares empty: 62 in both score bytes.
    QByteArray expected = header20261214(1) + QByteArray(6, '\0') + bytes({62, 62, 56, 64, 33}) + QByteArray(57, '\0');
    EXPECT_EQ(readFile(DataFiles::wthorFilePath()), expected);
    ASSERT_EQ(expected.size(), 84);

    // A later game in another year raises only the count, in the same file:
    // the database grows in place and is never rewritten.
    const ino_t before = inode(DataFiles::wthorFilePath());
    fakes.clock->current = QDateTime(QDate(2027, 3, 1), QTime(12, 0, 0));
    files.MP_KifuWrite(QString(), players, 2);
    EXPECT_EQ(inode(DataFiles::wthorFilePath()), before);
    expected[4] = 2;
    expected += QByteArray(6, '\0') + bytes({32, 32}) + QByteArray(60, '\0'); // no move: 2 to 2

    EXPECT_EQ(readFile(DataFiles::wthorFilePath()), expected);
    EXPECT_EQ(expected.size(), 152);
}

TEST_F(KifuFiles, WthorRecordMoves)
{
    // 60 moves fill every move byte; 58 leave the last two zero.
    QString kifu60, kifu58;
    QByteArray moves60;
    for (int i = 0; i < 60; ++i) {
        const int cell = 11 + (i / 8) * 10 + i % 8;
        const QString name = QString(QChar(u'a' + cell % 10 - 1)) + QChar(u'0' + cell / 10);
        kifu60 += name;
        if (i < 58)
            kifu58 += name;
        moves60.append(static_cast<char>(cell));
    }
    // No game at all (a1 is no move from the start): the score stays the
    // start position's draw, 32.
    const QByteArray drawn = QByteArray(6, '\0') + bytes({32, 32});
    EXPECT_EQ(wthorRecord(kifu60), drawn + moves60);
    EXPECT_EQ(wthorRecord(kifu58), drawn + moves60.left(58) + QByteArray(2, '\0'));
    // Slices that are no square store 0 and end the replay; more than 60
    // moves are cut.
    EXPECT_EQ(wthorRecord(QStringLiteral("F5zzh8x")),
              QByteArray(6, '\0') + bytes({63, 63, 56, 0, 88, 0}) + QByteArray(56, '\0'));
    EXPECT_EQ(wthorRecord(kifu60 + QStringLiteral("a1")).size(), 68);
}

namespace {

// A whole game of random legal moves on the computer player's own board,
// with its final counts.
struct WholeGame {
    QList<int> cells;
    int black = 0;
    int white = 0;
};

WholeGame randomGame(std::mt19937 &rng)
{
    WholeGame g;
    cpu::Board b = cpu::startBoard(true); // white on d4 and e5
    int colour = cpu::kBlack;
    for (;;) {
        cpu::MoveList moves;
        cpu::appendLegalMoves(moves, b, colour);
        if (moves.empty()) {
            colour = cpu::opponentOf(colour);
            cpu::appendLegalMoves(moves, b, colour);
            if (moves.empty())
                break;
        }
        const int cell = moves[std::uniform_int_distribution<std::size_t>(0, moves.size() - 1)(rng)];
        cpu::placeAndFlip(b, cell, colour);
        g.cells << cell;
        colour = cpu::opponentOf(colour);
    }
    for (int cell = 11; cell <= 88; ++cell) {
        g.black += b[static_cast<std::size_t>(cell)] == cpu::kBlack;
        g.white += b[static_cast<std::size_t>(cell)] == cpu::kWhite;
    }
    return g;
}

} // namespace

// Whole games written to the database read back with black's final count in
// both score bytes, the empty squares going to the winner and halved on a
// draw: what every reader of the layout takes as the game's result.
TEST_F(KifuFiles, WthorScoresAreBlacksFinalCount)
{
    std::mt19937 rng(20261215u);
    QList<WholeGame> games;
    bool draw = false, blackWon = false, whiteWon = false, emptiesLeft = false;
    for (int tries = 0; tries < 20000 && !(draw && blackWon && whiteWon && emptiesLeft); ++tries) {
        const WholeGame g = randomGame(rng);
        const bool isDraw = g.black == g.white;
        const bool leaves = g.black + g.white < 64 && !isDraw;
        bool *kind = isDraw ? &draw : leaves ? &emptiesLeft : g.black > g.white ? &blackWon : &whiteWon;
        if (*kind)
            continue;
        *kind = true;
        games << g;
    }
    ASSERT_TRUE(draw && blackWon && whiteWon && emptiesLeft);

    for (const WholeGame &g : games)
        files.MP_KifuWrite(MP_GetKifu(g.cells), QStringLiteral("b\tw"), 2);
    const QByteArray db = readFile(DataFiles::wthorFilePath());
    ASSERT_EQ(db.size(), kWthorHeaderSize + games.size() * kWthorRecordSize);
    for (int i = 0; i < games.size(); ++i) {
        const WholeGame &g = games[i];
        const int empty = 64 - g.black - g.white;
        const int want = g.black > g.white ? g.black + empty : g.black < g.white ? g.black : 32;
        const QByteArray record = db.mid(kWthorHeaderSize + i * kWthorRecordSize, kWthorRecordSize);
        SCOPED_TRACE(QString::fromLatin1("game %1: %2 to %3").arg(i).arg(g.black).arg(g.white).toStdString());
        EXPECT_EQ(static_cast<unsigned char>(record[6]), want);
        EXPECT_EQ(static_cast<unsigned char>(record[7]), want);
        EXPECT_EQ(record.mid(8).count('\0'), 60 - g.cells.size()); // every move is there
    }
}

TEST_F(KifuFiles, SquareCodes)
{
    struct Case {
        const char *name;
        int code;
    } cases[] = {{"a1", 11}, {"b1", 12}, {"f5", 56}, {"F5", 56}, {"h8", 88}, {"A8", 81},
                 {"", 0},    {"f", 0},   {"i9", 0},  {"a0", 0},  {"a9", 0},  {"f5 ", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(MP_KifuThorNo(QLatin1String(c.name)), c.code) << c.name;
}

TEST_F(KifuFiles, ShortDatabaseIsLeftAsItIsAndItsGamesGoToTheTextFile)
{
    writeFile(DataFiles::wthorFilePath(), "short");
    files.MP_KifuWrite(QStringLiteral("f5"), QStringLiteral("b\tw"), 2);
    files.MP_KifuWrite(QStringLiteral("d3"), QStringLiteral("b\tw"), 2);
    EXPECT_EQ(readFile(DataFiles::wthorFilePath()), QByteArray("short"));
    // Told once that it is no game database and stays as it is; no game
    // waits for it, so no retry is promised.
    ASSERT_TRUE(testing_support::waitFor([&] { return !fakes.presenter->shown.empty(); }));
    testing_support::drainEvents();
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    const QString told = fakes.presenter->shown[0].box.message;
    EXPECT_TRUE(told.contains(QStringLiteral("棋譜データベースではありません"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("そのまま残します"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(DataFiles::wthorFilePath()))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("もう一度書き込みます"))) << told.toStdString();
    // Nothing waits for it, so the close has nothing to say of it.
    for (const core::fileWrite::Failure &failing : core::fileWrite::failingFiles())
        EXPECT_NE(failing.path, QFileInfo(DataFiles::wthorFilePath()).absoluteFilePath());
    EXPECT_FALSE(files.kifuPending());
    EXPECT_TRUE(files.writePendingKifu());
    // The text lines went in all the same.
    EXPECT_EQ(readFile(textFile("20261214")),
              QByteArray("20261214\t09:05:03\tb\tw\tf5\n20261214\t09:05:03\tb\tw\td3\n"));
}

// A day's text file whose last line has no line end: the next game starts a
// line of its own.
TEST_F(KifuFiles, TornLastLineGetsItsLineEnd)
{
    struct Case {
        const char *name;
        QByteArray file;
        QByteArray after;
    } cases[] = {
        {"torn", "20261214\t08:00:00\tb\tw\tf5d6", "20261214\t08:00:00\tb\tw\tf5d6\n"},
        {"whole", "20261214\t08:00:00\tb\tw\tf5d6\n", "20261214\t08:00:00\tb\tw\tf5d6\n"},
        {"CR end", "20261214\t08:00:00\tb\tw\tf5d6\r", "20261214\t08:00:00\tb\tw\tf5d6\r"},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(DataFiles::kifuFolderPath());
        {
            QFile f(textFile("20261214"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.file);
        }
        files.MP_KifuWrite(QStringLiteral("c4"), QStringLiteral("b\tw"), 1);
        EXPECT_EQ(readFile(textFile("20261214")), c.after + "20261214\t09:05:03\tb\tw\tc4\n");
    }
}

TEST_F(KifuFiles, TornDatabaseGetsTheGameAtItsLastWholeRecord)
{
    const QByteArray two = wthorRecord(QStringLiteral("f5d6c3")) + wthorRecord(QStringLiteral("f5f6"));
    struct Case {
        const char *name;
        QByteArray file;
        QByteArray kept; // what stays of it, count aside
    } cases[] = {
        {"torn tail", header20261214(2) + two + QByteArray(30, 'x'), header20261214(2) + two},
        {"torn first record", header20261214(1) + QByteArray(40, 'y'), header20261214(1)},
        {"count says more", header20261214(5) + two, header20261214(5) + two},
        {"count says fewer", header20261214(0) + two, header20261214(0) + two},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(DataFiles::wthorFilePath(), c.file);
        files.MP_KifuWrite(QStringLiteral("c4"), QStringLiteral("b\tw"), 2);
        const QByteArray db = readFile(DataFiles::wthorFilePath());
        const qsizetype games = (c.kept.size() - kWthorHeaderSize) / kWthorRecordSize + 1;
        ASSERT_EQ(db.size(), kWthorHeaderSize + games * kWthorRecordSize);
        EXPECT_EQ(db.at(4), games); // the count is the number of records
        EXPECT_EQ(db.left(4) + db.mid(5, c.kept.size() - 5), c.kept.left(4) + c.kept.mid(5));
        EXPECT_EQ(db.right(kWthorRecordSize), wthorRecord(QStringLiteral("c4")));
    }
    EXPECT_TRUE(fakes.presenter->shown.empty());
}

TEST_F(KifuFiles, UnwritableFilesAreToldAndKept)
{
    // Folders where the files should be.
    QDir().mkpath(DataFiles::wthorFilePath());
    files.MP_KifuWrite(QStringLiteral("f5"), QStringLiteral("b\tw"), 2);
    EXPECT_EQ(readFile(textFile("20261214")), QByteArray("20261214\t09:05:03\tb\tw\tf5\n"));
    fakes.clock->current = fakes.clock->current.addDays(1);
    QDir().mkpath(textFile("20261215"));
    files.MP_KifuWrite(QStringLiteral("d3"), QStringLiteral("b\tw"), 1);
    // Both files of the moment in one box, each named once.
    ASSERT_TRUE(testing_support::waitFor([&] { return !fakes.presenter->shown.empty(); }));
    testing_support::drainEvents();
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    const QString told = fakes.presenter->shown[0].box.message;
    EXPECT_EQ(told.count(DataFiles::wthorFilePath()), 1) << told.toStdString();
    EXPECT_EQ(told.count(textFile("20261215")), 1) << told.toStdString();
    EXPECT_TRUE(files.kifuPending());

    // Once the way is clear the close stores both games where they belong.
    QDir().rmdir(DataFiles::wthorFilePath());
    QDir().rmdir(textFile("20261215"));
    EXPECT_TRUE(files.writePendingKifu());
    EXPECT_EQ(readFile(textFile("20261215")), QByteArray("20261215\t09:05:03\tb\tw\td3\n"));
    EXPECT_EQ(readFile(DataFiles::wthorFilePath()).size(), kWthorHeaderSize + kWthorRecordSize);
    testing_support::drainEvents();
    EXPECT_EQ(fakes.presenter->shown.size(), 1u);
}

TEST_F(KifuFiles, FolderReveal)
{
    files.MP_KifuFolderOpen();
    EXPECT_TRUE(QFileInfo(DataFiles::kifuFolderPath()).isDir());
    ASSERT_EQ(fakes.desktop->revealed.size(), 1u);
    EXPECT_EQ(fakes.desktop->revealed[0], DataFiles::kifuFolderPath());
    EXPECT_EQ(DataFiles::kifuFolderPath(), fakes.folders->docs + QStringLiteral("/QuelvarOnline/Kifu"));

    // When the folder cannot be made the user is told instead.
    QDir(fakes.folders->docs).removeRecursively();
    QFile blocker(fakes.folders->docs);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    files.MP_KifuFolderOpen();
    EXPECT_EQ(fakes.desktop->revealed.size(), 1u);
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    EXPECT_EQ(fakes.presenter->shown[0].box.message, QStringLiteral("フォルダが見つかりません"));
}

// Copies of the program on one home storing games at the same moment (the
// computer accounts of the lounge): every game is in the day's file and in
// the database, each whole, and the database's count covers them all.
TEST_F(KifuFiles, CopiesStoringGamesAtOnceLoseNone)
{
    constexpr int kCopies = 3;
    constexpr int kGames = 60;
    QProcess copies[kCopies];
    for (QProcess &p : copies)
        p.start(QStringLiteral(QVO_SAVE_WRITER), {fakes.dir.path(), QStringLiteral("kifu"), QString::number(kGames)});
    for (QProcess &p : copies) {
        ASSERT_TRUE(p.waitForFinished(120000)) << p.readAllStandardError().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    const QByteArray players = "\tblack\twhite\tf5d6c3d3c4f4f6f3e6e7d7c5b6e3";
    const QByteArray text = readFile(textFile("20261214"));
    EXPECT_EQ(text.count('\n'), kCopies * kGames);
    for (const QByteArray &line : text.split('\n').mid(0, text.count('\n')))
        EXPECT_TRUE(line.startsWith("20261214\t") && line.endsWith(players)) << line.toStdString();
    const QByteArray db = readFile(DataFiles::wthorFilePath());
    ASSERT_EQ(db.size(), kWthorHeaderSize + kCopies * kGames * kWthorRecordSize);
    EXPECT_EQ(qFromLittleEndian<quint32>(db.constData() + 4), quint32(kCopies * kGames));
    const QByteArray record = wthorRecord(QStringLiteral("f5d6c3d3c4f4f6f3e6e7d7c5b6e3"));
    for (qsizetype at = kWthorHeaderSize; at < db.size(); at += kWthorRecordSize)
        ASSERT_EQ(db.mid(at, kWthorRecordSize), record) << "record at " << at;
    EXPECT_FALSE(QFileInfo::exists(DataFiles::kifuLockPath()));
}

// A database that may only grow (chattr +a) takes the records but not the
// count: the user hears of it, and the count is set again at the close
// once it can be.
TEST_F(KifuFiles, ACountThatCouldNotBeSetIsSetAgain)
{
    const QString db = DataFiles::wthorFilePath();
    files.MP_KifuWrite(QStringLiteral("f5"), QStringLiteral("b\tw"), 2);
    ASSERT_EQ(readFile(db).size(), kWthorHeaderSize + kWthorRecordSize);
    const auto appendOnly = [&](bool on) {
        QProcess chattr;
        chattr.start(QStringLiteral("chattr"), {on ? QStringLiteral("+a") : QStringLiteral("-a"), db});
        return chattr.waitForFinished(10000) && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0;
    };
    if (!appendOnly(true))
        GTEST_SKIP() << "no append-only files here (root on a file system that has them)";
    files.MP_KifuWrite(QStringLiteral("f5d6"), QStringLiteral("b\tw"), 2);
    const QByteArray stuck = readFile(db);
    ASSERT_TRUE(appendOnly(false));
    EXPECT_EQ(stuck.size(), kWthorHeaderSize + 2 * kWthorRecordSize);
    EXPECT_EQ(qFromLittleEndian<quint32>(stuck.constData() + 4), 1u);
    ASSERT_TRUE(testing_support::waitFor([&] { return !fakes.presenter->shown.empty(); }));
    EXPECT_TRUE(fakes.presenter->shown[0].box.message.contains(db));
    EXPECT_FALSE(files.kifuPending());
    // The close sets it, though no game waits.
    EXPECT_TRUE(writeAtClose({}, files, nullptr));
    const QByteArray mended = readFile(db);
    EXPECT_EQ(mended.mid(8), stuck.mid(8));
    EXPECT_EQ(qFromLittleEndian<quint32>(mended.constData() + 4), 2u);
    EXPECT_TRUE(files.writePendingKifu());
}

// Another copy holding the lock of the game-record files: a copy storing a
// game tries the lock, writes nothing while it is held, and stores the game
// once it is let go.
TEST_F(KifuFiles, ALockHeldElsewhereMakesTheAppendWait)
{
    QDir().mkpath(DataFiles::kifuFolderPath());
    QLockFile held(DataFiles::kifuLockPath());
    ASSERT_TRUE(held.tryLock(0));
    // A copy that finds the lock held looks for one a killed copy left
    // empty, under a lock file of its own: its try shows in the folder.
    QFileSystemWatcher folder({DataFiles::kifuFolderPath()});
    int changes = 0;
    QObject::connect(&folder, &QFileSystemWatcher::directoryChanged, [&] { ++changes; });
    QProcess copy;
    // With a COUNT the copy tries on for a long while before it gives up.
    copy.start(QStringLiteral(QVO_SAVE_WRITER), {fakes.dir.path(), QStringLiteral("kifu"), QStringLiteral("1")});
    ASSERT_TRUE(testing_support::waitFor([&] { return changes > 0; }, 60000))
        << copy.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(textFile("20261214")));
    EXPECT_FALSE(QFileInfo::exists(DataFiles::wthorFilePath()));
    EXPECT_EQ(copy.state(), QProcess::Running);

    held.unlock();
    ASSERT_TRUE(copy.waitForFinished(120000));
    EXPECT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
    const QByteArray players = "\tblack\twhite\tf5d6c3d3c4f4f6f3e6e7d7c5b6e3\n";
    const QByteArray text = readFile(textFile("20261214"));
    EXPECT_EQ(text.count('\n'), 1);
    EXPECT_TRUE(text.endsWith(players)) << text.toStdString();
    const QByteArray db = readFile(DataFiles::wthorFilePath());
    ASSERT_EQ(db.size(), kWthorHeaderSize + kWthorRecordSize);
    EXPECT_EQ(qFromLittleEndian<quint32>(db.constData() + 4), 1u);
}

// A copy whose appends fail (a full disk) while another copy stores games in
// the same files: each failed append takes back only its own bytes, from
// where it found the files under the lock, so the other copy's games stay
// whole; its own game goes in once there is room.
TEST_F(KifuFiles, AFailedAppendTakesBackOnlyItsOwnBytes)
{
    const QString text = textFile("20261214");
    const QString db = DataFiles::wthorFilePath();
    // A day's file longer than the database, so that one limit lets part
    // of a database record in and nothing of a line.
    for (int i = 0; i < 8; ++i)
        files.MP_KifuWrite(QStringLiteral("d3"), QStringLiteral("b\tw"), 1);
    files.MP_KifuWrite(QStringLiteral("f5d6c3"), QStringLiteral("b\tw"), 2);
    const QByteArray textBefore = readFile(text), dbBefore = readFile(db);
    ASSERT_EQ(dbBefore.size(), kWthorHeaderSize + kWthorRecordSize);
    ASSERT_GT(textBefore.size(), kWthorHeaderSize + 3 * kWthorRecordSize);

    const testing_support::ChildRun run = testing_support::inChildWithFileLimit(
        dbBefore.size() + 20, [&](QStringList &out) {
            const auto sizes = [&] {
                return QStringLiteral("%1 %2").arg(QFileInfo(text).size()).arg(QFileInfo(db).size());
            };
            DataFiles full;
            full.MP_KifuWrite(QStringLiteral("c4"), QStringLiteral("b\tw"), 2);
            out << (full.kifuPending() ? QStringLiteral("kept") : QStringLiteral("stored")) << sizes();
            // The other copy stores a game, free of the limit.
            testing_support::liftFileSizeLimit();
            DataFiles other;
            other.MP_KifuWrite(QStringLiteral("f5f6"), QStringLiteral("b\tw"), 2);
            out << (other.kifuPending() ? QStringLiteral("kept") : QStringLiteral("stored")) << sizes();
            testing_support::limitFileSize(QFileInfo(db).size() + 20);
            out << (full.writePendingKifu() ? QStringLiteral("stored") : QStringLiteral("kept")) << sizes();
            testing_support::liftFileSizeLimit();
            out << (full.writePendingKifu() ? QStringLiteral("stored") : QStringLiteral("kept"));
        });
    ASSERT_TRUE(run.finished);
    const QString line = QStringLiteral("%1 %2");
    const qsizetype otherLine = QByteArray("20261214\t09:05:03\tb\tw\tf5f6\n").size();
    EXPECT_EQ(run.lines, (QStringList{QStringLiteral("kept"), line.arg(textBefore.size()).arg(dbBefore.size()),
                                      QStringLiteral("stored"),
                                      line.arg(textBefore.size() + otherLine).arg(dbBefore.size() + kWthorRecordSize),
                                      QStringLiteral("kept"),
                                      line.arg(textBefore.size() + otherLine).arg(dbBefore.size() + kWthorRecordSize),
                                      QStringLiteral("stored")}));
    EXPECT_EQ(readFile(text), textBefore + "20261214\t09:05:03\tb\tw\tf5f6\n" + "20261214\t09:05:03\tb\tw\tc4\n");
    const QByteArray after = readFile(db);
    EXPECT_EQ(after, header20261214(3) + dbBefore.mid(kWthorHeaderSize) + wthorRecord(QStringLiteral("f5f6")) +
                         wthorRecord(QStringLiteral("c4")));
}
