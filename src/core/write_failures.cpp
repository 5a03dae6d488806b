/*
 * Keeps a process-wide list of the files whose last write failed. The list is guarded by one mutex
 * and keyed by absolute path, so different spellings of a path meet in one entry. Writers call
 * rememberFailure or noteFailure when a write fails and forgetFailure when one succeeds;
 * setFailureCause and failLike rewrite entries, and failureOf and failingFiles read them.
 */
#include "core/write_failures.h"

#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <cstring>

namespace core::fileWrite {

namespace {

QString absolute(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

// The writers may run off the window's thread.
QMutex g_lock;

QList<Failure> &failing()
{
    static QList<Failure> files;
    return files;
}

} // namespace

// Any errno outside these groups, 0 included, maps to Other.
Cause causeOf(int err)
{
    switch (err) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return Cause::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return Cause::NoPermission;
    default: return Cause::Other;
    }
}

void rememberFailure(const QString &path, int err, const QString &detail, bool existed)
{
    Failure f;
    f.path = absolute(path);
    f.cause = causeOf(err);
    // An empty detail is filled from strerror only when an errno is known; with err 0 it stays
    // empty.
    f.detail = detail.isEmpty() && err ? QString::fromLocal8Bit(std::strerror(err)) : detail;
    f.existed = existed;
    const QMutexLocker lock(&g_lock);
    for (Failure &old : failing()) {
        if (old.path == f.path) {
            // A file the first failure found missing still holds nothing of
            // this program's data.
            f.existed = old.existed;
            old = f;
            return;
        }
    }
    failing().append(f);
}

void forgetFailure(const QString &path)
{
    const QString key = absolute(path);
    const QMutexLocker lock(&g_lock);
    failing().removeIf([&key](const Failure &f) { return f.path == key; });
}

void setFailureCause(const QString &path, Cause cause)
{
    // failureOf takes the non-recursive mutex itself, so it is called before the lock is taken
    // here. Removing and appending moves the file to the end of the list.
    Failure f = failureOf(path);
    f.cause = cause;
    const QMutexLocker lock(&g_lock);
    failing().removeIf([&f](const Failure &old) { return old.path == f.path; });
    failing().append(f);
}

void failLike(const QString &path, const QString &like)
{
    Failure f = failureOf(like);
    // The entry for like is read first and then dropped, before path's entry goes on with the same
    // cause and detail.
    forgetFailure(like);
    f.path = absolute(path);
    f.existed = QFileInfo::exists(path);
    const QMutexLocker lock(&g_lock);
    failing().removeIf([&f](const Failure &old) { return old.path == f.path; });
    failing().append(f);
}

Failure failureOf(const QString &path)
{
    const QString key = absolute(path);
    {
        const QMutexLocker lock(&g_lock);
        for (const Failure &f : std::as_const(failing()))
            if (f.path == key)
                return f;
    }
    Failure f;
    f.path = key;
    // With no record, existed reflects the disk as it is now and the cause stays Other.
    f.existed = QFileInfo::exists(key);
    return f;
}

QList<Failure> failingFiles()
{
    const QMutexLocker lock(&g_lock);
    QList<Failure> out = failing();
    // Files refused as no game database stay recorded for failureOf but are left out here.
    out.removeIf([](const Failure &f) { return f.cause == Cause::NotGameDatabase; });
    return out;
}

void noteFailure(const QString &path, const QString &why, int err)
{
    rememberFailure(path, err, why, QFileInfo::exists(path));
}

} // namespace core::fileWrite
