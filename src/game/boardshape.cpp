#include "game/boardshape.h"

namespace boardShape {

std::optional<Shape> parse(const QString &text, QString *why)
{
    auto fail = [why](const char *reason) -> std::optional<Shape> {
        if (why)
            *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space < 0)
        return fail("no space between the cells and the pieces");
    const QString cells = text.left(space);
    const QString pieces = text.mid(space + 1);

    Shape shape;
    if (cells.size() != 200)
        return fail("the cells part is not 100 comma-terminated flags");
    for (int i = 0; i < 100; ++i) {
        const QChar flag = cells[2 * i];
        if (cells[2 * i + 1] != QLatin1Char(','))
            return fail("a cell flag is not followed by a comma");
        if (flag == QLatin1Char('1'))
            shape.used[i] = true;
        else if (flag != QLatin1Char('0'))
            return fail("a cell flag is neither 0 nor 1");
    }

    if (pieces.isEmpty())
        return shape;
    if (!pieces.endsWith(QLatin1Char(',')))
        return fail("the last piece token is not comma-terminated");
    const QStringList tokens = pieces.left(pieces.size() - 1).split(QLatin1Char(','));
    for (const QString &t : tokens) {
        if (t.size() < 2 || t.size() > 3)
            return fail("a piece token is not a piece code and a cell index 0..99");
        for (QChar ch : t)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return fail("a piece token holds a byte that is not a digit");
        const int code = t[0].digitValue();
        if (code != 1 && code != 2)
            return fail("a piece code is neither 1 nor 2");
        const int cell = t.mid(1).toInt();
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

} // namespace boardShape
