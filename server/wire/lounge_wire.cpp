/*
 * Turns a connection's byte stream into lounge messages and reads and writes their fields. Framer
 * collects the bytes fed to it and hands out one message per next call, cut at kTerminator and
 * bounded in length; a message past the bound leaves it broken for good. The parsers check each
 * field they take against byte bounds and the clean-text rule, and answer a default or empty
 * result on malformed input. The builders join fields and append the terminator through message.
 */
#include "wire/lounge_wire.h"

namespace qvl::wire {

// Compaction happens here, before appending: when every byte was handed out the buffer is emptied,
// and when handed-out bytes are at least half of it they are erased and scan_ shifted by the same
// amount, so it still points into the unread part.
void Framer::feed(std::string_view bytes)
{
    if (broken_)
        return;
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = scan_ = 0;
    } else if (start_ > 0 && start_ >= buffer_.size() / 2) {
        // Handed-out bytes go once they are the larger part, so the buffer
        // never holds much more than one unfinished message and one read.
        buffer_.erase(0, start_);
        scan_ -= start_;
        start_ = 0;
    }
    buffer_.append(bytes);
}

Framer::Result Framer::next(std::string &out)
{
    if (broken_)
        return Result::TooLong;
    const std::size_t from = scan_ > start_ ? scan_ : start_;
    const std::size_t end = buffer_.find(kTerminator, from);
    if (end == std::string::npos) {
        // A terminator may still start at the last byte held.
        scan_ = buffer_.size() > start_ ? buffer_.size() - 1 : start_;
        // An unfinished message may hold its bound and the first byte of
        // its terminator; one byte more can never end within the bound.
        if (buffer_.size() - start_ > max_ + 1) {
            // Once broken, feed drops every byte and next answers TooLong on every call; the
            // buffer's memory is given back at once.
            broken_ = true;
            buffer_.clear();
            buffer_.shrink_to_fit();
            start_ = scan_ = 0;
            return Result::TooLong;
        }
        return Result::NeedMore;
    }
    // A terminator was found, but the message before it is over the bound: with max_ 10, a message
    // of 11 bytes breaks the framer here.
    if (end - start_ > max_) {
        broken_ = true;
        buffer_.clear();
        buffer_.shrink_to_fit();
        start_ = scan_ = 0;
        return Result::TooLong;
    }
    // The message is handed out without its terminator, and start_ and scan_ both move past the
    // terminator, so the next call begins at the following message.
    out.assign(buffer_, start_, end - start_);
    start_ = end + kTerminator.size();
    scan_ = start_;
    return Result::Message;
}

namespace {

// Length of the UTF-8 sequence at text[i] and its code point; 0 when the
// bytes there are no valid, shortest-form sequence.
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t &cp)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    std::size_t n;
    char32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Overlong, out-of-range and surrogate values are refused: C0 80 decodes to 0, below the 0x80
    // a two-byte sequence requires; ED A0 80 decodes to 0xD800, a surrogate.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// An optional minus and then one to ten digits: "-", "" and "+5" are all refused.
bool isDecimal(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    if (text.empty() || text.size() > 10)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Splits at sep into at most maxFields + 1 fields (so one too many shows).
std::vector<std::string_view> split(std::string_view text, char sep, std::size_t maxFields)
{
    // Once maxFields are taken, the remainder, separators and all, becomes one more field. With
    // maxFields 4, a text of five tab-separated parts returns five fields, which parseLoginLine's
    // size check then refuses.
    std::vector<std::string_view> fields;
    for (;;) {
        if (fields.size() == maxFields) {
            fields.push_back(text);
            return fields;
        }
        const std::size_t at = text.find(sep);
        if (at == std::string_view::npos) {
            fields.push_back(text);
            return fields;
        }
        fields.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
}

std::string number(int n) { return std::to_string(n); }

std::string message(std::string_view code, std::string_view payload)
{
    std::string m;
    m.reserve(code.size() + payload.size() + kTerminator.size());
    m.append(code).append(payload).append(kTerminator);
    return m;
}

// A session ID: the two member IDs (server ID, BS, client ID) joined by ETX.
bool isSessionId(std::string_view text)
{
    // Only digits, '-', BS and ETX pass, within kMaxIdBytes; an empty ID passes, which
    // defaultStatusRecord relies on.
    if (text.size() > kMaxIdBytes)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '\x08' || c == kEtx))
            return false;
    return true;
}

} // namespace

bool isCleanText(std::string_view text, std::size_t maxBytes)
{
    if (text.size() > maxBytes)
        return false;
    // Walks code point by code point: a bad UTF-8 sequence, a C0 control, DEL or a C1 control
    // anywhere refuses the whole text; maxBytes bounds bytes, not characters.
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t n = decodeUtf8(text, i, cp);
        if (n == 0 || cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
            return false;
        i += n;
    }
    return true;
}

