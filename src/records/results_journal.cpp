#include "records/results_journal.h"

#include "core/file_write.h"
#include "core/write_failures.h"
#include "records/results.h"
#include "records/text_util.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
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

// The fields of a results file's row; what follows them on the first line
// is what the file holds of the journals.
constexpr qsizetype kRowFields = SeisekiColumn::Draws + 1;

// A journal name the results file can hold: nothing that could end an entry,
// a field or a line, and short, as the program makes them.
bool isStorableName(const QString &name)
{
    constexpr qsizetype kLongest = 64;
    return !name.isEmpty() && name.size() <= kLongest && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-';
    });
}

} // namespace

ResultsJournal::ResultsJournal(const QString &resultsPath)
{
    // One name per run and per writer: the process, and a random part for
    // a process id used again after a restart.
    static QAtomicInteger<quint32> made;
    name_ = QStringLiteral("%1-%2-%3")
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                .arg(made.fetchAndAddRelaxed(1) + 1);
    path_ = pathOf(resultsPath, name_);
}

ResultsJournal::~ResultsJournal()
{
    const QMutexLocker locked(&mutex_);
    // Only a journal whose games are all in the results file goes; the
    // lock goes with this object, so the next start takes the rest. One
    // that cannot be removed holds only games the file says it took.
    if (started_ && lastAdded_ <= merged_)
        QFile::remove(path_);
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
    if (!start() || !core::fileWrite::appendWhole(path_, gameLine(game), core::fileWrite::kOwnerOnly))
        return false;
    lastAdded_ = game.seq;
    return true;
}

void ResultsJournal::merged(qint64 through)
{
    const QMutexLocker locked(&mutex_);
    merged_ = std::max(merged_, through);
    if (!started_ || lastAdded_ > merged_)
        return;
    QFile f(path_);
    if (f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        f.resize(0);
}

QString ResultsJournal::pathOf(const QString &resultsPath, const QString &name)
{
    return resultsPath + u'.' + name + QStringLiteral(".journal");
}

QString ResultsJournal::nameOf(const QString &journalPath, const QString &resultsPath)
{
    const QString prefix = QFileInfo(resultsPath).fileName() + u'.';
    const QString suffix = QStringLiteral(".journal");
    const QString file = QFileInfo(journalPath).fileName();
    if (!file.startsWith(prefix) || !file.endsWith(suffix))
        return QString();
    const QString name = file.mid(prefix.size(), file.size() - prefix.size() - suffix.size());
    return isStorableName(name) ? name : QString();
}

QStringList ResultsJournal::journalsOf(const QString &resultsPath)
{
    const QFileInfo results(resultsPath);
    QStringList out;
    const QDir dir = results.dir();
    for (const QString &file :
         dir.entryList({results.fileName() + QStringLiteral(".*.journal")}, QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString path = dir.filePath(file);
        if (!nameOf(path, resultsPath).isEmpty())
            out << path;
    }
    return out;
}

QList<ResultsJournal::Game> ResultsJournal::gamesToMerge(const QByteArray &journal, const QByteArray &current,
                                                         qint64 held, qint64 *holds)
{
    QList<Game> games;
    qint64 marked = 0;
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
            // An earlier version's marks: only the last counts, as those
            // before it were settled when it was written; it took its games
            // when flipped or when the file still has the bytes it names.
            const bool done = f[4] == "+" || f[3] == digest(current);
            marked = f[done ? 2 : 1].toLongLong();
        }
    }
    const qint64 taken = std::max(held, marked);
    if (holds)
        *holds = std::max(taken, games.isEmpty() ? 0 : games.last().seq);
    games.removeIf([taken](const Game &g) { return g.seq <= taken; });
    return games;
}

ResultsJournal::Held ResultsJournal::heldIn(const QByteArray &results)
{
    Held held;
    // The first line as the table's reader splits it: CR, LF or CR LF end it.
    qsizetype end = 0;
    while (end < results.size() && results[end] != '\n' && results[end] != '\r')
        ++end;
    const QList<QByteArray> fields = results.left(end).split(',');
    for (qsizetype i = kRowFields; i < fields.size(); ++i) {
        const QList<QByteArray> entry = fields[i].split(':');
        if (entry.size() != 3 || entry[0] != "J")
            continue;
        const QString name = QString::fromLatin1(entry[1]);
        bool ok = false;
        const qint64 seq = entry[2].toLongLong(&ok);
        // Digits only: what toLongLong would also take (a sign, blanks) the
        // writer never writes.
        const bool digits = !entry[2].isEmpty() &&
                            std::all_of(entry[2].begin(), entry[2].end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!ok || !digits || seq <= 0 || !isStorableName(name))
            continue;
        held[name] = std::max(held.value(name), seq);
    }
    return held;
}

QByteArray ResultsJournal::withHeld(const QByteArray &rows, const Held &held)
{
    const qsizetype end = rows.indexOf(kLineEnd);
    if (end < 0 || held.isEmpty())
        return rows;
    QByteArray entries;
    for (auto it = held.begin(); it != held.end(); ++it)
        entries += "J:" + it.key().toLatin1() + ':' + QByteArray::number(it.value()) + ',';
    QByteArray out = rows;
    out.insert(end, entries);
    return out;
}

} // namespace records
