#pragma once
// The game-record files: a text file per day with one Tab-separated line per
// game, and one WTHOR database ("wth_QVOkifu.wtb") with a 16-byte header and
// a 68-byte record per game, every integer little-endian.

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

namespace records {

// Square code of a square name: "a1".."h8" (any letter case) give
// 10 * row + column, anything else 0.
int MP_KifuThorNo(const QString &square);

// The players text: black's name, a Tab, white's name.
QString playersText(const QString &black, const QString &white);

// One line of the day's text file (without its line end): date and time as
// "yyyyMMdd<Tab>hh:mm:ss", Tab, players text, Tab, game-record string. A CR or
// LF in the players text or the string becomes a space.
QString kifuLine(const QString &dateTime, const QString &players, const QString &kifu);

// The file name of the text file of a day, from its eight-digit date.
QString kifuFileName(const QString &date8);

inline constexpr int kWthorHeaderSize = 16;
inline constexpr int kWthorRecordSize = 68;
inline constexpr int kWthorMoves = 60;

// The header of a new database created on `created` holding `games` records.
QByteArray wthorHeader(const QDate &created, std::uint32_t games);
// Black's discs at the end of the game the string holds, replayed from the
// standard start (a side with no legal move passes), with the empty squares
// counted for the side with more discs and shared on a draw: the score every
// reader of the layout takes from a record. A move that neither side may
// play ends the replay there.
int wthorBlackScore(const QString &kifu);
// The 68-byte record of one game: tournament and player numbers 0, black's
// score in both score bytes (the theoretical one at the header's depth 0 is
// the actual one), then one square code per two-byte slice of the
// game-record string (at most 60), zero-filled.
QByteArray wthorRecord(const QString &kifu);
// Where the next records of a database file of `size` bytes go: after its
// last whole record (the first `keep` bytes stay, a torn tail after them
// goes), and how many whole records those hold. An empty file (size 0) keeps
// nothing and starts with a new header. None when the file is too short to
// hold a header: such a file is no database and is never written to.
struct WthorTail {
    qint64 keep = 0;
    qint64 games = 0;
};
std::optional<WthorTail> wthorTail(qint64 size);

} // namespace records
