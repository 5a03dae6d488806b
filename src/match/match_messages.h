#pragma once
// The match messages two clients exchange through the lounge relay: their
// bytes, the match terms, the range-checked readers of peer numbers, and the
// rule that decides whether a received message is for this client and comes
// from the member it must come from.
//
// Every message is a tag, then fields separated by STX; field 2 is the
// session ID (owner's member ID, ETX, challenger's member ID) in all but the
// challenge. The lounge relays each message to every client, the sender
// included, so a client sees its own messages come back and every message
// of every other match; the acceptance rule is what keeps them out.

#include "core/play_state.h"
#include "records/results.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace match {

inline constexpr char16_t kStx = 0x02; // between fields
inline constexpr char16_t kEtx = 0x03; // inside the session ID
inline constexpr char16_t kEot = 0x04; // between sub-fields
inline constexpr char16_t kTab = 0x09;

// Limits on numbers that peers send. A board has at most 100 cells and a game
// ends after two passes in a row, so no real turn number comes near the cap.
inline constexpr int kMaxTurn = 1000;
inline constexpr int kMaxBoard = 99;
// Boards a match can be played on: 1-50 built in, 51 custom, 52 special.
inline constexpr int kMaxPlayableBoard = 52;
// Caps on texts from peers, applied before they are stored or echoed.
inline constexpr int kMaxNameLength = 64; // handles, member and App IDs
inline constexpr int kMaxBoardNameLength = 128;
inline constexpr int kMaxTimeLimit = 86400;

// Field n (1-based) of a message cut at STX; "" past the last field.
QString field(const QString &message, int n);
// Sub-field n of a field cut at EOT.
QString subField(const QString &text, int n);

// The session ID and its two halves.
QString sessionId(const QString &ownerId, const QString &challengerId);
QString ownerOf(const QString &sessionId);
QString challengerOf(const QString &sessionId);

// A decimal number from a peer, read as the protocol's own readers do: an
// optional sign, then digits; a bad text reads as 0.
int lenientNumber(const QString &text);
// A cell index 0..99 written as plain digits; anything else is none.
std::optional<int> cellIndex(const QString &text);
// A turn number 0..kMaxTurn written as plain digits; anything else is none.
std::optional<int> turnNumber(const QString &text);

// The match terms of the owner's answer (and of the watch answer).
struct Terms {
    int board = 0;
    QString boardName;
    QString boardShape; // empty for the built-in boards 1 to 50
    int timeLimit = 0;
    int timeLimitMode = 0;
};
// "OK" + board, EOT, name, EOT, shape, EOT, limit, EOT, mode.
QString termsText(const Terms &terms);
// The protocol's refusal.
inline QString refusalText() { return QStringLiteral("NO"); }
bool isRefusal(const QString &termsText);
// The terms, or none when a number is out of range: a board outside
// 1..kMaxBoard, a time limit outside 1..kMaxTimeLimit (0 would divide the
// remaining-time display) or a mode other than 0 and 1.
std::optional<Terms> parseTerms(const QString &termsText);

// --- builders (the exact bytes peers expect) -----------------------------------
QString challengeMessage(const QString &ownerId, int ownBoard, const QString &ownId, const QString &handle,
                         const QString &appId); // TSR
QString answerMessage(const QString &sessionId, const QString &ownerId, const QString &terms, const QString &handle,
                      const QString &appId);                                                 // TSO
QString startMessage(const QString &sessionId, const QString &ownerId, int challengerPiece); // TSS
QString endMessage(const QString &sessionId, const QString &ownId);                          // TSE
QString moveMessage(const QString &sessionId, const QString &ownId, int cell, int turn);     // TST
QString lineCheckMessage(const QString &sessionId, const QString &ownId);                    // TSI
// The last cell of the move record, or an empty field when there is none.
QString lineCheckAnswerMessage(const QString &sessionId, const QString &ownId,
                               std::optional<int> lastCell);                                        // TSU
QString stopMessage(const QString &sessionId, const QString &ownId, bool resign);                   // TSM
QString goOnMessage(const QString &sessionId, const QString &ownId);                                // TSA
QString activityMessage(const QString &sessionId, const QString &ownId, bool inactive);             // TSF
QString watchRequestMessage(const QString &sessionId, const QString &ownId, const QString &handle); // TSK
QString chatMessage(const QString &sessionId, const QString &name, const QString &colour,
                    const QString &text); // TSC
// The result report: code "0" the sender won, "1" a draw.
QString resultReport(int board, const QString &code, const QString &handle, const QString &appId,
                     const QString &aiteName, const QString &aiteAppId, const QString &recordPart); // LKS
// The game-record part of the result report: black, TAB, white, TAB,
// record, TAB; empty when there is no record.
QString recordPart(const QString &black, const QString &white, const QString &record);
// The result report of a game that ended on the board, or nothing when this
// side does not send one: the winner reports, a draw only the room's owner
// (so each game is reported once), the loser never.
std::optional<QString> gameEndReport(records::GameResult result, bool roomOwner, int board, const QString &handle,
                                     const QString &appId, const QString &aiteName, const QString &aiteAppId,
                                     const QString &recordPart);

// --- dispatch -----------------------------------------------------------------------
enum class Tag { TST, TSF, TSB, TSI, TSU, TSC, TSR, TSO, TSS, TSE, TSM, TSA, TSK, TSW, TSD, SPC, SPT, LKG, None };
// The tag by the message's first three bytes, in the dispatcher's order.
Tag tagOf(const QString &message);

// The session state the acceptance rule reads.
struct SessionView {
    int playState = core::PlayState::InLounge; // a PlayState value
    QString sessionId;
    QString ownId;
    QString aiteId;
    bool challengePending = false;
    int board = 0;
};

// Whether the message is for this client and comes from the member it must
// come from. Session-bound messages need a session; moves, their answers,
// the line check, the resignation and the answer to an abort request come
// from the opponent only; the owner's answer and the start from the room
// owner; the end from the opponent or from this client itself (its own end
// message, relayed back, ends its own side); while spectating, moves, ends
// and activity notices from one of the two players of the watched session.
bool accepts(Tag tag, const QString &message, const SessionView &view);

} // namespace match
