#pragma once
// The one test of what a control character is, for every place that refuses
// or strips them: typed and peer-supplied text, names, requests. Besides the
// C0 range below 0x20 it takes DEL and the C1 range (0x7F to 0x9F), which
// draw nothing and which some terminals and fonts still act upon.

#include <QChar>
#include <QString>
#include <QStringView>

namespace core::controlChars {

constexpr bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
constexpr bool isControl(QChar c) { return isControl(c.unicode()); }

// True when any character of the text is a control character.
bool containsControl(QStringView text);

// The text without its control characters; those listed in keep stay (a
// separator that the caller's own format needs).
QString withoutControl(QStringView text, QStringView keep = {});

} // namespace core::controlChars
