#include "game/boardshape.h"

#include <QStringList>
#include <QStringView>

#include <algorithm>

namespace game::boardShape {

namespace {

// The leading decimal number of a text, as boards from other clients are
// read: leading blanks skipped, an optional sign, digits up to the first
// other byte; no digits reads as 0. Only whether the value lies in 0..99
// matters, so the digits are not summed beyond that.
int leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    int value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        value = std::min(value * 10 + (text[i].unicode() - '0'), 1000);
    return negative ? -value : value;
}

} // namespace

std::optional<Shape> parse(const QString &text, QString *why, bool needCell)
{
    auto fail = [why](const char *reason) -> std::optional<Shape> {
        if (why)
            *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    // Peers and the ranking service send boards written by other clients, so
    // the reading is lenient wherever the board can still be played: missing
    // or odd flags leave cells out, text after a second space is ignored, and
    // piece codes other than 1 and 2 are handed on as they are (0 empties the
    // cell, 3 to 9 do nothing).
    // Views, not copies: a board comes with every special-board list and
    // every match's terms, and a hundred small strings per reading add up.
    const QList<QStringView> parts = QStringView(text).split(u' ');
    const QList<QStringView> flags = parts[0].split(u',');
    Shape shape;
    bool anyCell = false;
    for (int i = 0; i < 100 && i < flags.size(); ++i) {
        if (flags[i] == QLatin1String("1"))
            shape.used[i] = anyCell = true;
    }
    if (needCell && !anyCell)
        return fail("the board has no cell");

    if (parts.size() < 2)
        return shape;
    for (const QStringView token : parts[1].split(u',', Qt::SkipEmptyParts)) {
        const int code = leadingNumber(token.left(1));
        const int cell = leadingNumber(token.mid(1));
        // A cell index outside the grid names no cell: nothing sound can be
        // laid, so the whole board is refused rather than half of it.
        if (cell < 0 || cell > 99)
            return fail("a piece token names a cell outside 0..99");
        shape.pieces.append({code, cell});
    }
    return shape;
}

QString write(const std::array<bool, 100> &used, const std::array<int, 100> &piece)
{
    QString s;
    s.reserve(260);
    for (int i = 0; i < 100; ++i)
        s += used[i] ? QStringLiteral("1,") : QStringLiteral("0,");
    s += QLatin1Char(' ');
    for (int i = 0; i < 100; ++i) {
        if (!used[i] || (piece[i] != 1 && piece[i] != 2))
            continue;
        s += QString::number(piece[i]) + QString::number(i) + QLatin1Char(',');
    }
    return s;
}

} // namespace game::boardShape
