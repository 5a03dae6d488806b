#pragma once
// The application object's data-file operations: the custom-boards file and
// the results file under the Preferences folder, and the game-record files
// under the Documents folder. The application object owns one DataFiles and
// forwards its own operations of the same names to it; the game model and
// the main window hand in the tables and dictionaries they own.
//
// Readers catch their errors and show their fixed box ("ERROR App Open",
// "ERROR Record Open"); writers throw NilObjectException to their caller, as
// the unhandled-error report expects of a failed data-file write. A file that
// could not be read whole is never overwritten by what was read of it.

#include "records/boards_file.h"
#include "records/results.h"

#include <QString>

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
    // read of this run failed.
    bool MP_OriginalBoardWrite(const BoardDictionary *dict);
    bool MP_OriginalBoardWrite(const std::optional<BoardDictionary> &dict)
    {
        return MP_OriginalBoardWrite(dict ? &*dict : nullptr);
    }

    // Replaces the table's rows with the file's (when the file has any line).
    void MP_SeisekiRead(SeisekiTable &table);
    // Rewrites the results file from table. `modelReady` false (the game
    // model has no custom-board dictionary yet) only makes the folders.
    // Returns false when it was left alone because the read of this run failed.
    bool MP_SeisekiWrite(const SeisekiTable &table, bool modelReady = true);

    // Stores one finished 8x8 game as the saving setting (KifuKiroku) asks.
    void MP_KifuWrite(const QString &kifu, const QString &players);
    // Stores one finished 8x8 game: at mode 1 and above a line in the day's
    // text file, at mode 2 also a record in the WTHOR database. The line is
    // written first, so a failed database append leaves it in place.
    void MP_KifuWrite(const QString &kifu, const QString &players, int mode);
    // Makes the game-record folder when missing and reveals it.
    void MP_KifuFolderOpen();

    bool resultsReadWhole() const { return resultsReadWhole_; }

    // Adds one game's record to the database at path and raises its game
    // count, in one atomic rewrite; a file too short for its header is left
    // alone (NilObjectException).
    static void MP_KifuThorHenkan(const QString &kifu, const QString &path);

private:
    bool boardsReadWhole_ = true;
    bool resultsReadWhole_ = true;
};

// The writes of the main window's close, in this order: the preferences file
// (writePreferences), the custom-boards file and the results file. Each runs
// on its own: an error goes to the unhandled-error report and the next write
// still runs. A null results table means the game model is not there yet.
void writeAtClose(const std::function<void()> &writePreferences, DataFiles &files, const BoardDictionary *boards,
                  const SeisekiTable *results);

} // namespace records
