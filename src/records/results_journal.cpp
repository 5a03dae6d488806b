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

QByteArray gameLine(const ResultsJournal::Game &g)
{
    QString name = g.name;
    name.replace(u',', QChar(0xFF0C));
    return "G," + QByteArray::number(g.seq) + ',' + QByteArray::number(g.code) + ',' + g.appId.toUtf8() + ',' +
           flattenLines(name).toUtf8() + kLineEnd;
}

QByteArray markLine(qint64 before, qint64 through, const QByteArray &sha1, char status)
{
    return "M," + QByteArray::number(before) + ',' + QByteArray::number(through) + ',' + sha1 + ',' + status + kLineEnd;
}

// The fields of a results file's row; what followed them on the first line
// of the version before the attribute is what the file held of the journals.
constexpr qsizetype kRowFields = SeisekiColumn::Draws + 1;

// A journal name the results file can hold: nothing that could end an entry,
// and short, as the program makes them.
bool isStorableName(const QString &name)
{
    constexpr qsizetype kLongest = 64;
    return !name.isEmpty() && name.size() <= kLongest && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-';
    });
}

// Adds the whole entries among `fields` to held, the furthest game of a
// journal named twice.
void readEntries(const QList<QByteArray> &fields, ResultsJournal::Held &held)
{
    for (const QByteArray &field : fields) {
        const QList<QByteArray> entry = field.split(':');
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
    // that cannot be removed holds only games the file or a mark says the
    // file took.
    if (started_ && lastAdded_ <= merged_ && QFile::remove(path_))
        core::fileWrite::forgetFailure(path_);
    else if (started_)
        settleOwedMark();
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
    // games the mark's replace already counted, once the file has changed.
    settleOwedMark();
    if (!core::fileWrite::appendWhole(path_, gameLine(game), core::fileWrite::kOwnerOnly))
        return false;
    lastAdded_ = game.seq;
    return true;
}

QByteArray ResultsJournal::digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

bool ResultsJournal::markMerging(qint64 through, const QByteArray &sha1)
{
    const QMutexLocker locked(&mutex_);
    if (!started_)
        return true; // no game of it is on disk but in the results file
    // The mark starts from the games the file took before, an unsettled
    // mark's too: only the last mark counts.
    const QByteArray mark = markLine(merged_, through, sha1, '?');
    const qint64 at = QFileInfo(path_).size();
    if (!core::fileWrite::appendWhole(path_, mark, core::fileWrite::kOwnerOnly))
        return false;
    markStatusAt_ = at + mark.size() - 2;
    markThrough_ = through;
    markDigest_ = sha1;
    markOwed_ = false;
    return true;
}

void ResultsJournal::merged(qint64 through)
{
    const QMutexLocker locked(&mutex_);
    merged_ = std::max(merged_, through);
    if (markStatusAt_ >= 0 && markThrough_ <= merged_)
        markOwed_ = true;
    if (started_ && lastAdded_ <= merged_) {
        // Nothing in it the file does not hold: empty, it needs no mark.
        QFile f(path_);
        if (f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) && f.resize(0)) {
            markOwed_ = false;
            markStatusAt_ = -1;
            core::fileWrite::forgetFailure(path_);
            return;
        }
    }
    settleOwedMark();
}

bool ResultsJournal::settleOwedMark()
{
    if (!markOwed_)
        return true;
    if (markStatusAt_ >= 0 && settleMark(path_, markStatusAt_, markThrough_, markDigest_)) {
        markOwed_ = false;
        markStatusAt_ = -1;
        return true;
    }
    // Neither in place nor at its end: the journal is written again with
    // only the games the results file does not hold, and no mark.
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
    for (const Game &g : gamesToMerge(bytes, QByteArray()).games)
        if (g.seq > merged_)
            rest += gameLine(g);
    if (rest.isEmpty() ? !QFile::remove(path_) && QFileInfo::exists(path_)
                       : !core::fileWrite::replaceWhole(path_, rest, core::fileWrite::kOwnerOnly))
        return false;
    core::fileWrite::forgetFailure(path_);
    markOwed_ = false;
    markStatusAt_ = -1;
    return true;
}

qint64 ResultsJournal::appendMark(const QString &journalPath, QByteArray &lines, qint64 before, qint64 through,
                                  const QByteArray &sha1)
{
    const qint64 keep = lines.lastIndexOf(kLineEnd) + 1;
    const QByteArray mark = markLine(before, through, sha1, '?');
    if (!core::fileWrite::appendAfter(journalPath, keep, mark))
        return -1;
    lines = lines.left(keep) + mark;
    return keep + mark.size() - 2;
}

bool ResultsJournal::settleMark(const QString &journalPath, qint64 statusAt, qint64 through, const QByteArray &sha1)
{
    // Said again at the end, it is the last mark, and one that counts
    // whatever the file's bytes: it took from `through` to `through`.
    return core::fileWrite::overwriteAt(journalPath, statusAt, "+") ||
           core::fileWrite::appendWhole(journalPath, markLine(through, through, sha1, '+'));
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

ResultsJournal::Merge ResultsJournal::gamesToMerge(const QByteArray &journal, const QByteArray &current, qint64 held)
{
    Merge m;
    // The last mark: only it counts, as those before it were settled when
    // it was written.
    QList<QByteArray> mark;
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
            if (okSeq && okCode && !g.appId.isEmpty() && (m.games.isEmpty() || g.seq > m.games.last().seq))
                m.games << g;
        } else if (f.value(0) == "M" && f.size() == 5) {
            mark = f;
        }
    }
    qint64 marked = 0;
    if (!mark.isEmpty()) {
        // It took its games when flipped, or when the file still has the
        // bytes it names; else the file holds what it held before it.
        const bool flipped = mark[4] == "+";
        const bool byBytes = !flipped && mark[3] == digestOf(current);
        marked = mark[flipped || byBytes ? 2 : 1].toLongLong();
        m.onTheBytesOnly = byBytes && marked > std::max(held, mark[1].toLongLong());
    }
    m.taken = std::max(held, marked);
    m.holds = std::max(m.taken, m.games.isEmpty() ? 0 : m.games.last().seq);
    m.games.removeIf([taken = m.taken](const Game &g) { return g.seq <= taken; });
    return m;
}

QByteArray ResultsJournal::note(const Held &held)
{
    QByteArray out;
    for (auto it = held.begin(); it != held.end(); ++it)
        out += "J:" + it.key().toLatin1() + ':' + QByteArray::number(it.value()) + ',';
    return out;
}

ResultsJournal::Held ResultsJournal::heldInNote(const QByteArray &note)
{
    Held held;
    readEntries(note.split(','), held);
    return held;
}

ResultsJournal::Held ResultsJournal::heldOnFirstLine(const QByteArray &results)
{
    Held held;
    // The first line as the table's reader splits it: CR, LF or CR LF end it.
    qsizetype end = 0;
    while (end < results.size() && results[end] != '\n' && results[end] != '\r')
        ++end;
    readEntries(results.left(end).split(',').mid(kRowFields), held);
    return held;
}

} // namespace records
