#include "net/lounge_session.h"

#include "net/lounge_text.h"

#include <QCryptographicHash>

namespace lounge {

namespace {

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
    if (computerMode)
        return QStringLiteral("CPU") + QString::number(cpuLevel);
    const QByteArray digest = QCryptographicHash::hash(localAddress.toUtf8(), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex());
}

QString memberId(std::int32_t serverId, std::int32_t clientId)
{
    return QString::number(serverId) + QChar(kBs) + QString::number(clientId);
}

QString statusRecord(std::int32_t board, std::int32_t playState, const QString &opponent,
                     const QString &sessionId, bool hide, std::int32_t timeLimit, std::int32_t timeLimitMode)
{
    const QChar soh(kSoh);
    QString r;
    r += QString::number(board) + soh;
    r += QString::number(playState) + soh;
    r += stripControl(opponent) + soh;
    r += keepIdentity(sessionId) + soh;
    r += (hide ? QStringLiteral("1") : QStringLiteral("0")) + soh;
    r += QString::number(timeLimit) + soh;
    r += QString::number(timeLimitMode) + soh;
    return r;
}

QList<MemberRow> memberTable(const QString &memberList)
{
    const QString cr = QStringLiteral("\r");
    const QString tab = QStringLiteral("\t");
    const QString soh = QString(QChar(kSoh));
    const int n = countFields(memberList, cr);
    QList<MemberRow> table;
    table.reserve(n);
    for (int i = 1; i <= n; ++i) {
        MemberRow row;
        const QString record = nthField(memberList, cr, i);
        if (!record.isEmpty()) {
            row[0] = stripControl(nthField(record, tab, 1)) + QChar(kBs) + stripControl(nthField(record, tab, 2));
            const QString status = nthField(record, tab, 3);
            row[1] = stripControl(nthField(record, tab, 4));
            row[2] = stripControl(nthField(record, tab, 5));
            for (int f = 1; f <= 7; ++f) {
                const QString value = nthField(status, soh, f);
                row[static_cast<size_t>(2 + f)] = f == 4 ? keepIdentity(value) : stripControl(value);
            }
        }
        table << row;
    }
    return table;
}

QList<MemberListRow> memberListRows(const QList<MemberRow> &table)
{
    QList<MemberListRow> rows;
    for (const MemberRow &m : table) {
        if (m[0].isEmpty())
            break;
        MemberListRow r;
        r.name = m[1];
        const std::int32_t board = toNumber(m[3]);
        if (board >= 1 && board <= 99)
            r.game = QStringLiteral("リバ");
        r.color = m[2];
        if (m[7] != QLatin1String("1"))
            r.state = m[4];
        rows << r;
    }
    return rows;
}

} // namespace lounge
