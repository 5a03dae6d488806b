#include "records/data_files.h"

#include "core/errors.h"
#include "core/file_write.h"
#include "core/global.h"
#include "core/seams.h"
#include "records/kifu_files.h"
#include "records/text_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace records {

namespace {

QString joinPath(const QString &a, const QString &b) { return a + u'/' + b; }

// Makes the folder and every folder on the way; true when it exists after.
bool makeFolder(const QString &path)
{
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

// Writes a data file whole; a failure leaves the old file and tells the user
// once.
bool rewriteWhole(const QString &path, const QByteArray &bytes)
{
    if (core::fileWrite::replaceWhole(path, bytes))
        return true;
    core::fileWrite::tellNotWritten(path);
    return false;
}

// A file too short to hold a game database's header: no game is added to
// it, and the user hears that it is not one.
bool isShortDatabase(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0 && info.size() < kWthorHeaderSize;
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
    if (!makeFolder(QFileInfo(path).path()))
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

} // namespace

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
    makeFolder(QFileInfo(path).path());
    if (!dict || !boardsReadWhole_)
        return false;
    return rewriteWhole(path, boardsFileBytes(*dict));
}

void DataFiles::MP_SeisekiRead(SeisekiTable &table)
{
    const QString place = QStringLiteral("ERROR Record Open");
    core::errors::catchAll(place, [&] {
        const std::optional<QByteArray> bytes = readDataFile(
            resultsFilePath(), resultsReadWhole_, place,
            QStringLiteral("成績ファイルを読み込めませんでした\n%1\n"
                           "このファイルを守るため、成績はこのファイルに保存されません"));
        if (!bytes)
            return;
        SeisekiTable read = parseResultsFile(*bytes);
        if (!read.isEmpty())
            table = std::move(read);
    });
}

bool DataFiles::MP_SeisekiWrite(const SeisekiTable &table, bool modelReady)
{
    const QString path = resultsFilePath();
    makeFolder(QFileInfo(path).path());
    if (!modelReady || !resultsReadWhole_)
        return false;
    return rewriteWhole(path, resultsFileBytes(table));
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
    if (!kifuPending())
        return true;
    makeFolder(kifuFolderPath());
    for (auto it = pendingLines_.begin(); it != pendingLines_.end();) {
        if (core::fileWrite::appendWhole(it.key(), it.value())) {
            it = pendingLines_.erase(it);
        } else {
            core::fileWrite::tellNotWritten(it.key());
            ++it;
        }
    }
    if (!pendingWthor_.isEmpty()) {
        const QString path = wthorFilePath();
        if (MP_KifuThorHenkan(pendingWthor_, path))
            pendingWthor_.clear();
        else
            core::fileWrite::tellNotWritten(path, isShortDatabase(path) ? core::fileWrite::Cause::NotGameDatabase
                                                                        : core::fileWrite::Cause::FromWrite);
    }
    return !kifuPending();
}

bool DataFiles::MP_KifuThorHenkan(const QStringList &kifus, const QString &path)
{
    // Rewritten whole rather than appended in place: the records and the
    // count land together, so a crash or a kill never leaves a record the
    // count does not cover.
    QByteArray database;
    if (readWhole(path, database) == ReadResult::Failed)
        return false;
    const QDate today = core::seams::clock().now().date();
    for (const QString &kifu : kifus) {
        const std::optional<QByteArray> next = wthorAppended(database, today, kifu);
        if (!next)
            return false;
        database = *next;
    }
    return core::fileWrite::replaceWhole(path, database);
}

void DataFiles::MP_KifuFolderOpen()
{
    const QString folder = kifuFolderPath();
    core::myGlobal::MG_FolderOpen(makeFolder(folder) ? folder : QString());
}

void writeAtClose(const std::function<void()> &writePreferences, DataFiles &files, const BoardDictionary *boards,
                  const SeisekiTable *results)
{
    if (writePreferences)
        core::errors::guard(writePreferences);
    core::errors::guard([&] { files.MP_OriginalBoardWrite(boards); });
    static const SeisekiTable kNoTable;
    core::errors::guard([&] { files.MP_SeisekiWrite(results ? *results : kNoTable, results != nullptr); });
    core::errors::guard([&] { files.writePendingKifu(); });
}

} // namespace records
