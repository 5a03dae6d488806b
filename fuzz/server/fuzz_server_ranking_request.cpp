// A ranking request as the service reads it: bytes arrive in pieces until
// the terminator or the bound, then the request is read and its fields
// checked. The input is one header byte (how many pieces), then the bytes.
// What must hold: how the bytes are split never changes where the request
// ends; a request is never longer than the bound; a request that is read has
// only fields that are safe to store and to put into a list (no control
// character, within their bounds); and a board that passes is one every
// client lays.

#include "wire/ranking_wire.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace qvl::wire;

void require(bool ok)
{
    if (!ok)
        std::abort();
}

void checkText(const std::string &text, std::size_t maxBytes) { require(isRankingText(text, maxBytes)); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t pieces = 1 + data[0] % 8;
    const std::string_view bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    constexpr std::size_t kBound = 4096;

    // Arriving in pieces: the scan over what has come so far stops where the
    // scan over everything does.
    const RequestScan whole = scanRequest(bytes, kBound);
    std::string received;
    RequestScan scan;
    const std::size_t step = bytes.size() / pieces + 1;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        received.append(bytes.substr(at, step));
        scan = scanRequest(received, kBound);
        if (scan.status != RequestScan::NeedMore)
            break;
    }
    if (scan.status == RequestScan::Complete) {
        require(whole.status == RequestScan::Complete && whole.length == scan.length);
        require(scan.length + kRankingTerminator.size() <= kBound);
    }
    if (whole.status == RequestScan::Complete)
        require(scan.status == RequestScan::Complete);

    const ParsedRequest parsed = parseRequest(
        bytes.substr(0, whole.status == RequestScan::Complete ? whole.length : bytes.size()));
    if (!parsed.request) {
        require(!parsed.error.why.empty());
        return 0;
    }
    const RankingRequest &r = *parsed.request;
    switch (r.code) {
    case RankingCode::Register:
        require(!r.account.appId.empty() && !r.account.name.empty() && r.account.mail.find('@') != std::string::npos);
        require(utf8Length(r.account.password) >= kMinPasswordChars);
        [[fallthrough]];
    case RankingCode::Recover:
        checkText(r.account.appId, kMaxRankingIdBytes);
        checkText(r.account.trueId, kMaxRankingIdBytes);
        checkText(r.account.mail, kMaxMailBytes);
        checkText(r.account.password, kMaxPasswordBytes);
        checkText(r.account.name, kMaxRankingNameBytes);
        break;
    case RankingCode::RegisterBoard: {
        checkText(r.appId, kMaxRankingIdBytes);
        checkText(r.board.name, kMaxBoardNameBytes);
        require(!r.board.name.empty() && parseBoardShape(r.board.shape).has_value());
        // The board goes into a list as one record: it must stay one.
        const std::string list = boardListPayload({r.board});
        require(list.find(kRankingEnq) == std::string::npos);
        break;
    }
    case RankingCode::List:
    case RankingCode::Boards: break;
    }
    return 0;
}
