/*
 * Keeps the opponent's early moves in a QStringList of "turn,cell" texts. queuePendingMove admits
 * entries within a small window of turns. dropDeadPendingMoves prunes entries whose turn has
 * passed, and findPendingMove picks the entry for the board's current turn. All three read the
 * entries back through readPendingEntry, which range-checks them.
 */
#include "match/pending_moves.h"

#include "match/match_messages.h"

namespace match {

QString pendingEntry(int turn, int cell) { return QString::number(turn) + QLatin1Char(',') + QString::number(cell); }

std::optional<PendingMove> readPendingEntry(const QString &entry)
{
    const auto turn = turnNumber(entry.section(QLatin1Char(','), 0, 0));
    // section from index 1 keeps everything after the first comma, so "3,4,5" gives "4,5" as the
    // cell, which cellIndex rejects.
    const auto cell = cellIndex(entry.section(QLatin1Char(','), 1));
    if (!turn || !cell)
        return std::nullopt;
    return PendingMove{*turn, *cell};
}

bool queuePendingMove(QStringList &queue, int turn, int cell, int currentTurn)
{
    // Example: with currentTurn 10, turns 10, 11 and 12 are taken, while 9 and 13 are dropped.
    if (turn < currentTurn || turn > currentTurn + kMaxTurnsAhead || queue.size() >= kMaxPendingMoves)
        return false;
    const QString entry = pendingEntry(turn, cell);
    // Entries are built by pendingEntry from ints, so an exact text match finds any repeat of the
    // same turn and cell.
    if (queue.contains(entry))
        return false;
    queue.append(entry);
    return true;
}

qsizetype dropDeadPendingMoves(QStringList &queue, int currentTurn)
{
    return queue.removeIf([currentTurn](const QString &e) {
        const auto m = readPendingEntry(e);
        // Malformed entries are removed as well as past ones, so findPendingMove never has to skip
        // them twice.
        return !m || m->turn < currentTurn;
    });
}

std::optional<qsizetype> findPendingMove(const QStringList &queue, int currentTurn)
{
    for (qsizetype i = 0; i < queue.size(); ++i) {
        const auto m = readPendingEntry(queue[i]);
        if (m && m->turn == currentTurn)
            return i;
    }
    return std::nullopt;
}

} // namespace match
