#pragma once
// The ranking service protocol as bytes: one request per connection, ended by
// LF CR LF CR, answered by the same three-letter code, a payload and the same
// terminator. Pure functions, no I/O; the fuzz target calls exactly these.
//
// Requests: "LKG" (ranking list), "SPC" (special-board list), "SPT" AppID STX
// board record (board registration), "GID" account record (ID recovery),
// "TID" account record (user registration). The account record is AppID TAB
// TrueID TAB e-mail TAB password TAB name; a board record is a name, EOT and
// a board-shape string.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::wire {

inline constexpr std::string_view kRankingTerminator = "\n\r\n\r";

inline constexpr char kRankingStx = '\x02';
inline constexpr char kRankingEot = '\x04'; // between a board's name and its shape
inline constexpr char kRankingEnq = '\x05'; // between the records of a board list
inline constexpr char kRankingTab = '\t';
inline constexpr char kRankingCr = '\r';

// Field bounds, in bytes. Names and IDs are as the lounge bounds them; a
// password is at most 12 characters in the client, so 128 bytes leaves room
// for any script; an address is at most 254 bytes by the mail standards.
inline constexpr std::size_t kMaxRankingIdBytes = 64;
inline constexpr std::size_t kMaxRankingNameBytes = 64;
inline constexpr std::size_t kMaxMailBytes = 254;
inline constexpr std::size_t kMinPasswordChars = 4;
inline constexpr std::size_t kMaxPasswordBytes = 128;
// A special board whose name is longer, or is "-" (the board choice's
// separator), is one no client takes into its board choice.
inline constexpr std::size_t kMaxBoardNameBytes = 14;
// 100 flags of two bytes, a space and at most 100 pieces of four bytes.
inline constexpr std::size_t kMaxBoardShapeBytes = 1024;

// Where the terminator of a request stands in the bytes received so far.
struct RequestScan {
    enum Status { NeedMore, Complete, TooLong };
    Status status = NeedMore;
    std::size_t length = 0; // with Complete: the request's bytes before the terminator
};
// maxBytes bounds the request with its terminator: past it without one the
// request is TooLong.
RequestScan scanRequest(std::string_view received, std::size_t maxBytes);

enum class RankingCode { List, Boards, RegisterBoard, Recover, Register };
std::string_view codeText(RankingCode code);

struct AccountRecord {
    std::string appId;
    std::string trueId;
    std::string mail;
    std::string password;
    std::string name;
};

struct BoardRecord {
    std::string name;
    std::string shape;
};

struct RankingRequest {
    RankingCode code = RankingCode::List;
    AccountRecord account; // GID, TID
    std::string appId;     // SPT
    BoardRecord board;     // SPT
};

// Why a request is refused before it reaches the store. The texts are for
// the log and never hold the refused bytes, which may be an address or a
// password.
struct RequestError {
    enum Kind {
        UnknownCode, // no request this service knows: the connection is closed
        BadField     // a known request with a field out of form: answered with a refusal
    };
    Kind kind = UnknownCode;
    std::optional<RankingCode> code; // with BadField
    std::string why;
};

struct ParsedRequest {
    std::optional<RankingRequest> request;
    RequestError error; // when request is empty
};

// Reads one request (its bytes without the terminator) and checks every
// field: lengths, valid UTF-8, no control characters, an address with an at
// sign, a password of at least four characters, a board shape every client
// can lay. GID is the one exception: its address and password may be empty
// (a client whose address lacks the at sign sends both empty), and the
// answer then says the address is unknown.
ParsedRequest parseRequest(std::string_view bytes);

// Valid UTF-8 without control characters (C0, DEL, C1), at most maxBytes.
bool isRankingText(std::string_view text, std::size_t maxBytes);
// Characters (code points) of valid UTF-8 text.
std::size_t utf8Length(std::string_view text);

// A board-shape string that every client lays: 100 cell flags "0," or "1,",
// one space, then piece tokens "<1|2><cell>," on cells of the board, at least
// one cell. Returns the cells and pieces when it is one.
struct BoardShape {
    std::uint8_t used[100] = {};
    std::uint8_t piece[100] = {}; // 0 empty, 1 white, 2 black
};
std::optional<BoardShape> parseBoardShape(std::string_view text);

// --- replies ---------------------------------------------------------------------
// Code, payload, terminator.
std::string rankingReply(RankingCode code, std::string_view payload);

struct RankingLine {
    int rating = 0;
    std::string name;
    std::int64_t wins = 0, losses = 0, draws = 0;
};
// The class shown beside a rating (docs/ARCHITECTURE.md lists the bands).
std::string_view ratingClass(int rating);
// Lines at CR, each rate TAB class TAB name TAB wins TAB losses TAB draws.
std::string rankingListPayload(const std::vector<RankingLine> &lines);
// STX, then the boards joined by ENQ, each name EOT shape.
std::string boardListPayload(const std::vector<BoardRecord> &boards);

// The lounge notices the service sends through the relay.
inline constexpr std::string_view kBoardsChangedNotice = "SPT";
inline constexpr std::string_view kRankingChangedNotice = "LKG";

} // namespace qvl::wire
