#pragma once
// The custom-boards file: one line per custom board, its name, a Tab, then
// its board-shape string, in the dictionary's enumeration order.

#include <QByteArray>
#include <QMap>
#include <QString>

namespace records {

// Board name -> board-shape string: the game model's custom-board dictionary.
using BoardDictionary = QMap<QString, QString>;

// Stores every line of a custom-boards file into dict; a later line with a
// name already stored replaces its value. Nothing is removed.
void parseBoardsFile(const QByteArray &bytes, BoardDictionary &dict);
// The file's bytes for dict, in enumeration order.
QByteArray boardsFileBytes(const BoardDictionary &dict);

} // namespace records
