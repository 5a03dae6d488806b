// The player's records as they grow: one finished game stored in the game
// database and the day's text file at 1, 100,000 and 300,000 games already
// stored (time per game; it should not grow with the database), and one
// result recorded at 10, 20,000 and 60,000 opponents, split into the window
// thread's part (count into the table, show the row, append the game to the
// run's journal, hand it to the results writer) and the results writer's
// whole write (lock, read, count, write, sync) that runs off the window's
// thread. The earlier ways (the whole
// database rewritten per game, the whole list refilled per result) are
// measured beside them for comparison.
//
// Real files under a temp folder; run pinned, e.g. taskset -c 3 bench_records.

#include "controls/controls.h"
#include "core/file_write.h"
#include "records/data_files.h"
#include "records/kifu_files.h"
#include "records/results.h"
#include "support/fakes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <memory>

namespace {

const QString kKifu = QStringLiteral("f5d6c3d3c4f4f6f3e6e7d7c5b6e3");
const QString kPlayers = QStringLiteral("black\twhite");

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A database of `games` games, made the way the program makes one.
void makeDatabase(qint64 games)
{
    QByteArray db = records::wthorHeader(QDate(2026, 12, 14), static_cast<std::uint32_t>(games));
    const QByteArray record = records::wthorRecord(kKifu);
    db.reserve(records::kWthorHeaderSize + games * records::kWthorRecordSize);
    for (qint64 i = 0; i < games; ++i)
        db += record;
    writeBytes(records::DataFiles::wthorFilePath(), db);
}

// One finished game as the window stores it: a line in the day's text file
// and a record added to the database.
void BM_GameStored(benchmark::State &state)
{
    testing_support::FakeServices fakes;
    makeDatabase(state.range(0));
    records::DataFiles files;
    for (auto _ : state)
        files.MP_KifuWrite(kKifu, kPlayers, 2);
    if (files.kifuPending())
        state.SkipWithError("a game was not stored");
    state.counters["db_MB"] = static_cast<double>(QFileInfo(records::DataFiles::wthorFilePath()).size()) / 1e6;
}
BENCHMARK(BM_GameStored)->ArgName("games")->Arg(1)->Arg(100000)->Arg(300000)->Unit(benchmark::kMicrosecond);

// The database alone: the record appended, then the count set in place.
void BM_DatabaseAppend(benchmark::State &state)
{
    testing_support::FakeServices fakes;
    makeDatabase(state.range(0));
    const QString path = records::DataFiles::wthorFilePath();
    for (auto _ : state) {
        if (records::DataFiles::MP_KifuThorHenkan({kKifu}, path) != records::DataFiles::WthorWrite::Written)
            state.SkipWithError("not written");
    }
}
BENCHMARK(BM_DatabaseAppend)->ArgName("games")->Arg(1)->Arg(100000)->Arg(300000)->Unit(benchmark::kMicrosecond);

// For comparison: the database read and replaced whole for each game.
void BM_DatabaseRewrittenWhole(benchmark::State &state)
{
    testing_support::FakeServices fakes;
    makeDatabase(state.range(0));
    const QString path = records::DataFiles::wthorFilePath();
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("not read");
        QByteArray db = f.readAll();
        f.close();
        db += records::wthorRecord(kKifu);
        if (!core::fileWrite::replaceWhole(path, db))
            state.SkipWithError("not written");
    }
}
BENCHMARK(BM_DatabaseRewrittenWhole)->ArgName("games")->Arg(1)->Arg(100000)->Arg(300000)->Unit(benchmark::kMicrosecond);

QString opponentId(int i) { return QStringLiteral("R%1").arg(i, 13, 10, QLatin1Char('0')); }

// A results file and table of `opponents` rows, and the list showing them.
struct ResultsHome {
    explicit ResultsHome(int opponents)
    {
        for (int i = 0; i < opponents; ++i)
            table << records::seisekiRow({opponentId(i), QStringLiteral("相手%1").arg(i), QStringLiteral("30"),
                                          QStringLiteral("12"), QStringLiteral("15"), QStringLiteral("3")});
        writeBytes(records::DataFiles::resultsFilePath(), records::resultsFileBytes(table));
        // Made as the main window makes its match-record list.
        list.setHeadings({QStringLiteral("対戦相手"), QStringLiteral("対戦数"), QStringLiteral("勝ち"),
                          QStringLiteral("負け"), QStringLiteral("引分"), QStringLiteral("勝率")});
        list.setColumnWidths(QStringLiteral("*,60,60,60,50,50"));
        list.setGridLines(true);
        list.resize(460, 452);
        list.show();
        records::MP_SeisekiPrint(&list, table);
        // Painted once, as the window shows it at start.
        QCoreApplication::processEvents();
        list.grab();
    }
    records::SeisekiTable table;
    controls::ListBox list{nullptr};
};

// The window thread's part of one result: the table, the list's row (and
// its repaint), the journal's line and the hand-over to the results writer. The writer's run is waited for outside
// the timing. The opponent is the table's last row, the longest search.
void BM_ResultWindowThread(benchmark::State &state)
{
    testing_support::FakeServices fakes;
    ResultsHome home(static_cast<int>(state.range(0)));
    records::DataFiles files;
    files.MP_SeisekiRead(home.table);
    const QString id = opponentId(static_cast<int>(state.range(0)) - 1);
    for (auto _ : state) {
        records::MP_SeisekiWrite(
            home.table, id, QStringLiteral("相手"), records::Won,
            [&](qsizetype row) { records::MP_SeisekiPrintRow(&home.list, home.table, row); },
            [&] { files.recordResult(id, QStringLiteral("相手"), records::Won); });
        home.list.viewport()->repaint();
        state.PauseTiming();
        if (!files.MP_SeisekiWrite())
            state.SkipWithError("not written");
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ResultWindowThread)->ArgName("opponents")->Arg(10)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond);

// For comparison: the whole list refilled for one result.
void BM_ResultListRefilledWhole(benchmark::State &state)
{
    testing_support::FakeServices fakes;
    ResultsHome home(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        records::MP_SeisekiPrint(&home.list, home.table);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ResultListRefilledWhole)
    ->ArgName("opponents")
    ->Arg(10)
    ->Arg(20000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond);

// The results writer's whole write of one game, off the window's thread.
void BM_ResultWriterThread(benchmark::State &state)
{
    testing_support::FakeServices fakes;
    ResultsHome home(static_cast<int>(state.range(0)));
    const QString path = records::DataFiles::resultsFilePath();
    const QList<records::DataFiles::RecordedGame> game = {
        {opponentId(static_cast<int>(state.range(0)) - 1), QStringLiteral("相手"), records::Won}};
    for (auto _ : state) {
        if (!records::DataFiles::addResultsToFile(path, game))
            state.SkipWithError("not written");
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_ResultWriterThread)->ArgName("opponents")->Arg(10)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond);

// Start-up's share: the file read into the table and the list filled.
void BM_ResultsStartup(benchmark::State &state)
{
    testing_support::FakeServices fakes;
    ResultsHome home(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        records::DataFiles files;
        records::SeisekiTable table;
        files.MP_SeisekiRead(table);
        records::MP_SeisekiPrint(&home.list, table);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ResultsStartup)->ArgName("opponents")->Arg(10)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
