/*
 * Gives tests raw file access: reading bytes with a marker for unreadable files, checking the
 * results-file layout line by line, reading extended attributes through getxattr, and writing
 * starting files with gtest assertions.
 */
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace testing_support {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

::testing::AssertionResult isResultsFormat(const QByteArray &bytes)
{
    // An empty file passes, but a non-empty one must end in a line end.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        return ::testing::AssertionFailure() << "the last line has no line end: " << bytes.toStdString();
    const QList<QByteArray> lines = bytes.split('\n');
    // The last piece of the split is what follows the final line end, so it is skipped:
    // "1,2,3,4,5,6,\n" gives one checked line with six commas.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.count(',') != 6 || !line.endsWith(',') || line.contains('\r'))
            return ::testing::AssertionFailure()
                   << "line " << i + 1 << " is not six comma-ended fields: " << line.toStdString();
    }
    return ::testing::AssertionSuccess();
}

std::optional<QByteArray> fileAttribute(const QString &path, const char *name)
{
    const QByteArray file = QFile::encodeName(path);
    // A null buffer asks only for the size; the second call reads, and the value is cut to what it
    // actually returned.
    const ssize_t size = ::getxattr(file.constData(), name, nullptr, 0);
    if (size < 0)
        return std::nullopt;
    QByteArray value(static_cast<qsizetype>(size), '\0');
    const ssize_t got = ::getxattr(file.constData(), name, value.data(), static_cast<size_t>(value.size()));
    if (got < 0)
        return std::nullopt;
    value.truncate(static_cast<qsizetype>(got));
    return value;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failing ASSERT returns from writeFile only, not from the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    ASSERT_EQ(f.write(bytes), bytes.size()) << qPrintable(path);
}

} // namespace testing_support
