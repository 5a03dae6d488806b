#pragma once
// The texts of lounge chat, without widgets: the chat data messages ("CTR",
// "CTI", "TSC") both ways, the chat log line, the sender's colour, the first
// web address of a line, and the "COM Lv." re-level request.

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace lounge {

// A chat log (lounge or match) is emptied before a line once it holds more
// bytes than this.
inline constexpr qsizetype kChatLogLimit = 102400;
// The stamp "[hh:mm:ss] " in front of every chat log line.
inline constexpr int kStampLength = 11;

// What the user typed, made safe to frame: control characters removed,
// so it can never add fields or end a message early.
QString typedText(const QString &text);

// "CTR" STX name STX member ID STX colour text STX chat text.
QString loungeChatMessage(const QString &name, const QString &memberId, const QString &colour, const QString &text);

// The fields of a received "CTR" that are shown; missing fields read as "".
struct LoungeChat {
    QString name;
    QString colour;
    QString text;
};
// The sender's name and colour text come cut to the peer-text cap and
// without control characters; the text comes as sent.
LoungeChat readLoungeChat(const QString &message);

// The non-empty CR-separated lines after "CTI", in order.
QStringList newsLines(const QString &message);

// "[" time "] " name " :  " text: the one line format of both chat logs.
QString chatLogLine(const QString &time, const QString &name, const QString &text);

// Red, green and blue from the decimal bytes 1-3, 4-6 and 7-9 of a colour
// text; a missing or unreadable part reads as 0, a part above 255 as 255.
QColor colourFromText(const QString &colourText);

// The first web address of a line: its offset (from 0) and length.
struct UrlSpan {
    int start = 0;
    int length = 0;
    bool operator==(const UrlSpan &) const = default;
};
std::optional<UrlSpan> findUrl(const QString &line);
// True when the character ends a web address: the empty text, a control
// character or blank, anything beyond printable ASCII, and " < > [ \ ] ^ ` { | }.
bool endsUrl(const QString &character);

// The level that a lounge chat text "COM Lv." followed by 1 to 10 asks a
// waiting random-level computer account to take; nullopt for any other text.
std::optional<int> comLevelRequest(const QString &text);

} // namespace lounge
