#pragma once
// A run's journal of results: each recorded game is appended to a small file
// of this run's own beside the results file the moment it is recorded, so a
// kill before the results file takes it loses nothing; the next write of the
// results file by any copy of the program (or the next start) merges the
// journals that no running copy owns.
//
// Which of a journal's games the results file holds is written in the
// results file itself (heldIn, withHeld): its first line carries, after its
// six fields, the last game of each journal it took. The replace that counts
// games into the file is the one that says so, in one rename, so no kill,
// failed write or other copy can part the two; a journal may keep games the
// file took for as long as it likes, and nothing it holds is counted twice.
//
// Journal lines (LF-terminated; a line without its LF is torn and ignored):
//   G,<seq>,<code>,<appId>,<name>    one game, seq counting from 1 in a run
//   M,<before>,<through>,<sha1>,?|+  a merge's mark, as an earlier version
//                                    wrote it: the results file was about to
//                                    become the bytes of that SHA-1 with the
//                                    games up to seq <through>; "+" once it
//                                    had. Read still, never written.
// The results file's first line with what it holds of two journals:
//   R1,name,3,2,1,0,J:4242-0a1b2c3d-1:17,J:977-5e6f7a8b-1:2,
// Readers of the table take the first six fields of a line, so the entries
// change nothing they read.

#include <QByteArray>
#include <QList>
#include <QLockFile>
#include <QMap>
#include <QMutex>
#include <QString>

#include <memory>

namespace records {

class ResultsJournal {
public:
    struct Game {
        qint64 seq = 0;
        QString appId;
        QString name;
        int code = 0;
    };
    // What a results file holds of each journal: the journal's name (its
    // part between the results file's name and ".journal") -> the seq of the
    // last of its games the file took; the file holds every game of that
    // journal up to there, and none after.
    using Held = QMap<QString, qint64>;

    // The journal of this run for the results file at resultsPath; nothing
    // is made on disk until the first game.
    explicit ResultsJournal(const QString &resultsPath);
    // Removes the journal when every game in it is in the results file;
    // otherwise it stays for the next start.
    ~ResultsJournal();
    ResultsJournal(const ResultsJournal &) = delete;
    ResultsJournal &operator=(const ResultsJournal &) = delete;

    // Appends one game at once. False when it could not be written (no lock
    // of its own, a full disk): the game then lives in memory only.
    bool add(const Game &game);
    // The results file has just taken the games up to `through`, and says
    // so: a journal holding no other game starts again empty, so it stays a
    // few lines long however long the run. An empty start that cannot be
    // written changes nothing: the file's entry covers what stays.
    void merged(qint64 through);

    QString path() const { return path_; }
    QString name() const { return name_; }

    // The journal files beside the results file at resultsPath whose names
    // the results file can hold.
    static QStringList journalsOf(const QString &resultsPath);
    // A journal file's name, as Held keys it; empty for a file whose name
    // the results file could not hold (not one of the program's).
    static QString nameOf(const QString &journalPath, const QString &resultsPath);
    static QString pathOf(const QString &resultsPath, const QString &name);
    // The games of a journal's bytes that the results file does not hold
    // yet, oldest first: those after `held` (the file's entry for it), and
    // after what an earlier version's last mark says the file (now
    // `current`) took. *holds, when given, gets how far the file holds the
    // journal once it has them: every game the journal names.
    static QList<Game> gamesToMerge(const QByteArray &journal, const QByteArray &current, qint64 held = 0,
                                    qint64 *holds = nullptr);

    // What a results file's bytes hold of the journals: the entries of its
    // first line; an entry that does not read whole is skipped.
    static Held heldIn(const QByteArray &results);
    // A results file's bytes as resultsFileBytes writes them, with `held`
    // after the six fields of its first line. A file without rows holds no
    // game, so it gets no entry.
    static QByteArray withHeld(const QByteArray &rows, const Held &held);

private:
    bool start();

    QString name_;
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    // The window's thread adds games while the results writer merges them.
    QMutex mutex_;
    bool started_ = false;
    qint64 lastAdded_ = 0;
    qint64 merged_ = 0; // games up to this seq are in the results file
};

} // namespace records
