#pragma once
// A run's journal of results: each recorded game is appended to a small file
// of this run's own beside the results file the moment it is recorded, so a
// kill before the results file takes it loses nothing; the next write of the
// results file by any copy of the program (or the next start) merges the
// journals that no running copy owns.
//
// Which of a journal's games the results file holds is never written into
// the results file: its format has room for its rows only. The replace that
// counts games into the file says it in an extended attribute of the new
// file (kHeldAttribute, set before the rename), so no kill, failed write or
// other copy can part the two, and a journal may keep games the file took
// for as long as it likes. Where the file system keeps no attributes, the
// journals say it themselves, as before the attribute: a mark appended to
// each journal before the replace, naming the file's new bytes, and flipped
// once the file has them.
//
// Journal lines (LF-terminated; a line without its LF is torn and ignored):
//   G,<seq>,<code>,<appId>,<name>    one game, seq counting from 1 in a run
//   M,<before>,<through>,<sha1>,?|+  the results file is about to become the
//                                    bytes of that SHA-1, holding the games
//                                    up to seq <through> (it held those up to
//                                    <before>); "+" once it has
// The attribute's value, for two journals:
//   J:4242-0a1b2c3d-1:17,J:977-5e6f7a8b-1:2,
// A results file written by the version before the attribute carries the
// same entries after the six fields of its first line; they are read still,
// and go with the next write.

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

    // The results file's extended attribute that holds note(Held).
    static constexpr const char *kHeldAttribute = "user.quelvaronline.journals";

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
    // Where the results file cannot carry the attribute: before it becomes
    // the bytes of SHA-1 `sha1` (digestOf) holding this journal's games up
    // to `through`, the mark. False when it could not be written; the file
    // must then not be replaced.
    bool markMerging(qint64 through, const QByteArray &sha1);
    // The results file has just taken the games up to `through`. The mark
    // of that replace, when there is one, is flipped; one that cannot be is
    // said again, flipped, at the journal's end (a journal that may only
    // grow), or the journal is written again without those games, and until
    // one of these goes through the next game and the end of the run try
    // again first. A journal holding no other game starts again empty, so it
    // stays a few lines long however long the run; an empty start that
    // cannot be written changes nothing, as the file or the mark covers what
    // stays.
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

    // What merging a journal's bytes into the results file (now `current`,
    // which says it holds the journal up to `held`) takes.
    struct Merge {
        QList<Game> games; // those the file does not hold yet, oldest first
        qint64 taken = 0;  // the file holds the games up to here now
        qint64 holds = 0;  // and up to here once it has `games`: every game the journal names
        // `taken` rests only on the file's bytes being those an unflipped
        // last mark names: the file's next change takes that away, so it
        // must be written down first.
        bool onTheBytesOnly = false;
    };
    static Merge gamesToMerge(const QByteArray &journal, const QByteArray &current, qint64 held = 0);

    // The hex SHA-1 of a results file's bytes, as a mark names them.
    static QByteArray digestOf(const QByteArray &bytes);
    // For a journal whose owner is gone, taken under its lock; `lines` are
    // its bytes, and become what it holds after. Appends the mark of a
    // replace (games up to `through`, the file holding those up to `before`,
    // its new bytes of SHA-1 `sha1`) as a line of its own: a torn last line
    // goes first. The offset of the mark's last byte, or -1 when it could
    // not be written.
    static qint64 appendMark(const QString &journalPath, QByteArray &lines, qint64 before, qint64 through,
                             const QByteArray &sha1);
    // The replace of the mark whose last byte is at statusAt has happened:
    // the mark flipped, or said again flipped at the journal's end. False
    // when neither could be written.
    static bool settleMark(const QString &journalPath, qint64 statusAt, qint64 through, const QByteArray &sha1);

    // The attribute's value for `held`, and what a value says: its whole
    // entries; an entry that does not read whole is skipped.
    static QByteArray note(const Held &held);
    static Held heldInNote(const QByteArray &note);
    // What a results file of the version before the attribute says it holds
    // of the journals: the entries after the six fields of its first line.
    static Held heldOnFirstLine(const QByteArray &results);

private:
    bool start();
    // Settles a mark whose replace happened but which could not be flipped
    // (merged); true once none is left. Called with the mutex held.
    bool settleOwedMark();

    QString name_;
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    // The window's thread adds games while the results writer merges them.
    QMutex mutex_;
    bool started_ = false;
    qint64 lastAdded_ = 0;
    qint64 merged_ = 0;        // games up to this seq are in the results file
    qint64 markThrough_ = 0;   // the last mark's through
    qint64 markStatusAt_ = -1; // offset of the last mark's "?", while it is not flipped
    QByteArray markDigest_;    // the SHA-1 of the results file's bytes the last mark names
    bool markOwed_ = false;    // the file took the last mark's games; its "?" is not settled yet
};

} // namespace records
