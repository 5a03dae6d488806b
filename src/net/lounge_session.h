#pragma once
// The texts of a lounge session that the main window builds and reads: the
// login record with its machine ID, the own member status record, and the
// member list turned into the member table and the rows of the lounge's
// member list. Kept apart from the window so they can be checked alone.

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace net {

// Separators of the lounge's texts.
inline constexpr char16_t kSoh = 0x01; // after each member status field
inline constexpr char16_t kStx = 0x02; // between data-message fields
inline constexpr char16_t kEtx = 0x03; // inside identities
inline constexpr char16_t kBs = 0x08;  // inside member IDs

// Handle, AppID, "MacOSX", machine ID and TrueID joined by ETX. Control
// characters are taken out of each field first, so a typed name can add no
// field to the record nor to the login line around it.
QString loginRecord(const QString &handle, const QString &appId, const QString &machineId, const QString &trueId);

// 32 lower-case hex digits of the MD5 digest of the local-address text; in
// computer mode "CPU" and the CPU level in decimal instead.
QString machineId(const QString &localAddress, bool computerMode, std::int32_t cpuLevel);

// "server ID" BS "client ID".
QString memberId(std::int32_t serverId, std::int32_t clientId);

// The own member status record: seven fields, each followed by SOH. The
// opponent's name and the session ID came from peers; their control
// characters are removed (the session ID keeps its BS and ETX) so they
// cannot add fields to the record.
QString statusRecord(std::int32_t board, std::int32_t playState, const QString &opponent, const QString &sessionId,
                     bool hide, std::int32_t timeLimit, std::int32_t timeLimitMode);

// One row of the member table: member ID, name, colour text, then the
// seven status fields.
using MemberRow = std::array<QString, 10>;

// Caps on the member list: rows, and the length of each text in a row (the
// session ID holds two member IDs and the ETX between them).
inline constexpr int kMaxMemberRows = 2000;
inline constexpr int kMaxMemberText = 64;

// The member list (records at CR, fields at TAB, status fields at SOH) as
// table rows, one per record in order; an empty record gives an empty row,
// so an empty list gives one empty row. Read in one pass; records past
// kMaxMemberRows are left out and every text is cut to kMaxMemberText.
// Peer texts lose their control characters (the session ID keeps BS and
// ETX).
QList<MemberRow> memberTable(const QString &memberList);

// One row of the lounge's member list.
struct MemberListRow {
    QString name;
    QString game;  // "リバ" while the member has a room or match on a board
    QString color; // colour text
    QString state; // play state, empty for a hidden member
};
// The rows of the lounge's member list: table rows up to (not including)
// the first one without a member ID.
QList<MemberListRow> memberListRows(const QList<MemberRow> &table);

} // namespace net
