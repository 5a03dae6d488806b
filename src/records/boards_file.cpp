#include "records/boards_file.h"

#include "core/splitter.h"
#include "records/text_util.h"

namespace records {

void parseBoardsFile(const QByteArray &bytes, BoardDictionary &dict)
{
    for (const QString &line : splitLines(bytes))
        dict.insert(myNTFCF::MG_nthField(line, u'\t', 1), myNTFCF::MG_nthField(line, u'\t', 2));
}

namespace {
// A Tab or a line end would split the entry on the next read.
QString storable(QString text)
{
    text.replace(u'\t', u' ');
    return flattenLines(std::move(text));
}
} // namespace

QByteArray boardsFileBytes(const BoardDictionary &dict)
{
    QByteArray out;
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
        out += (storable(it.key()) + u'\t' + storable(it.value())).toUtf8();
        out += kLineEnd;
    }
    return out;
}

} // namespace records
