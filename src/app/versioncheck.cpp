/*
 * Builds the HTTP/1.0 request for the version file and reads the raw reply. replyComplete tells
 * the reader when enough bytes have come. parse cuts the body out at the blank line and the
 * Content-Length, checks the QVO mark, collects the server-list lines and compares the version
 * digits with kProgramVersion to pick a Decision.
 */
#include "app/versioncheck.h"

namespace app::versioncheck {

QByteArray request(const QString &host)
{
    return QByteArrayLiteral("GET /qvover.txt HTTP/1.0\r\nHost: ") + host.toUtf8() + QByteArrayLiteral("\r\n\r\n");
}

long long leadingNumber(const QByteArray &text)
{
    // Stops at the first non-digit: "210abc" gives 210, and "x1" gives 0.
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c - '0');
        if (n > 1000000000LL)
            break; // far beyond any version; stops overflow on long digit runs
    }
    return n;
}

namespace {

const QByteArray &blankLine()
{
    static const QByteArray blank = QByteArrayLiteral("\r\n\r\n");
    return blank;
}

} // namespace

std::optional<qsizetype> contentLength(const QByteArray &raw)
{
    const qsizetype head = raw.indexOf(blankLine());
    if (head < 0)
        return std::nullopt;
    static const QByteArray name = QByteArrayLiteral("content-length:");
    // The status line comes first, so every header follows a CR LF.
    for (const QByteArray &line : raw.left(head).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // A line must be longer than the name itself, so a bare header name with no value is
        // skipped; the name is compared in lower case.
        if (trimmed.size() <= name.size() || trimmed.left(name.size()).toLower() != name)
            continue;
        const QByteArray value = trimmed.mid(name.size()).trimmed();
        if (value.isEmpty() || value.at(0) < '0' || value.at(0) > '9')
            return std::nullopt;
        // Only the leading digits count: a value of "12abc" gives 12.
        return static_cast<qsizetype>(leadingNumber(value));
    }
    return std::nullopt;
}

bool replyComplete(const QByteArray &raw)
{
    if (raw.size() >= kMaxReply)
        return true;
    const std::optional<qsizetype> length = contentLength(raw);
    // Counts the bytes after the blank line. Without a usable length the reply stays incomplete
    // until it reaches the cap or its connection ends.
    return length && raw.size() - (raw.indexOf(blankLine()) + blankLine().size()) >= *length;
}

Reply parse(const QByteArray &raw)
{
    Reply r;
    // The body is the text after the first empty line, up to the next one.
    const QByteArray &blank = blankLine();
    const qsizetype head = raw.indexOf(blank);
    if (head < 0)
        return r;
    QByteArray body = raw.mid(head + blank.size());
    // The Content-Length cut comes first and the blank-line cut second, so a body of 20 bytes with
    // a length of 10 keeps at most 10 bytes.
    if (const std::optional<qsizetype> length = contentLength(raw); length && body.size() > *length)
        body.truncate(*length);
    const qsizetype end = body.indexOf(blank);
    if (end >= 0)
        body.truncate(end);
    if (!body.startsWith("QVO"))
        return r;

    r.isVersionFile = true;
    // After the three-byte QVO mark, bytes 3 to 5 are the version and byte 6 is the flag.
    const QByteArray ver = body.mid(3, 3);
    r.verStr = QString::fromUtf8(ver);
    const char flag = body.size() > 6 ? body.at(6) : '\0';

    const QList<QByteArray> lines = body.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            r.entries << QString::fromUtf8(lines[i]);

    // With kProgramVersion 210, ownMajor is 21. QVO2201 has major 22, which gives UpdateDialog.
    // QVO2111 has major 21 and newest 211, above 210; flag '1' gives StartWithNotice and any other
    // flag gives UpdateDialog. QVO210 gives Start.
    const long long major = leadingNumber(ver.left(2));
    const long long newest = leadingNumber(ver);
    const long long ownMajor = kProgramVersion / 10;
    if (major > ownMajor)
        r.decision = Decision::UpdateDialog;
    else if (newest > kProgramVersion)
        r.decision = flag == '1' ? Decision::StartWithNotice : Decision::UpdateDialog;
    else
        r.decision = Decision::Start;
    return r;
}

} // namespace app::versioncheck
