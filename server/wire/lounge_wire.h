#pragma once
// The lounge protocol as bytes: cutting a stream into messages, reading what
// clients send and building what the server sends. Pure functions, no I/O;
// the fuzz targets call exactly these.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::wire {

inline constexpr std::string_view kTerminator = "\n\n";
// The program version the lounge accepts in the login line.
inline constexpr std::string_view kProtocolVersion = "210";

// Field separators of the records inside messages.
inline constexpr char kSoh = '\x01'; // ends each field of a member status record
inline constexpr char kStx = '\x02'; // between the fields of a rename
inline constexpr char kEtx = '\x03'; // between the fields of the login record
inline constexpr char kTab = '\t';
inline constexpr char kCr = '\r'; // between the records of a member list

// Cuts a byte stream into messages at LF LF. A message longer than the bound,
// or an unfinished one already past it, makes the stream unusable: the peer
// either speaks something else or means harm, and waiting would only grow the
// buffer.
class Framer {
public:
    explicit Framer(std::size_t maxMessageBytes) : max_(maxMessageBytes) {}

    enum class Result { Message, NeedMore, TooLong };

    void feed(std::string_view bytes);
    // The next whole message (without its terminator) into out. After
    // TooLong every later call returns TooLong.
    Result next(std::string &out);
    // Bytes held that are not yet a whole message.
    std::size_t pending() const { return buffer_.size() - start_; }

private:
    std::size_t max_;
    std::string buffer_;
    std::size_t start_ = 0; // first byte not yet handed out
    std::size_t scan_ = 0;  // no terminator starts before here
    bool broken_ = false;
};

// A text field that other members will see or that lands inside another
// record: valid UTF-8, no control characters (C0, DEL, C1) and at most
// maxBytes long. Every separator of the protocol is a control character, so
// a field that passes cannot break the record it is put into.
bool isCleanText(std::string_view text, std::size_t maxBytes);

inline constexpr std::size_t kMaxNameBytes = 64;
inline constexpr std::size_t kMaxIdBytes = 64;
inline constexpr std::size_t kMaxColorBytes = 16;
inline constexpr std::size_t kMaxPropertyBytes = 64;

struct LoginRecord {
    std::string handle;
    std::string appId;
    std::string platform;
    std::string machineId;
    std::string trueId;
};

struct LoginLine {
    std::string version;
    std::string creatorCode;
    LoginRecord record;
    std::string property; // the member's colour text
    std::string broadcast;
    std::string closeAction;
};

enum class LoginVerdict {
    Accepted,     // a login line of this version, well formed
    OtherVersion, // "M" and three digits that are not this version: answer MSN0
    NotLogin,     // anything else: answer MSN1
};

struct LoginParse {
    LoginVerdict verdict = LoginVerdict::NotLogin;
    LoginLine line; // filled when Accepted
};

LoginParse parseLoginLine(std::string_view message);

// A client command: "MC" and two capital letters, then the payload. The
// keep-alive "P" (any message starting with it) has its own verdict.
struct Command {
    enum class Kind { Command, KeepAlive, Unknown } kind = Kind::Unknown;
    std::string_view code; // four bytes when kind is Command
    std::string_view payload;
};

Command splitCommand(std::string_view message);

inline constexpr std::string_view kMCRA = "MCRA";
inline constexpr std::string_view kMCDD = "MCDD";
inline constexpr std::string_view kMCPR = "MCPR";
inline constexpr std::string_view kMCRN = "MCRN";
inline constexpr std::string_view kMCMM = "MCMM";

// The member status record: seven fields, each followed by SOH. Numbers are
// decimal (a sign allowed), the opponent's name clean and bounded, the
// session ID two member IDs (digits, BS, ETX), the hide flag one digit.
bool isValidStatusRecord(std::string_view record);
// Board 0, in the lounge, no opponent, no session, shown, no limit, total time:
// what a member shows until it sends its own.
std::string defaultStatusRecord();

// MCRN: name STX colour, from computer mode further STX TrueID STX AppID.
struct Rename {
    std::string name;
    std::string color;
    std::optional<std::string> trueId;
    std::optional<std::string> appId;
};

std::optional<Rename> parseRename(std::string_view payload);

// MCDD's payload is the sender's creator code, then the data. Returns the
// data, or nothing when the payload does not start with that code.
std::optional<std::string_view> dataOfMCDD(std::string_view payload, std::string_view creatorCode);

// Server messages, each with its terminator.
struct MemberEntry {
    int serverId = 0;
    int clientId = 0;
    std::string_view status;
    std::string_view name;
    std::string_view color;
};

std::string buildMSOK(int serverId, int clientId, int rankingPort, std::string_view text);
std::string buildMSN0();
std::string buildMSN1();
std::string buildMSRA(std::string_view address);
std::string buildMSMM(const std::vector<MemberEntry> &members);
std::string buildMSLI(int serverId, int clientId, std::string_view name, std::string_view color);
std::string buildMSLO(int serverId, int clientId, std::string_view name);
std::string buildMSDD(std::string_view data);

} // namespace qvl::wire
