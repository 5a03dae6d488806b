#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace testing_support {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray resultsRows(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    qsizetype at = 0;
    for (int field = 0; field < 6 && at >= 0; ++field)
        at = bytes.indexOf(',', at) < 0 ? -1 : bytes.indexOf(',', at) + 1;
    if (end < 0 || at < 0 || at > end)
        return bytes;
    return bytes.left(at) + bytes.mid(end);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    ASSERT_EQ(f.write(bytes), bytes.size()) << qPrintable(path);
}

} // namespace testing_support
