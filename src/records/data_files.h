#pragma once
// The application object's data-file operations: the custom-boards file and
// the results file under the Preferences folder, and the game-record files
// under the Documents folder. The application object owns one DataFiles and
// forwards its own operations of the same names to it; the game model and
// the main window hand in the tables and dictionaries they own.
//
// Readers catch their errors and show their fixed box ("ERROR App Open",
// "ERROR Record Open"). A file that could not be read whole is never
// overwritten by what was read of it, and the box of its read names it and
// says that nothing goes into it this run. A write that fails leaves the old
// file as it was and tells the user once per file (core::fileWrite); what it
// could not store stays in memory for the next write: the tables and the
// dictionary are written whole each time, and the game records wait here.

#include "records/boards_file.h"
#include "records/results.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFile;

namespace records {

class DataFiles {
public:
    // Where the files lie. They always stay under the user's Preferences and
    // Documents folders, wherever the preferences file is kept.
    static QString boardsFilePath();
    static QString resultsFilePath();
    static QString kifuFolderPath();
    static QString wthorFilePath();

    // Stores the custom boards of the file into dict (nothing when dict is
    // null). A missing file reads as no boards.
    void MP_OriginalBoardRead(BoardDictionary *dict);
    void MP_OriginalBoardRead(std::optional<BoardDictionary> &dict) { MP_OriginalBoardRead(dict ? &*dict : nullptr); }
    // Rewrites the custom-boards file from dict; with a null dict the file
    // keeps its content. Returns false when it was left alone because the
    // read of this run failed, or could not be written.
    bool MP_OriginalBoardWrite(const BoardDictionary *dict);
    bool MP_OriginalBoardWrite(const std::optional<BoardDictionary> &dict)
    {
        return MP_OriginalBoardWrite(dict ? &*dict : nullptr);
    }

    // Replaces the table's rows with the file's (when the file has any line).
    void MP_SeisekiRead(SeisekiTable &table);
    // Rewrites the results file from table. `modelReady` false (the game
    // model has no custom-board dictionary yet) only makes the folders.
    // Returns false when it was left alone because the read of this run
    // failed, or could not be written.
    bool MP_SeisekiWrite(const SeisekiTable &table, bool modelReady = true);

    // Stores one finished 8x8 game as the saving setting (KifuKiroku) asks.
    void MP_KifuWrite(const QString &kifu, const QString &players);
    // Stores one finished 8x8 game: at mode 1 and above a line in the day's
    // text file, at mode 2 also a record in the WTHOR database. Each file is
    // written on its own; what one could not take waits for the next game
    // or the close (writePendingKifu), ahead of what comes later.
    void MP_KifuWrite(const QString &kifu, const QString &players, int mode);
    // Writes the game records still waiting; true when none is left.
    bool writePendingKifu();
    bool kifuPending() const { return !pendingLines_.isEmpty() || !pendingWthor_.isEmpty(); }
    // Makes the game-record folder when missing and reveals it.
    void MP_KifuFolderOpen();

    bool resultsReadWhole() const { return resultsReadWhole_; }

    // Adds the games' records to the database at path and sets its game
    // count, in one atomic rewrite. False, with the file as it was, when it
    // cannot be read whole, is too short for its header, or cannot be written.
    static bool MP_KifuThorHenkan(const QStringList &kifus, const QString &path);

private:
    bool boardsReadWhole_ = true;
    bool resultsReadWhole_ = true;
    // Text lines not yet in their day's file (path -> lines, in order) and
    // database games not yet in the database.
    QMap<QString, QByteArray> pendingLines_;
    QStringList pendingWthor_;
};

// The writes of the main window's close, in this order: the preferences file
// (writePreferences), the custom-boards file, the results file and the game
// records still waiting. Each runs on its own: an error goes to the
// unhandled-error report and the next write still runs. A null results table
// means the game model is not there yet.
void writeAtClose(const std::function<void()> &writePreferences, DataFiles &files, const BoardDictionary *boards,
                  const SeisekiTable *results);

} // namespace records
