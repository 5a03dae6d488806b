// The WTHOR game database as found before a game is added to it: the first
// bytes of the input are the game's record text, the rest the file. A file
// too short for its header is left as it is; any other loses a torn tail
// (bytes after its last whole record), gets exactly one whole record after
// that, and a game count that is the number of records, with nothing else
// touched.
//
// Every input goes through the size check the writer makes (wthorTail) and
// the file it would leave; the real writer on a real file costs milliseconds
// an input, so it runs on the first inputs of a process (the seeds, and any
// input replayed on its own) and on one in 512 after, and must leave exactly
// that file.

#include "harness.h"

#include "core/seams.h"
#include "records/data_files.h"
#include "records/kifu_files.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Whether this input also goes through the real file.
bool throughFile(const std::uint8_t *data, std::size_t size)
{
    static unsigned seen = 0;
    if (++seen <= 256)
        return true;
    std::uint32_t h = 2166136261u; // FNV-1a, so the choice depends on the input alone
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    return h % 512 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::services();
    FuzzedDataProvider in(data, size);
    const QString kifu = QString::fromStdString(in.ConsumeRandomLengthString(140));
    const std::vector<std::uint8_t> rest = in.ConsumeRemainingBytes<std::uint8_t>();
    const QByteArray before(reinterpret_cast<const char *>(rest.data()), static_cast<qsizetype>(rest.size()));

    const std::optional<records::WthorTail> tail = records::wthorTail(before.size());
    // The file the writer leaves: what it keeps (or a new header), the
    // game's record, the count set.
    QByteArray after = before;
    if (!tail) {
        fuzz::check(!before.isEmpty() && before.size() < records::kWthorHeaderSize, "only a short file is refused");
    } else {
        fuzz::check(tail->keep <= before.size(), "nothing is kept that was not there");
        after = tail->keep == 0 ? records::wthorHeader(core::seams::clock().now().date(), 0) : before.left(tail->keep);
        after += records::wthorRecord(kifu);
        qToLittleEndian<quint32>(static_cast<quint32>(tail->games + 1), after.data() + 4);

        const QByteArray file = before.isEmpty() ? records::wthorHeader(core::seams::clock().now().date(), 0) : before;
        const qsizetype whole = (file.size() - records::kWthorHeaderSize) / records::kWthorRecordSize;
        const QByteArray head = file.left(records::kWthorHeaderSize + whole * records::kWthorRecordSize);
        fuzz::check(after.size() == head.size() + records::kWthorRecordSize, "one whole record is added");
        fuzz::check((after.size() - records::kWthorHeaderSize) % records::kWthorRecordSize == 0,
                    "every record at an aligned offset");
        fuzz::check(qFromLittleEndian<quint32>(after.constData() + 4) == static_cast<quint32>(whole + 1),
                    "the count is the number of records");
        fuzz::check(after.left(4) == head.left(4) && after.mid(8, head.size() - 8) == head.mid(8),
                    "nothing but the count changes in what was kept");
    }
    if (!throughFile(data, size))
        return 0;

    const QString path = records::DataFiles::wthorFilePath();
    QDir().mkpath(records::DataFiles::kifuFolderPath());
    // An empty input is a database not made yet.
    if (before.isEmpty())
        QFile::remove(path);
    else
        fuzz::writeFile(path, before);
    bool countSet = false;
    const records::DataFiles::WthorWrite done = records::DataFiles::MP_KifuThorHenkan({kifu}, path, &countSet);
    fuzz::check(done == (tail ? records::DataFiles::WthorWrite::Written : records::DataFiles::WthorWrite::NotDatabase),
                "the writer refuses only what is no database");
    fuzz::check(!tail || countSet, "the count is set");
    fuzz::check(fuzz::readFile(path) == after, "the writer leaves the file its size check promised");
    return 0;
}
