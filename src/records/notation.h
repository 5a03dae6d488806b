#pragma once
// The game-record string of a game on the standard 8x8 board: the moves as
// square names ("a1".."h8") run together, the whole game turned by the first
// board symmetry that makes the first move read "f5", so that games which are
// the same up to symmetry give the same text.

#include <QList>
#include <QString>

namespace records {

// "a1".."h8" for the cells 11..88 with column 1..8; the empty text otherwise.
QString MP_KifuNoHenkan(int cell);
// The name of the cell mirrored left to right ("a1" <-> "h1"); empty as above.
QString MP_KifuNoHenkanReverse(int cell);

// The game-record string of a move record (cell indexes, passes left out);
// the empty text when there is no move or no symmetry turns the first move
// into "f5".
QString MP_GetKifu(const QList<int> &record);

} // namespace records
