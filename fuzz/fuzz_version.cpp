// The version file's reply from the maker's web host (status line, headers,
// body): any reply reads to a decision, and every server-list entry it adds
// splits into a host and a port in range; a Content-Length, when given,
// bounds the body, and a reply at the cap is always complete.

#include "harness.h"

#include "app/versioncheck.h"
#include "net/towp_socket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const app::versioncheck::Reply reply = app::versioncheck::parse(raw);
    if (!reply.isVersionFile)
        fuzz::check(reply.decision == app::versioncheck::Decision::Refuse, "a non-version reply refuses");
    for (const QString &entry : reply.entries) {
        const net::TOWPSocket::Endpoint e = net::TOWPSocket::parseServerEntry(entry);
        fuzz::check(e.port > 0 && e.port <= 65535, "server port in range");
    }
    if (const std::optional<qsizetype> length = app::versioncheck::contentLength(raw)) {
        fuzz::check(*length >= 0, "a given length is never negative");
        // Each entry takes at least its own byte and a line end of the body.
        fuzz::check(reply.entries.size() <= *length / 2, "entries lie inside the given length");
    }
    if (raw.size() >= app::versioncheck::kMaxReply)
        fuzz::check(app::versioncheck::replyComplete(raw), "a reply at the cap is complete");
    (void)app::versioncheck::leadingNumber(raw);
    return 0;
}
