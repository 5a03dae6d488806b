#pragma once
// Spectating and the match chat: the room owner's watch answer, the
// spectator's set-up from that answer, the chat line each client of a match
// shows for a match chat message, and the typed chat a player or spectator
// sends. The moves of a watched match reach the replay queue through the
// match flow's move handler; the replay tick itself belongs to the board.

#include "match/match_controller.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

#include <cstdint>
#include <utility>

namespace match {

// A watched game catches up one move per tick; no real game has more than
// 100 moves, so a longer queue can only come from a peer's bad list.
inline constexpr int kMaxReplayQueue = 256;

// The move record as the watch answer carries it: each cell index in
// decimal followed by a comma; an empty record gives an empty text.
QString moveListText(const QVector<int> &record);
// The cells of a move list in order. Only comma-terminated entries count;
// an entry that is not a cell index 0..99 written in digits is dropped;
// at most `limit` cells are taken.
QVector<int> moveListCells(const QString &list, int limit = kMaxReplayQueue);

// TSW: session, owner's member ID, the match terms, then black's name, EOT,
// white's name, EOT, the move list.
QString watchAnswerMessage(const QString &sessionId, const QString &ownerId, const QString &terms, const QString &black,
                           const QString &white, const QString &moveList);

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb &) const = default;
};
// A member's colour text: three digits each for red, green and blue. A group
// cut short reads as the digits it has, an absent group as 0; each part is
// clamped to 0..255.
Rgb colourOf(const QString &colourText);

// One chat log line: "[" time "] " name " :  " text. The bracketed time and
// the blank after it show in grey, the rest in the sender's colour.
struct ChatLine {
    QString text;
    int greyLength = 0;
    Rgb colour;
};
inline constexpr Rgb kChatGrey{120, 120, 120};
ChatLine chatLine(const QString &time, const QString &name, const QString &text, const QString &colourText);

// How often a room owner answers watch requests. Each answer carries the
// whole move list through the relay to every client, so one member's flood
// of requests must not become a flood of answers: at most one answer per
// requesting member in 10 s; the rest are dropped without a word. Members
// are counted apart, so nobody's requests use up another's answers; the
// owner asks only for members of the lounge (SpectateHost::isMember), so
// the answers in 10 s are at most the lounge's members. Times are the
// clock's 1/60 s ticks.
class WatchAnswerLimit {
public:
    static constexpr std::int64_t kPerMemberTicks = 10 * 60;
    // True when a request from this member may be answered now; the answer
    // is then counted.
    bool admit(const QString &member, std::int64_t now);

private:
    // The members answered in the last 10 s and the tick of each answer.
    QHash<QString, std::int64_t> answered_;
};

// What spectating needs of the window beyond the match flow's host.
class SpectateHost {
public:
    virtual ~SpectateHost() = default;
    // The own name as the lounge knows it.
    virtual QString memberName() const = 0;
    // True when the member ID is in the lounge's current member list.
    virtual bool isMember(const QString &memberId) const = 0;
    virtual void setWatchNames(const QString &black, const QString &white) = 0;
    // Empties the replay queue and forgets the last replayed cell.
    virtual void initReplay() = 0;
    // The receiving client's clock, "hh:mm:ss".
    virtual QString timeText() const = 0;
    // Appends the line to the game page's chat log as plain text and
    // scrolls the log to its end.
    virtual void appendChatLine(const ChatLine &line) = 0;
};

class Spectate {
public:
    Spectate(MatchController &flow, MatchHost &host, SpectateHost &view);

    // TSK, at the room owner: answers with everything needed to rebuild the game.
    void watchCall(const QString &m);
    // TSW, at the member who asked: starts the watched game and its replay.
    void watchCallRes(const QString &m);
    // TSC that the dispatcher let through: one chat log line and the chat sound.
    void chat(const QString &m);
    // The game page's chat input: sends the text as a match chat message
    // while a match or a watched game is on; false when nothing was sent.
    bool sendChat(const QString &typed);

private:
    MatchController &flow_;
    Session &s_; // the flow's session, which spectating writes as part of the flow
    MatchHost &host_;
    SpectateHost &view_;
    WatchAnswerLimit answers_;
};

} // namespace match
