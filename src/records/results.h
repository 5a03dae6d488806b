#pragma once
// Results per opponent: the table the game model keeps, the recording of one
// finished online match, the rows of the match-record list with their win
// rates, and the text of the results file.

#include <QByteArray>
#include <QList>
#include <QString>

#include <QStringList>

#include <array>
#include <functional>

class QTreeWidget;

namespace records {

// The results table: one row per opponent, in the order they were first
// recorded, of seven text cells (the game model's p_Seiseki). Rows are never
// removed or reordered. Every cell is text, as in the file; counters are read
// as numbers only where a number is needed.
using SeisekiTable = QList<QStringList>;
namespace SeisekiColumn {
enum { AppID = 0, Name, Games, Wins, Losses, Draws, Spare, Count };
}
// A new row: the seven cells, missing ones empty.
QStringList seisekiRow(const QStringList &cells);

// Game result code, from this client's side.
enum GameResult { Won = 0, Lost = 1, Drawn = 2 };

// What recording one game did to the table.
enum class RecordOutcome {
    Updated, // an existing row changed
    Added,   // a new row
    Refused, // the ID cannot be stored in the file; nothing changed
};

// An opponent ID that would add fields or lines to the results file.
bool isStorableAppID(const QString &appId);

// Counts one game against appId under name into the table (no file, no
// list); *row, when given, gets the index of the row it counted into.
RecordOutcome recordGame(SeisekiTable &table, const QString &appId, const QString &name, int code,
                         qsizetype *row = nullptr);

// The game model's recording of a finished match: counts the game, refreshes
// the list's row of it, and hands the game to the file writer after every
// recorded game. Any error, and an ID that cannot be stored, shows
// "Error <成績保存>" at once and ends it there; what the table took before
// the error stays. A file that cannot be written is the file writer's to
// tell (once); it keeps the game for the next write.
void MP_SeisekiWrite(SeisekiTable &table, const QString &appId, const QString &name, int code,
                     const std::function<void(qsizetype row)> &refreshRow, const std::function<void()> &writeFile);

// The win rate text of a row: wins / (wins + losses + draws), rounded, then
// "%"; "0%" when there is nothing to divide by.
QString winRate(const QStringList &row);

// A row of the match-record list. `blank` rows (no AppID) show nothing.
struct SeisekiListRow {
    bool blank = false;
    std::array<QString, 6> cells; // name, games, wins, losses, draws, rate
    bool operator==(const SeisekiListRow &) const = default;
};
QList<SeisekiListRow> listRows(const SeisekiTable &table);

// Refills a six-column list from the table: row i shows table row i, the
// counters and rate right-aligned; painted once, after all rows are in.
void MP_SeisekiPrint(QTreeWidget *list, const SeisekiTable &table);
// Shows table row `row` in the list after one recorded game: its item is
// refilled, or added when the row is the next one; a list that does not
// match the table this way is refilled whole. A list of tens of thousands of
// opponents is not rebuilt for one game.
void MP_SeisekiPrintRow(QTreeWidget *list, const SeisekiTable &table, qsizetype row);

// The results file's text: one line per row, columns 0..5 each followed by
// ",". Names are stored so they cannot add fields or lines.
QByteArray resultsFileBytes(const SeisekiTable &table);
// The table a results file's bytes hold; an empty file gives no rows.
SeisekiTable parseResultsFile(const QByteArray &bytes);

} // namespace records
