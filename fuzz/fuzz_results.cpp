// The results file ("Record"), as it may be left cut short or edited by hand:
// it reads to a table whatever it holds, every row lists and rates, and the
// table written back reads as the same table. What its first line says it
// holds of the journals reads back the same beside that table, and never
// changes what the table's reader takes.

#include "harness.h"

#include "records/results.h"
#include "records/results_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const records::SeisekiTable table = records::parseResultsFile(bytes);
    for (const QStringList &row : table)
        (void)records::winRate(row);
    (void)records::listRows(table);

    const QByteArray written = records::resultsFileBytes(table);
    const records::SeisekiTable reread = records::parseResultsFile(written);
    fuzz::check(records::resultsFileBytes(reread) == written, "a written results file reads back the same");

    const records::ResultsJournal::Held held = records::ResultsJournal::heldIn(bytes);
    for (auto it = held.begin(); it != held.end(); ++it)
        fuzz::check(it.value() > 0 && !it.key().isEmpty(), "every entry names a journal and a game");
    fuzz::check(held.isEmpty() || !table.isEmpty(), "entries only on a row");
    const QByteArray withHeld = records::ResultsJournal::withHeld(written, held);
    fuzz::check(records::resultsFileBytes(records::parseResultsFile(withHeld)) == written,
                "the entries change nothing the table's reader takes");
    fuzz::check(records::ResultsJournal::heldIn(withHeld) == held, "the entries read back the same");
    fuzz::check(records::ResultsJournal::heldIn(written).isEmpty(), "a table written alone holds no entry");
    return 0;
}
