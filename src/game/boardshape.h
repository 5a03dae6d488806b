#pragma once
// The board-shape string, the one text form of a board everywhere: 100
// comma-terminated cell flags ("1" the cell belongs to the board), one space,
// then comma-terminated piece tokens (piece code digit, then the cell index),
// in ascending cell order. Also the table of the 50 built-in boards.

#include <QString>
#include <QVector>

#include <array>
#include <optional>

namespace boardShape {

constexpr int kBuiltInCount = 50;

// Name of built-in board 1..50 as the board list shows it; empty otherwise.
QString builtInName(int number);
// Board-shape string of built-in board 1..50; empty otherwise.
QString builtInString(int number);

struct Piece {
    int code; // 1 white, 2 black
    int cell; // 0..99
};

struct Shape {
    std::array<bool, 100> used{};
    QVector<Piece> pieces; // in the order the string lists them
};

// Reads a board-shape string. A text that is not a well-formed board (wrong
// number of flags, a flag other than 0 or 1, a token that is not a piece code
// 1 or 2 followed by a cell index 0..99, a missing space) gives nullopt and,
// when `why` is given, a short English reason.
std::optional<Shape> parse(const QString &text, QString *why = nullptr);

// Writes a board: flags of cells 0..99, the space, then the start pieces in
// ascending cell order. `piece[i]` is 0 for no piece, 1 white, 2 black; a
// piece on a cell outside the board is left out, as the editor does.
QString write(const std::array<bool, 100> &used, const std::array<int, 100> &piece);

} // namespace boardShape
