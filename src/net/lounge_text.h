#pragma once
// Small text helpers of the lounge protocol: the byte-wise field splitter's
// rules, lenient decimal numbers, and the removal of control characters from
// texts that came from other members.

#include <QString>
#include <QStringView>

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
// How much of a text from a peer or a server is kept where it enters: no
// real name, ID or colour text is longer, and a board name may be twice as
// long. Cutting at entry keeps the text the same size in everything it
// later reaches: the own status record, messages sent on, files, screens.
inline constexpr int kMaxPeerText = 64;
inline constexpr int kMaxPeerBoardName = 128;
// The text without control characters (those in keep stay), cut to its
// first cap characters; a character of two UTF-16 units stays whole or
// goes whole. Only as much of the text is looked at as the cut needs.
QString peerText(QStringView text, int cap = kMaxPeerText, const QString &keep = QString());
// The text's first count characters; a character of two UTF-16 units stays
// whole or goes whole.
QString leftCharacters(const QString &text, int count);

// The most of a chat text (lounge or match) a log shows, in characters:
// far more than anybody types in one line. A longer line only costs the
// window: laying out a run with no break opportunity takes time in the
// square of its length, and a log line is laid out and kept whole.
inline constexpr int kMaxChatText = 4000;
// What ends a chat text that was cut, so the line reads as cut.
inline constexpr char16_t kChatCutMark = u'\u2026';
// A chat text as the logs show it: without control characters and cut to
// kMaxChatText characters (a character of two UTF-16 units stays whole or
// goes whole) followed by kChatCutMark. Only as much of the text is looked
// at as the cut needs.
QString chatText(QStringView text);

// The character with code n; empty when n is no character.
QString charFromCode(std::int32_t n);

} // namespace net
