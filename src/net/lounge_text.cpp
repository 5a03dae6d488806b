/*
 * Implements the lounge text helpers. Field picking is handed to the shared splitter, and numbers
 * are read by hand so that they saturate instead of overflowing. Peer texts lose their control
 * characters and are cut by whole characters. chatText builds on peerText and leftCharacters to
 * tell a cut line from one that fits.
 */
#include "net/lounge_text.h"

#include "core/control_chars.h"
#include "core/splitter.h"

#include <limits>

namespace net {

QString nthField(const QString &text, const QString &sep, int n) { return core::myNTFCF::MG_nthField(text, sep, n); }

std::int32_t toNumber(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The value is held in 64 bits and pinned at INT32_MAX+1 while digits arrive, so no digit run
    // can overflow. The +1 keeps the lowest value exact: "-2147483648" reaches 2147483648, negates
    // to INT32_MIN and is returned as it is, while "99999999999" stops at 2147483648 and returns
    // INT32_MAX.
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > std::numeric_limits<std::int32_t>::max())
            value = static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

QString stripControlExcept(const QString &text, const QString &keep)
{
    return core::controlChars::withoutControl(text, keep);
}

QString stripControl(const QString &text) { return stripControlExcept(text, QString()); }

QString peerText(QStringView text, int cap, const QString &keep)
{
    if (cap <= 0)
        return {};
    // Stripped in slices, so a megabyte of text costs what the cap keeps
    // (plus the control characters skipped on the way).
    QString out;
    // Each slice is twice the cap, so one slice that is at most half control characters already
    // fills the cap. For example, a cap of 64 reads 128 units at a time and stops once out holds
    // 128 units.
    const qsizetype slice = 2 * static_cast<qsizetype>(cap);
    for (qsizetype from = 0; from < text.size() && out.size() < slice; from += slice)
        out += stripControlExcept(text.mid(from, slice).toString(), keep);
    return leftCharacters(out, cap);
}

QString leftCharacters(const QString &text, int count)
{
    if (text.size() <= count)
        return text;
    qsizetype units = 0;
    for (int chars = 0; chars < count && units < text.size(); ++chars)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate() ? 2
                                                                                                                    : 1;
    return text.left(units);
}

QString chatText(QStringView text)
{
    // One character past the cap tells a cut text from one that fits.
    const QString shown = peerText(text, kMaxChatText + 1);
    const QString kept = leftCharacters(shown, kMaxChatText);
    // Equal sizes mean that leftCharacters cut nothing. A 4001-character shown gives a
    // 4000-character kept, and only then is the cut mark added.
    return kept.size() == shown.size() ? shown : kept + QChar(kChatCutMark);
}

QString charFromCode(std::int32_t n)
{
    if (n < 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
        return {};
    const char32_t c = static_cast<char32_t>(n);
    return QString::fromUcs4(&c, 1);
}

} // namespace net
