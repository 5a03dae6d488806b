/*
 * Stateless helpers the record files use to read counters, split their bytes into lines, and keep
 * written text on one line.
 */
#include "records/text_util.h"

namespace records {

qint64 readNumber(const QString &text)
{
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    // Counters never come near the limit; stop growing rather than overflow.
    constexpr qint64 kCap = qint64(1) << 53;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        // Digits past the cap are skipped but still consumed, so the scan still ends at the first
        // non-digit; the one step past 2^53 stays far below the qint64 limit.
        if (value < kCap)
            value = value * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    return negative ? -value : value;
}

QStringList splitLines(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        lines << QString::fromUtf8(bytes.constData() + start, i - start);
        // A CR followed by LF is one line end: "a\r\nb\n" splits at the CR, skips the LF, and
        // gives "a" and "b".
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << QString::fromUtf8(bytes.constData() + start, n - start);
    return lines;
}

QString flattenLines(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace records
