#include "records/boards_file.h"

#include "records/text_util.h"

namespace records {

void parseBoardsFile(const QByteArray &bytes, BoardDictionary &dict)
{
    // The name is the text before the first Tab, the shape the text between
    // it and the next one (empty when there is no Tab).
    for (const QString &line : splitLines(bytes)) {
        const QStringList fields = line.split(u'\t');
        dict.insert(fields.at(0), fields.value(1));
    }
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
