/*
 * Converts between board-shape strings and the editor's 100 cell states, checks board names, and
 * builds the lounge distribution message. readShape reads through game::boardShape::parse and
 * writeShape writes through game::boardShape::write. distributionMessage wraps boardRecord, which
 * strips control characters from both name and shape.
 */
#include "editor/shapetext.h"

#include "core/control_chars.h"
#include "game/boardshape.h"

namespace editor {

std::optional<CellStates> readShape(const QString &shape)
{
    // With needCell false, a string without any "1" flag still loads, as all NoCell plus its
    // pieces.
    const std::optional<game::boardShape::Shape> read = game::boardShape::parse(shape, nullptr, false);
    if (!read)
        return std::nullopt;
    CellStates states{};
    for (int i = 0; i < 100; ++i)
        states[i] = read->used[i] ? EmptyCell : NoCell;
    // Later tokens win; a code beyond 2 gives a state that draws nothing.
    for (const game::boardShape::Piece &p : read->pieces)
        states[p.cell] = p.code + 1;
    return states;
}

QString writeShape(const CellStates &states)
{
    std::array<bool, 100> used{};
    std::array<int, 100> piece{};
    for (int i = 0; i < 100; ++i) {
        const int s = states[i];
        used[i] = s == EmptyCell || s == WhitePiece || s == BlackPiece;
        // State 2 writes piece 1 and state 3 writes piece 2. Any value outside 1..3 counts as no
        // cell.
        piece[i] = s == WhitePiece ? 1 : s == BlackPiece ? 2 : 0;
    }
    return game::boardShape::write(used, piece);
}

// The limit counts UTF-8 bytes, not characters: five kana take 15 bytes, which is too long.
bool nameTooLong(const QString &name) { return name.toUtf8().size() > kMaxNameBytes; }

bool hasControlCharacters(const QString &name) { return core::controlChars::containsControl(name); }

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString boardRecord(const QString &name, const QString &shape)
{
    return core::controlChars::withoutControl(name) + QChar(4) + core::controlChars::withoutControl(shape);
}

QString distributionMessage(const QString &name, const QString &shape)
{
    return QStringLiteral("SPC") + QChar(2) + boardRecord(name, shape);
}

} // namespace editor
