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
#include <QtEndian>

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
    throw errors::NilObjectException(QStringLiteral("%1: %2").arg(path, why).toStdString());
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

} // namespace

QString DataFiles::boardsFilePath()
{
    return seams::folders().preferences() + QStringLiteral("/QuelvarOnline/pref/OriginalBoard/OriginalBoard");
}

QString DataFiles::resultsFilePath()
{
    return seams::folders().preferences() + QStringLiteral("/QuelvarOnline/Records/Record");
}

QString DataFiles::kifuFolderPath() { return seams::folders().documents() + QStringLiteral("/QuelvarOnline/Kifu"); }

QString DataFiles::wthorFilePath() { return kifuFolderPath() + QStringLiteral("/wth_QVOkifu.wtb"); }

void DataFiles::MP_OriginalBoardRead(BoardDictionary *dict)
{
    errors::catchAll(QStringLiteral("ERROR App Open"), [&] {
        const QString path = boardsFilePath();
        if (!makeFolder(QFileInfo(path).path()))
            return;
        QByteArray bytes;
        switch (readWhole(path, bytes)) {
        case ReadResult::Missing: return;
        case ReadResult::Failed:
            boardsReadWhole_ = false;
            throw errors::NilObjectException("custom-boards file unreadable");
        case ReadResult::Read: break;
        }
        if (dict)
            parseBoardsFile(bytes, *dict);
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
    errors::catchAll(QStringLiteral("ERROR Record Open"), [&] {
        const QString path = resultsFilePath();
        if (!makeFolder(QFileInfo(path).path()))
            return;
        QByteArray bytes;
        switch (readWhole(path, bytes)) {
        case ReadResult::Missing: return;
        case ReadResult::Failed:
            resultsReadWhole_ = false;
            throw errors::NilObjectException("results file unreadable");
        case ReadResult::Read: break;
        }
        SeisekiTable read = parseResultsFile(bytes);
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
    MP_KifuWrite(kifu, players, myGlobal::Pref().KifuKiroku);
}

void DataFiles::MP_KifuWrite(const QString &kifu, const QString &players, int mode)
{
    const QString folder = kifuFolderPath();
    if (!makeFolder(folder))
        failWrite(folder, QStringLiteral("cannot make the game-record folder"));
    if (mode > 0) {
        // The file name and the line are separate readings of the clock, so
        // a game stored at midnight may carry the next day in its line.
        const QString path = joinPath(folder, kifuFileName(myGlobal::MG_Date(1)));
        const QByteArray line = kifuLine(myGlobal::MG_Date(0), players, kifu).toUtf8() + kLineEnd;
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
        QFile stream(wthorFilePath());
        if (!stream.open(QIODevice::ReadWrite))
            failWrite(stream.fileName(), stream.errorString());
        MP_KifuThorHenkan(kifu, stream);
    }
}

void DataFiles::MP_KifuThorHenkan(const QString &kifu, QFile &stream)
{
    const QDate today = seams::clock().now().date();
    const QString path = stream.fileName();
    const qint64 size = stream.size();
    if (size > 0 && size < kWthorHeaderSize) {
        stream.close();
        failWrite(path, QStringLiteral("too short for a game database"));
    }
    quint32 games = 0;
    if (size == 0) {
        // The count stays 0 until the record is in.
        const QByteArray header = wthorHeader(today, 0);
        if (!stream.seek(0) || stream.write(header) != header.size()) {
            stream.close();
            failWrite(path, stream.errorString());
        }
    } else {
        char n1[4];
        if (!stream.seek(4) || stream.read(n1, 4) != 4) {
            stream.close();
            failWrite(path, stream.errorString());
        }
        games = qFromLittleEndian<quint32>(n1);
    }
    const qint64 end = stream.size();
    const QByteArray record = wthorRecord(kifu);
    if (!stream.seek(end) || stream.write(record) != record.size() || !stream.flush()) {
        // Take back a partial record so the file still ends on a whole one.
        const QString why = stream.errorString();
        stream.resize(end);
        stream.close();
        failWrite(path, why);
    }
    char n1[4];
    qToLittleEndian<quint32>(games + 1, n1);
    if (!stream.seek(4) || stream.write(n1, 4) != 4 || !stream.flush()) {
        const QString why = stream.errorString();
        stream.close();
        failWrite(path, why);
    }
    stream.close();
}

void DataFiles::MP_KifuFolderOpen()
{
    const QString folder = kifuFolderPath();
    myGlobal::MG_FolderOpen(makeFolder(folder) ? folder : QString());
}

void writeAtClose(const std::function<void()> &writePreferences, DataFiles &files,
                  const BoardDictionary *boards, const SeisekiTable *results)
{
    if (writePreferences)
        errors::guard(writePreferences);
    errors::guard([&] { files.MP_OriginalBoardWrite(boards); });
    static const SeisekiTable kNoTable;
    errors::guard([&] { files.MP_SeisekiWrite(results ? *results : kNoTable, results != nullptr); });
}

} // namespace records
