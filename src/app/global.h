#pragma once
// Program-wide state no window owns: the settings record, the lounge server
// list, the deferred message box, and date and time texts.

#include "settings/preference.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace myGlobal {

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

// Schedules a caution box 500 ms later; a newer call within that time
// replaces the pending one.
void MG_MsgPrint(const QString &message, const QString &explanation);

QString MG_Time();
QString MG_Date(int mode);
QString MG_zeroset(int number);
QString MG_zeroset(const QString &text);

// Reveals a folder through the desktop; an empty path shows "フォルダが見つかりません".
void MG_FolderOpen(const QString &folder);

} // namespace myGlobal
