#pragma once
// The tests' reader and writer of real files in their temp folders.

#include <QByteArray>
#include <QString>

namespace testing_support {

// A file's bytes, or "<missing>" when it cannot be read, so that a check
// tells a missing file from an empty one.
QByteArray readFile(const QString &path);

// A results file's rows: its bytes without what its first line says, after
// its six fields, it holds of the runs' journals (cut here by hand, not by
// the program's reader, so a check sees every other byte as written).
QByteArray resultsRows(const QByteArray &bytes);

// A test's starting file: these bytes exactly, its folders made on the way.
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace testing_support
