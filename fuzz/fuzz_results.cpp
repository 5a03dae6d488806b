// The results file ("Record"), as it may be left cut short or edited by hand:
// it reads to a table whatever it holds, every row lists and rates, and the
// table written back reads as the same table and is nothing but lines of six
// comma-ended fields. What a file of the version before the file's attribute
// says on its first line it holds of the journals, and what the attribute's
// value says, read in whole entries that write back the same.

#include "harness.h"

#include "records/results.h"
#include "records/results_journal.h"

#include <algorithm>

namespace {

// Every line six fields, each ended by a comma, and every line ended.
bool sixFieldLines(const QByteArray &bytes)
{
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        return false;
    const QList<QByteArray> lines = bytes.split('\n');
    return std::all_of(lines.begin(), lines.end() - 1, [](const QByteArray &line) {
        return line.count(',') == 6 && line.endsWith(',') && !line.contains('\r');
    });
}

void checkEntries(const records::ResultsJournal::Held &held)
{
    for (auto it = held.begin(); it != held.end(); ++it)
        fuzz::check(it.value() > 0 && !it.key().isEmpty(), "every entry names a journal and a game");
    fuzz::check(records::ResultsJournal::heldInNote(records::ResultsJournal::note(held)) == held,
                "the entries written as the attribute's value read back the same");
}

} // namespace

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
    fuzz::check(sixFieldLines(written), "a written results file is lines of six comma-ended fields only");

    const records::ResultsJournal::Held onFirstLine = records::ResultsJournal::heldOnFirstLine(bytes);
    checkEntries(onFirstLine);
    fuzz::check(onFirstLine.isEmpty() || !table.isEmpty(), "entries only on a row");
    fuzz::check(records::ResultsJournal::heldOnFirstLine(written).isEmpty(), "a table written back holds no entry");
    // The same bytes as the attribute's value.
    checkEntries(records::ResultsJournal::heldInNote(bytes));
    return 0;
}
