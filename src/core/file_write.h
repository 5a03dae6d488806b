#pragma once
// Writing the player's files so that a write that fails never costs what a
// file held. Qt 6.4's QSaveFile reports a buffered write as done, meets the
// failure (a full disk, a file-size limit) only inside commit(), and renames
// the short temporary file over the old one all the same; so every byte is
// written unbuffered and counted here before anything takes the old file's
// place.

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>

namespace core::fileWrite {

// Why a file could not be written. FromWrite takes the cause from the
// failed write itself (its errno); a caller gives one the write cannot know.
enum class Cause { FromWrite, DiskFull, NoPermission, NotGameDatabase, Other };

struct Failure {
    QString path; // absolute
    Cause cause = Cause::Other;
    QString detail;      // the system's own words, for Other
    bool existed = true; // the file was there before the write
};

// Replaces the file at path with bytes, atomically. False, with the old file
// exactly as it was, when any byte could not be written. Non-empty perms are
// given to the new file before it takes the old one's place.
bool replaceWhole(const QString &path, const QByteArray &bytes, QFileDevice::Permissions perms = {});

// Adds bytes at the end of the file at path, making it when missing. False
// when they could not all be written; the file is then cut back to its old
// size (a file this call made is removed), so it never ends in part of them.
bool appendWhole(const QString &path, const QByteArray &bytes);

// Keeps the first `keep` bytes of the file at path, drops what lies after
// them (a torn tail no reader can use) and adds bytes there, making the file
// when missing (keep must then be 0). False when the file is shorter than
// keep or the bytes could not all be written; the file is then cut back to
// keep (a file this call made is removed). Costs the same whatever the
// file's size.
bool appendAfter(const QString &path, qint64 keep, const QByteArray &bytes);

// Writes bytes over the file at path from offset on, in place: the file must
// already reach offset + bytes.size(), and its size never changes. False when
// the file is missing or too short, or a byte could not be written.
bool overwriteAt(const QString &path, qint64 offset, const QByteArray &bytes);

// Both writers remember the last failure per file, and forget it once a
// write of that file goes through: the files whose data is not on disk now,
// in the order they first failed (a file refused as no game database has
// nothing waiting and is not among them).
QList<Failure> failingFiles();
// Remembers a failure that no write met (the file is held by another copy,
// or could not be read): why is the user's text of the cause.
void noteFailure(const QString &path, const QString &why);

// Tells the user that the file at path could not be written, why, whether
// its old contents are kept and what they can do; once per file in a run,
// however often it fails. The files of one moment come in one box, shown
// from a 0 ms timer. While the program closes nothing is shown: the close
// says what is lost (failingFiles()). With no one at the screen (a quit by
// signal) the notice goes to standard error at once.
void tellNotWritten(const QString &path, Cause cause = Cause::FromWrite);

// The notice for these files; retryComes when the program writes them
// again later (never after the close, nor to a file it refuses).
QString notWrittenMessage(const QList<Failure> &files, bool retryComes);
// The notice for path alone as its last failure stands now.
QString notWrittenMessage(const QString &path);
// One file's lines of the notice: the path, why, and what the file holds.
QString failureLines(const Failure &f);

// Marks the close: from now on notices are only collected.
void setClosing(bool closing);

} // namespace core::fileWrite
