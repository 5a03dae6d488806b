#include "settings/preffile.h"

#include "core/file_write.h"
#include "core/player_id.h"
#include "core/seams.h"
#include "core/write_notices.h"
#include "settings/idclass.h"
#include "settings/zorango.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <limits>

namespace settings::prefs {

namespace {

constexpr QFile::Permissions kFolderPerms = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kFilePerms = QFile::ReadOwner | QFile::WriteOwner;

const QString kPrefFileName = QStringLiteral("QuelvarOnline.pref");

// Set when the reader found a preferences file it could not read: the
// writer then leaves that file alone rather than replace it with first-run
// values and lose the player's ID.
bool g_keepUnreadFile = false;

// Line 1 as the reader found it when it did not hold a well-formed ID (a
// damaged file, or one written under another scramble key); null otherwise.
// The writer puts it back unchanged until a well-formed ID takes its place,
// so the player's ID is never replaced by what a bad read made of it.
QString g_damagedIdLine;

// The install-ID file that this run's ID could not be written to; empty when
// nothing waits. The writer tries again while the file still holds no ID.
QString g_installIdToWrite;

bool makeFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return true;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    return QDir().mkdir(path, kFolderPerms) || QFileInfo(path).isDir();
}

// A folder the user has locked: its owner may not write to it. Read from the
// mode bits, so the answer is the same for every user, root included.
bool isLocked(const QString &folder)
{
    const QFileInfo info(folder);
    return info.exists() && !(info.permissions() & QFile::WriteOwner);
}

// Whether a file can be made in the folder, found by making one.
bool canWriteIn(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(folder + QStringLiteral("/.qvo-probe-XXXXXX"));
    return probe.open();
}

// The folder the locked and writeable tests look at: the settings folder
// itself once it exists, before that the parent it will be made in.
QString checkedFolder()
{
    const QString folder = settingsFolder();
    return QFileInfo::exists(folder) ? folder : settingsParent();
}

// A write that fails leaves the old file as it was and tells the user once;
// the settings stay in memory for the next write.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    if (!core::fileWrite::replaceWhole(path, bytes, kFilePerms)) {
        core::fileWrite::tellNotWritten(path);
        return false;
    }
    QFile::setPermissions(path, kFilePerms);
    return true;
}

// The bytes of a file; false when it cannot be opened or read.
bool readBytes(const QString &path, QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

// Lines of a text file; false when the file cannot be opened or read.
bool readLines(const QString &path, QStringList &lines)
{
    QByteArray bytes;
    if (!readBytes(path, bytes))
        return false;
    lines = fileLines(bytes);
    return true;
}

QString lineAt(const QStringList &lines, int oneBased)
{
    return oneBased >= 1 && oneBased <= lines.size() ? lines.at(oneBased - 1) : QString();
}

// A line break inside a text would shift every later line.
QString oneLine(QString s)
{
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

void firstRunValues(core::Preference &p)
{
    p.AppID = QStringLiteral("R") + IDclass().MP_henkan();
    p.SoundCheck = 1;
    p.UserColor = QStringLiteral("000000000");
    p.OkerubashoColorJibun = 1;
    p.TimeLimit = 1800;
    p.TimeLimitMode = 0;
    p.NokorijikanBar = 1;
    p.BoardColorR = 0;
    p.BoardColorG = 124;
    p.BoardColorB = 175;
}

// The time limit within its mode's range; a black board would hide the
// black pieces.
void bringIntoRange(core::Preference &p)
{
    if (p.TimeLimitMode == 0) {
        if (p.TimeLimit < 60 || p.TimeLimit > 1800)
            p.TimeLimit = 600;
    } else if (p.TimeLimit < 6 || p.TimeLimit > 600) {
        p.TimeLimit = 180;
    }
    if (p.BoardColorR == 0 && p.BoardColorG == 0 && p.BoardColorB == 0) {
        p.BoardColorG = 124;
        p.BoardColorB = 175;
    }
}

// A file holds no ID when its first line is blank: what a write cut short
// on a full disk left. Such a file is made again like a missing one.
bool holdsId(const QStringList &lines) { return !lineAt(lines, 1).trimmed().isEmpty(); }

void writeInstallId(const QString &path, const QString &id)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    g_installIdToWrite = writeWhole(path, id.toUtf8() + '\n') ? QString() : path;
}

void readInstallId(core::Preference &p)
{
    g_installIdToWrite = QString();
    // A fresh home may have no Preferences folder yet; the file belongs
    // there all the same, not in Documents.
    QDir().mkpath(core::seams::folders().preferences());
    const QString path = installIdFile();
    if (QFileInfo::exists(path)) {
        QStringList lines;
        if (!readLines(path, lines)) {
            // It exists but cannot be read: an ID for this run only; the
            // file is not replaced.
            p.TrueID = QStringLiteral("T") + IDclass().MP_henkan();
            return;
        }
        if (holdsId(lines)) {
            p.TrueID = lineAt(lines, 1);
            return;
        }
    }
    p.TrueID = QStringLiteral("T") + IDclass().MP_henkan();
    writeInstallId(path, p.TrueID);
}

// Another try at an install-ID file the start could not write, as long as it
// still holds no ID (one that does is never rewritten).
void retryInstallId(const core::Preference &p)
{
    if (g_installIdToWrite.isEmpty())
        return;
    QStringList lines;
    const bool missing = !QFileInfo::exists(g_installIdToWrite);
    if (!missing && (!readLines(g_installIdToWrite, lines) || holdsId(lines))) {
        g_installIdToWrite = QString();
        return;
    }
    writeInstallId(g_installIdToWrite, p.TrueID);
}

} // namespace

