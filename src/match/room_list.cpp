/*
 * Turns the lounge's member columns into room-list rows and computes the helpers the room view
 * uses: the time-limit text, row and name colours, a random pick among waiting rooms, and the room
 * button caption. Member tables end at the first row whose column 0 is empty. Board numbers are
 * read leniently and only 1..kMaxBoard count.
 */
#include "match/room_list.h"

#include "core/play_state.h"
#include "match/match_messages.h"

namespace match {

RoomList buildRoomList(const QList<MemberColumns> &members, const QStringList &boardNames, int ownPlayState)
{
    RoomList out;
    bool flag = false;
    for (const MemberColumns &m : members) {
        // The first empty member ID ends the table, and no later rows are read.
        if (m[0].isEmpty())
            break;
        const int board = lenientNumber(m[3]);
        if (board >= 1 && board <= kMaxBoard) {
            RoomRow r;
            const bool hidden = m[7] == QStringLiteral("1");
            r[0] = hidden ? QStringLiteral("???") : m[1];
            // Boards 51 and 52 are matched as exact text to the custom and special labels. Boards
            // 1 to 50 use the given names, and a short list gives an empty name. Boards 53 and
            // above get no name.
            if (m[3] == QStringLiteral("51"))
                r[1] = QStringLiteral("オリジナル");
            else if (m[3] == QStringLiteral("52"))
                r[1] = QStringLiteral("スペシャル");
            else if (board <= 50)
                r[1] = boardNames.value(board - 1);
            r[2] = m[0];
            r[3] = m[4];
            r[4] = hidden ? QString() : m[2];
            r[5] = m[5];
            r[6] = m[6];
            r[7] = timeLimitText(m[8], m[9]);
            out.rows.append(r);
            if (ownPlayState == core::PlayState::InLounge)
                flag = m[4] == QString::number(core::PlayState::RoomWaiting);
        }
        out.playAnyone = flag;
    }
    return out;
}

QString timeLimitText(const QString &limit, const QString &mode)
{
    // A mode that reads as 0, including bad text, gives the total-time prefix and any other mode
    // the per-move prefix. For example, "60" with mode "1" gives the per-move prefix, then 60,
    // then the seconds sign.
    return (lenientNumber(mode) == 0 ? QStringLiteral("総") : QStringLiteral("手")) + limit + QStringLiteral("秒");
}

QColor rowBackground(const QString &state)
{
    if (state == QString::number(core::PlayState::RoomWaiting))
        return QColor(200, 255, 200);
    if (state == QString::number(core::PlayState::Playing))
        return QColor(255, 210, 200);
    if (state == QString::number(core::PlayState::Spectating))
        return QColor(200, 200, 255);
    // Any state text that matches none of the three gives white.
    return QColor(255, 255, 255);
}

QColor nameColour(const QString &text)
{
    const QByteArray b = text.toUtf8();
    auto part = [&](int from) {
        // Each channel is three UTF-8 bytes read as a number and clamped to 0..255. "255000128"
        // gives (255, 0, 128), and missing bytes read as 0.
        const int v = lenientNumber(QString::fromUtf8(b.mid(from, 3)));
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    };
    return QColor(part(0), part(3), part(6));
}

int randomWaitingRoom(const QList<MemberColumns> &members, const QList<RoomRow> &rooms,
                      const std::function<int(int, int)> &draw)
{
    QList<int> candidates;
    for (int j = 0; j < members.size(); ++j) {
        const MemberColumns &m = members[j];
        if (m[0].isEmpty())
            break;
        const int board = lenientNumber(m[3]);
        // Candidates are member indices, not room indices, so the chosen member is mapped back to
        // a room below.
        if (board >= 1 && board <= kMaxBoard && m[4] == QString::number(core::PlayState::RoomWaiting))
            candidates.append(j);
    }
    if (candidates.isEmpty())
        return -1;
    const int last = static_cast<int>(members.size()) - 1;
    int chosen = -1;
    // Each candidate wins when a draw over the whole table lands on its own
    // row; sweeps repeat with fresh draws until one does.
    while (chosen < 0) {
        for (int c : candidates) {
            if (draw(0, last) == c) {
                chosen = c;
                break;
            }
        }
    }
    const QString id = members[chosen][0];
    // A room matches by member ID in column 2 and by column 3 equal to "1". If no room row
    // matches, the result is -1 even though a member was chosen.
    for (int r = 0; r < rooms.size(); ++r)
        if (rooms[r][3] == QStringLiteral("1") && rooms[r][2] == id)
            return r;
    return -1;
}

QString roomButtonCaption(const QList<RoomRow> &rooms, int selected, int ownPlayState)
{
    // With no valid selection, the caption is the create-room text regardless of state.
    if (selected < 0 || selected >= rooms.size())
        return QStringLiteral("部屋を作る");
    if (ownPlayState != 0)
        return QString();
    // The play caption is used only when the selected row's column 3 is "1", and the create-room
    // caption otherwise.
    return rooms[selected][3] == QStringLiteral("1") ? QStringLiteral("対戦する") : QStringLiteral("部屋を作る");
}

} // namespace match
