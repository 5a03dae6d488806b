#include "records/data_files.h"

#include "core/errors.h"
#include "core/file_attributes.h"
#include "core/file_write.h"
#include "core/global.h"
#include "core/seams.h"
#include "core/write_notices.h"
#include "records/kifu_files.h"
#include "records/results_journal.h"
#include "records/text_util.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QObject>
#include <QThread>
#include <QtEndian>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

namespace records {

namespace {

QString joinPath(const QString &a, const QString &b) { return a + u'/' + b; }

// Makes the folder and every folder on the way; true when it exists after.
bool makeFolder(const QString &path)
{
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

// A folder of the settings: it and every folder made on the way to it are
// the owner's alone, as the preferences' own folders are. Reads no service,
// so the results writer's thread may call it.
bool makeSettingsFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(path);
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    if (parent == folder || !makeSettingsFolder(parent))
        return false;
    return QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) || QFileInfo(folder).isDir();
}

// Writes a settings file whole, the owner's alone; a failure leaves the old
// file and tells the user once.
bool rewriteWhole(const QString &path, const QByteArray &bytes)
{
    if (core::fileWrite::replaceWhole(path, bytes, core::fileWrite::kOwnerOnly))
        return true;
    core::fileWrite::tellNotWritten(path);
    return false;
}

enum class ReadResult { Missing, Read, Failed };

// Reads a whole file that may be missing. A file that is there but cannot be
// read to its end is a failure.
ReadResult readWhole(const QString &path, QByteArray &bytes)
{
    if (!QFileInfo::exists(path))
        return ReadResult::Missing;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ReadResult::Failed;
    bytes = f.readAll();
    if (f.error() != QFileDevice::NoError || (!f.isSequential() && bytes.size() != f.size()))
        return ReadResult::Failed;
    return ReadResult::Read;
}

// A data file's bytes, read once its folder is made; nothing when the folder
// cannot be made or the file is missing. A file that is there but cannot be
// read to its end clears `readWholeFlag`, so it is never rewritten from what
// little was read, and gets the reader's box, naming the file and what is
// not saved.
std::optional<QByteArray> readDataFile(const QString &path, bool &readWholeFlag, const QString &place,
                                       const QString &notSaved)
{
    if (!makeSettingsFolder(QFileInfo(path).path()))
        return std::nullopt;
    QByteArray bytes;
    switch (readWhole(path, bytes)) {
    case ReadResult::Missing: return std::nullopt;
    case ReadResult::Failed: {
        readWholeFlag = false;
        core::seams::Box box;
        box.message = place;
        box.explanation = notSaved.arg(QDir::toNativeSeparators(path));
        core::errors::showBox(box);
        return std::nullopt;
    }
    case ReadResult::Read: break;
    }
    return bytes;
}

// How long a write waits for another copy of the program to let go of a
// shared file once a quit by signal has begun: the quit must end well before
// its forced end.
constexpr int kQuitLockWaitMs = 300;

// How old an empty lock file must be to be a killed copy's.
constexpr int kEmptyLockAgeMs = 1000;

// Why a lock file beside a shared file could not be had, as the list of
// failing files keeps it: held by another copy, or not made, with the
// system's error when it gave one (a full disk, a read-only folder).
struct LockFailure {
    QString why;
    int err = 0;
};

// A copy killed between making a lock file and writing its owner into it
// leaves it empty, and QLockFile takes such a file for stale only after its
// stale time (30 s): the results would wait that long. None is still being
// written a second after it was made, so it goes, under the same kind of
// removal lock QLockFile takes for a stale one.
void removeEmptyLock(const QString &path)
{
    QLockFile removing(path + QStringLiteral(".rmlock"));
    if (!removing.tryLock(0))
        return;
    const QFileInfo held(path);
    if (held.exists() && held.size() == 0 &&
        held.lastModified().msecsTo(QDateTime::currentDateTime()) > kEmptyLockAgeMs)
        QFile::remove(path);
}

// QLockFile removes a dead owner's lock under a removal lock of its own
// (".rmlock") that it takes for stale only after its stale time, so a copy
// killed between making that and writing its owner into it keeps everyone
// from the lock for half a minute; an empty one goes as an empty lock does.
// True when either was empty: one still being written, or a killed copy's.
bool removeEmptyLocks(const QString &lock)
{
    bool empty = false;
    for (const QString &path : {lock, lock + QStringLiteral(".rmlock")}) {
        const QFileInfo info(path);
        if (info.exists() && info.size() == 0) {
            empty = true;
            removeEmptyLock(path);
        }
    }
    return empty;
}

// Takes the lock file for a file that copies of the program share: a wait
// of kLockWaitMs at most, cut to kQuitLockWaitMs from its start once *hurry
// is set (a quit by signal began meanwhile). A lock left by a killed copy
// is taken over at once.
std::optional<LockFailure> takeLock(QLockFile &lock, const std::atomic<bool> *hurry)
{
    const QDeadlineTimer full(DataFiles::kLockWaitMs);
    const QDeadlineTimer brief(kQuitLockWaitMs);
    for (;;) {
        errno = 0;
        if (lock.tryLock(0))
            return std::nullopt;
        if (lock.error() != QLockFile::LockFailedError)
            break;
        removeEmptyLocks(lock.fileName());
        if (full.hasExpired() || (hurry && *hurry && brief.hasExpired()))
            return LockFailure{QStringLiteral("ほかに起動しているこのプログラムが使っています"), 0};
        QThread::msleep(20);
    }
    // errno still holds the error of the make or the write that failed.
    int err = errno;
    if (err == 0 && lock.error() == QLockFile::PermissionError)
        err = EACCES;
    return LockFailure{QStringLiteral("ロックファイル（%1）を作れません").arg(QFileInfo(lock.fileName()).fileName()),
                       err};
}

// A day's text file whose last line has no line end (a power loss, a hand
// edit): the next game's line must not be glued to it.
bool endsInTornLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0 || !f.seek(f.size() - 1))
        return false;
    char last = 0;
    return f.getChar(&last) && last != '\n' && last != '\r';
}

} // namespace

