#pragma once
// A run's journal of results: each recorded game is appended to a small file
// of this run's own beside the results file the moment it is recorded, so a
// kill before the results file takes it loses nothing; the next write of the
// results file by any copy of the program (or the next start) merges the
// journals that no running copy owns. Every merge into the results file,
// this run's own and a left journal's, first appends a mark to the journal
// naming the games it takes and the file's bytes after it, and flips the
// mark's last byte once the file holds them: a journal is never counted
// twice, whenever a kill comes.
//
// Line formats (LF-terminated; a line without its LF is torn and ignored):
//   G,<seq>,<code>,<appId>,<name>    one game, seq counting from 1 in a run
//   M,<before>,<through>,<sha1>,?    the results file is about to become the
//                                    bytes of that SHA-1 with the games up to
//                                    seq <through> (it held those up to
//                                    <before>); "?" becomes "+" once it does

#include <QByteArray>
#include <QList>
#include <QLockFile>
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
    // Before the results file becomes `bytes` holding the games up to
    // `through` (it held those up to `before`): the mark. False when it
    // could not be written; the file must then not be replaced.
    bool markMerging(qint64 before, qint64 through, const QByteArray &bytes);
    // The results file now holds the games up to the last mark's `through`:
    // flips the mark. A mark that cannot be flipped would let a later merge
    // take the file's next bytes for a replace that never happened and count
    // those games again, so the journal is then written again without them
    // (or goes, when it holds no other game). False when neither could be
    // written: the journal stays on the list of failing files, and the next
    // game, the next mark or the end of the run tries again first.
    bool markMerged();

    QString path() const { return path_; }

    // The journal files beside the results file at resultsPath.
    static QStringList journalsOf(const QString &resultsPath);
    // The games of a journal's bytes that the results file (now `current`)
    // does not hold yet, oldest first.
    static QList<Game> gamesToMerge(const QByteArray &journal, const QByteArray &current);

private:
    bool start();
    // Settles a mark that could not be flipped (markMerged); true once no
    // mark on disk is left unsettled. Called with the mutex held.
    bool settleMark();

    QString resultsPath_;
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    // The window's thread adds games while the results writer marks merges.
    QMutex mutex_;
    bool started_ = false;
    qint64 lastAdded_ = 0;
    qint64 merged_ = 0;        // games up to this seq are in the results file
    qint64 markThrough_ = 0;   // the last mark's through
    qint64 markStatusAt_ = -1; // offset of the last mark's "?"
    bool markOwed_ = false;    // the results file took the last mark's games, its "?" is not flipped yet
};

} // namespace records
