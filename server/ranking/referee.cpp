/*
 * Follows the match messages members relay through the lounge, so that a result report is counted
 * only when it agrees with what the server itself saw. relayed enters for each message; challenge
 * records an open challenge keyed by the challenger's member ID, and answer turns an accepted
 * challenge into a Match keyed by its session, with sessionOf_ mapping each player's connection to
 * that session. Start, Move, Stop and End then update the match, and report checks a report
 * against it before passing the result to count_. forget and left remove a match together with its
 * connections' entries.
 */
#include "ranking/referee.h"

#include "lounge/address_key.h"
#include "store/password.h"
#include "wire/match_wire.h"
#include "wire/ranking_wire.h"

#include <spdlog/spdlog.h>

namespace qvl::ranking {

namespace {

// A member ID for the log: its BS shown as a colon.
std::string shown(std::string_view id)
{
    std::string out(id);
    // ETX, which in a session separates the owner's ID from the challenger's, becomes a colon too,
    // so a session shows as two IDs joined by colons.
    for (char &c : out)
        if (c == wire::kMatchBs || c == wire::kMatchEtx)
            c = ':';
    return out;
}

// The name a player is listed under: it goes into the ranking list between
// TABs and CRs, so only a name that cannot split a line is taken as it is.
std::string listedName(std::string_view name)
{
    // An empty name is listed as "?" as well.
    return wire::isRankingText(name, wire::kMaxRankingNameBytes) && !name.empty() ? std::string(name) : "?";
}

const char *verdictText(Referee::Verdict v)
{
    switch (v) {
    case Referee::Verdict::NoMatch: return "no match of theirs was seen here";
    case Referee::Verdict::ForgedSender: return "the sender is not the player it names";
    case Referee::Verdict::Contradicting: return "it contradicts what the server saw";
    case Referee::Verdict::NotEnded: return "the match has not ended";
    case Referee::Verdict::Unfollowed: return "the match's moves or players could not be followed";
    case Referee::Verdict::NotRanked: return "the board is no ranking board";
    case Referee::Verdict::Repeated: return "the match was reported already";
    case Referee::Verdict::Unplayed: return "a side never moved (an abort)";
    case Referee::Verdict::OnePlayer: return "both sides are one player";
    // Counted and any other verdict have no text.
    default: return "";
    }
}

} // namespace

Referee::Referee(Count count, Limits limits) : count_(std::move(count)), limits_(limits) {}

// Adapts a count that takes only the result: stored runs right after count returns, so the held
// message is released at once.
Referee::Referee(PlainCount count, Limits limits)
    : count_([count = std::move(count)](store::Result r, const Stored &stored) {
          count(std::move(r));
          stored();
      }),
      limits_(limits)
{}

// holding_ is cleared for each message and only report sets it, so true means the referee keeps
// this message until the stored callback releases it.
bool Referee::relayed(const lounge::Sender &from, std::string_view data)
{
    holding_ = false;
    follow(from, data);
    return holding_;
}

void Referee::follow(const lounge::Sender &from, std::string_view data)
{
    const wire::MatchTag tag = wire::matchTagOf(data);
    // Non-match messages leave here, before any member ID is built.
    if (tag == wire::MatchTag::Other)
        return;
    const std::string fromId = wire::memberId(from.serverId, from.clientId);
    switch (tag) {
    case wire::MatchTag::Challenge: challenge(from, fromId, data); return;
    case wire::MatchTag::Answer: answer(from, fromId, data); return;
    case wire::MatchTag::Report: report(from, fromId, data); return;
    default: break;
    }

    if (tag == wire::MatchTag::Start) {
        const auto s = wire::readStart(data);
        Match *m = s ? playerMatch(s->session, from, fromId) : nullptr;
        // Only the owner, from its own connection, can start the match, and only once, while it is
        // still being set up.
        if (!m || s->ownerId != fromId || m->owner.connection != from.connection || m->state != State::SetUp)
            return;
        m->state = State::Playing;
        m->challengerPiece = s->challengerPiece;
        return;
    }
    if (tag == wire::MatchTag::Move) {
        const auto mv = wire::readMove(data);
        Match *m = mv ? playerMatch(mv->session, from, fromId) : nullptr;
        if (!m || mv->senderId != fromId || m->state != State::Playing)
            return;
        // Moves are counted before any replay, so a match past maxMoves stays unfollowed, and any
        // report of it is refused.
        if (++m->moves > limits_.maxMoves) {
            m->unfollowed = true;
            return;
        }
        // When forBoard gave no replay, moves are counted but never replayed, so such a match can
        // end only by a resignation.
        if (!m->replay || m->unfollowed)
            return;
        const bool byOwner = from.connection == m->owner.connection;
        // The two colours are 1 and 2, so 3 minus one gives the other. For example, with
        // challengerPiece 1 the owner plays 2, and BlackWon means colour 2 won.
        const int colour = byOwner ? 3 - m->challengerPiece : m->challengerPiece;
        if (!m->replay->play(colour, mv->cell, mv->turn)) {
            m->unfollowed = true;
            tally_.note("ranking: " + std::string(from.address), "a match left unfollowed: a move the rules do not allow",
                        spdlog::level::info);
            return;
        }
        // A pass is never sent: the clients' turn number counts it. So a
        // side has moved only when a disc of its own was placed.
        (byOwner ? m->owner : m->challenger).moved = true;
        const Replay::Outcome o = m->replay->outcome();
        if (o == Replay::Outcome::Playing)
            return;
        m->state = State::Ended;
        m->ending = Ending::Board;
        m->drawn = o == Replay::Outcome::Draw;
        const int ownerColour = 3 - m->challengerPiece;
        // The winner must report and, in a draw, the owner. With the owner on colour 2, a BlackWon
        // gives true and a WhiteWon gives false, so the challenger reports.
        m->ownerReports = m->drawn || (o == Replay::Outcome::BlackWon) == (ownerColour == 2);
        return;
    }
    if (tag == wire::MatchTag::Stop) {
        const auto st = wire::readStop(data);
        Match *m = st ? playerMatch(st->session, from, fromId) : nullptr;
        if (!m || st->senderId != fromId || !st->resign || m->state != State::Playing)
            return;
        // The sender gives up (or its time ran out): the other side won.
        m->state = State::Ended;
        m->ending = Ending::Resignation;
        m->drawn = false;
        // If the challenger resigns, the owner won and must report.
        m->ownerReports = from.connection != m->owner.connection;
        return;
    }
    if (tag == wire::MatchTag::End) {
        const auto e = wire::readEnd(data);
        Match *m = e ? playerMatch(e->session, from, fromId) : nullptr;
        if (!m || e->senderId != fromId)
            return;
        // A match that ended with a result waits for its report; any other
        // is over without one.
        if (m->state != State::Ended)
            forget(m->session);
        return;
    }
}

void Referee::challenge(const lounge::Sender &from, const std::string &fromId, std::string_view data)
{
    const auto c = wire::readChallenge(data);
    // The challenger must be the sender and must not name itself as the owner.
    if (!c || c->challengerId != fromId || c->ownerId == fromId)
        return;
    // A challenger already on record may replace its one open challenge even at the bound; only
    // new challengers are turned away.
    if (!challenges_.contains(fromId) && challenges_.size() >= limits_.maxRecords) {
        if (!fullLogged_)
            spdlog::warn("ranking: {} open challenges: no more are followed", challenges_.size());
        // The warning goes out once, until an accepted match clears the flag.
        fullLogged_ = true;
        return;
    }
    challenges_[fromId] = Challenge{playerOf(from, fromId), std::string(c->ownerId)};
}

void Referee::answer(const lounge::Sender &from, const std::string &fromId, std::string_view data)
{
    const auto a = wire::readAnswer(data);
    if (!a || a->ownerId != fromId)
        return;
    const std::size_t etx = a->session.find(wire::kMatchEtx);
    // The session must be the owner's ID, then ETX, then the challenger's ID.
    if (etx == std::string_view::npos || a->session.substr(0, etx) != fromId)
        return;
    const std::string challengerId(a->session.substr(etx + 1));
    const auto c = challenges_.find(challengerId);
    // The challenge must have been made to this owner.
    if (c == challenges_.end() || c->second.ownerId != fromId)
        return;
    Player challenger = std::move(c->second.challenger);
    // The challenge is used up whether the answer accepts it or not.
    challenges_.erase(c);
    if (!a->board || challenger.connection == from.connection)
        return; // refused
    // Whatever either member was playing before is over.
    for (std::uint64_t conn : {from.connection, challenger.connection}) {
        const auto s = sessionOf_.find(conn);
        if (s != sessionOf_.end())
            forget(std::string(s->second));
    }
    const std::string session(a->session);
    if (matches_.size() >= limits_.maxRecords && !matches_.contains(session)) {
        if (!fullLogged_)
            spdlog::warn("ranking: {} matches followed: no more are", matches_.size());
        fullLogged_ = true;
        return;
    }
    fullLogged_ = false;
    // Clears any older match under the same session, together with its connections' entries.
    forget(session);
    Match m;
    // The key becomes the stored result's matchKey.
    m.key = store::randomHex(16);
    m.session = session;
    m.owner = playerOf(from, fromId);
    m.challenger = std::move(challenger);
    m.board = *a->board;
    m.replay = Replay::forBoard(m.board);
    sessionOf_[m.owner.connection] = session;
    sessionOf_[m.challenger.connection] = session;
    matches_.emplace(session, std::move(m));
}

Referee::Match *Referee::playerMatch(std::string_view session, const lounge::Sender &from, const std::string &fromId)
{
    // The match is found through the sender's connection, so a message that names another match's
    // session is ignored.
    const auto s = sessionOf_.find(from.connection);
    if (s == sessionOf_.end() || s->second != session)
        return nullptr;
    Match &m = matches_.at(s->second);
    Player &p = from.connection == m.owner.connection ? m.owner : m.challenger;
    if (p.memberId != fromId)
        return nullptr;
    // A player that takes another identity mid-match plays under neither.
    if (p.appId != from.appId || p.trueId != from.trueId)
        m.unfollowed = true;
    return &m;
}

Referee::Player Referee::playerOf(const lounge::Sender &from, const std::string &fromId)
{
    return Player{from.connection,
                  fromId,
                  std::string(from.appId),
                  std::string(from.trueId),
                  listedName(from.name),
                  lounge::addressKey(from.address)};
}

void Referee::report(const lounge::Sender &from, const std::string &fromId, std::string_view data)
{
    const auto r = wire::readReport(data);
    if (!r)
        return;
    // The checks run in a fixed order, and the first that fails is the verdict logged: identity
    // first, then Repeated, then agreement with what the server saw, and only then whether the
    // match counts.
    if (r->appId != from.appId)
        return refuse(Verdict::ForgedSender, from);
    const auto s = sessionOf_.find(from.connection);
    if (s == sessionOf_.end())
        return refuse(Verdict::NoMatch, from);
    Match &m = matches_.at(s->second);
    const bool byOwner = from.connection == m.owner.connection;
    Player &self = byOwner ? m.owner : m.challenger;
    Player &other = byOwner ? m.challenger : m.owner;
    // This compares the report's app ID with the one recorded when the match began; the sender's
    // current app ID was checked just above.
    if (self.memberId != fromId || self.appId != r->appId)
        return refuse(Verdict::ForgedSender, from);
    if (m.state == State::Reported)
        return refuse(Verdict::Repeated, from);
    // The opponent and the board must be the ones recorded.
    if (other.appId != r->opponentAppId || m.board != r->board)
        return refuse(Verdict::Contradicting, from);
    if (!isRankingBoard(m.board))
        return refuse(Verdict::NotRanked, from);
    if (m.unfollowed)
        return refuse(Verdict::Unfollowed, from);
    if (m.state != State::Ended)
        return refuse(Verdict::NotEnded, from);
    // Only the side that ownerReports names may report, and its draw flag must match the server's.
    if (m.drawn != r->draw || m.ownerReports != byOwner)
        return refuse(Verdict::Contradicting, from);
    if (self.appId == other.appId)
        return refuse(Verdict::OnePlayer, from);
    if (!self.moved || !other.moved)
        return refuse(Verdict::Unplayed, from);

    // The match is marked Reported before it is counted, so a second report made while the first
    // is being stored is refused as Repeated.
    m.state = State::Reported;
    last_ = Verdict::Counted;
    store::Result result;
    result.matchKey = m.key;
    result.board = m.board;
    result.firstAppId = self.appId;
    result.firstName = self.name;
    result.otherAppId = other.appId;
    result.otherName = other.name;
    result.drawn = m.drawn;
    result.ending = m.ending == Ending::Board ? "board" : "resignation";
    result.firstTrueId = self.trueId;
    result.otherTrueId = other.trueId;
    result.firstAddress = self.address;
    result.otherAddress = other.address;
    spdlog::info("ranking: result of match {} accepted by the referee: {} ({})", shown(m.session),
                 m.drawn ? std::string("a draw") : "won by member " + shown(fromId), result.ending);
    // The report reaches the other members only once its count is on disk:
    // a report a member saw must not be lost with the process.
    holding_ = true;
    // The lambda copies release_ and the message as they are now; relaying waits until count_ runs
    // the stored callback.
    count_(std::move(result), [release = release_, message = from.message] {
        if (release)
            release(message);
    });
}

void Referee::refuse(Verdict verdict, const lounge::Sender &from)
{
    // last_ records the outcome of the latest report: a refusal here, Counted above.
    last_ = verdict;
    // A member may send reports at will: one line per address and kind a sweep.
    tally_.note("ranking: " + std::string(from.address),
                std::string("a result report not counted: ") + verdictText(verdict));
}

void Referee::left(const lounge::Sender &member)
{
    // An open challenge goes with its challenger, keyed by member ID.
    challenges_.erase(wire::memberId(member.serverId, member.clientId));
    const auto s = sessionOf_.find(member.connection);
    if (s == sessionOf_.end())
        return;
    const std::string session = s->second;
    Match &m = matches_.at(session);
    const bool isOwner = member.connection == m.owner.connection;
    // A match that ended with a result keeps waiting for the report of the
    // one who must send it, even when the other has gone.
    if (m.state == State::Ended && m.ownerReports != isOwner) {
        sessionOf_.erase(s);
        return;
    }
    forget(session);
}

void Referee::forget(const std::string &session)
{
    // An unknown session is ignored.
    const auto it = matches_.find(session);
    if (it == matches_.end())
        return;
    for (std::uint64_t conn : {it->second.owner.connection, it->second.challenger.connection}) {
        const auto s = sessionOf_.find(conn);
        // Only entries that still point at this session are erased, since a connection may already
        // belong to a newer match.
        if (s != sessionOf_.end() && s->second == session)
            sessionOf_.erase(s);
    }
    matches_.erase(it);
}

} // namespace qvl::ranking