QString settingsParent()
{
    const QString beside = core::seams::folders().application() + QStringLiteral("/pref");
    if (QFileInfo::exists(beside))
        return beside;
    return core::seams::folders().preferences() + QStringLiteral("/QuelvarOnline");
}

QString settingsFolder() { return settingsParent() + QStringLiteral("/pref"); }

QString preferencesFile() { return settingsFolder() + QLatin1Char('/') + kPrefFileName; }

QString installIdFile()
{
    const QString inPrefs = core::seams::folders().preferences() + QStringLiteral("/QVO");
    const QFileInfo info(inPrefs);
    const bool writeable = info.exists()
                               ? (info.isFile() && (info.permissions() & QFile::WriteOwner) && info.isWritable())
                               : canWriteIn(core::seams::folders().preferences());
    if (writeable)
        return inPrefs;
    return core::seams::folders().documents() + QStringLiteral("/QVO");
}

QString lockedMessage()
{
    return QStringLiteral("ディスクがロックされています\n初期設定を作れないため\n起動できませんでした");
}

QString unwritableMessage()
{
    return QStringLiteral("ディスクに書き込めません\n初期設定を作れないため\n起動できませんでした");
}

QString damagedIdMessage()
{
    return QStringLiteral("初期設定ファイルのIDを読み取れませんでした\n"
                          "保存されているIDはそのまま残します\n"
                          "このIDはロビーで使われません");
}

QString unreadMessage(const QString &file)
{
    return QStringLiteral("初期設定ファイルを読み込めませんでした\n%1\n"
                          "このファイルはそのまま残します\n"
                          "このファイルを守るため、この回の設定はこのファイルに保存されません")
        .arg(QDir::toNativeSeparators(file));
}

QString cutName(const QString &name)
{
    const QList<uint> chars = name.toUcs4();
    if (chars.size() <= 12)
        return name;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), 12);
}

