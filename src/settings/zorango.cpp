#include "settings/zorango.h"

#include "core/seams.h"

#include <algorithm>

namespace settings::zorango {

namespace {

// Folds any number into 0..100, so a key outside the expected letters still
// stays inside the key table.
int fold101(int x) { return ((x % 101) + 101) % 101; }

int keyTableAt(const core::seams::SiteSettings &site, int x)
{
    const int i = fold101(x);
    return i < site.scrambleKeyTable.size() ? site.scrambleKeyTable.at(i) : 0;
}

// Reads len bytes at pos as a decimal number; text without one reads 0.
qint64 numberAt(const QByteArray &t, qsizetype pos, qsizetype len)
{
    if (pos >= t.size() || len <= 0)
        return 0;
    const QByteArray piece = t.mid(pos, len);
    qint64 v = 0;
    qsizetype i = 0;
    bool neg = false;
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) {
        neg = piece[i] == '-';
        ++i;
    }
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        v = v * 10 + (piece[i] - '0');
        if (v > 1000000000)
            break;
    }
    return neg ? -v : v;
}

void appendCode(QString &out, qint64 code)
{
    // A damaged field can carry any number; only real characters are kept (a
    // NUL never belongs to an ID, and an empty line must give the empty text).
    if (code >= 1 && code <= 0xFFFF && !QChar::isSurrogate(static_cast<char32_t>(code)))
        out += QChar(static_cast<ushort>(code));
}

} // namespace

int initialize(const QString &key)
{
    const core::seams::SiteSettings &site = core::seams::site();
    if (key.isEmpty())
        return 0;
    const int off = site.scrambleKeyOffset;
    int x = fold101(key.at(0).unicode() - off);
    for (QChar c : key) {
        x = fold101(c.unicode() - off) + keyTableAt(site, x);
        if (x > 100)
            x -= 101;
    }
    return x;
}

QString MP_Encode(const QByteArray &digits, const QString &key)
{
    const QString &alpha = core::seams::site().scrambleAlphabet;
    const int n = static_cast<int>(alpha.size());
    const int k = initialize(key);
    QString out;
    out.reserve(digits.size() * 2);
    for (qsizetype p = 0; p < digits.size(); ++p) {
        const qint64 i = p + 1;
        const qint64 m = static_cast<quint8>(digits[p]) ^ k ^ i;
        if (n == 0 || m / n >= n)
            return QString();
        out += alpha.at(m / n);
        out += alpha.at(m % n);
    }
    return out;
}

QByteArray MP_Decode(const QString &letters, const QString &key)
{
    const QString &alpha = core::seams::site().scrambleAlphabet;
    const qint64 n = alpha.size();
    const int k = initialize(key);
    QByteArray out;
    qint64 r = 0;
    for (qsizetype p = 0; p + 1 < letters.size(); p += 2) {
        ++r;
        // A letter outside the alphabet counts as index 0.
        const qint64 a = qMax<qsizetype>(alpha.indexOf(letters.at(p)), 0);
        const qint64 b = qMax<qsizetype>(alpha.indexOf(letters.at(p + 1)), 0);
        out += static_cast<char>(((a * n + b) ^ k ^ r) & 0xFF);
    }
    return out;
}

QString MG_angoEncode(const QString &plain, const QString &key)
{
    const int lengthOffset = core::seams::site().scrambleLengthOffset;
    const QByteArray bytes = plain.toUtf8();
    QByteArray digits;
    for (qsizetype p = 0; p < bytes.size(); ++p) {
        const QByteArray number = QByteArray::number(static_cast<quint8>(bytes[p]) + p);
        digits += QByteArray::number(number.size() + lengthOffset).rightJustified(3, '0', true);
        digits += number;
    }
    return MP_Encode(digits, key);
}

QString MG_angoDecode(const QString &scrambled, const QString &key)
{
    const int lengthOffset = core::seams::site().scrambleLengthOffset;
    const QByteArray t = MP_Decode(scrambled, key);
    // Digit counts are kept within what remains, so a damaged length field
    // can neither read past the text nor stall the loop.
    auto fieldLength = [&](qsizetype pos) {
        const qint64 len = numberAt(t, pos, 3) - lengthOffset;
        const qint64 room = std::max<qint64>(t.size() - pos - 3, 0);
        return static_cast<qsizetype>(std::clamp<qint64>(len, 0, room));
    };

    QString result;
    qsizetype pos = 0;
    qsizetype len = fieldLength(pos);
    appendCode(result, numberAt(t, pos + 3, len));
    pos += 3 + len;

    for (int i = 1;; ++i) {
        len = fieldLength(pos);
        appendCode(result, numberAt(t, pos + 3, len) - i);
        pos += 3 + len;
        if (i > 100)
            return QString();
        if (t.size() - pos <= 4)
            break;
    }
    return result;
}

bool roundTrips(const QString &plain, const QString &key)
{
    const QString s = MG_angoEncode(plain, key);
    if (s.isEmpty())
        return plain.isEmpty();
    return MG_angoDecode(s, key) == plain;
}

} // namespace settings::zorango
