#pragma once
// The board-shape string, the one text form of a board everywhere: 100
// comma-terminated cell flags ("1" the cell belongs to the board), one space,
// then comma-terminated piece tokens (piece code digit, then the cell index),
// in ascending cell order. Also the table of the 50 built-in boards.

#include <QString>
#include <QVector>

#include <array>
#include <optional>

namespace game::boardShape {

constexpr int kBuiltInCount = 50;

// Name of built-in board 1..50 as the board list shows it; empty otherwise.
QString builtInName(int number);
// Board-shape string of built-in board 1..50; empty otherwise.
QString builtInString(int number);

struct Piece {
    int code; // 1 white, 2 black; as read: 0 empties the cell, 3..9 do nothing
    int cell; // 0..99
};

struct Shape {
    std::array<bool, 100> used{};
    QVector<Piece> pieces; // in the order the string lists them
};

// Reads a board-shape string as every client reads it: a cell belongs to the
// board when its flag is exactly "1" (missing or other flags leave it out);
// the text after the first space holds the piece tokens, empty ones skipped,
// each read as the number in its first byte (the piece code) and the number
// in the rest (the cell index), a missing number reading as 0; text after a
// second space is ignored. Refused (nullopt and, when `why` is given, a short
// English reason) is only what cannot be played: a token whose cell index is
// outside 0..99, and (unless `needCell` is false, as for the editor, which
// shows such a string as it is) a board without any cell.
std::optional<Shape> parse(const QString &text, QString *why = nullptr, bool needCell = true);

// Writes a board: flags of cells 0..99, the space, then the start pieces in
// ascending cell order. `piece[i]` is 0 for no piece, 1 white, 2 black; a
// piece on a cell outside the board is left out, as the editor does.
QString write(const std::array<bool, 100> &used, const std::array<int, 100> &piece);

} // namespace game::boardShape
