#pragma once
// The pending-move queue: moves of the opponent that arrived before the
// board could take them, kept as "turn,cell" entries. Anyone in the lounge
// can write a move message that passes the sender check, so the queue is
// bounded in size and in how far ahead an entry may lie.

#include <QStringList>

#include <optional>

namespace match {

inline constexpr int kMaxPendingMoves = 128;
// A real move is never more than two turns ahead of the board (the own move
// and a pass may still be in flight); anything later is noise.
inline constexpr int kMaxTurnsAhead = 2;

struct PendingMove {
    int turn = 0;
    int cell = 0;
};

// The entry text the queue stores.
QString pendingEntry(int turn, int cell);
// An entry read back; none for a malformed one.
std::optional<PendingMove> readPendingEntry(const QString &entry);

// Adds a move for `turn` while the board is at `currentTurn`. Dropped (false)
// when its turn is past or more than kMaxTurnsAhead ahead, when the same
// entry is already queued, or when the queue is full.
bool queuePendingMove(QStringList &queue, int turn, int cell, int currentTurn);

// Removes the entries that can never be played any more (malformed, or for
// a turn already past); the number removed.
qsizetype dropDeadPendingMoves(QStringList &queue, int currentTurn);
// The index of the first well-formed entry for `currentTurn`, if any: an
// entry for a later turn ahead of it does not hold it up.
std::optional<qsizetype> findPendingMove(const QStringList &queue, int currentTurn);

} // namespace match
