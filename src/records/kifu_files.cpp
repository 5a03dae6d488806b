#include "records/kifu_files.h"

#include "records/text_util.h"

#include <QtEndian>

namespace records {

int MP_KifuThorNo(const QString &square)
{
    if (square.size() != 2)
        return 0;
    const char16_t letter = square[0].toLower().unicode();
    const char16_t digit = square[1].unicode();
    if (letter < u'a' || letter > u'h' || digit < u'1' || digit > u'8')
        return 0;
    return 10 * (digit - u'0') + (letter - u'a' + 1);
}

QString playersText(const QString &black, const QString &white) { return black + u'\t' + white; }

QString kifuLine(const QString &dateTime, const QString &players, const QString &kifu)
{
    return dateTime + u'\t' + flattenLines(players) + u'\t' + flattenLines(kifu);
}

QString kifuFileName(const QString &date8) { return date8 + QStringLiteral("_kifu.txt"); }

QByteArray wthorHeader(const QDate &created, std::uint32_t games)
{
    QByteArray h(kWthorHeaderSize, '\0');
    h[0] = 20;
    h[1] = static_cast<char>(created.year() % 100);
    h[2] = static_cast<char>(created.month());
    h[3] = static_cast<char>(created.day());
    qToLittleEndian<quint32>(games, h.data() + 4);
    qToLittleEndian<quint16>(0, h.data() + 8);
    qToLittleEndian<quint16>(static_cast<quint16>(created.year()), h.data() + 10);
    return h;
}

QByteArray wthorRecord(const QString &kifu)
{
    QByteArray r(kWthorRecordSize, '\0');
    // The string is sliced in bytes, so a stray multi-byte character only
    // spoils its own slices (they store 0, like any other non-square).
    const QByteArray bytes = kifu.toUtf8();
    for (int i = 0; i < kWthorMoves && 2 * i < bytes.size(); ++i) {
        const QString slice = QString::fromLatin1(bytes.mid(2 * i, 2));
        r[8 + i] = static_cast<char>(MP_KifuThorNo(slice));
    }
    return r;
}

std::optional<QByteArray> wthorAppended(const QByteArray &database, const QDate &today, const QString &kifu)
{
    if (!database.isEmpty() && database.size() < kWthorHeaderSize)
        return std::nullopt;
    QByteArray out = database.isEmpty() ? wthorHeader(today, 0) : database;
    const quint32 games = qFromLittleEndian<quint32>(out.constData() + 4);
    out += wthorRecord(kifu);
    qToLittleEndian<quint32>(games + 1, out.data() + 4);
    return out;
}

} // namespace records
