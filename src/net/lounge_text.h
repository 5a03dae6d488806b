#pragma once
// Small text helpers of the lounge protocol: the byte-wise field splitter's
// rules, lenient decimal numbers, and the removal of control characters from
// texts that came from other members.

#include <QString>

#include <cstdint>

namespace net {

// The program's field splitter (myNTFCF) for the lounge's texts: field n
// (from 1) of text split at each occurrence of sep; the empty text past the
// last field, the whole text for n below 1.
QString nthField(const QString &text, const QString &sep, int n);
// The leading decimal number of a text (an optional sign, then digits);
// 0 when there is none. Values beyond 32 bits saturate.
std::int32_t toNumber(const QString &text);
// The text without control characters, so a peer's text cannot add
// records or fields where it is stored or echoed.
QString stripControl(const QString &text);
// Like stripControl, but keeps the characters in keep (a session ID holds
// BS and ETX of its own).
QString stripControlExcept(const QString &text, const QString &keep);
// The character with code n; empty when n is no character.
QString charFromCode(std::int32_t n);

} // namespace net
