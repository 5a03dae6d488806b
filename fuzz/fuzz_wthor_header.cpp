// The WTHOR game database as found before a game is added to it: the first
// bytes of the input are the game's record text, the rest the file. A file
// too short for its header is refused; any other gets exactly one whole
// record after its last byte and its game count raised by one, with nothing
// else touched.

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
    const QByteArray head = before.isEmpty() ? records::wthorHeader(today, 0) : before;
    fuzz::check(after->size() == head.size() + records::kWthorRecordSize, "one whole record is added");
    const quint32 oldCount = qFromLittleEndian<quint32>(head.constData() + 4);
    fuzz::check(qFromLittleEndian<quint32>(after->constData() + 4) == oldCount + 1u, "the count rises by one");
    fuzz::check(after->left(4) == head.left(4) && after->mid(8, head.size() - 8) == head.mid(8),
                "nothing but the count changes in what was there");
    fuzz::check(after->mid(head.size()) == records::wthorRecord(kifu), "the record is the game's");
    return 0;
}
