#pragma once
// The scramble of the ID stored in line 1 of the preferences file: each byte
// framed as a length field and a decimal number raised by its position, then
// each digit mixed with the key number and its position and written as two
// letters of the site's scramble alphabet. The tables come from the site
// settings, so a file reads back only under the settings that wrote it.

#include <QByteArray>
#include <QString>

namespace settings::zorango {

// Scrambled ID text of a plain text. Empty when the digit text is too long
// for two letters per byte (never for the IDs the program stores).
QString MG_angoEncode(const QString &plain, const QString &key);
// Plain text of a scrambled ID text; damaged input gives some text, never a
// crash. A text of 102 or more characters comes back empty.
QString MG_angoDecode(const QString &scrambled, const QString &key);

// The letter scramble alone. Returns empty when a value would not fit in two
// letters of the alphabet, rather than index past it.
QString MP_Encode(const QByteArray &digits, const QString &key);
// The letter unscramble alone.
QByteArray MP_Decode(const QString &letters, const QString &key);
// The key number, 0..100.
int initialize(const QString &key);

// True when the text comes back unchanged from a scramble and unscramble.
bool roundTrips(const QString &plain, const QString &key);

} // namespace settings::zorango
