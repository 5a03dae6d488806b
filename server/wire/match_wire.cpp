/*
 * Reads the match messages a referee acts on and builds the IDs they carry. Every reader first
 * tests its tag with hasTag, then takes fields by position through matchField, which shares the
 * one cutter nth with subField. Numbers pass through decimalIn, so no reader returns a value
 * outside its range. The results are views into the message, so the message must outlive them.
 */
#include "wire/match_wire.h"

#include <algorithm>

namespace qvl::wire {

namespace {

// Skips n-1 separators, then returns up to the next one or the end. For "TST" STX "A" STX "B", n=3
// gives "B"; n=4 fails on the third find and gives empty, which the readers treat as a missing
// field.
std::string_view nth(std::string_view text, char sep, int n)
{
    std::size_t start = 0;
    for (int k = 1; k < n; ++k) {
        const std::size_t at = text.find(sep, start);
        if (at == std::string_view::npos)
            return {};
        start = at + 1;
    }
    const std::size_t end = text.find(sep, start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// The check after the three bytes keeps "TSRX" from passing as "TSR"; a message under three bytes
// yields a shorter prefix that never equals a tag.
bool hasTag(std::string_view message, std::string_view tag)
{
    // The tag stands alone in field 1, or the message is only the tag.
    return message.substr(0, 3) == tag && (message.size() == 3 || message[3] == kMatchStx);
}

} // namespace

std::string_view matchField(std::string_view message, int n) { return nth(message, kMatchStx, n); }

std::string_view subField(std::string_view field, int n) { return nth(field, kMatchEot, n); }

std::string memberId(int serverId, int clientId)
{
    // BS is never a digit, so the two numbers stay separable: 3 and 17 give "3", BS, "17".
    return std::to_string(serverId) + kMatchBs + std::to_string(clientId);
}

std::string sessionId(std::string_view ownerId, std::string_view challengerId)
{
    std::string s(ownerId);
    s += kMatchEtx;
    s += challengerId;
    return s;
}

std::optional<int> decimalIn(std::string_view text, int lo, int hi)
{
    // Nine digits at most keep the sum below 10^9, inside an int, so the loop cannot overflow;
    // signs, spaces and empty text are refused before any arithmetic, while leading zeros pass
    // ("042" gives 42).
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int n = 0;
    for (char c : text)
        n = n * 10 + (c - '0');
    if (n < lo || n > hi)
        return std::nullopt;
    return n;
}

MatchTag matchTagOf(std::string_view message)
{
    // All tags are three letters and hasTag needs STX or the end after them, so at most one row
    // can match a message.
    static constexpr struct {
        std::string_view text;
        MatchTag tag;
    } table[] = {{"TSR", MatchTag::Challenge}, {"TSO", MatchTag::Answer}, {"TSS", MatchTag::Start},
                 {"TST", MatchTag::Move},      {"TSM", MatchTag::Stop},   {"TSE", MatchTag::End},
                 {"LKS", MatchTag::Report}};
    for (const auto &row : table)
        if (hasTag(message, row.text))
            return row.tag;
    return MatchTag::Other;
}

std::optional<Challenge> readChallenge(std::string_view m)
{
    if (!hasTag(m, "TSR"))
        return std::nullopt;
    // Fields 2 and 4 hold the two IDs; the board in field 3 and the fields after 4 are not read.
    Challenge c{matchField(m, 2), matchField(m, 4)};
    if (c.ownerId.empty() || c.challengerId.empty())
        return std::nullopt;
    return c;
}

std::optional<Answer> readAnswer(std::string_view m)
{
    if (!hasTag(m, "TSO"))
        return std::nullopt;
    Answer a{matchField(m, 2), matchField(m, 3), std::nullopt};
    if (a.session.empty() || a.ownerId.empty())
        return std::nullopt;
    // Only the first EOT sub-field of field 4 decides: "OK12" gives board 12, while "OK" without
    // valid digits, "OK100" or any other text leaves board empty, just as a refusal does, and the
    // Answer is still returned.
    const std::string_view first = subField(matchField(m, 4), 1);
    if (first.substr(0, 2) == "OK")
        a.board = decimalIn(first.substr(2), 1, 99);
    return a;
}

std::optional<Start> readStart(std::string_view m)
{
    if (!hasTag(m, "TSS"))
        return std::nullopt;
    // The number is converted first so the struct can be filled with value_or(0); that 0 never
    // leaves, since a missing number makes the reader return none.
    const auto piece = decimalIn(matchField(m, 4), 1, 2);
    Start s{matchField(m, 2), matchField(m, 3), piece.value_or(0)};
    if (s.session.empty() || s.ownerId.empty() || !piece)
        return std::nullopt;
    return s;
}

std::optional<Move> readMove(std::string_view m)
{
    if (!hasTag(m, "TST"))
        return std::nullopt;
    const auto cell = decimalIn(matchField(m, 4), 0, 99);
    const auto turn = decimalIn(matchField(m, 5), 0, kMaxMatchTurn);
    Move mv{matchField(m, 2), matchField(m, 3), cell.value_or(0), turn.value_or(0)};
    if (mv.session.empty() || mv.senderId.empty() || !cell || !turn)
        return std::nullopt;
    return mv;
}

std::optional<Stop> readStop(std::string_view m)
{
    if (!hasTag(m, "TSM"))
        return std::nullopt;
    const std::string_view code = matchField(m, 4);
    // Only "0" and "1" pass the check below, so resign false always means an abort request.
    Stop s{matchField(m, 2), matchField(m, 3), code == "1"};
    if (s.session.empty() || s.senderId.empty() || (code != "0" && code != "1"))
        return std::nullopt;
    return s;
}

std::optional<End> readEnd(std::string_view m)
{
    if (!hasTag(m, "TSE"))
        return std::nullopt;
    End e{matchField(m, 2), matchField(m, 3)};
    if (e.session.empty() || e.senderId.empty())
        return std::nullopt;
    return e;
}

std::optional<Report> readReport(std::string_view m)
{
    if (!hasTag(m, "LKS"))
        return std::nullopt;
    const auto board = decimalIn(matchField(m, 2), 1, 99);
    const std::string_view code = matchField(m, 3);
    if (!board || (code != "0" && code != "1"))
        return std::nullopt;
    Report r;
    r.board = *board;
    r.draw = code == "1";
    r.handle = matchField(m, 4);
    r.appId = matchField(m, 5);
    r.opponentName = matchField(m, 6);
    r.opponentAppId = matchField(m, 7);
    // Only the two AppIDs must be present; the handle and the opponent's name may be empty.
    if (r.appId.empty() || r.opponentAppId.empty())
        return std::nullopt;
    return r;
}

} // namespace qvl::wire
