#include "core/file_write.h"

#include "core/write_failures.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace core::fileWrite {

namespace {

void remember(const QString &path, int err, const QString &detail, bool existed)
{
    // The system's own words where it gave an error; Qt's otherwise.
    rememberFailure(path, err, err ? QString() : detail, existed);
}

// Opens the file at path for an append, making it when missing; *made says
// whether this call made it, so that an undo never removes a file another
// writer made in the meantime.
bool openForAppend(QFile &f, QIODevice::OpenMode mode, bool *made)
{
    *made = false;
    errno = 0;
    if (f.open(mode | QIODevice::ExistingOnly))
        return true;
    if (QFileInfo::exists(f.fileName()))
        return false;
    errno = 0;
    if (f.open(mode | QIODevice::NewOnly)) {
        *made = true;
        return true;
    }
    // Made by another writer between the two opens.
    errno = 0;
    return f.open(mode | QIODevice::ExistingOnly);
}

// A failed append leaves nothing of its bytes: part of a line or a record
// is worse than none, as every reader would take it for a whole one. Only
// what this append added goes, and a file it made. The failure is
// remembered with the write's own cause.
void undoAppend(QFile &f, qint64 keep, bool made, const QString &path)
{
    const int err = errno;
    const QString detail = f.errorString();
    if (f.size() > keep)
        f.resize(keep);
    f.close();
    if (made)
        QFile::remove(path);
    remember(path, err, detail, !made);
}

} // namespace

bool replaceWhole(const QString &path, const QByteArray &bytes, QFileDevice::Permissions perms,
                  const BeforeReplace &beforeReplace)
{
    const bool existed = QFileInfo::exists(path);
    QSaveFile f(path);
    errno = 0;
    // Unbuffered, write() itself meets a full disk; a buffered one would only
    // meet it in commit(), after the rename is decided.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        remember(path, errno, f.errorString(), existed);
        return false;
    }
    if (perms)
        f.setPermissions(perms);
    errno = 0;
    // The size the open file holds is checked too: no byte may be missing
    // when the old file goes.
    if (f.write(bytes) != bytes.size() || f.error() != QFileDevice::NoError || f.size() != bytes.size()) {
        const int err = errno;
        const QString detail = f.errorString();
        f.cancelWriting();
        remember(path, err, detail, existed);
        return false;
    }
    if (beforeReplace && !beforeReplace(f.handle())) {
        f.cancelWriting();
        return false;
    }
    errno = 0;
    if (!f.commit()) {
        remember(path, errno, f.errorString(), existed);
        return false;
    }
    forgetFailure(path);
    return true;
}

bool appendWhole(const QString &path, const QByteArray &bytes, QFileDevice::Permissions perms)
{
    QFile f(path);
    bool made = false;
    if (!openForAppend(f, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, &made)) {
        remember(path, errno, f.errorString(), QFileInfo::exists(path));
        return false;
    }
    if (made && perms)
        f.setPermissions(perms);
    const qint64 before = f.size();
    errno = 0;
    if (f.write(bytes) == bytes.size() && f.error() == QFileDevice::NoError && f.size() == before + bytes.size()) {
        forgetFailure(path);
        return true;
    }
    undoAppend(f, before, made, path);
    return false;
}

bool appendAfter(const QString &path, qint64 keep, const QByteArray &bytes)
{
    if (keep != 0 && !QFileInfo::exists(path)) {
        remember(path, ENOENT, QString(), false);
        return false;
    }
    // Nothing to drop: a plain append, which a file that may only grow
    // (chattr +a) takes as well.
    const QFileInfo info(path);
    if (info.exists() ? info.size() == keep : keep == 0)
        return appendWhole(path, bytes);
    QFile f(path);
    bool made = false;
    if (!openForAppend(f, QIODevice::ReadWrite | QIODevice::Unbuffered, &made)) {
        remember(path, errno, f.errorString(), QFileInfo::exists(path));
        return false;
    }
    const qint64 before = f.size();
    errno = 0;
    if (before < keep) {
        // Nothing to keep: a file made here goes again.
        f.close();
        if (made)
            QFile::remove(path);
        remember(path, ENOENT, QString(), !made);
        return false;
    }
    bool ok = (before == keep || f.resize(keep)) && f.seek(keep);
    ok = ok && f.write(bytes) == bytes.size() && f.error() == QFileDevice::NoError && f.size() == keep + bytes.size();
    if (ok) {
        forgetFailure(path);
        return true;
    }
    undoAppend(f, keep, made, path);
    return false;
}

bool overwriteAt(const QString &path, qint64 offset, const QByteArray &bytes)
{
    if (!QFileInfo(path).isFile()) {
        remember(path, ENOENT, QString(), false);
        return false;
    }
    QFile f(path);
    errno = 0;
    if (!f.open(QIODevice::ReadWrite | QIODevice::Unbuffered | QIODevice::ExistingOnly)) {
        remember(path, errno, f.errorString(), true);
        return false;
    }
    errno = 0;
    if (offset < 0 || f.size() < offset + bytes.size() || !f.seek(offset) || f.write(bytes) != bytes.size() ||
        f.error() != QFileDevice::NoError) {
        remember(path, errno, f.errorString(), true);
        return false;
    }
    forgetFailure(path);
    return true;
}

} // namespace core::fileWrite
