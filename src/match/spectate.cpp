#include "match/spectate.h"

#include "core/errors.h"
#include "core/play_state.h"
#include "core/seams.h"
#include "core/sound_number.h"
#include "net/lounge_text.h"

#include <algorithm>

namespace match {

namespace {

const QChar STX(kStx);
const QChar EOT(kEot);

// The leading decimal digits of a text, as the protocol's number reader
// takes them; none reads as 0. Three digits at most ever reach it.
int leadingDigits(const QString &text)
{
    int n = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

bool onBoard(int board) { return board >= 1 && board <= kMaxBoard; }

} // namespace

QString moveListText(const QVector<int> &record)
{
    QString out;
    for (int cell : record)
        out += QString::number(cell) + QLatin1Char(',');
    return out;
}

QVector<int> moveListCells(const QString &list, int limit)
{
    QVector<int> cells;
    const QStringList entries = list.split(QLatin1Char(','));
    // The text after the last comma is no entry.
    for (qsizetype i = 0; i + 1 < entries.size() && cells.size() < limit; ++i)
        if (const auto cell = cellIndex(entries[i]))
            cells << *cell;
    return cells;
}

QString watchAnswerMessage(const QString &sid, const QString &ownerId, const QString &terms, const QString &black,
                           const QString &white, const QString &moveList)
{
    return QStringList{QStringLiteral("TSW"), sid, ownerId, terms, black + EOT + white + EOT + moveList}.join(STX);
}

Rgb colourOf(const QString &colourText)
{
    auto part = [&](int from) { return std::clamp(leadingDigits(colourText.mid(from, 3)), 0, 255); };
    return Rgb{part(0), part(3), part(6)};
}

ChatLine chatLine(const QString &time, const QString &name, const QString &text, const QString &colourText)
{
    ChatLine line;
    line.text = QLatin1Char('[') + time + QStringLiteral("] ") + name + QStringLiteral(" :  ") + text;
    line.greyLength = static_cast<int>(time.size()) + 3;
    line.colour = colourOf(colourText);
    return line;
}

bool WatchAnswerLimit::admit(const QString &member, std::int64_t now)
{
    // Answers older than the member's interval no longer count; a clock
    // that went back counts nothing from before it did. So the map holds
    // only members answered in the last 10 s.
    answered_.removeIf([now](const auto &a) { return now - a.value() >= kPerMemberTicks || now < a.value(); });
    if (answered_.contains(member))
        return false;
    answered_.insert(member, now);
    return true;
}

Spectate::Spectate(MatchController &flow, MatchHost &host, SpectateHost &view)
    : flow_(flow), s_(flow.s_), host_(host), view_(view)
{}

void Spectate::watchCall(const QString &m)
{
    if (!accepts(Tag::TSK, m, flow_.view()))
        return;
    const bool ownBlack = host_.ownPiece() == 2;
    const QString black = ownBlack ? view_.memberName() : s_.p_AiteName;
    const QString white = ownBlack ? s_.p_AiteName : view_.memberName();
    const QString moves = moveListText(host_.moveRecord());

    Terms t;
    t.board = s_.p_SelectGame;
    t.boardName = host_.boardChoiceText();
    t.timeLimit = s_.p_TimeLimit;
    t.timeLimitMode = s_.p_TimeLimitMode;
    if (s_.p_SelectGame == 51 || s_.p_SelectGame == 52) {
        const auto shape = s_.p_SelectGame == 51 ? host_.customBoard(t.boardName) : host_.specialBoard(t.boardName);
        if (!shape)
            throw core::errors::KeyNotFoundException("board name");
        t.boardShape = *shape;
    } else if (s_.p_SelectGame > 52) {
        return;
    }
    // The asker's ID is whatever the sender wrote: only a member of the
    // lounge is answered, each at its own rate, so made-up IDs get nothing
    // and use up nobody's answers.
    const QString asker = field(m, 3);
    if (!view_.isMember(asker) || !answers_.admit(asker, core::seams::clock().ticks()))
        return;
    host_.send(watchAnswerMessage(s_.p_SessionID, s_.p_JibunID, termsText(t), black, white, moves));
}

void Spectate::watchCallRes(const QString &m)
{
    // Only the room owner of the asked-for session answers.
    if (!accepts(Tag::TSW, m, flow_.view()))
        return;
    s_.p_GamePlayCheck = core::PlayState::Spectating;
    const QString terms = field(m, 4);
    // Terms that are no "OK" answer, or whose numbers are out of range,
    // leave nothing to watch.
    const std::optional<Terms> t = parseTerms(terms);
    if (!t) {
        flow_.sessionEnd();
        return;
    }
    s_.p_SelectGame = t->board;
    host_.setBattleBoard(t->boardName, t->boardShape);
    const QString players = field(m, 5);
    // The names go on into the own status record and the game record.
    const QString black = net::peerText(subField(players, 1));
    const QString white = net::peerText(subField(players, 2));
    view_.setWatchNames(black, white);
    if (!host_.startGame(3, 1, s_.p_SelectGame)) {
        flow_.sessionEnd();
        return;
    }
    s_.p_AiteName = black + QLatin1Char('/') + white;
    s_.p_TimeLimit = t->timeLimit;
    s_.p_TimeLimitMode = t->timeLimitMode;
    host_.showPage(0);
    if (host_.connected())
        host_.send(chatMessage(s_.p_SessionID, s_.p_HandleName, host_.memberColor(),
                               s_.p_HandleName + QStringLiteral("が観戦します")));
    host_.publishStatus(false);
    view_.initReplay();
    for (int cell : moveListCells(subField(players, 3)))
        host_.appendReplay(cell);
    host_.startTimer(MatchTimer::Replay, true);
}

void Spectate::chat(const QString &m)
{
    if (onBoard(s_.p_SelectGame))
        view_.appendChatLine(
            chatLine(view_.timeText(), net::peerText(field(m, 3)), net::chatText(field(m, 5)), field(m, 4)));
    host_.playSound(core::SoundNumber::GameChat);
}

bool Spectate::sendChat(const QString &typed)
{
    const QString text = net::stripControl(typed);
    if (!host_.connected() ||
        (s_.p_GamePlayCheck != core::PlayState::Playing && s_.p_GamePlayCheck != core::PlayState::Spectating) ||
        !onBoard(s_.p_SelectGame) || text.isEmpty())
        return false;
    host_.send(chatMessage(s_.p_SessionID, view_.memberName(), host_.memberColor(), text));
    return true;
}

} // namespace match