// Reads 'M', a three-digit version, a four-byte creator code, then four tab-separated fields: the
// login record of five ETX-separated fields, the property, and two decimal numbers.
LoginParse parseLoginLine(std::string_view m)
{
    LoginParse result;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (m.size() < 4 || m[0] != 'M' || !digit(m[1]) || !digit(m[2]) || !digit(m[3]))
        return result;
    if (m.substr(1, 3) != kProtocolVersion) {
        result.verdict = LoginVerdict::OtherVersion;
        return result;
    }
    if (m.size() < 8)
        return result;
    LoginLine line;
    line.version = std::string(m.substr(1, 3));
    const std::string_view creator = m.substr(4, 4);
    // The creator code is exactly four bytes here, since m holds at least eight.
    if (!isCleanText(creator, 4) || creator.find(kTab) != std::string_view::npos)
        return result;
    line.creatorCode = std::string(creator);
    const auto parts = split(m.substr(8), kTab, 4);
    if (parts.size() != 4)
        return result;
    const auto record = split(parts[0], kEtx, 5);
    if (record.size() != 5)
        return result;
    if (!isCleanText(record[0], kMaxNameBytes) || !isCleanText(record[1], kMaxIdBytes) ||
        !isCleanText(record[2], kMaxIdBytes) || !isCleanText(record[3], kMaxIdBytes) ||
        !isCleanText(record[4], kMaxIdBytes))
        return result;
    if (!isCleanText(parts[1], kMaxColorBytes) || !isDecimal(parts[2]) || !isDecimal(parts[3]))
        return result;
    line.record = {std::string(record[0]), std::string(record[1]), std::string(record[2]), std::string(record[3]),
                   std::string(record[4])};
    line.property = std::string(parts[1]);
    line.broadcast = std::string(parts[2]);
    line.closeAction = std::string(parts[3]);
    result.verdict = LoginVerdict::Accepted;
    result.line = std::move(line);
    return result;
}

Command splitCommand(std::string_view m)
{
    Command c;
    // Any message starting with 'P' is a keep-alive, whatever follows; anything that is neither
    // this nor 'MC' with two capitals keeps the default Command.
    if (!m.empty() && m[0] == 'P') {
        c.kind = Command::Kind::KeepAlive;
        return c;
    }
    const auto capital = [](char ch) { return ch >= 'A' && ch <= 'Z'; };
    if (m.size() < 4 || m[0] != 'M' || m[1] != 'C' || !capital(m[2]) || !capital(m[3]))
        return c;
    c.kind = Command::Kind::Command;
    c.code = m.substr(0, 4);
    c.payload = m.substr(4);
    return c;
}

bool isValidStatusRecord(std::string_view record)
{
    // The record must end in SOH; the seven fields before it are two numbers, a name, a session
    // ID, a '0' or '1' flag and two numbers. Split with bound 7, an eighth field shows as a size
    // of 8 and is refused.
    if (record.empty() || record.back() != kSoh)
        return false;
    const auto f = split(record.substr(0, record.size() - 1), kSoh, 7);
    if (f.size() != 7)
        return false;
    return isDecimal(f[0]) && isDecimal(f[1]) && isCleanText(f[2], kMaxNameBytes) && isSessionId(f[3]) &&
           f[4].size() == 1 && (f[4][0] == '0' || f[4][0] == '1') && isDecimal(f[5]) && isDecimal(f[6]);
}

// Builds "0", "0", two empty fields and three "0", each followed by SOH: a record
// isValidStatusRecord accepts, since an empty name is clean text and an empty session ID passes.
std::string defaultStatusRecord()
{
    std::string s;
    for (const char *f : {"0", "0", "", "", "0", "0", "0"})
        s.append(f).push_back(kSoh);
    return s;
}

// Two STX fields (name and color) or four (adding TrueID and AppID); three fields, or five or
// more, which split returns as five, are refused.
std::optional<Rename> parseRename(std::string_view payload)
{
    const auto f = split(payload, kStx, 4);
    if (f.size() != 2 && f.size() != 4)
        return std::nullopt;
    if (!isCleanText(f[0], kMaxNameBytes) || !isCleanText(f[1], kMaxColorBytes))
        return std::nullopt;
    Rename r{std::string(f[0]), std::string(f[1]), std::nullopt, std::nullopt};
    if (f.size() == 4) {
        if (!isCleanText(f[2], kMaxIdBytes) || !isCleanText(f[3], kMaxIdBytes))
            return std::nullopt;
        r.trueId = std::string(f[2]);
        r.appId = std::string(f[3]);
    }
    return r;
}

// The payload must start with the sender's creator code, and the data is what follows it; a
// payload shorter than the code is refused.
std::optional<std::string_view> dataOfMCDD(std::string_view payload, std::string_view creatorCode)
{
    if (payload.substr(0, creatorCode.size()) != creatorCode)
        return std::nullopt;
    return payload.substr(creatorCode.size());
}

std::string buildMSOK(int serverId, int clientId, int rankingPort, std::string_view text)
{
    std::string p = number(serverId);
    p.append(1, kTab).append(number(clientId)).append(1, kTab).append(number(rankingPort)).append(1, kTab).append(text);
    return message("MSOK", p);
}

std::string buildMSN0() { return message("MSN0", ""); }
std::string buildMSN1() { return message("MSN1", ""); }
std::string buildMSRA(std::string_view address) { return message("MSRA", address); }

// Members are separated by CR and their fields by tab; an empty list gives an MSMM with no
// payload.
std::string buildMSMM(const std::vector<MemberEntry> &members)
{
    std::string p;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const MemberEntry &e = members[i];
        if (i > 0)
            p.push_back(kCr);
        p.append(number(e.serverId)).append(1, kTab).append(number(e.clientId)).append(1, kTab);
        p.append(e.status).append(1, kTab).append(e.name).append(1, kTab).append(e.color);
    }
    return message("MSMM", p);
}

std::string buildMSLI(int serverId, int clientId, std::string_view name, std::string_view color)
{
    std::string p = number(serverId);
    p.append(1, kTab).append(number(clientId)).append(1, kTab).append(name).append(1, kTab).append(color);
    p.append(1, kTab);
    return message("MSLI", p);
}

std::string buildMSLO(int serverId, int clientId, std::string_view name)
{
    std::string p = number(serverId);
    p.append(1, kTab).append(number(clientId)).append(1, kTab).append(name);
    return message("MSLO", p);
}

std::string buildMSDD(std::string_view data) { return message("MSDD", data); }

} // namespace qvl::wire
