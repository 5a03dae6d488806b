#include "records/data_files.h"

#include "core/errors.h"
#include "core/global.h"
#include "core/seams.h"
#include "records/kifu_files.h"
#include "records/text_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

[[noreturn]] void failWrite(const QString &path, const QString &why)
{
    throw core::errors::NilObjectException(QStringLiteral("%1: %2").arg(path, why).toStdString());
}

void rewriteWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        failWrite(path, f.errorString());
    if (f.write(bytes) != bytes.size())
        failWrite(path, f.errorString());
    if (!f.commit())
        failWrite(path, f.errorString());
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
// little was read, and throws.
std::optional<QByteArray> readDataFile(const QString &path, bool &readWholeFlag, const char *unreadable)
{
    if (!makeFolder(QFileInfo(path).path()))
        return std::nullopt;
    QByteArray bytes;
    switch (readWhole(path, bytes)) {
    case ReadResult::Missing: return std::nullopt;
    case ReadResult::Failed: readWholeFlag = false; throw core::errors::NilObjectException(unreadable);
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
    core::errors::catchAll(QStringLiteral("ERROR App Open"), [&] {
        const std::optional<QByteArray> bytes = readDataFile(boardsFilePath(), boardsReadWhole_,
                                                             "custom-boards file unreadable");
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
    rewriteWhole(path, boardsFileBytes(*dict));
    return true;
}

void DataFiles::MP_SeisekiRead(SeisekiTable &table)
{
    core::errors::catchAll(QStringLiteral("ERROR Record Open"), [&] {
        const std::optional<QByteArray> bytes = readDataFile(resultsFilePath(), resultsReadWhole_,
                                                             "results file unreadable");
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
    rewriteWhole(path, resultsFileBytes(table));
    return true;
}

void DataFiles::MP_KifuWrite(const QString &kifu, const QString &players)
{
    MP_KifuWrite(kifu, players, core::myGlobal::Pref().KifuKiroku);
}

void DataFiles::MP_KifuWrite(const QString &kifu, const QString &players, int mode)
{
    const QString folder = kifuFolderPath();
    if (!makeFolder(folder))
        failWrite(folder, QStringLiteral("cannot make the game-record folder"));
    if (mode > 0) {
        // The file name and the line are separate readings of the clock, so
        // a game stored at midnight may carry the next day in its line.
        const QString path = joinPath(folder, kifuFileName(core::myGlobal::MG_Date(1)));
        const QByteArray line = kifuLine(core::myGlobal::MG_Date(0), players, kifu).toUtf8() + kLineEnd;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            failWrite(path, f.errorString());
        if (f.write(line) != line.size() || !f.flush())
            failWrite(path, f.errorString());
        f.close();
    }
    if (mode == 2) {
        if (!makeFolder(folder))
            failWrite(folder, QStringLiteral("cannot make the game-record folder"));
        MP_KifuThorHenkan(kifu, wthorFilePath());
    }
}

void DataFiles::MP_KifuThorHenkan(const QString &kifu, const QString &path)
{
    // Rewritten whole rather than appended in place: the record and the raised
    // count land together, so a crash or a kill never leaves a record the
    // count does not cover.
    QByteArray database;
    if (readWhole(path, database) == ReadResult::Failed)
        failWrite(path, QStringLiteral("cannot be read whole"));
    const std::optional<QByteArray> next = wthorAppended(database, core::seams::clock().now().date(), kifu);
    if (!next)
        failWrite(path, QStringLiteral("too short for a game database"));
    rewriteWhole(path, *next);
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
}

} // namespace records
