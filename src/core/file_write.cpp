#include "core/file_write.h"

#include "core/errors.h"
#include "core/seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace core::fileWrite {

namespace {

QString absolute(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

// The writers may run off the window's thread; the list is theirs and the
// notices' together.
QMutex g_failingLock;

// Files whose last write failed, in the order they first failed.
QList<Failure> &failing()
{
    static QList<Failure> files;
    return files;
}

// Notices of this moment, waiting for their one box.
QList<Failure> &waiting()
{
    static QList<Failure> files;
    return files;
}

bool g_closing = false;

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

void forget(const QString &path)
{
    const QString key = absolute(path);
    const QMutexLocker lock(&g_failingLock);
    failing().removeIf([&key](const Failure &f) { return f.path == key; });
}

void remember(const QString &path, int err, const QString &detail, bool existed)
{
    Failure f;
    f.path = absolute(path);
    f.cause = causeOf(err);
    f.detail = err ? QString::fromLocal8Bit(std::strerror(err)) : detail;
    f.existed = existed;
    const QMutexLocker lock(&g_failingLock);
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

// The last failure recorded for path, or what can be said of it without one.
Failure failureOf(const QString &path)
{
    const QString key = absolute(path);
    {
        const QMutexLocker lock(&g_failingLock);
        for (const Failure &f : std::as_const(failing()))
            if (f.path == key)
                return f;
    }
    Failure f;
    f.path = key;
    f.existed = QFileInfo::exists(key);
    return f;
}

QString reasonText(const Failure &f)
{
    switch (f.cause) {
    case Cause::DiskFull: return QStringLiteral("ディスクがいっぱいか、ファイルがこれ以上大きくなれません");
    case Cause::NoPermission: return QStringLiteral("書き込む権限がないか、ディスクが読み取り専用です");
    case Cause::NotGameDatabase: return QStringLiteral("このファイルは棋譜データベースではありません");
    case Cause::FromWrite:
    case Cause::Other: break;
    }
    return f.detail.isEmpty() ? QStringLiteral("原因はわかりません") : f.detail;
}

void showWaiting()
{
    QList<Failure> files;
    files.swap(waiting());
    if (files.isEmpty())
        return;
    core::seams::Box box;
    box.icon = core::seams::BoxIcon::Caution;
    box.message = notWrittenMessage(files, !g_closing);
    core::seams::presenter().show(nullptr, box);
}

// A failed append leaves nothing of its bytes: part of a line or a record
// is worse than none, as every reader would take it for a whole one. A file
// the append made goes again. The failure is remembered with the write's
// own cause.
void undoAppend(QFile &f, qint64 keep, bool existed, const QString &path)
{
    const int err = errno;
    const QString detail = f.errorString();
    if (f.size() > keep)
        f.resize(keep);
    f.close();
    if (!existed)
        QFile::remove(path);
    remember(path, err, detail, existed);
}

void toStandardError(const Failure &f)
{
    std::fprintf(stderr, "%s\n",
                 qPrintable(QStringLiteral("ファイルに書き込めませんでした: ") +
                            failureLines(f).replace(QLatin1Char('\n'), QStringLiteral(" / "))));
}

} // namespace

bool replaceWhole(const QString &path, const QByteArray &bytes, QFileDevice::Permissions perms)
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
    errno = 0;
    if (!f.commit()) {
        remember(path, errno, f.errorString(), existed);
        return false;
    }
    forget(path);
    return true;
}

bool appendWhole(const QString &path, const QByteArray &bytes)
{
    const bool existed = QFileInfo::exists(path);
    QFile f(path);
    errno = 0;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        remember(path, errno, f.errorString(), existed);
        return false;
    }
    const qint64 before = f.size();
    errno = 0;
    if (f.write(bytes) == bytes.size() && f.error() == QFileDevice::NoError && f.size() == before + bytes.size()) {
        forget(path);
        return true;
    }
    undoAppend(f, before, existed, path);
    return false;
}

void noteFailure(const QString &path, const QString &why) { remember(path, 0, why, QFileInfo::exists(path)); }

QList<Failure> failingFiles()
{
    const QMutexLocker lock(&g_failingLock);
    QList<Failure> out = failing();
    // A file refused as no game database has nothing waiting to go in.
    out.removeIf([](const Failure &f) { return f.cause == Cause::NotGameDatabase; });
    return out;
}

