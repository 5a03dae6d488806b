#pragma once
// Small text helpers the data files share.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace records {

// Reads decimal text the way every counter in the files is read: leading
// blanks skipped, an optional sign, then digits up to the first other
// character; anything unreadable is 0.
qint64 readNumber(const QString &text);

// The lines of a text file's bytes (UTF-8). CR, LF and CR LF all end a line,
// so files edited elsewhere read the same; a line end after the last line
// adds no empty line, and an empty file has no lines.
QStringList splitLines(const QByteArray &bytes);

// The one line end the files are written with.
inline constexpr char kLineEnd = '\n';

// Replaces every CR and LF by a space, so text cannot start a new record.
QString flattenLines(QString text);

} // namespace records
