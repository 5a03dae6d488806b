#pragma once
// The version file: what the maker's web host says about the newest program
// version, and the lounge servers it adds to the server list.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace versioncheck {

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

// Reads a whole reply (status line, headers, empty line, body).
Reply parse(const QByteArray &raw);

} // namespace versioncheck
