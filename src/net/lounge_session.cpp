/*
 * Builds the texts the lounge client sends (log-in record, machine ID, member ID, status record)
 * and reads the member list into fixed rows. Sent fields lose their control characters, so a
 * separator typed into a name cannot add a field. memberTable cuts the list at CR, each record at
 * tab and the status at SOH, capping every field as it reads it; memberListRows turns those rows
 * into the shown member list.
 */
#include "net/lounge_session.h"

#include "net/lounge_text.h"

#include <QCryptographicHash>

namespace net {

namespace {

// Strips every control character except BS, which memberId puts between its two numbers, and ETX.
QString keepIdentity(const QString &text) { return stripControlExcept(text, QString(QChar(kBs)) + QChar(kEtx)); }

} // namespace

QString loginRecord(const QString &handle, const QString &appId, const QString &machine, const QString &trueId)
{
    const QChar etx(kEtx);
    return stripControl(handle) + etx + stripControl(appId) + etx + QStringLiteral("MacOSX") + etx +
           stripControl(machine) + etx + stripControl(trueId);
}

QString machineId(const QString &localAddress, bool computerMode, std::int32_t cpuLevel)
{
    // Computer mode gives "CPU" and the level, such as "CPU3". Otherwise the MD5 of the local
    // address is written as 32 lower-case hex digits.
    if (computerMode)
        return QStringLiteral("CPU") + QString::number(cpuLevel);
    const QByteArray digest = QCryptographicHash::hash(localAddress.toUtf8(), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex());
}

QString memberId(std::int32_t serverId, std::int32_t clientId)
{
    // Server 12 and client 345 give "12", BS, "345".
    return QString::number(serverId) + QChar(kBs) + QString::number(clientId);
}

QString statusRecord(std::int32_t board, std::int32_t playState, const QString &opponent, const QString &sessionId,
                     bool hide, std::int32_t timeLimit, std::int32_t timeLimitMode)
{
    const QChar soh(kSoh);
    QString r;
    // Every field, the last one too, ends in SOH, and memberTable reads the seven back in this
    // order.
    r += QString::number(board) + soh;
    r += QString::number(playState) + soh;
    r += stripControl(opponent) + soh;
    r += keepIdentity(sessionId) + soh;
    r += (hide ? QStringLiteral("1") : QStringLiteral("0")) + soh;
    r += QString::number(timeLimit) + soh;
    r += QString::number(timeLimitMode) + soh;
    return r;
}

namespace {

// Field n (from 0) of a record cut at sep, as a view; empty past the last.
// Each record is cut once, so the whole list is read in one pass.
QList<QStringView> cutFields(QStringView text, QChar sep, int wanted)
{
    QList<QStringView> out;
    qsizetype from = 0;
    // Stops after `wanted` fields, ignoring any further text, and pads with empty fields. "a\tb"
    // with 5 wanted gives a, b and three empty fields.
    while (out.size() < wanted) {
        const qsizetype at = text.indexOf(sep, from);
        if (at < 0) {
            out << text.mid(from);
            break;
        }
        out << text.mid(from, at - from);
        from = at + 1;
    }
    while (out.size() < wanted)
        out << QStringView();
    return out;
}

// A peer's text, cut to its cap as it is read so no work grows with its length.
QString capped(QStringView text, int cap) { return peerText(text, cap); }
// The cap is twice the field cap plus one, which leaves room for two capped parts and one joining
// character.
QString cappedIdentity(QStringView text, int cap) { return peerText(text, cap, QString(QChar(kBs)) + QChar(kEtx)); }

} // namespace

QList<MemberRow> memberTable(const QString &memberList)
{
    const QChar soh(kSoh);
    QList<MemberRow> table;
    const QStringView list(memberList);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = list.indexOf(QLatin1Char('\r'), from);
        const QStringView record = at < 0 ? list.mid(from) : list.mid(from, at - from);
        MemberRow row;
        if (!record.isEmpty()) {
            const QList<QStringView> f = cutFields(record, QLatin1Char('\t'), 5);
            // The ID is rebuilt in memberId's form: the first two fields joined by BS.
            row[0] = capped(f[0], kMaxMemberText) + QChar(kBs) + capped(f[1], kMaxMemberText);
            row[1] = capped(f[3], kMaxMemberText);
            row[2] = capped(f[4], kMaxMemberText);
            const QList<QStringView> status = cutFields(f[2], soh, 7);
            for (int i = 0; i < 7; ++i)
                row[static_cast<size_t>(3 + i)] = i == 3 ? cappedIdentity(status[i], 2 * kMaxMemberText + 1)
                                                         : capped(status[i], kMaxMemberText);
        }
        table << row;
        // The list ends at its last record or at kMaxMemberRows rows, whichever comes first.
        if (at < 0 || table.size() >= kMaxMemberRows)
            break;
        from = at + 1;
    }
    return table;
}

QList<MemberListRow> memberListRows(const QList<MemberRow> &table)
{
    QList<MemberListRow> rows;
    for (const MemberRow &m : table) {
        // row[0] always holds a BS unless the record was empty, so an empty record (two CRs in a
        // row, or a trailing CR) ends the list.
        if (m[0].isEmpty())
            break;
        MemberListRow r;
        r.name = m[1];
        const std::int32_t board = toNumber(m[3]);
        if (board >= 1 && board <= 99)
            r.game = QStringLiteral("リバ");
        r.color = m[2];
        // A hide flag of "1" leaves the state column empty.
        if (m[7] != QLatin1String("1"))
            r.state = m[4];
        rows << r;
    }
    return rows;
}

} // namespace net
