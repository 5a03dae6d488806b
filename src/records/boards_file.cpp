#include "records/boards_file.h"

#include "app/errors.h"
#include "app/splitter.h"
#include "records/text_util.h"

namespace records {

void TextDictionary::store(const QString &key, const QString &value)
{
    if (!values_.contains(key))
        keys_.append(key);
    values_.insert(key, value);
}

QString TextDictionary::key(int i) const
{
    errors::checkIndex(i, keys_.size(), "dictionary index");
    return keys_.at(i);
}

void TextDictionary::clear()
{
    keys_.clear();
    values_.clear();
}

void parseBoardsFile(const QByteArray &bytes, TextDictionary &dict)
{
    for (const QString &line : splitLines(bytes))
        dict.store(myNTFCF::MG_nthField(line, u'\t', 1), myNTFCF::MG_nthField(line, u'\t', 2));
}

namespace {
// A Tab or a line end would split the entry on the next read.
QString storable(QString text)
{
    text.replace(u'\t', u' ');
    return flattenLines(std::move(text));
}
} // namespace

QByteArray boardsFileBytes(const TextDictionary &dict)
{
    QByteArray out;
    for (const QString &name : dict.keys()) {
        out += (storable(name) + u'\t' + storable(dict.value(name))).toUtf8();
        out += kLineEnd;
    }
    return out;
}

} // namespace records
