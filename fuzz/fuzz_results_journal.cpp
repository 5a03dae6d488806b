// A run's results journal as a kill or a crash may leave it (torn last line,
// marks before and after their replace) or as anything may have made it: it
// reads to the games the results file does not hold yet, each a game some
// whole line of it names, after every mark's games, and each once.

#include "harness.h"

#include "records/results.h"
#include "records/results_journal.h"

#include <QSet>

#include <algorithm>

namespace {

// The results file beside it; the seeds' marks name these bytes.
const QByteArray kCurrent = "R1,a,3,3,0,0,\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const records::ResultsJournal::Merge merge = records::ResultsJournal::gamesToMerge(bytes, kCurrent);
    const QList<records::ResultsJournal::Game> &games = merge.games;
    // Without its marks the journal gives every game it names.
    QByteArray unmarked;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines[i].startsWith("M,"))
            unmarked += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    const QList<records::ResultsJournal::Game> all = records::ResultsJournal::gamesToMerge(unmarked, kCurrent).games;
    fuzz::check(games.size() <= all.size(), "marks only take games away");
    QSet<qint64> named;
    for (const records::ResultsJournal::Game &g : all)
        named.insert(g.seq);
    for (qsizetype i = 0; i < games.size(); ++i) {
        const records::ResultsJournal::Game &g = games[i];
        fuzz::check(named.contains(g.seq), "every game is one the journal names");
        fuzz::check(i == 0 || g.seq > games[i - 1].seq, "each game once, in order");
        fuzz::check(g.seq > merge.taken, "no game the file holds");
        fuzz::check(!g.appId.isEmpty(), "every game has an opponent");
        fuzz::check(!g.appId.contains(u'\n') && !g.name.contains(u'\n'), "a game is one line");
    }
    fuzz::check(merge.holds >= merge.taken && (games.isEmpty() || merge.holds == games.last().seq),
                "once merged the file holds every game the journal names");
    // What rests on the file's bytes alone goes once they change.
    const records::ResultsJournal::Merge elsewhere = records::ResultsJournal::gamesToMerge(bytes, "R1,a,4,4,0,0,\n");
    fuzz::check(!merge.onTheBytesOnly || elsewhere.taken < merge.taken,
                "what rests on the file's bytes goes with them");
    // What the file says it holds of the journal takes exactly the games up
    // to it away.
    if (!games.isEmpty()) {
        const qint64 held = games[games.size() / 2].seq;
        const QList<records::ResultsJournal::Game> after =
            records::ResultsJournal::gamesToMerge(bytes, kCurrent, held).games;
        fuzz::check(after.size() == games.size() - games.size() / 2 - 1 &&
                        std::equal(after.begin(), after.end(), games.end() - after.size(),
                                   [](const auto &a, const auto &b) { return a.seq == b.seq; }),
                    "what the file holds takes the games up to it away, and only those");
    }
    // What is merged counts into a table as any game does.
    records::SeisekiTable table = records::parseResultsFile(kCurrent);
    for (const records::ResultsJournal::Game &g : games)
        records::recordGame(table, g.appId, g.name, g.code);
    (void)records::resultsFileBytes(table);
    return 0;
}