int leadingNumber(const QString &line)
{
    qsizetype i = 0;
    while (i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < line.size() && (line.at(i) == QLatin1Char('-') || line.at(i) == QLatin1Char('+'))) {
        negative = line.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 v = 0;
    for (; i < line.size() && line.at(i) >= QLatin1Char('0') && line.at(i) <= QLatin1Char('9'); ++i) {
        v = v * 10 + (line.at(i).unicode() - '0');
        if (v > std::numeric_limits<std::int32_t>::max())
            v = qint64(std::numeric_limits<std::int32_t>::max()) + 1;
    }
    if (negative)
        v = -v;
    const qint64 lo = std::numeric_limits<std::int32_t>::min();
    const qint64 hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<int>(std::clamp(v, lo, hi));
}

QStringList fileLines(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // A CR ending a line is a CRLF file's; one inside a line is read as the
    // space the writer would make of it, so what is read writes back the same.
    for (QString &l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        l.replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    return lines;
}

bool readPreferenceBytes(const QByteArray &bytes, core::Preference &p, QString &idLine)
{
    const QStringList lines = fileLines(bytes);
    idLine = lineAt(lines, 1);
    const QString key = core::seams::site().scrambleKey;
    p.AppID = settings::zorango::MG_angoDecode(idLine, key);
    const bool sound = core::playerid::isWellFormed(p.AppID) &&
                       settings::zorango::MG_angoEncode(p.AppID, key) == idLine;
    // Whatever the decoder made of a damaged line is not the player's ID: it
    // must neither reach the lounge nor be saved over the line.
    if (!sound)
        p.AppID = QString();
    p.WindowPosLeft = leadingNumber(lineAt(lines, 2));
    p.WindowPosTop = leadingNumber(lineAt(lines, 3));
    p.SoundCheck = leadingNumber(lineAt(lines, 4));
    p.Anime = leadingNumber(lineAt(lines, 5));
    p.UserName = cutName(lineAt(lines, 6));
    p.KiokuUserName = p.UserName;
    p.UserColor = lineAt(lines, 7);
    p.TimeLimit = leadingNumber(lineAt(lines, 8));
    p.OkerubashoColorJibun = leadingNumber(lineAt(lines, 9));
    p.OkerubashoColorAite = leadingNumber(lineAt(lines, 10));
    p.TimeLimitMode = leadingNumber(lineAt(lines, 11));
    p.NokorijikanBar = leadingNumber(lineAt(lines, 12));
    p.KifuKiroku = leadingNumber(lineAt(lines, 13));
    p.BoardColorR = leadingNumber(lineAt(lines, 14));
    p.BoardColorG = leadingNumber(lineAt(lines, 15));
    p.BoardColorB = leadingNumber(lineAt(lines, 16));
    bringIntoRange(p);
    return sound;
}

QString idLineToWrite(const core::Preference &p, const QString &damagedIdLine,
                      const std::function<QString()> &lineOnFile)
{
    const QString key = core::seams::site().scrambleKey;
    const QString id = p.CPUID.isEmpty() ? p.AppID : p.CPUID;
    if (!damagedIdLine.isNull() && !core::playerid::isWellFormed(id))
        return damagedIdLine;
    if (settings::zorango::roundTrips(id, key))
        return settings::zorango::MG_angoEncode(id, key);
    // Saved, this ID would read back as something else; keep the one the
    // file holds.
    return lineOnFile ? lineOnFile() : QString();
}

QByteArray preferenceBytes(const core::Preference &p, const QString &idLine)
{
    const QStringList lines = {
        idLine,
        QString::number(p.WindowPosLeft),
        QString::number(p.WindowPosTop),
        QString::number(p.SoundCheck),
        QString::number(p.Anime),
        oneLine(p.KiokuUserName),
        oneLine(p.UserColor),
        QString::number(p.TimeLimit),
        QString::number(p.OkerubashoColorJibun),
        QString::number(p.OkerubashoColorAite),
        QString::number(p.TimeLimitMode),
        QString::number(p.NokorijikanBar),
        QString::number(p.KifuKiroku),
        QString::number(p.BoardColorR),
        QString::number(p.BoardColorG),
        QString::number(p.BoardColorB),
    };
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

ReadResult MP_PrefRead(core::Preference &p, const std::function<void()> &quit)
{
    g_keepUnreadFile = false;
    g_damagedIdLine = QString();

    // 1. The parent; the Preferences-based one is made when missing.
    const QString parent = settingsParent();
    if (!QFileInfo::exists(parent))
        makeFolder(parent);
    const QString folder = settingsFolder();

    // 2 and 3. A settings folder that cannot hold the identity stops the start.
    const QString checked = checkedFolder();
    const bool locked = isLocked(checked);
    if (locked || !canWriteIn(checked)) {
        core::seams::Box box;
        box.message = locked ? lockedMessage() : unwritableMessage();
        core::seams::presenter().show(nullptr, box);
        if (quit)
            quit();
        return ReadResult::Quit;
    }

    // 4. The installation's ID.
    readInstallId(p);

    // 5. The settings folder.
    makeFolder(folder);

    // 6 to 9. The settings, or first-run values, in range.
    const QString file = preferencesFile();
    if (QFileInfo(file).isFile()) {
        QByteArray bytes;
        g_keepUnreadFile = !readBytes(file, bytes);
        if (g_keepUnreadFile) {
            core::seams::Box box;
            box.icon = core::seams::BoxIcon::Caution;
            box.message = unreadMessage(file);
            core::seams::presenter().show(nullptr, box);
        } else {
            QString idLine;
            if (!readPreferenceBytes(bytes, p, idLine)) {
                g_damagedIdLine = idLine;
                core::seams::Box box;
                box.message = damagedIdMessage();
                core::seams::presenter().show(nullptr, box);
            }
            return ReadResult::Ready;
        }
    }
    firstRunValues(p);
    bringIntoRange(p);
    return ReadResult::Ready;
}

bool MP_PrefWrete(const core::Preference &p)
{
    retryInstallId(p);
    const QString parent = settingsParent();
    if (!QFileInfo::exists(parent))
        makeFolder(parent);
    const QString folder = settingsFolder();
    if (isLocked(folder))
        return false;
    if (!makeFolder(folder))
        return false;
    const QString file = preferencesFile();
    if (g_keepUnreadFile && QFileInfo::exists(file))
        return false;

    const QString idLine = idLineToWrite(p, g_damagedIdLine, [&file] {
        QStringList old;
        return readLines(file, old) ? lineAt(old, 1) : QString();
    });
    return writeWhole(file, preferenceBytes(p, idLine));
}

} // namespace settings::prefs
