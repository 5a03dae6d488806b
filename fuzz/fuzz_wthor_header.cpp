// The WTHOR game database as found before a game is added to it: the first
// bytes of the input are the game's record text, the rest the file. A file
// too short for its header is refused; any other loses a torn tail (bytes
// after its last whole record), gets exactly one whole record after that,
// and a game count that is the number of records, with nothing else touched.

#include "harness.h"

#include "records/kifu_files.h"

#include <QtEndian>

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const QString kifu = QString::fromStdString(in.ConsumeRandomLengthString(140));
    const std::vector<std::uint8_t> rest = in.ConsumeRemainingBytes<std::uint8_t>();
    const QByteArray before(reinterpret_cast<const char *>(rest.data()), static_cast<qsizetype>(rest.size()));

    const QDate today(2026, 12, 14);
    const std::optional<QByteArray> after = records::wthorAppended(before, today, kifu);
    if (!after) {
        fuzz::check(!before.isEmpty() && before.size() < records::kWthorHeaderSize, "only a short file is refused");
        return 0;
    }
    const QByteArray file = before.isEmpty() ? records::wthorHeader(today, 0) : before;
    const qsizetype whole = (file.size() - records::kWthorHeaderSize) / records::kWthorRecordSize;
    const QByteArray head = file.left(records::kWthorHeaderSize + whole * records::kWthorRecordSize);
    fuzz::check(after->size() == head.size() + records::kWthorRecordSize, "one whole record is added");
    fuzz::check((after->size() - records::kWthorHeaderSize) % records::kWthorRecordSize == 0,
                "every record at an aligned offset");
    fuzz::check(qFromLittleEndian<quint32>(after->constData() + 4) == static_cast<quint32>(whole + 1),
                "the count is the number of records");
    fuzz::check(after->left(4) == head.left(4) && after->mid(8, head.size() - 8) == head.mid(8),
                "nothing but the count changes in what was kept");
    fuzz::check(after->mid(head.size()) == records::wthorRecord(kifu), "the record is the game's");
    return 0;
}
