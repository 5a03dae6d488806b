/*
 * Applies isControl to whole texts, either to detect any control character or to copy a text
 * without them, keeping those listed in keep.
 */
#include "core/control_chars.h"

namespace core::controlChars {

bool containsControl(QStringView text)
{
    for (const QChar c : text)
        if (isControl(c))
            return true;
    return false;
}

QString withoutControl(QStringView text, QStringView keep)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!isControl(c) || keep.contains(c))
            out += c;
    return out;
}

} // namespace core::controlChars
