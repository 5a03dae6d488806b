#pragma once
// Builds board-shape strings for tests from a picture of the rows.

#include <QString>

namespace gametest {

// rows: ten rows of ten characters separated by "/", "#" a cell of the board.
inline QString shapeOf(const QString &rows, const QString &pieces)
{
    QString s;
    for (QChar ch : rows)
        if (ch != QLatin1Char('/'))
            s += ch == QLatin1Char('#') ? QStringLiteral("1,") : QStringLiteral("0,");
    return s + QLatin1Char(' ') + pieces;
}

// A board whose only cells are the given ones.
inline QString shapeWithCells(std::initializer_list<int> cells, const QString &pieces)
{
    QString rows(109, QLatin1Char('.'));
    for (int r = 1; r < 10; ++r)
        rows[r * 11 - 1] = QLatin1Char('/');
    for (int c : cells)
        rows[(c / 10) * 11 + c % 10] = QLatin1Char('#');
    return shapeOf(rows, pieces);
}

} // namespace gametest
