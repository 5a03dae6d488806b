#pragma once
// The version file: what the maker's web host says about the newest program
// version, and the lounge servers it adds to the server list.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace app::versioncheck {

// The program's own version; the lounge login sends the same number.
constexpr int kProgramVersion = 210;

// The request for the version file, byte for byte.
QByteArray request(const QString &host);

// Reads a number the way a version text is read: the leading decimal digits,
// 0 when there are none.
long long leadingNumber(const QByteArray &text);

enum class Decision {
    Start,           // the start is allowed
    StartWithNotice, // allowed, and the user is told that a newer version exists
    UpdateDialog,    // an update is demanded: the start stays refused
    Refuse,          // not a version file: refused without a word
};

struct Reply {
    bool isVersionFile = false;
    QString verStr;      // bytes 4 to 6 of the body
    QStringList entries; // server-list entries, in file order
    Decision decision = Decision::Refuse;
};

// The most of a reply that is kept: a real version file is a few hundred
// bytes, and a host that streams more is decided on what came so far.
inline constexpr qsizetype kMaxReply = 64 * 1024;

// The body length a reply's Content-Length header gives, when it has one
// that reads as a number; the header's name is matched without regard to
// letter case, as HTTP has it.
std::optional<qsizetype> contentLength(const QByteArray &raw);

// True when the reply can be decided before its connection ends: its body
// has reached the Content-Length it gave, or the reply has reached the cap.
bool replyComplete(const QByteArray &raw);

// Reads a whole reply (status line, headers, empty line, body). A body
// longer than the reply's Content-Length is read only that far.
Reply parse(const QByteArray &raw);

} // namespace app::versioncheck
