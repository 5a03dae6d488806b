#pragma once
// Program-wide state no window owns: the settings record, the lounge server
// list, the deferred message box, and date and time texts.

#include "core/preference.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace core::myGlobal {

// The one settings record; created by the application's open event.
// Throws NilObjectException when read before it exists.
Preference &Pref();
bool hasPref();
// Creates the record (fresh: 0 and empty everywhere), replacing any earlier one.
Preference &createPref();
// Releases the record (end of run, and between tests).
void releasePref();

// Server-list entries "label:host:port", appended only.
QStringList &g_ServerList();

// The deferred message box's one-shot timer. Its action shows a caution box
// with MsgText and MsgTextSub through the presenter.
class MsgPrintClass : public QTimer {
    Q_OBJECT
public:
    explicit MsgPrintClass(QObject *parent = nullptr);
    QString MsgText;
    QString MsgTextSub;
    // The timer's action; a test may call it to fire the box at once.
    void Event_Action();
};

// Schedules a caution box 500 ms later; a newer call within that time
// replaces the pending one.
void MG_MsgPrint(const QString &message, const QString &explanation);
// The pending (or spent) box's timer, or nullptr before the first call.
MsgPrintClass *g_MsgTimer();

QString MG_Time();
QString MG_Date(int mode);
QString MG_zeroset(int number);
QString MG_zeroset(const QString &text);

// Reveals a folder through the desktop; an empty path, or one that is not an
// existing folder, shows "フォルダが見つかりません".
void MG_FolderOpen(const QString &folder);
// Brings the file manager forward. The desktop's folder reveal already
// raises the window it opens, so there is nothing left to do here.
void MG_actv();

// Releases the module's globals: the record, the pending box and the server
// list's entries (end of run, and between tests).
void releaseAll();

} // namespace core::myGlobal
