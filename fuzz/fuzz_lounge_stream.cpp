// The lounge byte stream as a server (or any member through the relay) can
// send it: read chunks of any size are cut into messages, every server
// message goes through the connection's dispatcher to its fields and events,
// data messages go on to the match flow with the session in each play state,
// and member lists become the member table, the member list and the room
// list, as the main window does with them. Own-side steps (timers, clicks)
// are interleaved. Nothing may crash, hang, or keep growing the buffer past
// its limit.

#include "session_states.h"

#include "match/room_list.h"
#include "net/lounge_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::services();
    FuzzedDataProvider in(data, size);
    const auto state = static_cast<fuzz::State>(in.ConsumeIntegralInRange(0, int(fuzz::State::Count) - 1));
    auto client = fuzz::clientIn(state);
    matchtest::MatchClient &c = *client;
    QObject::connect(&c.socket, &net::TOWPSocket::MSMM, &c.socket, [&c](net::TOWPSocket *, const QString &list) {
        c.socket.guardHandler([&] {
            const QList<net::MemberRow> rows = net::memberTable(list);
            (void)net::memberListRows(rows);
            (void)match::buildRoomList(rows, {QStringLiteral("標準")}, c.playState);
        });
    });
    while (in.remaining_bytes() > 0) {
        if (in.ConsumeIntegralInRange(0, 7) == 0) {
            fuzz::ownStep(c, in);
            continue;
        }
        const std::string chunk = in.ConsumeRandomLengthString(4096);
        c.socket.MP_kiriwake(QByteArray(chunk.data(), static_cast<qsizetype>(chunk.size())));
        fuzz::check(c.socket.bufferedBytes() <= net::TOWPSocket::kMaxMessageBytes, "the receive buffer stays bounded");
    }
    fuzz::drainEvents();
    return 0;
}
