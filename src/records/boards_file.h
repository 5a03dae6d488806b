#pragma once
// The custom-boards file: one line per custom board, its name, a Tab, then
// its board-shape string, in the dictionary's order.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace records {

// A text-keyed dictionary that enumerates its entries in the order their
// names were first stored, so the board list and the file keep the user's
// order. Storing under an existing name replaces the value in place.
class TextDictionary {
public:
    void store(const QString &key, const QString &value);
    bool contains(const QString &key) const { return values_.contains(key); }
    QString value(const QString &key) const { return values_.value(key); }
    int count() const { return static_cast<int>(keys_.size()); }
    // Key at enumeration index i (0..count-1); throws OutOfBoundsException.
    QString key(int i) const;
    const QStringList &keys() const { return keys_; }
    void clear();

private:
    QStringList keys_;
    QHash<QString, QString> values_;
};

// Stores every line of a custom-boards file into dict; a later line with a
// name already stored replaces its value.
void parseBoardsFile(const QByteArray &bytes, TextDictionary &dict);
// The file's bytes for dict, in enumeration order.
QByteArray boardsFileBytes(const TextDictionary &dict);

} // namespace records
