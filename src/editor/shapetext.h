#pragma once
// The editor's texts: a board-shape string read into editor cell states and
// written back from them, the board name rules of the save, and the exact
// bytes with which a shape is distributed to the lounge ("SPC").

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace editor {

// Editor cell states.
enum CellState : int { NoCell = 0, EmptyCell = 1, WhitePiece = 2, BlackPiece = 3 };
using CellStates = std::array<int, 100>;

// Reads a board-shape string as the game does (game::boardShape::parse), but keeps
// a board without any cell: a cell is on the board only when its flag is
// exactly "1"; each piece token sets its cell to the piece code plus 1. A
// cell index outside 0..99 gives nullopt, so nothing is painted from a
// broken string.
std::optional<CellStates> readShape(const QString &shape);

// Writes the states: 100 flags ("1," for states 1 to 3), a space, then a
// piece token per cell in state 2 ("1" and the index) or 3 ("2" and the
// index), in ascending cell order.
QString writeShape(const CellStates &states);

// Longest board name the save accepts, in UTF-8 bytes.
constexpr int kMaxNameBytes = 14;
bool nameTooLong(const QString &name);
// A control character in the name: it could end a lounge message or split
// a special-board record.
bool hasControlCharacters(const QString &name);
// Names are the same without regard to letter case.
bool sameName(const QString &a, const QString &b);

// The board record of a distribution: the name, EOT, the board-shape string,
// with every control character taken out of name and shape.
QString boardRecord(const QString &name, const QString &shape);
// The lounge data message that distributes a board: "SPC", STX, the record.
QString distributionMessage(const QString &name, const QString &shape);

} // namespace editor
