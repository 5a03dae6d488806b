// The ranking service's reply, read as the ranking socket reads it: bytes
// arrive in pieces, each arrival is read over everything received so far,
// and the request ends at the first complete reply or at a failure. The
// input is a small header, then the reply bytes:
//   byte 0     the request's mode (0-3; other values ask for nothing)
//   bytes 1-2  the cap on a reply without terminator (the socket's is 4 MiB;
//              a small one here makes its path reachable)
//   byte 3     how many equal pieces the rest arrives in, after
//   byte 4     the length of a first piece
// What must hold: how the bytes are split never changes the reading; a
// reply is complete at its first terminator with the code its mode accepts,
// or the request fails; nothing without a terminator is kept past the cap;
// the payload written back as a reply reads the same; and an accepted
// ranking list gives at most 10000 rows, ranked in order, whose fields
// written back as a list read as the same rows.

#include "harness.h"

#include "core/player_id.h"
#include "net/lanking_socket.h"
#include "net/ranking_text.h"

#include <algorithm>

namespace {

using net::ranking::ReplyRead;

bool accepts(std::int32_t mode, ReplyRead::Event e)
{
    switch (mode) {
    case net::ranking::kRankingList: return e == ReplyRead::LankingReload;
    case net::ranking::kBoards: return e == ReplyRead::BanmenListLoad || e == ReplyRead::BanmenToroku;
    case net::ranking::kRecovery: return e == ReplyRead::IDfukki;
    case net::ranking::kRegistration: return e == ReplyRead::IDToroku;
    default: return false;
    }
}

QByteArray codeOf(ReplyRead::Event e)
{
    switch (e) {
    case ReplyRead::LankingReload: return "LKG";
    case ReplyRead::BanmenListLoad: return "SPC";
    case ReplyRead::BanmenToroku: return "SPT";
    case ReplyRead::IDfukki: return "GID";
    case ReplyRead::IDToroku: return "TID";
    case ReplyRead::None: break;
    }
    return {};
}

bool same(const ReplyRead &a, const ReplyRead &b)
{
    return a.status == b.status && a.event == b.event && a.payload == b.payload;
}

void checkRankingList(const QString &list)
{
    const QList<net::ranking::RankingRow> rows = net::ranking::rankingRows(list);
    fuzz::check(rows.size() <= net::ranking::kMaxRankingRows, "at most 10000 rows");
    const qsizetype lines = list.count(QChar(13)) + 1;
    int rank = 0;
    QStringList written;
    for (const net::ranking::RankingRow &row : rows) {
        fuzz::check(row.rank > rank && row.rank <= lines, "ranks follow the lines in order");
        for (const std::int64_t v : {row.wins, row.losses, row.draws})
            fuzz::check(v > -(1LL << 60) && v < (1LL << 60), "a count stays far from overflow");
        const QStringList cells = row.cells();
        fuzz::check(cells.size() == 9, "a row has nine cells");
        fuzz::check(cells.at(8).endsWith(QLatin1Char('%')) && !cells.at(8).startsWith(QStringLiteral("-0")),
                    "the win rate is a whole percentage");
        // The gaps of empty lines keep the ranks.
        while (written.size() < row.rank - 1)
            written << QString();
        written << QStringList{row.rate,
                               row.klass,
                               row.name,
                               QString::number(row.wins),
                               QString::number(row.losses),
                               QString::number(row.draws)}
                       .join(QChar(9));
        rank = row.rank;
    }
    const QList<net::ranking::RankingRow> again = net::ranking::rankingRows(written.join(QChar(13)));
    fuzz::check(again.size() == rows.size(), "the rows written back give as many rows");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const net::ranking::RankingRow &a = rows.at(i), &b = again.at(i);
        fuzz::check(a.rank == b.rank && a.rate == b.rate && a.klass == b.klass && a.name == b.name &&
                        a.wins == b.wins && a.losses == b.losses && a.draws == b.draws,
                    "a row written back reads the same");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 5)
        return 0;
    const std::int32_t mode = static_cast<std::int32_t>(data[0] % 6) - 1;
    const qsizetype cap = (qsizetype(data[1]) << 8) | data[2];
    const qsizetype pieces = data[3] % 16 + 1;
    const QByteArray reply(reinterpret_cast<const char *>(data + 5), static_cast<qsizetype>(size - 5));
    const qsizetype first = std::min<qsizetype>(data[4], reply.size());

    // Arrival by arrival, as the socket reads them.
    QByteArray received;
    ReplyRead read;
    qsizetype at = 0;
    for (qsizetype k = 0; at < reply.size(); ++k) {
        const qsizetype next = k == 0 ? first : first + (reply.size() - first) * k / pieces;
        if (next <= at)
            continue;
        const qsizetype searched = net::ranking::searchedUpTo(received);
        received += reply.mid(at, next - at);
        at = next;
        read = net::ranking::readReply(received, mode, cap, searched);
        if (read.status != ReplyRead::Incomplete)
            break;
        fuzz::check(received.size() <= cap, "nothing without a terminator is kept past the cap");
    }

    const qsizetype end = received.indexOf(net::ranking::kTerminator);
    const ReplyRead whole = net::ranking::readReply(reply, mode, cap);
    switch (read.status) {
    case ReplyRead::Incomplete:
        fuzz::check(end < 0 && same(read, whole), "an incomplete reply reads so at once");
        return 0;
    case ReplyRead::Failed:
        fuzz::check(read.payload.isEmpty(), "a failed reply raises no text");
        fuzz::check(end >= 0 || received.size() > cap, "a reply fails only on its code or past the cap");
        if (end >= 0)
            fuzz::check(same(read, whole), "a refused code reads so however the bytes came");
        return 0;
    case ReplyRead::Accepted: break;
    }
    fuzz::check(same(read, whole), "a complete reply reads the same however the bytes came");
    fuzz::check(accepts(mode, read.event), "the code is one the mode accepts");
    fuzz::check(reply.startsWith(codeOf(read.event)), "the event is the reply's code");
    // As the scripted service writes a reply, with bytes after it.
    const QByteArray rewritten = codeOf(read.event) + read.payload.toUtf8() + net::ranking::kTerminator + "LKG";
    fuzz::check(same(net::ranking::readReply(rewritten, mode, cap), read), "a payload written back reads the same");
    if (read.event == ReplyRead::LankingReload)
        checkRankingList(read.payload);
    if (read.event == ReplyRead::IDfukki && core::playerid::isWellFormed(read.payload))
        fuzz::check(read.payload.size() >= 12 && read.payload.size() <= 14, "a recovered ID has its length");
    return 0;
}
