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

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class QFile;
class QObject;

namespace records {

class ResultsJournal;

class DataFiles {
public:
    // Where the files lie. They always stay under the user's Preferences and
    // Documents folders, wherever the preferences file is kept.
    static QString boardsFilePath();
    static QString resultsFilePath();
    static QString kifuFolderPath();
    static QString wthorFilePath();
    static QString kifuLockPath();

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
    // Keeps one game the game model has counted into its table (an ID that
    // cannot be stored is refused, false): appends it at once to this run's
    // journal beside the results file (ResultsJournal), so a kill from here
    // on loses it not, and starts writing the games kept so far on the
    // results writer's thread. A write running already is left to finish;
    // its end, back on this thread, starts the next round with the games
    // kept meanwhile. A journal that cannot be written tells the user about
    // the results file now, with the other files of this moment.
    bool recordResult(const QString &appId, const QString &name, int code);
    // Waits for the results writer's running write, then writes on this
    // thread what still waits, unless that write has just failed: one wait
    // for the lock per call, shortened when no one is at the screen (a quit
    // by signal). True when no game waits; false while one is not on disk
    // (the user has been told once), or when the file could not be read
    // whole at the start, so it is never written this run.
    bool MP_SeisekiWrite();
    bool resultsPending() const { return !pendingResults_.isEmpty(); }
    // A write on the results writer's thread is running.
    bool resultsWriting() const { return resultsWrite_.valid(); }

    // Stores one finished 8x8 game as the saving setting (KifuKiroku) asks.
    void MP_KifuWrite(const QString &kifu, const QString &players);
    // Stores one finished 8x8 game: at mode 1 and above a line in the day's
    // text file, at mode 2 also a record in the WTHOR database. Each file is
    // written on its own; what one could not take waits for the next game
    // or the close (writePendingKifu), ahead of what comes later.
    void MP_KifuWrite(const QString &kifu, const QString &players, int mode);
    // Writes the game records still waiting, under the lock file beside them
    // (kifuLockPath) that every copy of the program on this home takes for
    // them: the size of each file and the database's count are read under
    // it. True when none is left.
    bool writePendingKifu();
    bool kifuPending() const { return !pendingLines_.isEmpty() || !pendingWthor_.isEmpty(); }
    // Makes the game-record folder when missing and reveals it.
    void MP_KifuFolderOpen();

    bool resultsReadWhole() const { return resultsReadWhole_; }

    enum class WthorWrite { Written, Failed, NotDatabase };
    // Adds the games' records at the end of the database at path, then sets
    // its game count in place: the records already in it are never written
    // again, so a game costs the same whatever the database's size. A torn
    // tail (less than a record) is dropped first and the count always
    // follows the size, so the state a crash leaves between the two steps
    // (records the count does not cover yet) is mended by the next write;
    // with no games it only mends. Failed with the file as it was when the
    // records cannot be written; NotDatabase, untouched, when the file is
    // shorter than its header; Written once the records are in, even when
    // the count could not be set (countSet false then). Copies of the program
    // sharing the file call it under kifuLockPath's lock only.
    static WthorWrite MP_KifuThorHenkan(const QStringList &kifus, const QString &path, bool *countSet = nullptr);

    // The games one write of the results file adds to it: it takes the lock
    // file beside it (a wait of kLockWaitMs at most, cut short once *hurry
    // is set; a lock left by a killed copy is taken over), merges the
    // journals no running copy owns, reads the file as it is now, counts the
    // games into that as the game model counts them (recordGame) and
    // replaces the file whole, so copies of the program sharing it lose no
    // result. With a journal, the games are its seq-numbered ones, oldest
    // first. The file takes its rows only; which journal games it holds goes
    // with the replace beside its bytes (ResultsJournal). False, with the
    // file as it was, when the lock, the read or the write failed. Safe off
    // the window's thread.
    struct RecordedGame {
        QString appId;
        QString name;
        int code = 0;
        qint64 seq = 0; // counts from 1 in a run
    };
    // How long a write waits for another copy of the program to let go of a
    // shared file. Bounded, so that a close ends in time.
    static constexpr int kLockWaitMs = 1500;
    static bool addResultsToFile(const QString &path, const QList<RecordedGame> &games,
                                 ResultsJournal *journal = nullptr, const std::atomic<bool> *hurry = nullptr);

    DataFiles();
    ~DataFiles();
    DataFiles(const DataFiles &) = delete;
    DataFiles &operator=(const DataFiles &) = delete;

private:
    void startResultsWrite();
    // A quit by signal has begun: every wait for another copy's lock, the
    // results writer's running one too, is cut short from now on.
    void noteQuit();
    void endResultsWrite(quint64 id);

    bool boardsReadWhole_ = true;
    bool resultsReadWhole_ = true;
    std::unique_ptr<ResultsJournal> journal_;
    std::atomic<bool> hurry_{false};
    qint64 lastResultSeq_ = 0;
    // This run's games not yet in the results file, oldest first; the first
    // resultsInFlight_ of them are the running write's.
    QList<RecordedGame> pendingResults_;
    qsizetype resultsInFlight_ = 0;
    quint64 resultsWriteId_ = 0;
    std::future<bool> resultsWrite_;
    // Receives the writer's end on the window's thread.
    std::unique_ptr<QObject> resultsReceiver_;
    // The game count of the database could not be set after its records went in.
    bool wthorCountStale_ = false;
    // Text lines not yet in their day's file (path -> lines, in order) and
    // database games not yet in the database.
    QMap<QString, QByteArray> pendingLines_;
    QStringList pendingWthor_;
};

// The writes of the main window's close, in this order: the preferences file
// (writePreferences), the custom-boards file, the results file and the game
// records still waiting. Each runs on its own: an error goes to the
// unhandled-error report and the next write still runs. The results write
// waits for the results writer's thread first. False when a result or a
// game record is still not on disk.
bool writeAtClose(const std::function<void()> &writePreferences, DataFiles &files, const BoardDictionary *boards);

} // namespace records
