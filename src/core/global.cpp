/*
 * Holds the run's settings record, the server list and the deferred caution box as file-scope
 * globals behind accessor functions. Pref throws until createPref has run, and releasePref or
 * releaseAll empties it again. MG_MsgPrint puts each message on a fresh single-shot timer and
 * retires any pending one with deleteLater, so only the last message given within 500 ms is shown.
 * The date and time helpers pad numbers to two digits through MG_zeroset and read the clock seam
 * once per call.
 */
#include "core/global.h"

#include "core/errors.h"
#include "core/seams.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace core::myGlobal {

namespace {
std::unique_ptr<Preference> g_pref;
QStringList g_servers;
// Parentless and released through deleteLater: a replaced timer may be the
// one whose action is running (a call made while its box is on screen).
QPointer<MsgPrintClass> g_msgTimer;
} // namespace

Preference &Pref()
{
    if (!g_pref)
        throw core::errors::NilObjectException("settings record not created");
    return *g_pref;
}

bool hasPref() { return static_cast<bool>(g_pref); }

Preference &createPref()
{
    g_pref = std::make_unique<Preference>();
    return *g_pref;
}

void releasePref() { g_pref.reset(); }

QStringList &g_ServerList() { return g_servers; }

MsgPrintClass::MsgPrintClass(QObject *parent) : QTimer(parent)
{
    connect(this, &QTimer::timeout, this, [this] { core::errors::guard([this] { Event_Action(); }); });
}

void MsgPrintClass::Event_Action()
{
    // Stopping first keeps a timer that is still running, as when a test calls this directly, from
    // showing the box a second time.
    stop();
    core::seams::Box box;
    box.icon = core::seams::BoxIcon::Caution;
    box.message = MsgText;
    box.explanation = MsgTextSub;
    core::seams::presenter().show(nullptr, box);
}

void MG_MsgPrint(const QString &message, const QString &explanation)
{
    if (g_msgTimer) {
        g_msgTimer->stop();
        g_msgTimer->deleteLater();
    }
    auto *t = new MsgPrintClass();
    g_msgTimer = t;
    t->MsgText = message;
    t->MsgTextSub = explanation;
    t->setSingleShot(true);
    t->start(500);
}

MsgPrintClass *g_MsgTimer() { return g_msgTimer.data(); }

QString MG_zeroset(int number) { return MG_zeroset(QString::number(number)); }

// A one-digit number such as "5" becomes "05"; "12" and "2024" come back as given.
QString MG_zeroset(const QString &text)
{
    // One byte, not one character: a single Japanese character stays as it is.
    if (text.toUtf8().size() == 1)
        return QStringLiteral("0") + text;
    return text;
}

namespace {
QString hms(const QTime &t)
{
    return MG_zeroset(t.hour()) + QLatin1Char(':') + MG_zeroset(t.minute()) + QLatin1Char(':') + MG_zeroset(t.second());
}
// The year keeps all its digits, so 7 March 2024 gives "20240307".
QString ymd(const QDate &d) { return MG_zeroset(d.year()) + MG_zeroset(d.month()) + MG_zeroset(d.day()); }
} // namespace

QString MG_Time() { return hms(core::seams::clock().now().time()); }

QString MG_Date(int mode)
{
    // One reading of the clock, so a time just before midnight stays consistent.
    const QDateTime now = core::seams::clock().now();
    switch (mode) {
    case 0: return ymd(now.date()) + QLatin1Char('\t') + hms(now.time());
    case 1: return ymd(now.date());
    case 2: return hms(now.time());
    default: return QString();
    }
}

void MG_FolderOpen(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        core::seams::Box box;
        box.message = QStringLiteral("フォルダが見つかりません");
        core::seams::presenter().show(nullptr, box);
        return;
    }
    if (core::seams::services().desktop->revealFolder(QDir(folder).absolutePath()))
        MG_actv();
}

void MG_actv() {}

void releaseAll()
{
    releasePref();
    if (g_msgTimer) {
        g_msgTimer->stop();
        // Deleted at once here rather than through deleteLater, and the QPointer then reads null.
        delete g_msgTimer.data();
    }
    g_servers.clear();
}

} // namespace core::myGlobal
