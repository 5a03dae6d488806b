/*
 * Implements the byte-level splitter: the QByteArray overloads do the scanning, and the QString
 * and C-string overloads convert to UTF-8 and delegate.
 */
#include "core/splitter.h"

namespace core::myNTFCF {

QByteArray MG_nthField(const QByteArray &text, const Separator &sep, int n)
{
    if (n < 1)
        return text;
    const QByteArray &s = sep.bytes;
    if (s.isEmpty())
        return n == 1 ? text : QByteArray();
    qsizetype start = 0;
    for (int i = 1; i <= n; ++i) {
        const qsizetype at = text.indexOf(s, start);
        // When no further separator is found, the rest is field n only if this is the wanted
        // field: "a,b" gives "b" for n = 2 and empty for n = 3.
        if (at < 0)
            return i == n ? text.mid(start) : QByteArray();
        if (i == n)
            return text.mid(start, at - start);
        start = at + s.size();
    }
    return QByteArray();
}

QString MG_nthField(const QString &text, const Separator &sep, int n)
{
    // Checked before conversion, so a number below 1 returns the caller's QString unchanged.
    if (n < 1)
        return text;
    return QString::fromUtf8(MG_nthField(text.toUtf8(), sep, n));
}

QString MG_nthField(const char *text, const Separator &sep, int n)
{
    return QString::fromUtf8(MG_nthField(QByteArray(text), sep, n));
}

int MG_countFields(const QByteArray &text, const Separator &sep)
{
    const QByteArray &s = sep.bytes;
    if (s.isEmpty())
        return 1;
    // Counts separators plus one, so an empty text is one field and "a,,b" is three.
    int count = 1;
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = text.indexOf(s, start);
        if (at < 0)
            return count;
        ++count;
        start = at + s.size();
    }
}

int MG_countFields(const QString &text, const Separator &sep) { return MG_countFields(text.toUtf8(), sep); }

int MG_countFields(const char *text, const Separator &sep) { return MG_countFields(QByteArray(text), sep); }

} // namespace core::myNTFCF
