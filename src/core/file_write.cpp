#include "core/file_write.h"

#include "core/errors.h"
#include "core/seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace core::fileWrite {

bool replaceWhole(const QString &path, const QByteArray &bytes, QFileDevice::Permissions perms)
{
    QSaveFile f(path);
    // Unbuffered, write() itself meets a full disk; a buffered one would only
    // meet it in commit(), after the rename is decided.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (perms)
        f.setPermissions(perms);
    // The size the open file holds is checked too: no byte may be missing
    // when the old file goes.
    if (f.write(bytes) != bytes.size() || f.error() != QFileDevice::NoError || f.size() != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool appendWhole(const QString &path, const QByteArray &bytes)
{
    const bool existed = QFileInfo::exists(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const qint64 before = f.size();
    if (f.write(bytes) == bytes.size() && f.error() == QFileDevice::NoError && f.size() == before + bytes.size())
        return true;
    // Part of a line is worse than none: every reader would take it for a
    // line of its own.
    f.resize(before);
    f.close();
    if (!existed)
        QFile::remove(path);
    return false;
}

bool appendAfter(const QString &path, qint64 keep, const QByteArray &bytes)
{
    const bool existed = QFileInfo::exists(path);
    if (!existed && keep != 0)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    const qint64 before = f.size();
    bool ok = before >= keep && (before == keep || f.resize(keep)) && f.seek(keep);
    ok = ok && f.write(bytes) == bytes.size() && f.error() == QFileDevice::NoError && f.size() == keep + bytes.size();
    if (ok)
        return true;
    // Nothing of the new bytes may stay: a reader would take them for whole.
    if (f.size() > keep)
        f.resize(keep);
    f.close();
    if (!existed)
        QFile::remove(path);
    return false;
}

bool overwriteAt(const QString &path, qint64 offset, const QByteArray &bytes)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    if (offset < 0 || f.size() < offset + bytes.size() || !f.seek(offset))
        return false;
    return f.write(bytes) == bytes.size() && f.error() == QFileDevice::NoError;
}

QString notWrittenMessage(const QString &path)
{
    return QStringLiteral("ファイルに書き込めませんでした\n%1\n"
                          "ファイルには前の内容がそのまま残っています\n"
                          "書き込めなかった分は次の機会にもう一度書き込みます")
        .arg(QDir::toNativeSeparators(path));
}

void tellNotWritten(const QString &path)
{
    static QSet<QString> told;
    const QString key = QFileInfo(path).absoluteFilePath();
    if (told.contains(key))
        return;
    told.insert(key);
    core::seams::Box box;
    box.icon = core::seams::BoxIcon::Caution;
    box.message = notWrittenMessage(path);
    core::errors::showBox(box);
}

} // namespace core::fileWrite