DataFiles::DataFiles() : resultsReceiver_(std::make_unique<QObject>()) {}

// A running results write is waited for: it uses nothing of this object, but
// its games would be forgotten unseen.
DataFiles::~DataFiles()
{
    if (resultsWrite_.valid())
        resultsWrite_.wait();
}

QString DataFiles::boardsFilePath()
{
    return core::seams::folders().preferences() + QStringLiteral("/QuelvarOnline/pref/OriginalBoard/OriginalBoard");
}

QString DataFiles::resultsFilePath()
{
    return core::seams::folders().preferences() + QStringLiteral("/QuelvarOnline/Records/Record");
}

QString DataFiles::kifuFolderPath()
{
    return core::seams::folders().documents() + QStringLiteral("/QuelvarOnline/Kifu");
}

QString DataFiles::wthorFilePath() { return kifuFolderPath() + QStringLiteral("/wth_QVOkifu.wtb"); }

QString DataFiles::kifuLockPath() { return kifuFolderPath() + QStringLiteral("/kifu.lock"); }

void DataFiles::MP_OriginalBoardRead(BoardDictionary *dict)
{
    const QString place = QStringLiteral("ERROR App Open");
    core::errors::catchAll(place, [&] {
        const std::optional<QByteArray> bytes = readDataFile(
            boardsFilePath(), boardsReadWhole_, place,
            QStringLiteral("カスタムボードのファイルを読み込めませんでした\n%1\n"
                           "このファイルを守るため、ボードの変更はこのファイルに保存されません"));
        if (bytes && dict)
            parseBoardsFile(*bytes, *dict);
    });
}

bool DataFiles::MP_OriginalBoardWrite(const BoardDictionary *dict)
{
    const QString path = boardsFilePath();
    makeSettingsFolder(QFileInfo(path).path());
    if (!dict || !boardsReadWhole_)
        return false;
    return rewriteWhole(path, boardsFileBytes(*dict));
}

