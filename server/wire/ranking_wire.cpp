/*
 * Reads and writes the ranking service's messages. scanRequest finds where a request ends in the
 * bytes received; parseRequest dispatches on the first three bytes and yields either a request
 * whose fields all passed isIdText, isRankingText or parseBoardShape, or an error whose kind tells
 * the caller to refuse or to close. Refusal reasons are fixed texts and never hold the refused
 * bytes. The reply builders join caller-given values with control-byte separators and the
 * terminator.
 */
#include "wire/ranking_wire.h"

#include <algorithm>

namespace qvl::wire {

namespace {

// Field n (1-based) of text cut at sep; empty past the last field. The number
// of fields is returned through count when given.
std::string_view fieldOf(std::string_view text, char sep, int n)
{
    // An empty field and a missing one both come back empty: "a" TAB "b" TAB TAB "c" gives empty
    // for n=3 and for n=5, which is why parseAccount counts TABs first.
    int k = 1;
    std::size_t start = 0;
    while (k < n) {
        const std::size_t at = text.find(sep, start);
        if (at == std::string_view::npos)
            return {};
        start = at + 1;
        ++k;
    }
    const std::size_t end = text.find(sep, start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::size_t countOf(std::string_view text, char c)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

ParsedRequest refuse(RankingCode code, std::string why)
{
    // BadField carries the code so the refusal can be answered under the request's own code.
    ParsedRequest r;
    r.error.kind = RequestError::BadField;
    r.error.code = code;
    r.error.why = std::move(why);
    return r;
}

// An ID: printable ASCII without spaces, as every ID the clients make.
bool isIdText(std::string_view text, std::size_t maxBytes)
{
    // Every caller passes a literal reason, keeping the refused bytes out of the log.
    if (text.size() > maxBytes)
        return false;
    // Bytes above 0x7e fail whether plain char is signed (they are negative) or not; empty text
    // passes, so callers needing a value test emptiness themselves.
    return std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

ParsedRequest parseAccount(RankingCode code, std::string_view body)
{
    // Exactly five fields: four TABs.
    if (countOf(body, kRankingTab) != 4)
        return refuse(code, "the account record has not five fields");
    AccountRecord a;
    a.appId = fieldOf(body, kRankingTab, 1);
    a.trueId = fieldOf(body, kRankingTab, 2);
    a.mail = fieldOf(body, kRankingTab, 3);
    a.password = fieldOf(body, kRankingTab, 4);
    a.name = fieldOf(body, kRankingTab, 5);
    // An empty TrueID passes for both codes, since isIdText accepts empty text.
    if (!isIdText(a.trueId, kMaxRankingIdBytes) || !isRankingText(a.name, kMaxRankingNameBytes))
        return refuse(code, "a TrueID or name out of form");
    // isRankingText already refuses control characters but allows spaces, hence the explicit space
    // test.
    const bool mailShape = isRankingText(a.mail, kMaxMailBytes) && a.mail.find('@') != std::string::npos &&
                           a.mail.find(' ') == std::string::npos;
    // Counted in characters, not bytes: four two-byte characters (eight bytes) pass, "abc" fails;
    // isRankingText runs first, so utf8Length only sees valid UTF-8.
    const bool passwordShape = isRankingText(a.password, kMaxPasswordBytes) &&
                               utf8Length(a.password) >= kMinPasswordChars;
    if (code == RankingCode::Recover) {
        // An ID recovery names no ID of its own that matters, and an address
        // or password out of form is simply not found.
        if (!isIdText(a.appId, kMaxRankingIdBytes))
            return refuse(code, "an AppID out of form");
        if (!mailShape)
            a.mail.clear();
        if (!passwordShape)
            a.password.clear();
    } else {
        if (a.appId.empty() || !isIdText(a.appId, kMaxRankingIdBytes))
            return refuse(code, "an AppID out of form");
        if (a.name.empty())
            return refuse(code, "an empty name");
        if (!mailShape)
            return refuse(code, "an e-mail address out of form");
        if (!passwordShape)
            return refuse(code, "a password out of form");
    }
    ParsedRequest r;
    r.request = RankingRequest{code, std::move(a), {}, {}};
    return r;
}

ParsedRequest parseBoardRegistration(std::string_view body)
{
    const std::size_t stx = body.find(kRankingStx);
    // The second search must fail, so "A" STX "B" STX "C" is refused rather than leaving an STX
    // inside the board record.
    if (stx == std::string_view::npos || body.find(kRankingStx, stx + 1) != std::string_view::npos)
        return refuse(RankingCode::RegisterBoard, "no single STX after the AppID");
    const std::string_view appId = body.substr(0, stx);
    const std::string_view record = body.substr(stx + 1);
    if (appId.empty() || !isIdText(appId, kMaxRankingIdBytes))
        return refuse(RankingCode::RegisterBoard, "an AppID out of form");
    // One EOT gives a name and a shape, and the board list's EOT separator can then split them
    // again.
    if (countOf(record, kRankingEot) != 1)
        return refuse(RankingCode::RegisterBoard, "the board record has not two fields");
    const std::string_view name = fieldOf(record, kRankingEot, 1);
    const std::string_view shape = fieldOf(record, kRankingEot, 2);
    if (name.empty() || name == "-" || !isRankingText(name, kMaxBoardNameBytes))
        return refuse(RankingCode::RegisterBoard, "a board name out of form");
    if (!parseBoardShape(shape))
        return refuse(RankingCode::RegisterBoard, "a board shape no client can lay");
    ParsedRequest r;
    RankingRequest q;
    q.code = RankingCode::RegisterBoard;
    // The request owns copies, so it does not depend on the received buffer.
    q.appId = appId;
    q.board = BoardRecord{std::string(name), std::string(shape)};
    r.request = std::move(q);
    return r;
}

void appendNumber(std::string &out, std::int64_t n) { out += std::to_string(n); }

} // namespace

RequestScan scanRequest(std::string_view received, std::size_t maxBytes)
{
    RequestScan scan;
    const std::size_t at = received.find(kRankingTerminator);
    // The terminator must fit within maxBytes: with maxBytes 10 and "abcdefgh" then the
    // terminator, 8+4=12 exceeds it, so the request falls through and, 12 bytes being at least 10,
    // is TooLong. Bytes after the terminator are not counted in length.
    if (at != std::string_view::npos && at + kRankingTerminator.size() <= maxBytes) {
        scan.status = RequestScan::Complete;
        scan.length = at;
        return scan;
    }
    // Past the bound without a terminator that fits: nothing more can help.
    if (received.size() >= maxBytes)
        scan.status = RequestScan::TooLong;
    return scan;
}

std::string_view codeText(RankingCode code)
{
    switch (code) {
    case RankingCode::List: return "LKG";
    case RankingCode::Boards: return "SPC";
    case RankingCode::RegisterBoard: return "SPT";
    case RankingCode::Recover: return "GID";
    case RankingCode::Register: return "TID";
    }
    // Reached only for a value outside the five enumerators.
    return "LKG";
}

ParsedRequest parseRequest(std::string_view bytes)
{
    ParsedRequest r;
    const std::string_view head = bytes.substr(0, 3);
    // "LKG" alone is a List request; "LKGx" is a BadField refusal under List; "XY" is too short
    // for any code and is UnknownCode.
    const std::string_view body = bytes.size() > 3 ? bytes.substr(3) : std::string_view();
    if (head == "LKG" || head == "SPC") {
        const RankingCode code = head == "LKG" ? RankingCode::List : RankingCode::Boards;
        if (!body.empty())
            return refuse(code, "bytes after a request that carries none");
        r.request = RankingRequest{code, {}, {}, {}};
        return r;
    }
    if (head == "SPT")
        return parseBoardRegistration(body);
    if (head == "GID")
        return parseAccount(RankingCode::Recover, body);
    if (head == "TID")
        return parseAccount(RankingCode::Register, body);
    // error.code stays empty here, as there is no code to answer under.
    r.error.kind = RequestError::UnknownCode;
    r.error.why = "no request code this service knows";
    return r;
}

bool isRankingText(std::string_view text, std::size_t maxBytes)
{
    if (text.size() > maxBytes)
        return false;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // Space and everything above it up to 0x7e pass; C0 controls and DEL do not.
            if (c < 0x20 || c == 0x7f)
                return false;
            ++i;
            continue;
        }
        std::size_t extra;
        std::uint32_t cp;
        // The lead byte gives the count of continuation bytes and the payload bits; a continuation
        // byte or 0xf8 and above as lead is refused.
        if ((c & 0xe0) == 0xc0) {
            extra = 1;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before any continuation byte is
        // read.
        if (i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // Overlong forms, surrogates, past U+10FFFF and the C1 controls.
        static constexpr std::uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the continuation count: C0 80 decodes to 0, below 0x80, and is
        // refused as overlong; C2 80 decodes to U+0080, a C1 control, and is refused too.
        if (cp < kMin[extra] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff || (cp >= 0x80 && cp < 0xa0))
            return false;
        i += extra + 1;
    }
    return true;
}

std::size_t utf8Length(std::string_view text)
{
    // Counts every byte that is not 10xxxxxx, so "é" (two bytes) counts once; only meaningful on
    // valid UTF-8.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

std::optional<BoardShape> parseBoardShape(std::string_view text)
{
    // The minimum of 201 is the 100 two-byte flags plus the space, so every read up to text[200]
    // stays in bounds.
    if (text.size() > kMaxBoardShapeBytes || text.size() < 201)
        return std::nullopt;
    BoardShape shape;
    bool anyCell = false;
    for (int i = 0; i < 100; ++i) {
        const char flag = text[static_cast<std::size_t>(2 * i)];
        if ((flag != '0' && flag != '1') || text[static_cast<std::size_t>(2 * i + 1)] != ',')
            return std::nullopt;
        shape.used[i] = flag == '1';
        anyCell = anyCell || flag == '1';
    }
    if (!anyCell || text[200] != ' ')
        return std::nullopt;
    std::string_view pieces = text.substr(201);
    // Every token must end with a comma; trailing bytes without one are refused. "112," puts a
    // white piece on cell 12.
    while (!pieces.empty()) {
        const std::size_t comma = pieces.find(',');
        if (comma == std::string_view::npos)
            return std::nullopt;
        const std::string_view token = pieces.substr(0, comma);
        pieces.remove_prefix(comma + 1);
        // A piece code, then the cell in decimal without leading zeros.
        if (token.size() < 2 || token.size() > 3 || (token[0] != '1' && token[0] != '2'))
            return std::nullopt;
        const std::string_view cellText = token.substr(1);
        // "05" is refused, "0" and "5" are not; with at most two digits the cell is 0..99, so the
        // array reads stay in range.
        if (!std::all_of(cellText.begin(), cellText.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            (cellText.size() == 2 && cellText[0] == '0'))
            return std::nullopt;
        const int cell = cellText.size() == 1 ? cellText[0] - '0' : (cellText[0] - '0') * 10 + (cellText[1] - '0');
        // A piece may stand only on a used cell, and only once per cell.
        if (!shape.used[cell] || shape.piece[cell] != 0)
            return std::nullopt;
        shape.piece[cell] = static_cast<std::uint8_t>(token[0] - '0');
    }
    return shape;
}

std::string rankingReply(RankingCode code, std::string_view payload)
{
    std::string out;
    // codeText always gives three bytes, so this reserves the exact size.
    out.reserve(3 + payload.size() + kRankingTerminator.size());
    out += codeText(code);
    out += payload;
    out += kRankingTerminator;
    return out;
}

std::string_view ratingClass(int rating)
{
    // Bounds are inclusive from below: 2000 gives S, 1999 gives A, 1400 gives C, and 1399 or any
    // negative gives D.
    if (rating >= 2000)
        return "S";
    if (rating >= 1800)
        return "A";
    if (rating >= 1600)
        return "B";
    if (rating >= 1400)
        return "C";
    return "D";
}

std::string rankingListPayload(const std::vector<RankingLine> &lines)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const RankingLine &l = lines[i];
        // CR goes only between lines, so an empty list gives an empty payload; names are added as
        // given.
        if (i > 0)
            out += kRankingCr;
        appendNumber(out, l.rating);
        out += kRankingTab;
        out += ratingClass(l.rating);
        out += kRankingTab;
        out += l.name;
        out += kRankingTab;
        appendNumber(out, l.wins);
        out += kRankingTab;
        appendNumber(out, l.losses);
        out += kRankingTab;
        appendNumber(out, l.draws);
    }
    return out;
}

std::string boardListPayload(const std::vector<BoardRecord> &boards)
{
    // The leading STX is always there, so no boards yield a single STX byte.
    std::string out(1, kRankingStx);
    for (std::size_t i = 0; i < boards.size(); ++i) {
        if (i > 0)
            out += kRankingEnq;
        out += boards[i].name;
        out += kRankingEot;
        out += boards[i].shape;
    }
    return out;
}

} // namespace qvl::wire
