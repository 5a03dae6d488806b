#pragma once
// Which boards of a special-board list may enter the game model. The list
// comes from the ranking service or from any lounge member (records at
// Chr(5), each a name, Chr(4) and a board-shape string), so every record is
// checked before it can reach the board choice.

#include <QMap>
#include <QPair>
#include <QString>

namespace game::specialBoards {

inline constexpr int kMaxBoards = 200;
inline constexpr int kMaxNameBytes = 14;

using Dictionary = QMap<QString, QString>;

// A name that may stand in the board choice: not empty, at most 14 UTF-8
// bytes, no control characters, not the choice list's separator "-".
bool acceptableName(const QString &name);

// The list part of a special-board text: the field after the first STX of a
// lounge "SPC" message or of the ranking service's "SPC" reply; empty when
// the text has no STX.
QString listOf(const QString &text);

// The records of `list` that may be added, joined again as a list: the name
// is acceptable and no built-in or custom board's, the shape parses, and
// the special boards stay at most kMaxBoards (a name already there is a
// replacement and does not count). Later records of one name win.
QString acceptedList(const QString &list, const Dictionary *special, const Dictionary *custom);

} // namespace game::specialBoards
