// The results file ("Record"), as it may be left cut short or edited by hand:
// it reads to a table whatever it holds, every row lists and rates, and the
// table written back reads as the same table.

#include "harness.h"

#include "records/results.h"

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
    return 0;
}
