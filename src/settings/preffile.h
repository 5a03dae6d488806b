#pragma once
// The preferences file "QuelvarOnline.pref" (sixteen lines, line 1 the
// scrambled ID) and the install-ID file "QVO" (one line, the installation's
// ID). The application object calls the reader once at start-up and the
// writer at the main window's close and after a registration.
//
// Both files hold the player's identity: folders are made 0700, files 0600,
// and every write replaces the file whole or not at all (core::fileWrite), so
// a crash or a full disk mid-write leaves the previous file whole.

#include "core/preference.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace settings::prefs {

enum class ReadResult {
    Ready, // every field of the record is set
    Quit,  // the settings folder is locked or cannot be written; the user
           // has been told and the program must quit (exit status 0)
};

// Fills the record from the preferences file, or gives it first-run values
// and new IDs; reads or creates the install-ID file (one whose first line is
// blank holds no ID and is made again; one that could not be written is
// tried again by the writer); brings the time limit and board colour into
// range. On Quit, calls quit (when given) after the message box has been
// answered.
// A line 1 that does not decode to a well-formed ID, or not from exactly
// that line, leaves AppID empty and tells the user (damagedIdMessage); the
// writer then puts that line back unchanged until a well-formed ID replaces
// it. A file that is there but cannot be read is kept as it is and never
// overwritten; the user hears so (unreadMessage) and runs on first-run
// values.
ReadResult MP_PrefRead(core::Preference &p, const std::function<void()> &quit = {});

// Rewrites the preferences file whole, and first the install-ID file when
// the start could not write it and it still holds no ID. Returns false when
// nothing was written (locked or missing folder, a file that cannot be made
// or written, which the user hears of once, or an existing file the reader
// could not read, which is never overwritten).
// An ID the scramble could not read back is not stored: line 1 keeps the
// value the file already held.
bool MP_PrefWrete(const core::Preference &p);

// What the reader and writer do in memory, once the file is read or before
// it is written:
// - the file's lines (CRLF read as LF, a CR inside a line as a space);
QStringList fileLines(const QByteArray &bytes);
// - steps 6 to 9 on a file that was read: the settings it holds, in range,
//   and its line 1; false, with AppID empty, when that line holds no
//   well-formed ID. TrueID and CPUID are left alone;
bool readPreferenceBytes(const QByteArray &bytes, core::Preference &p, QString &idLine);
// - the line 1 the writer stores: the damaged line while no well-formed ID
//   replaces it, the scrambled ID, or else lineOnFile() (the file's line 1);
QString idLineToWrite(const core::Preference &p, const QString &damagedIdLine,
                      const std::function<QString()> &lineOnFile);
// - the sixteen lines the writer stores with that line 1.
QByteArray preferenceBytes(const core::Preference &p, const QString &idLine);

// Where the files live, by the same rule the reader and writer use: the
// folder "pref" inside an item "pref" beside the application when there is
// one, else inside "QuelvarOnline" in the Preferences folder.
QString settingsParent();
QString settingsFolder();
QString preferencesFile();
// "QVO" in the Preferences folder, or in Documents when that one cannot be
// written.
QString installIdFile();

// The message lines shown before quitting.
QString lockedMessage();
QString unwritableMessage();
// The notice about a line 1 that holds no readable ID.
QString damagedIdMessage();
// The notice about a settings file that is there but cannot be read.
QString unreadMessage(const QString &file);

// The twelve-character cut of line 6, counted in characters, not bytes.
QString cutName(const QString &name);
// The leading decimal number of a line; 0 when it has none.
int leadingNumber(const QString &line);

} // namespace settings::prefs
