#pragma once
// The data messages of a match as the referee reads them, and the envelope
// they share: a three-letter tag, fields after it separated by STX (field 1
// is the tag), sub-fields inside a field separated by EOT. Field 2 of every
// match message but the challenge is the session ID: the room owner's member
// ID, ETX, the challenger's member ID; a member ID is the server ID, BS, the
// client ID. Pure functions, no I/O; every reader checks its numbers' ranges.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvl::wire {

inline constexpr char kMatchStx = '\x02';
inline constexpr char kMatchEtx = '\x03';
inline constexpr char kMatchEot = '\x04';
inline constexpr char kMatchBs = '\x08';

// Field n (1-based) of a data message cut at STX; empty past the last.
std::string_view matchField(std::string_view message, int n);
std::string_view subField(std::string_view field, int n);

std::string memberId(int serverId, int clientId);
std::string sessionId(std::string_view ownerId, std::string_view challengerId);

// A number written as plain decimal digits in lo..hi; anything else is none.
std::optional<int> decimalIn(std::string_view text, int lo, int hi);

// The tags the referee reads; every other data message passes it by.
enum class MatchTag { Challenge, Answer, Start, Move, Stop, End, Report, Other };
MatchTag matchTagOf(std::string_view message);

// TSR: owner's ID, own board, challenger's ID, handle, AppID.
struct Challenge {
    std::string_view ownerId;
    std::string_view challengerId;
};
// TSO: the owner's answer with the match terms; board is none for a refusal.
struct Answer {
    std::string_view session;
    std::string_view ownerId;
    std::optional<int> board; // 1..99 from "OK<board>"
};
// TSS: the challenger's piece code, 1 white or 2 black.
struct Start {
    std::string_view session;
    std::string_view ownerId;
    int challengerPiece = 0;
};
// TST: a move on cell 0..99 in the sender's turn number.
struct Move {
    std::string_view session;
    std::string_view senderId;
    int cell = 0;
    int turn = 0;
};
// TSM: "1" the sender resigns (or its time ran out), "0" it asks to abort.
struct Stop {
    std::string_view session;
    std::string_view senderId;
    bool resign = false;
};
// TSE: the end of a match.
struct End {
    std::string_view session;
    std::string_view senderId;
};
// LKS: the result report of the winner, or of the room owner for a draw.
struct Report {
    int board = 0;
    bool draw = false; // code "1"; "0" the sender won
    std::string_view handle;
    std::string_view appId;
    std::string_view opponentName;
    std::string_view opponentAppId;
};

// Turn numbers past this are no game: a board has at most 100 cells and a
// game ends at two passes in a row.
inline constexpr int kMaxMatchTurn = 1000;

// Each is none when the message is not of its tag or a field is out of form
// (an empty ID, a number out of range, a code that is no code).
std::optional<Challenge> readChallenge(std::string_view message);
std::optional<Answer> readAnswer(std::string_view message);
std::optional<Start> readStart(std::string_view message);
std::optional<Move> readMove(std::string_view message);
std::optional<Stop> readStop(std::string_view message);
std::optional<End> readEnd(std::string_view message);
std::optional<Report> readReport(std::string_view message);

} // namespace qvl::wire