QString failureLines(const Failure &f)
{
    const QString held = f.cause == Cause::NotGameDatabase ? QStringLiteral("ファイルはそのまま残します")
                         : f.existed ? QStringLiteral("ファイルには前の内容がそのまま残っています")
                                     : QStringLiteral("ファイルはまだ作られていません");
    return QDir::toNativeSeparators(f.path) + u'\n' + reasonText(f) + u'\n' + held;
}

QString notWrittenMessage(const QList<Failure> &files, bool retryComes)
{
    QStringList parts{QStringLiteral("ファイルに書き込めませんでした")};
    bool full = false, denied = false, refused = false, other = false;
    for (const Failure &f : files) {
        parts << failureLines(f);
        full = full || f.cause == Cause::DiskFull;
        denied = denied || f.cause == Cause::NoPermission;
        refused = refused || f.cause == Cause::NotGameDatabase;
        other = other || f.cause == Cause::Other || f.cause == Cause::FromWrite;
    }
    QStringList todo;
    if (full)
        todo << QStringLiteral("ディスクの空きを作ってください");
    if (denied)
        todo << QStringLiteral("ファイルとフォルダに書き込めるようにしてください");
    if (refused)
        todo << QStringLiteral("棋譜データベースでないファイルには書き込みません。"
                               "対局はその日のテキストファイルにだけ保存します。"
                               "このファイルを別の場所へ移すと、次の対局から新しいファイルに書き込みます");
    if (retryComes && (full || denied || other))
        todo << QStringLiteral("書き込めなかった分はプログラムの中に残っていて、"
                               "次に保存するときと終了するときにもう一度書き込みます。"
                               "書き込めるまでプログラムを終了しないでください");
    if (!todo.isEmpty())
        parts << todo.join(u'\n');
    return parts.join(QStringLiteral("\n\n"));
}

bool appendAfter(const QString &path, qint64 keep, const QByteArray &bytes)
{
    const bool existed = QFileInfo::exists(path);
    if (!existed && keep != 0) {
        remember(path, ENOENT, QString(), existed);
        return false;
    }
    QFile f(path);
    errno = 0;
    if (!f.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        remember(path, errno, f.errorString(), existed);
        return false;
    }
    const qint64 before = f.size();
    errno = 0;
    bool ok = before >= keep && (before == keep || f.resize(keep)) && f.seek(keep);
    ok = ok && f.write(bytes) == bytes.size() && f.error() == QFileDevice::NoError && f.size() == keep + bytes.size();
    if (ok) {
        forget(path);
        return true;
    }
    undoAppend(f, keep, existed, path);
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
    if (!f.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        remember(path, errno, f.errorString(), true);
        return false;
    }
    errno = 0;
    if (offset < 0 || f.size() < offset + bytes.size() || !f.seek(offset) || f.write(bytes) != bytes.size() ||
        f.error() != QFileDevice::NoError) {
        remember(path, errno, f.errorString(), true);
        return false;
    }
    forget(path);
    return true;
}

QString notWrittenMessage(const QString &path)
{
    const Failure f = failureOf(path);
    return notWrittenMessage({f}, !g_closing && f.cause != Cause::NotGameDatabase);
}

void setClosing(bool closing) { g_closing = closing; }

void tellNotWritten(const QString &path, Cause cause)
{
    Failure f = failureOf(path);
    if (cause != Cause::FromWrite) {
        // The caller knows better than the write: keep it for the close.
        forget(path);
        f.cause = cause;
        const QMutexLocker lock(&g_failingLock);
        failing().append(f);
    }
    if (g_closing)
        return;
    if (core::seams::noOneAtScreen()) {
        toStandardError(f);
        return;
    }
    static QSet<QString> told;
    if (told.contains(f.path))
        return;
    told.insert(f.path);
    waiting().append(f);
    if (waiting().size() > 1)
        return;
    if (!QCoreApplication::instance()) {
        showWaiting();
        return;
    }
    // After what is being done now, so that every file it fails on joins
    // this one box.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { core::errors::guard([] { showWaiting(); }); });
}

} // namespace core::fileWrite
