#pragma once
// The files whose data is not on disk now, for the whole process: the file
// writers add a file when its write fails and take it off when one goes
// through; the notices and the close read the list. Safe from any thread.

#include <QList>
#include <QString>

namespace core::fileWrite {

// Why a file could not be written. FromWrite takes the cause from the
// failed write itself (its errno); a caller gives one the write cannot know.
enum class Cause { FromWrite, DiskFull, NoPermission, NotGameDatabase, Other };

struct Failure {
    QString path; // absolute
    Cause cause = Cause::Other;
    QString detail;      // the system's own words, or the caller's, for Other
    bool existed = true; // the file was there before the write
};

// The cause an errno stands for (0: Other).
Cause causeOf(int err);

// Remembers the last failure of the file at path: err is the system's error
// (0 when none is known), detail the words shown for a cause of Other (the
// system's own when empty). A file first found missing keeps that.
void rememberFailure(const QString &path, int err, const QString &detail, bool existed);
// A write of the file at path went through: nothing of it waits.
void forgetFailure(const QString &path);
// The caller knows why better than the write did (a file it refuses).
void setFailureCause(const QString &path, Cause cause);
// The failure of the file at `like` stands for the one at path: a file the
// program writes on the way to path's (its journal) met it. `like` is
// taken off the list, path put on it with the same cause.
void failLike(const QString &path, const QString &like);
// The last failure recorded for path, or what can be said of it without one.
Failure failureOf(const QString &path);

// The files whose data is not on disk now, in the order they first failed
// (a file refused as no game database has nothing waiting and is not among
// them).
QList<Failure> failingFiles();
// Remembers a failure that no write of the file met (it is held by another
// copy, could not be read, or its lock file could not be made): why is the
// user's text of it, err the system's error behind it when one is known, so
// that a full disk and a read-only folder are told as such.
void noteFailure(const QString &path, const QString &why, int err = 0);

} // namespace core::fileWrite
