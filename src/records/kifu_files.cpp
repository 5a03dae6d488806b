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

namespace {

// An 8x8 board for the replay: 0 empty, 1 black, 2 white.
class ReplayBoard {
public:
    ReplayBoard()
    {
        at(4, 4) = at(5, 5) = 2;
        at(4, 5) = at(5, 4) = 1;
    }

    // Plays colour c on (row, col); false, with nothing changed, when the
    // move turns no disc.
    bool play(int row, int col, int c)
    {
        if (at(row, col) != 0)
            return false;
        const int other = 3 - c;
        bool turned = false;
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                if (dr == 0 && dc == 0)
                    continue;
                int r = row + dr, k = col + dc, n = 0;
                while (inside(r, k) && at(r, k) == other) {
                    r += dr;
                    k += dc;
                    ++n;
                }
                if (n == 0 || !inside(r, k) || at(r, k) != c)
                    continue;
                for (int i = 1; i <= n; ++i)
                    at(row + dr * i, col + dc * i) = c;
                turned = true;
            }
        }
        if (turned)
            at(row, col) = c;
        return turned;
    }

    int count(int c) const
    {
        int n = 0;
        for (int v : cells_)
            n += v == c;
        return n;
    }

private:
    static bool inside(int row, int col) { return row >= 1 && row <= 8 && col >= 1 && col <= 8; }
    int &at(int row, int col) { return cells_[(row - 1) * 8 + (col - 1)]; }
    int at(int row, int col) const { return cells_[(row - 1) * 8 + (col - 1)]; }

    int cells_[64] = {};
};

} // namespace

int wthorBlackScore(const QString &kifu)
{
    ReplayBoard board;
    const QByteArray bytes = kifu.toUtf8();
    int toMove = 1;
    for (int i = 0; i < kWthorMoves && 2 * i < bytes.size(); ++i) {
        const int code = MP_KifuThorNo(QString::fromLatin1(bytes.mid(2 * i, 2)));
        if (code == 0)
            break;
        const int row = code / 10, col = code % 10;
        // Passes are left out of the string: a move the side to move cannot
        // make is the other side's after a pass.
        if (board.play(row, col, toMove))
            toMove = 3 - toMove;
        else if (!board.play(row, col, 3 - toMove))
            break;
    }
    const int black = board.count(1);
    const int white = board.count(2);
    const int empty = 64 - black - white;
    if (black > white)
        return black + empty;
    if (black < white)
        return black;
    return black + empty / 2;
}

QByteArray wthorRecord(const QString &kifu)
{
    QByteArray r(kWthorRecordSize, '\0');
    const char score = static_cast<char>(wthorBlackScore(kifu));
    r[6] = score;
    r[7] = score;
    // The string is sliced in bytes, so a stray multi-byte character only
    // spoils its own slices (they store 0, like any other non-square).
    const QByteArray bytes = kifu.toUtf8();
    for (int i = 0; i < kWthorMoves && 2 * i < bytes.size(); ++i) {
        const QString slice = QString::fromLatin1(bytes.mid(2 * i, 2));
        r[8 + i] = static_cast<char>(MP_KifuThorNo(slice));
    }
    return r;
}

std::optional<WthorTail> wthorTail(qint64 size)
{
    if (size == 0)
        return WthorTail{};
    if (size < kWthorHeaderSize)
        return std::nullopt;
    // A torn last record (a copy or a write cut short) is less than a game and
    // no reader can use it; a record after it would sit at an offset every
    // reader takes for the middle of a game. It goes, every whole record stays.
    const qint64 games = (size - kWthorHeaderSize) / kWthorRecordSize;
    return WthorTail{kWthorHeaderSize + games * kWthorRecordSize, games};
}

} // namespace records
