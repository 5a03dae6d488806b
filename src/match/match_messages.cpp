/*
 * Builds and reads the match messages of the lounge protocol, using STX to separate fields, EOT to
 * separate sub-fields and ETX to join the two halves of a session ID. It checks numbers from peers
 * strictly with inRange, or loosely with lenientNumber. Incoming text goes through tagOf and then
 * accepts, which compares fields 2 and 3 with the SessionView before any handler trusts the
 * message. The builders only join their arguments, so any capping or escaping of peer text must
 * happen before they are called.
 */
#include "match/match_messages.h"

#include "core/play_state.h"
#include "core/splitter.h"
#include "net/lounge_text.h"

namespace match {

namespace {

const QChar STX(kStx);
const QChar EOT(kEot);

// Joins with no trailing separator, so a list that ends in an empty string still leaves a final
// STX and an empty last field.
QString join(const QStringList &fields) { return fields.join(STX); }

// Rejects the empty string and any sign, space or non-ASCII digit, so "-1", "+3" and "" all fail.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

std::optional<int> inRange(const QString &text, int lo, int hi)
{
    // The length cap comes before toInt: nine digits stay below the int maximum, so the conversion
    // cannot overflow and a ten-digit text is refused instead of wrapping or failing.
    if (!allDigits(text) || text.size() > 9)
        return std::nullopt;
    // Leading zeros are allowed, so "007" reads as 7.
    const int n = text.toInt();
    if (n < lo || n > hi)
        return std::nullopt;
    return n;
}

} // namespace

QString field(const QString &message, int n) { return core::myNTFCF::MG_nthField(message, QChar(kStx), n); }

QString subField(const QString &text, int n) { return core::myNTFCF::MG_nthField(text, QChar(kEot), n); }

// The result splits back with ownerOf and challengerOf only while neither ID contains ETX itself.
QString sessionId(const QString &ownerId, const QString &challengerId) { return ownerId + QChar(kEtx) + challengerId; }

QString ownerOf(const QString &id) { return core::myNTFCF::MG_nthField(id, QChar(kEtx), 1); }

QString challengerOf(const QString &id) { return core::myNTFCF::MG_nthField(id, QChar(kEtx), 2); }

// Unlike cellIndex and turnNumber, this accepts a sign and turns bad text into 0 instead of none,
// so callers cannot tell "0" from garbage.
int lenientNumber(const QString &text) { return net::toNumber(text); }

std::optional<int> cellIndex(const QString &text) { return inRange(text, 0, 99); }

std::optional<int> turnNumber(const QString &text) { return inRange(text, 0, kMaxTurn); }

QString termsText(const Terms &t)
{
    // Example: board 12, name "X", empty shape, limit 60, mode 0 gives "OK12", EOT, "X", EOT, EOT,
    // "60", EOT, "0". parseTerms reads sub-fields back by these positions.
    return QStringList{QStringLiteral("OK") + QString::number(t.board), t.boardName, t.boardShape,
                       QString::number(t.timeLimit), QString::number(t.timeLimitMode)}
        .join(EOT);
}

// Only the prefix is tested, so any text that begins with "NO" counts as a refusal.
bool isRefusal(const QString &terms) { return terms.startsWith(QStringLiteral("NO")); }

std::optional<Terms> parseTerms(const QString &text)
{
    // The board number is glued to "OK" in sub-field 1, so for "OK12" the mid(2) below yields
    // "12".
    const QString first = subField(text, 1);
    if (!first.startsWith(QStringLiteral("OK")))
        return std::nullopt;
    const auto board = inRange(first.mid(2), 1, kMaxBoard);
    const auto limit = inRange(subField(text, 4), 1, kMaxTimeLimit);
    const auto mode = inRange(subField(text, 5), 0, 1);
    // A single bad number rejects the whole terms, and no partial Terms is returned.
    if (!board || !limit || !mode)
        return std::nullopt;
    Terms t;
    t.board = *board;
    // The board name from the peer is passed through net::peerText with the board-name cap. The
    // shape on the next line is stored as it arrives.
    t.boardName = net::peerText(subField(text, 2), kMaxBoardNameLength);
    t.boardShape = subField(text, 3);
    t.timeLimit = *limit;
    t.timeLimitMode = *mode;
    return t;
}

QString challengeMessage(const QString &ownerId, int ownBoard, const QString &ownId, const QString &handle,
                         const QString &appId)
{
    return join({QStringLiteral("TSR"), ownerId, QString::number(ownBoard), ownId, handle, appId});
}

QString answerMessage(const QString &sid, const QString &ownerId, const QString &terms, const QString &handle,
                      const QString &appId)
{
    return join({QStringLiteral("TSO"), sid, ownerId, terms, handle, appId});
}

QString startMessage(const QString &sid, const QString &ownerId, int challengerPiece)
{
    return join({QStringLiteral("TSS"), sid, ownerId, QString::number(challengerPiece)});
}

QString endMessage(const QString &sid, const QString &ownId) { return join({QStringLiteral("TSE"), sid, ownId}); }

QString moveMessage(const QString &sid, const QString &ownId, int cell, int turn)
{
    return join({QStringLiteral("TST"), sid, ownId, QString::number(cell), QString::number(turn)});
}

QString lineCheckMessage(const QString &sid, const QString &ownId)
{
    // The empty last field makes the message end in a trailing STX.
    return join({QStringLiteral("TSI"), sid, ownId, QString()});
}

QString lineCheckAnswerMessage(const QString &sid, const QString &ownId, std::optional<int> lastCell)
{
    return join({QStringLiteral("TSU"), sid, ownId, lastCell ? QString::number(*lastCell) : QString()});
}

QString stopMessage(const QString &sid, const QString &ownId, bool resign)
{
    return join({QStringLiteral("TSM"), sid, ownId, resign ? QStringLiteral("1") : QStringLiteral("0")});
}

QString goOnMessage(const QString &sid, const QString &ownId)
{
    return join({QStringLiteral("TSA"), sid, ownId, QStringLiteral("1")});
}

QString activityMessage(const QString &sid, const QString &ownId, bool inactive)
{
    return join({QStringLiteral("TSF"), sid, ownId, inactive ? QStringLiteral("1") : QStringLiteral("0")});
}

QString watchRequestMessage(const QString &sid, const QString &ownId, const QString &handle)
{
    return join({QStringLiteral("TSK"), sid, ownId, handle});
}

QString chatMessage(const QString &sid, const QString &name, const QString &colour, const QString &text)
{
    return join({QStringLiteral("TSC"), sid, name, colour, text});
}

QString resultReport(int board, const QString &code, const QString &handle, const QString &appId,
                     const QString &aiteName, const QString &aiteAppId, const QString &part)
{
    return join({QStringLiteral("LKS"), QString::number(board), code, handle, appId, aiteName, aiteAppId, part});
}

std::optional<QString> gameEndReport(records::GameResult result, bool roomOwner, int board, const QString &handle,
                                     const QString &appId, const QString &aiteName, const QString &aiteAppId,
                                     const QString &recordPart)
{
    // Won sends code "0". A draw sends code "1" only for the room owner. A loss, a draw on the
    // non-owner side and every other result send nothing.
    if (result == records::Won)
        return resultReport(board, QStringLiteral("0"), handle, appId, aiteName, aiteAppId, recordPart);
    if (result == records::Drawn && roomOwner)
        return resultReport(board, QStringLiteral("1"), handle, appId, aiteName, aiteAppId, recordPart);
    return std::nullopt;
}

QString recordPart(const QString &black, const QString &white, const QString &record)
{
    // An empty record gives an empty part even when both names are set.
    if (record.isEmpty())
        return QString();
    const QChar tab(kTab);
    return black + tab + white + tab + record + tab;
}

Tag tagOf(const QString &message)
{
    static const struct {
        const char *text;
        Tag tag;
    } table[] = {{"TST", Tag::TST}, {"TSF", Tag::TSF}, {"TSB", Tag::TSB}, {"TSI", Tag::TSI}, {"TSU", Tag::TSU},
                 {"TSC", Tag::TSC}, {"TSR", Tag::TSR}, {"TSO", Tag::TSO}, {"TSS", Tag::TSS}, {"TSE", Tag::TSE},
                 {"TSM", Tag::TSM}, {"TSA", Tag::TSA}, {"TSK", Tag::TSK}, {"TSW", Tag::TSW}, {"TSD", Tag::TSD},
                 {"SPC", Tag::SPC}, {"SPT", Tag::SPT}, {"LKG", Tag::LKG}};
    // The comparison works on UTF-8 bytes, so a message shorter than three bytes, or one whose
    // first characters are multi-byte, cannot match any row.
    const QByteArray head = message.toUtf8().left(3);
    if (head.size() < 3)
        return Tag::None;
    for (const auto &row : table)
        if (head == row.text)
            return row.tag;
    return Tag::None;
}

bool accepts(Tag tag, const QString &m, const SessionView &v)
{
    // For TSR, field 2 is the challenged owner's member ID and field 3 is the board number, not a
    // session ID and sender. Every other case reads them as session and sender.
    const QString f2 = field(m, 2);
    const QString f3 = field(m, 3);
    // The isEmpty guards stop an empty field from matching an empty session or opponent ID while
    // none is set.
    const bool session = !v.sessionId.isEmpty() && f2 == v.sessionId;
    const bool fromAite = !v.aiteId.isEmpty() && f3 == v.aiteId;
    // A sender matches when it is either half of this client's own session ID, which while
    // spectating is the watched session.
    const bool fromPlayer = !f3.isEmpty() && (f3 == ownerOf(v.sessionId) || f3 == challengerOf(v.sessionId));
    switch (tag) {
    case Tag::TST:
        if (v.playState == core::PlayState::Playing)
            return session && fromAite;
        return v.playState == core::PlayState::Spectating && session && fromPlayer;
    case Tag::TSF:
        // While playing, the activity notice is not checked against the session, only against the
        // opponent's ID.
        if (v.playState == core::PlayState::Playing)
            return fromAite;
        return v.playState == core::PlayState::Spectating && session && fromPlayer;
    case Tag::TSB: return v.playState == core::PlayState::Playing && session && fromAite;
    case Tag::TSI:
    case Tag::TSU: return session && fromAite;
    case Tag::TSC:
        return (v.playState == core::PlayState::Playing || v.playState == core::PlayState::Spectating) && session;
    case Tag::TSR:
        return v.playState == core::PlayState::RoomWaiting && !v.ownId.isEmpty() && f2 == v.ownId &&
               lenientNumber(f3) <= kMaxBoard;
    case Tag::TSO: return v.challengePending && session && fromAite;
    case Tag::TSS: return v.playState == core::PlayState::InLounge && session && fromAite;
    case Tag::TSE:
        if (v.playState == core::PlayState::Playing)
            return session && (fromAite || (!v.ownId.isEmpty() && f3 == v.ownId));
        return v.playState == core::PlayState::Spectating && session && fromPlayer;
    case Tag::TSM:
        return v.playState == core::PlayState::Playing && session && fromAite && v.board >= 1 && v.board <= kMaxBoard;
    case Tag::TSA: return session && fromAite && field(m, 4) == QStringLiteral("1");
    // Only the room owner of the current session takes watch requests, and any sender is accepted.
    case Tag::TSK: return v.playState == core::PlayState::Playing && session && ownerOf(v.sessionId) == v.ownId;
    case Tag::TSW: return v.playState == core::PlayState::InLounge && session && f3 == ownerOf(v.sessionId);
    case Tag::TSD: return v.playState == core::PlayState::Playing || v.playState == core::PlayState::Spectating;
    case Tag::SPC:
    case Tag::SPT:
    // These tags skip the session and sender checks entirely.
    case Tag::LKG: return true;
    case Tag::None: return false;
    }
    return false;
}

} // namespace match
