#include "core/write_notices.h"

#include "core/errors.h"
#include "core/seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QTimer>

#include <cstdio>

namespace core::fileWrite {

namespace {

bool g_closing = false;

// Notices of this moment, waiting for their one box.
QList<Failure> &waiting()
{
    static QList<Failure> files;
    return files;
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

// The notice for these files. It is never shown once the close has begun, so
// a file that failed for room or rights is always written again later; a
// file the program refuses never is.
QString notWrittenMessage(const QList<Failure> &files)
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
    if (full || denied || other)
        todo << QStringLiteral("書き込めなかった分はプログラムの中に残っていて、"
                               "次に保存するときと終了するときにもう一度書き込みます。"
                               "書き込めるまでプログラムを終了しないでください");
    if (!todo.isEmpty())
        parts << todo.join(u'\n');
    return parts.join(QStringLiteral("\n\n"));
}

void showWaiting()
{
    QList<Failure> files;
    files.swap(waiting());
    // The close's own box lists every file still failing: one box at a time.
    if (files.isEmpty() || g_closing)
        return;
    core::seams::Box box;
    box.icon = core::seams::BoxIcon::Caution;
    box.message = notWrittenMessage(files);
    core::seams::presenter().show(nullptr, box);
}

void toStandardError(const Failure &f)
{
    std::fprintf(stderr, "%s\n",
                 qPrintable(QStringLiteral("ファイルに書き込めませんでした: ") +
                            failureLines(f).replace(QLatin1Char('\n'), QStringLiteral(" / "))));
}

} // namespace

QString failureLines(const Failure &f)
{
    const QString held = f.cause == Cause::NotGameDatabase ? QStringLiteral("ファイルはそのまま残します")
                         : f.existed ? QStringLiteral("ファイルには前の内容がそのまま残っています")
                                     : QStringLiteral("ファイルはまだ作られていません");
    return QDir::toNativeSeparators(f.path) + u'\n' + reasonText(f) + u'\n' + held;
}

void setClosing(bool closing) { g_closing = closing; }

void tellNotWritten(const QString &path, Cause cause)
{
    // The caller knows better than the write: kept for the close too.
    if (cause != Cause::FromWrite)
        setFailureCause(path, cause);
    const Failure f = failureOf(path);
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
