#include "records/results_journal.h"

#include "core/file_write.h"
#include "core/write_failures.h"
#include "records/text_util.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

namespace records {

namespace {

QByteArray digest(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(); }

QByteArray gameLine(const ResultsJournal::Game &g)
{
    QString name = g.name;
    name.replace(u',', QChar(0xFF0C));
    return "G," + QByteArray::number(g.seq) + ',' + QByteArray::number(g.code) + ',' + g.appId.toUtf8() + ',' +
           flattenLines(name).toUtf8() + kLineEnd;
}

} // namespace

ResultsJournal::ResultsJournal(const QString &resultsPath) : resultsPath_(resultsPath)
{
    // One name per run and per writer: the process, and a random part for
    // a process id used again after a restart.
    static QAtomicInteger<quint32> made;
    path_ = QStringLiteral("%1.%2-%3-%4.journal")
                .arg(resultsPath)
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                .arg(made.fetchAndAddRelaxed(1) + 1);
}

ResultsJournal::~ResultsJournal()
{
    const QMutexLocker locked(&mutex_);
    // Only a journal whose games are all in the results file goes; the
    // lock goes with this object, so the next start takes the rest.
    if (started_ && lastAdded_ <= merged_)
        QFile::remove(path_);
    else if (started_)
        settleMark();
}

bool ResultsJournal::start()
{
    if (started_)
        return true;
    // The lock first: a journal whose lock no running copy holds is merged
    // by whoever writes the results file next. One that cannot be made now
    // (a full disk) is tried again with the next game.
    lock_ = std::make_unique<QLockFile>(path_ + QStringLiteral(".lock"));
    errno = 0;
    if (!lock_->tryLock(0)) {
        // errno still holds the error of the make or the write that failed.
        int err = errno;
        if (err == 0 && lock_->error() == QLockFile::PermissionError)
            err = EACCES;
        core::fileWrite::rememberFailure(path_, err, QStringLiteral("ロックファイルを作れません"), false);
        lock_.reset();
        return false;
    }
    started_ = true;
    return true;
}

bool ResultsJournal::add(const Game &game)
{
    const QMutexLocker locked(&mutex_);
    if (!start())
        return false;
    // A game after an unsettled mark would go to the next start with the
    // games the mark's replace already counted.
    settleMark();
    if (!core::fileWrite::appendWhole(path_, gameLine(game), core::fileWrite::kOwnerOnly))
        return false;
    lastAdded_ = game.seq;
    return true;
}

bool ResultsJournal::markMerging(qint64 before, qint64 through, const QByteArray &bytes)
{
    const QMutexLocker locked(&mutex_);
    if (!started_)
        return true; // no game of it is on disk but in the results file
    const QByteArray mark = "M," + QByteArray::number(before) + ',' + QByteArray::number(through) + ',' +
                            digest(bytes) + ",?" + kLineEnd;
    const qint64 at = QFileInfo(path_).size();
    if (!core::fileWrite::appendWhole(path_, mark))
        return false;
    markStatusAt_ = at + mark.size() - 2;
    markThrough_ = through;
    // Only the last mark counts, and this one starts after the games an
    // unsettled one took.
    markOwed_ = false;
    return true;
}

bool ResultsJournal::markMerged()
{
    const QMutexLocker locked(&mutex_);
    if (!started_ || markStatusAt_ < 0)
        return true;
    // The results file holds the games whatever becomes of the mark: this
    // run never hands them to a write again.
    merged_ = markThrough_;
    if (!core::fileWrite::overwriteAt(path_, markStatusAt_, "+")) {
        markOwed_ = true;
        return settleMark();
    }
    markStatusAt_ = -1;
    // With every game in the file the journal starts again empty, so it
    // stays a few lines long however long the run.
    if (lastAdded_ <= merged_) {
        QFile f(path_);
        if (f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            f.resize(0);
    }
    return true;
}

bool ResultsJournal::settleMark()
{
    if (!markOwed_)
        return true;
    if (markStatusAt_ >= 0 && core::fileWrite::overwriteAt(path_, markStatusAt_, "+")) {
        markOwed_ = false;
        markStatusAt_ = -1;
        return true;
    }
    // The flip cannot be written: the journal is written again with only
    // the games the results file does not hold, and no mark.
    QFile f(path_);
    QByteArray bytes;
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            return false;
        bytes = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return false;
        f.close();
    }
    QByteArray rest;
    for (const Game &g : gamesToMerge(bytes, QByteArray()))
        if (g.seq > merged_)
            rest += gameLine(g);
    if (rest.isEmpty() ? !QFile::remove(path_) && QFileInfo::exists(path_)
                       : !core::fileWrite::replaceWhole(path_, rest))
        return false;
    if (rest.isEmpty())
        core::fileWrite::forgetFailure(path_);
    markOwed_ = false;
    markStatusAt_ = -1;
    return true;
}

QStringList ResultsJournal::journalsOf(const QString &resultsPath)
{
    const QFileInfo results(resultsPath);
    QStringList out;
    const QDir dir = results.dir();
    for (const QString &name :
         dir.entryList({results.fileName() + QStringLiteral(".*.journal")}, QDir::Files | QDir::Hidden, QDir::Name))
        out << dir.filePath(name);
    return out;
}

QList<ResultsJournal::Game> ResultsJournal::gamesToMerge(const QByteArray &journal, const QByteArray &current)
{
    QList<Game> games;
    qint64 held = 0;
    // Whole lines only: a kill inside an append leaves a torn last one.
    const QList<QByteArray> lines = journal.left(journal.lastIndexOf(kLineEnd) + 1).split(kLineEnd);
    for (const QByteArray &line : lines) {
        const QList<QByteArray> f = line.split(',');
        if (f.value(0) == "G" && f.size() >= 5) {
            Game g;
            bool okSeq = false, okCode = false;
            g.seq = f[1].toLongLong(&okSeq);
            g.code = f[2].toInt(&okCode);
            g.appId = QString::fromUtf8(f[3]);
            g.name = QString::fromUtf8(f.mid(4).join(','));
            // Each game once, in the order recorded, whatever a hand did.
            if (okSeq && okCode && !g.appId.isEmpty() && (games.isEmpty() || g.seq > games.last().seq))
                games << g;
        } else if (f.value(0) == "M" && f.size() == 5) {
            // Only the last mark counts: those before it were settled when
            // it was written.
            const bool done = f[4] == "+" || f[3] == digest(current);
            held = f[done ? 2 : 1].toLongLong();
        }
    }
    games.removeIf([held](const Game &g) { return g.seq <= held; });
    return games;
}

} // namespace records
