#pragma once
// The tests' reader and writer of real files in their temp folders.

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

namespace testing_support {

// A file's bytes, or "<missing>" when it cannot be read, so that a check
// tells a missing file from an empty one.
QByteArray readFile(const QString &path);

// Whether bytes are a results file exactly as its format has it: nothing
// but lines of six fields, each field ended by a comma and each line by the
// line end (an empty file has no line). Checked here by hand, not by the
// program's reader, which takes the first six fields of any line.
::testing::AssertionResult isResultsFormat(const QByteArray &bytes);

// The value of the extended attribute `name` of the file at path, as it is
// on disk; nothing when the file has none.
std::optional<QByteArray> fileAttribute(const QString &path, const char *name);

// A test's starting file: these bytes exactly, its folders made on the way.
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace testing_support
