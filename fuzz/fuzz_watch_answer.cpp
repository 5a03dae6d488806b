// The room owner's watch answer ("TSW") at the member who asked to watch:
// the match terms, the players' names and the move list, through the match
// flow's acceptance rule into the spectator's set-up and replay queue. The
// answer is built from the parts a forger would use (the right and wrong
// session and sender, terms good and out of range, names with control
// characters, move lists the owner's writer makes from any cells, or raw
// text), and the client may be waiting for it or not. What must hold: an
// answer the rule refuses changes nothing; a watched game's queue holds at
// most 256 moves, each a cell 0..99, and exactly the in-range cells of the
// list the owner wrote, in order; the names shown hold no control character
// and are cut to the peer-text cap;
// and the queue plays out to its end.

#include "core/control_chars.h"
#include "harness.h"

#include "core/errors.h"
#include "match/match_client.h"
#include "net/lounge_text.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

const QString kOwnId = QStringLiteral("1\b5");
const QString kOwnerId = QStringLiteral("1\b7");
const QString kChallengerId = QStringLiteral("1\b9");
const QChar kStx(2), kEot(4);

QString id(FuzzedDataProvider &in, const QString &session)
{
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
    case 1: return match::ownerOf(session);
    case 2: return kChallengerId;
    case 3: return kOwnId;
    case 4: return QString();
    default: return QString::fromUtf8(in.ConsumeRandomLengthString(12).c_str());
    }
}

QString terms(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: return match::refusalText();
    case 1: return QString::fromUtf8(in.ConsumeRandomLengthString(64).c_str());
    default: break;
    }
    match::Terms t;
    const bool custom = in.ConsumeIntegralInRange(0, 3) == 0;
    t.board = in.ConsumeIntegralInRange(0, 5) == 0 ? in.ConsumeIntegralInRange(-2, 120) : (custom ? 51 : 1);
    t.boardName = custom ? QStringLiteral("オリジナル") : QStringLiteral("標準");
    if (custom || t.board == 51 || t.board == 52)
        t.boardShape = in.ConsumeIntegralInRange(0, 3) == 0
                           ? QString::fromUtf8(in.ConsumeRandomLengthString(32).c_str())
                           : matchtest::smallBoardShape();
    t.timeLimit = in.ConsumeIntegralInRange(0, 4) == 0 ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange(1, 3600);
    t.timeLimitMode = in.ConsumeIntegralInRange(-1, 2);
    return match::termsText(t);
}

QString playerName(FuzzedDataProvider &in)
{
    QString n = QString::fromUtf8(in.ConsumeRandomLengthString(16).c_str());
    // Now and then far longer than any real name.
    if (in.ConsumeIntegralInRange(0, 7) == 0)
        n = n.repeated(in.ConsumeIntegralInRange(2, 40));
    if (in.ConsumeBool())
        n.insert(in.ConsumeIntegralInRange<qsizetype>(0, n.size()), QChar(in.ConsumeIntegralInRange(1, 31)));
    return n;
}

bool hasControl(const QString &s) { return core::controlChars::containsControl(s); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::services();
    FuzzedDataProvider in(data, size);
    matchtest::MatchClient c(QStringLiteral("fuzz"), QStringLiteral("R-F"));
    c.jibunId = kOwnId;
    c.customBoards[QStringLiteral("オリジナル")] = matchtest::smallBoardShape();
    // Waiting for the answer, as after the watch request; now and then in
    // another state, where no answer may take effect.
    const QString watched = match::sessionId(kOwnerId, kChallengerId);
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: c.playState = 1, c.selectGame = 1, c.sessionId = watched; break;
    case 1: c.playState = 3, c.sessionId = watched; break;
    case 2: c.sessionId = QString(); break;
    default: c.sessionId = watched; break;
    }

    // The move list: as the owner's writer makes it from its record, or raw.
    QVector<int> cells;
    QString moveList;
    const bool raw = in.ConsumeIntegralInRange(0, 3) == 0;
    if (raw) {
        moveList = QString::fromUtf8(in.ConsumeRandomLengthString(512).c_str());
    } else {
        const int n = in.ConsumeIntegralInRange(0, 300);
        for (int i = 0; i < n && in.remaining_bytes() > 0; ++i)
            cells << (in.ConsumeIntegralInRange(0, 15) == 0 ? in.ConsumeIntegralInRange(-5, 130)
                                                            : in.ConsumeIntegralInRange(0, 99));
        moveList = match::moveListText(cells);
    }
    const QString session = in.ConsumeIntegralInRange(0, 5) == 0 ? match::sessionId(kOwnerId, kOwnId) : watched;
    const QString owner = id(in, session);
    const QString black = playerName(in), white = playerName(in);
    QString m = match::watchAnswerMessage(session, owner, terms(in), black, white, moveList);
    if (in.ConsumeIntegralInRange(0, 7) == 0)
        m.truncate(in.ConsumeIntegralInRange<qsizetype>(0, m.size()));

    const bool accepted = match::accepts(match::Tag::TSW, m, c.flow.view());
    const int playState = c.playState;
    const QString sessionId = c.sessionId;
    // As the window takes it: an error of one message stops only that message.
    core::errors::catchAll(QStringLiteral("MP_TOWP_DD_TS error"), [&] { c.flow.dispatch(m); });

    if (!accepted) {
        fuzz::check(c.playState == playState && c.sessionId == sessionId, "a refused answer changes no state");
        fuzz::check(!c.running && c.replay.isEmpty() && c.watchBlack.isEmpty() && c.watchWhite.isEmpty(),
                    "a refused answer starts nothing");
        fuzz::drainEvents();
        return 0;
    }
    fuzz::check(c.replay.size() <= match::kMaxReplayQueue, "at most 256 queued moves");
    for (int cell : c.replay)
        fuzz::check(cell >= 0 && cell <= 99, "a queued move is a cell");
    fuzz::check(!hasControl(c.watchBlack) && !hasControl(c.watchWhite), "the names shown hold no control character");
    fuzz::check(c.watchBlack.toUcs4().size() <= net::kMaxPeerText && c.watchWhite.toUcs4().size() <= net::kMaxPeerText,
                "the names kept are cut to the peer-text cap");
    auto plain = [](const QString &name) { return !name.contains(kEot) && !name.contains(kStx); };
    if (!raw && c.running && c.playState == 3 && plain(black) && plain(white) &&
        match::field(m, 5) == black + kEot + white + kEot + moveList) {
        QVector<int> expected;
        for (int cell : cells)
            if (cell >= 0 && cell <= 99 && expected.size() < match::kMaxReplayQueue)
                expected << cell;
        fuzz::check(c.replay == expected, "the queue is the owner's record");
    }
    c.catchUp();
    fuzz::check(c.replay.isEmpty(), "the queue plays out");
    fuzz::drainEvents();
    return 0;
}