namespace {

// Takes the lock of a journal whose owner is dead; false at once for a live
// owner's. An empty lock, or an empty removal lock beside it, waits until it
// is known for a killed copy's (kEmptyLockAgeMs), within kLockWaitMs: a
// journal is not left to a later write for the moment a kill came at.
bool takeLeftJournal(QLockFile &owner)
{
    const QDeadlineTimer full(DataFiles::kLockWaitMs);
    for (;;) {
        if (owner.tryLock(0))
            return true;
        if (owner.error() != QLockFile::LockFailedError || !removeEmptyLocks(owner.fileName()) || full.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

// The results file as one write finds it under its lock: its bytes, and
// what it says it holds of the journals (its attribute, and the entries the
// version before the attribute put on its first line).
struct ResultsNow {
    QByteArray bytes;
    ResultsJournal::Held held;
};

ReadResult readResults(const QString &path, ResultsNow &now)
{
    if (!QFileInfo::exists(path))
        return ReadResult::Missing;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ReadResult::Failed;
    now.bytes = f.readAll();
    if (f.error() != QFileDevice::NoError || (!f.isSequential() && now.bytes.size() != f.size()))
        return ReadResult::Failed;
    // From the same open file as the bytes: the two went in with one rename.
    now.held = ResultsJournal::heldOnFirstLine(now.bytes);
    if (const std::optional<QByteArray> note = core::fileAttributes::get(f.handle(), ResultsJournal::kHeldAttribute))
        for (const auto &[name, seq] : ResultsJournal::heldInNote(*note).asKeyValueRange())
            now.held[name] = std::max(now.held.value(name), seq);
    return ReadResult::Read;
}

// A journal whose owner is gone, taken for one write of the results file.
struct LeftJournal {
    QString path;
    QString name;
    std::unique_ptr<QLockFile> owner; // held until it is gone or the write ends
    QByteArray lines;
    bool skipped = false; // its mark could not be written: left to a later write
    qint64 before = 0;    // its mark of this replace, where the file keeps no attribute
    qint64 through = 0;
    qint64 statusAt = -1;
};

// Under the results file's lock: counts into the file at path, as it is now,
// in one replace, the games of the journals no running copy owns (a copy
// killed before its games were in the file, or one that ended on a full
// disk) that the file does not hold yet, and `games`, this run's own (of
// `own`, its journal, when it has one). The new file's attribute says what
// it holds of each journal, so a kill anywhere counts no game twice; where
// the file system keeps no attributes, every journal that gives games is
// marked before the replace and the mark settled after it. A left journal
// whose mark cannot be written is left to a later write. Journals whose
// games are all in the file go afterwards; one that cannot be read or
// removed now stays for a later write. False, with the file as it was, when
// it could not be written.
bool mergeIntoResults(const QString &path, const ResultsNow &now, const QList<DataFiles::RecordedGame> &games,
                      ResultsJournal *own)
{
    std::vector<LeftJournal> left;
    for (const QString &journal : ResultsJournal::journalsOf(path)) {
        if (own && journal == own->path())
            continue;
        auto owner = std::make_unique<QLockFile>(journal + QStringLiteral(".lock"));
        // Only a dead owner's lock is stale, however old a live one's is.
        owner->setStaleLockTime(0);
        if (!takeLeftJournal(*owner))
            continue;
        QByteArray lines;
        if (readWhole(journal, lines) == ReadResult::Failed)
            continue;
        left.push_back({journal, ResultsJournal::nameOf(journal, path), std::move(owner), lines});
    }
    // Once more without a left journal whose mark could not be written.
    for (;;) {
        SeisekiTable table = parseResultsFile(now.bytes);
        ResultsJournal::Held held = now.held;
        bool changed = false;
        std::vector<LeftJournal *> marked;
        for (LeftJournal &j : left) {
            if (j.skipped)
                continue;
            const ResultsJournal::Merge m = ResultsJournal::gamesToMerge(j.lines, now.bytes, held.value(j.name));
            for (const ResultsJournal::Game &g : m.games)
                recordGame(table, g.appId, g.name, g.code);
            if (m.holds > held.value(j.name))
                held[j.name] = m.holds;
            // Written also when no game is counted: what only the file's
            // present bytes make good (an unflipped mark) would count its
            // games again once the file changes, were the journal to stay.
            if (!m.games.isEmpty() || m.onTheBytesOnly) {
                changed = true;
                j.before = m.taken;
                j.through = m.holds;
                marked.push_back(&j);
            }
        }
        // This run's games, but for those the file already holds (a copy
        // that took this run's journal for a dead one's).
        const qint64 had = own ? held.value(own->name()) : 0;
        qint64 ownThrough = 0;
        for (const DataFiles::RecordedGame &g : games) {
            if (g.seq <= had && own)
                continue;
            recordGame(table, g.appId, g.name, g.code);
            changed = true;
            ownThrough = g.seq;
            if (own)
                held[own->name()] = g.seq;
        }
        if (!changed)
            break;
        // An entry is kept while its journal is there: a journal once gone
        // never comes back with a game the file holds, as a run numbers its
        // games on from those it recorded.
        for (auto it = held.begin(); it != held.end();)
            it = QFileInfo::exists(ResultsJournal::pathOf(path, it.key())) ? std::next(it) : held.erase(it);
        const QByteArray after = resultsFileBytes(table);
        // The new file says what it holds of the journals (or holds none on
        // disk): nothing needs writing into them.
        bool attributed = false;
        bool retry = false;
        QByteArray sha1;
        const auto beforeReplace = [&](int fd) {
            attributed = held.isEmpty() ||
                         core::fileAttributes::set(fd, ResultsJournal::kHeldAttribute, ResultsJournal::note(held));
            if (attributed)
                return true;
            // No attribute here: the journals say what the replace takes.
            sha1 = ResultsJournal::digestOf(after);
            for (LeftJournal *j : marked) {
                j->statusAt = ResultsJournal::appendMark(j->path, j->lines, j->before, j->through, sha1);
                // Not the user's data: the journal keeps its games.
                core::fileWrite::forgetFailure(j->path);
                if (j->statusAt < 0) {
                    j->skipped = retry = true;
                    return false;
                }
            }
            if (own && ownThrough > 0 && !own->markMerging(ownThrough, sha1)) {
                // Without the mark a kill after the replace would count the
                // journal's games twice.
                core::fileWrite::failLike(path, own->path());
                return false;
            }
            return true;
        };
        if (!core::fileWrite::replaceWhole(path, after, core::fileWrite::kOwnerOnly, beforeReplace)) {
            if (retry)
                continue;
            return false;
        }
        // A left journal that cannot go says itself that the file took its
        // games.
        if (!attributed) {
            for (LeftJournal *j : marked) {
                if (QFile::remove(j->path))
                    continue;
                ResultsJournal::settleMark(j->path, j->statusAt, j->through, sha1);
                core::fileWrite::forgetFailure(j->path);
            }
        }
        break;
    }
    for (const LeftJournal &j : left)
        if (!j.skipped)
            QFile::remove(j.path);
    if (own && !games.isEmpty())
        own->merged(games.last().seq);
    return true;
}

} // namespace

void DataFiles::MP_SeisekiRead(SeisekiTable &table)
{
    const QString place = QStringLiteral("ERROR Record Open");
    core::errors::catchAll(place, [&] {
        const QString path = resultsFilePath();
        // The games a killed run left in its journal go in first, so the
        // list shows them.
        if (makeSettingsFolder(QFileInfo(path).path()) && !ResultsJournal::journalsOf(path).isEmpty()) {
            QLockFile lock(path + QStringLiteral(".lock"));
            ResultsNow now;
            if (!takeLock(lock, nullptr) && readResults(path, now) != ReadResult::Failed)
                mergeIntoResults(path, now, {}, journal_.get());
        }
        const std::optional<QByteArray> bytes = readDataFile(
            path, resultsReadWhole_, place,
            QStringLiteral("成績ファイルを読み込めませんでした\n%1\n"
                           "このファイルを守るため、成績はこのファイルに保存されません"));
        if (!bytes)
            return;
        SeisekiTable read = parseResultsFile(*bytes);
        if (!read.isEmpty())
            table = std::move(read);
    });
}

bool DataFiles::addResultsToFile(const QString &path, const QList<RecordedGame> &games, ResultsJournal *journal,
                                 const std::atomic<bool> *hurry)
{
    if (!makeSettingsFolder(QFileInfo(path).path())) {
        core::fileWrite::noteFailure(path, QStringLiteral("フォルダを作れません"));
        return false;
    }
    QLockFile lock(path + QStringLiteral(".lock"));
    if (const std::optional<LockFailure> failed = takeLock(lock, hurry)) {
        core::fileWrite::noteFailure(path, failed->why, failed->err);
        return false;
    }
    ResultsNow now;
    if (readResults(path, now) == ReadResult::Failed) {
        core::fileWrite::noteFailure(path, QStringLiteral("ファイルを読み込めません"));
        return false;
    }
    // What the file holds now, not what this run read at its start: other
    // copies' results since then stay.
    return mergeIntoResults(path, now, games, journal);
}

bool DataFiles::recordResult(const QString &appId, const QString &name, int code)
{
    if (!isStorableAppID(appId))
        return false;
    const RecordedGame game{appId, name, code, ++lastResultSeq_};
    pendingResults_.append(game);
    if (resultsReadWhole_) {
        const QString path = resultsFilePath();
        if (!journal_)
            journal_ = std::make_unique<ResultsJournal>(path);
        makeSettingsFolder(QFileInfo(path).path());
        if (!journal_->add({game.seq, appId, name, code})) {
            // Told now, in one box with the game records of this moment;
            // the writer's own failure then adds no second notice.
            core::fileWrite::failLike(path, journal_->path());
            core::fileWrite::tellNotWritten(path);
        }
    }
    startResultsWrite();
    return true;
}

void DataFiles::startResultsWrite()
{
    if (resultsWrite_.valid() || pendingResults_.isEmpty() || !resultsReadWhole_)
        return;
    const QString path = resultsFilePath();
    const QList<RecordedGame> games = pendingResults_;
    resultsInFlight_ = games.size();
    const quint64 id = ++resultsWriteId_;
    QObject *receiver = resultsReceiver_.get();
    ResultsJournal *journal = journal_.get();
    const std::atomic<bool> *hurry = &hurry_;
    resultsWrite_ = std::async(std::launch::async, [this, path, games, id, receiver, journal, hurry] {
        const bool ok = addResultsToFile(path, games, journal, hurry);
        // The receiver lives as long as this object, and its destructor
        // waits for this call; a queued call to it runs on the window's thread.
        QMetaObject::invokeMethod(
            receiver, [this, id] { endResultsWrite(id); }, Qt::QueuedConnection);
        return ok;
    });
}

void DataFiles::endResultsWrite(quint64 id)
{
    // The close may have taken this write's end already.
    if (id != resultsWriteId_ || !resultsWrite_.valid())
        return;
    const bool ok = resultsWrite_.get();
    if (ok) {
        pendingResults_.remove(0, resultsInFlight_);
        resultsInFlight_ = 0;
        // Games recorded while it ran go in the next round. After a failure
        // they wait for the next game or the close instead: retrying at once
        // would only meet the full disk again.
        startResultsWrite();
    } else {
        resultsInFlight_ = 0;
        core::fileWrite::tellNotWritten(resultsFilePath());
    }
}

void DataFiles::noteQuit()
{
    // Read here, on the window's thread; the results writer reads the flag.
    if (core::seams::noOneAtScreen())
        hurry_ = true;
}

bool DataFiles::MP_SeisekiWrite()
{
    const QString path = resultsFilePath();
    makeSettingsFolder(QFileInfo(path).path());
    // A running write, and the round its end starts with the games recorded
    // meanwhile, are waited for; nothing is recorded while this runs. One
    // that fails has had its wait for the lock: this call waits no more.
    noteQuit();
    bool failed = false;
    while (resultsWrite_.valid() && !failed) {
        resultsWrite_.wait();
        failed = !resultsWrite_.valid() || !resultsWrite_.get();
        // Taken here: its end, when it comes, finds nothing to do.
        ++resultsWriteId_;
        if (!failed) {
            pendingResults_.remove(0, resultsInFlight_);
            resultsInFlight_ = 0;
            startResultsWrite();
        }
    }
    resultsInFlight_ = 0;
    if (pendingResults_.isEmpty())
        return true;
    if (!resultsReadWhole_)
        return false;
    // What is left, the writer could not store: one more try before the
    // caller hears that results are not on disk.
    if (!failed && addResultsToFile(path, pendingResults_, journal_.get(), &hurry_)) {
        pendingResults_.clear();
        return true;
    }
    core::fileWrite::tellNotWritten(path);
    return false;
}

void DataFiles::MP_KifuWrite(const QString &kifu, const QString &players)
{
    MP_KifuWrite(kifu, players, core::myGlobal::Pref().KifuKiroku);
}

void DataFiles::MP_KifuWrite(const QString &kifu, const QString &players, int mode)
{
    makeFolder(kifuFolderPath());
    if (mode > 0) {
        // The file name and the line are separate readings of the clock, so
        // a game stored at midnight may carry the next day in its line.
        const QString path = joinPath(kifuFolderPath(), kifuFileName(core::myGlobal::MG_Date(1)));
        pendingLines_[path] += kifuLine(core::myGlobal::MG_Date(0), players, kifu).toUtf8() + kLineEnd;
    }
    if (mode == 2)
        pendingWthor_.append(kifu);
    writePendingKifu();
}

bool DataFiles::writePendingKifu()
{
    if (!kifuPending() && !wthorCountStale_)
        return true;
    makeFolder(kifuFolderPath());
    const QString wthor = wthorFilePath();
    const bool wthorWaits = !pendingWthor_.isEmpty() || wthorCountStale_;
    // Other copies append to the same files: where each append goes, and the
    // database's count, are read under the lock, and an append that fails
    // cuts back only its own bytes.
    QLockFile lock(kifuLockPath());
    noteQuit();
    if (const std::optional<LockFailure> failed = takeLock(lock, &hurry_)) {
        QStringList waiting = pendingLines_.keys();
        if (wthorWaits)
            waiting << wthor;
        for (const QString &path : std::as_const(waiting)) {
            core::fileWrite::noteFailure(path, failed->why, failed->err);
            core::fileWrite::tellNotWritten(path);
        }
        return false;
    }
    for (auto it = pendingLines_.begin(); it != pendingLines_.end();) {
        QByteArray lines = it.value();
        if (endsInTornLine(it.key()))
            lines.prepend(kLineEnd);
        if (core::fileWrite::appendWhole(it.key(), lines)) {
            it = pendingLines_.erase(it);
        } else {
            core::fileWrite::tellNotWritten(it.key());
            ++it;
        }
    }
    if (wthorWaits) {
        bool countSet = false;
        switch (MP_KifuThorHenkan(pendingWthor_, wthor, &countSet)) {
        case WthorWrite::Written:
            pendingWthor_.clear();
            // Set again with the next game or at the close.
            wthorCountStale_ = !countSet;
            if (wthorCountStale_)
                core::fileWrite::tellNotWritten(wthor);
            break;
        case WthorWrite::NotDatabase:
            // Not ours to mend; the games are in the day's text file.
            pendingWthor_.clear();
            wthorCountStale_ = false;
            core::fileWrite::tellNotWritten(wthor, core::fileWrite::Cause::NotGameDatabase);
            break;
        case WthorWrite::Failed: core::fileWrite::tellNotWritten(wthor); break;
        }
    }
    return !kifuPending() && !wthorCountStale_;
}

DataFiles::WthorWrite DataFiles::MP_KifuThorHenkan(const QStringList &kifus, const QString &path, bool *countSet)
{
    if (countSet)
        *countSet = false;
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return WthorWrite::Failed;
    const std::optional<WthorTail> tail = wthorTail(info.exists() ? info.size() : 0);
    if (!tail)
        return WthorWrite::NotDatabase;
    QByteArray add = tail->keep == 0 ? wthorHeader(core::seams::clock().now().date(), 0) : QByteArray();
    for (const QString &kifu : kifus)
        add += wthorRecord(kifu);
    if (!core::fileWrite::appendAfter(path, tail->keep, add))
        return WthorWrite::Failed;
    // The count last: a crash before it leaves records it does not cover,
    // which every reader skips, and the next write sets it from the size.
    QByteArray count(4, '\0');
    qToLittleEndian<quint32>(static_cast<quint32>(tail->games + kifus.size()), count.data());
    const bool set = core::fileWrite::overwriteAt(path, 4, count);
    if (countSet)
        *countSet = set;
    return WthorWrite::Written;
}

void DataFiles::MP_KifuFolderOpen()
{
    const QString folder = kifuFolderPath();
    core::myGlobal::MG_FolderOpen(makeFolder(folder) ? folder : QString());
}

bool writeAtClose(const std::function<void()> &writePreferences, DataFiles &files, const BoardDictionary *boards)
{
    if (writePreferences)
        core::errors::guard(writePreferences);
    core::errors::guard([&] { files.MP_OriginalBoardWrite(boards); });
    bool stored = false;
    core::errors::guard([&] { stored = files.MP_SeisekiWrite(); });
    bool kifu = false;
    core::errors::guard([&] { kifu = files.writePendingKifu(); });
    return stored && kifu;
}

} // namespace records
