#pragma once
// The lounge's room list, built from the member table: one row for every
// member whose published board number is 1 to 99, its colours, and the
// random choice of a waiting room for the play-anyone button. Free of
// widgets so the rules can be checked alone; the main window puts the rows
// into its list box.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace match {

// Ten text columns of one member: member ID, name, colour text, board
// number, play state, opponent name, session ID, hide flag, time limit,
// time-limit mode.
using MemberColumns = std::array<QString, 10>;

// Eight columns: name, board name, member ID, play state, colour text,
// opponent name, session ID, time-limit text.
using RoomRow = std::array<QString, 8>;

struct RoomList {
    QList<RoomRow> rows;
    // Whether the play-anyone button ends enabled; unset when the table had
    // no member at all (the button is then left as it was).
    std::optional<bool> playAnyone;
};

// Rebuilds the room list. `boardNames` are the names of boards 1 to 50 in
// number order; `ownPlayState` is this client's play state.
RoomList buildRoomList(const QList<MemberColumns> &members, const QStringList &boardNames, int ownPlayState);

// "総" or "手", the limit as published, "秒".
QString timeLimitText(const QString &limit, const QString &mode);

// Background of a row by its play-state column; the separator line's colour.
QColor rowBackground(const QString &playState);
inline QColor rowSeparator() { return QColor(200, 200, 200); }
// The name's colour from a nine-digit colour text; bad parts read 0.
QColor nameColour(const QString &colourText);

// The member-table row of a randomly chosen waiting room, then its room-list
// row; -1 when there is none. `draw(lo, hi)` gives an integer in [lo, hi].
int randomWaitingRoom(const QList<MemberColumns> &members, const QList<RoomRow> &rooms,
                      const std::function<int(int, int)> &draw);

// Caption of the create-room toggle for the room-list selection (-1 none);
// empty when the caption must stay as it is.
QString roomButtonCaption(const QList<RoomRow> &rooms, int selected, int ownPlayState);

} // namespace match
