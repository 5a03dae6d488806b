// The match data messages through the acceptance rule and the match flow,
// with the session in each play state. Messages are built from the parts a
// forger would use (the real session IDs and member IDs, numbers at and past
// their limits, terms, board shapes, stray bytes), so most inputs reach past
// the tag. What must hold: no crash or hang, and a message that names a
// stranger as its sender never moves the board, ends the game or changes the
// play state of a running match.

#include "session_states.h"

#include "core/errors.h"

namespace {

const char *const kTags[] = {"TST", "TSF", "TSB", "TSI", "TSU", "TSC", "TSR", "TSO", "TSS",
                             "TSE", "TSM", "TSA", "TSK", "TSW", "TSD", "SPC", "SPT", "LKG"};

QString part(FuzzedDataProvider &in, const matchtest::MatchClient &c)
{
    switch (in.ConsumeIntegralInRange(0, 15)) {
    case 0: return c.sessionId;
    case 1: return match::sessionId(fuzz::kAiteId, fuzz::kOwnId);
    case 2: return match::sessionId(fuzz::kOwnId, fuzz::kAiteId);
    case 3: return match::sessionId(fuzz::kStrangerId, fuzz::kAiteId);
    case 4: return fuzz::kOwnId;
    case 5: return fuzz::kAiteId;
    case 6: return fuzz::kStrangerId;
    case 7: return QString::number(in.ConsumeIntegralInRange(-2, 101));
    case 8: return QString::number(in.ConsumeIntegral<int>());
    case 9: return QString::number(in.ConsumeIntegralInRange(0, 130));
    case 10: {
        match::Terms t;
        t.board = in.ConsumeIntegralInRange(-1, 101);
        t.boardName = in.ConsumeBool() ? QStringLiteral("オリジナル") : QStringLiteral("標準");
        t.boardShape = in.ConsumeBool() ? fuzz::smallShape() : QString::fromStdString(in.ConsumeRandomLengthString(64));
        t.timeLimit = in.ConsumeIntegralInRange(-1, 90000);
        t.timeLimitMode = in.ConsumeIntegralInRange(-1, 2);
        return match::termsText(t);
    }
    case 11: return match::refusalText();
    case 12: return QString();
    case 13: return QStringLiteral("1");
    default: return QString::fromUtf8(in.ConsumeRandomLengthString(48).c_str());
    }
}

QString message(FuzzedDataProvider &in, const matchtest::MatchClient &c)
{
    QString m = in.ConsumeProbability<float>() < 0.9f
                    ? QString::fromLatin1(kTags[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTags) - 1)])
                    : QString::fromUtf8(in.ConsumeRandomLengthString(4).c_str());
    const int fields = in.ConsumeIntegralInRange(0, 9);
    for (int i = 0; i < fields; ++i)
        m += QChar(match::kStx) + part(in, c);
    return m;
}

bool strangerSends(const QString &m)
{
    static const QStringList kBound = {QStringLiteral("TST"), QStringLiteral("TSB"), QStringLiteral("TSI"),
                                       QStringLiteral("TSU"), QStringLiteral("TSE"), QStringLiteral("TSM"),
                                       QStringLiteral("TSA"), QStringLiteral("TSO"), QStringLiteral("TSS")};
    return kBound.contains(m.left(3)) && match::field(m, 3) == fuzz::kStrangerId;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::services();
    FuzzedDataProvider in(data, size);
    const auto state = static_cast<fuzz::State>(in.ConsumeIntegralInRange(0, int(fuzz::State::Count) - 1));
    auto client = fuzz::clientIn(state);
    matchtest::MatchClient &c = *client;
    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        if (in.ConsumeIntegralInRange(0, 3) == 0) {
            fuzz::ownStep(c, in);
            continue;
        }
        const QString m = message(in, c);
        const bool playing = c.playState == 2 && c.running;
        const auto record = c.record;
        const int playState = c.playState;
        // As the window takes it: an error of one message is reported and
        // stops only that message.
        core::errors::catchAll(QStringLiteral("MP_TOWP_DD_TS error"), [&] { c.flow.dispatch(m); });
        if (playing && strangerSends(m)) {
            fuzz::check(c.record == record, "a stranger's message moves no disc");
            fuzz::check(c.running && c.playState == playState, "a stranger's message ends no match");
        }
        fuzz::check(c.playState >= 0 && c.playState <= 3, "play state in range");
    }
    fuzz::drainEvents();
    return 0;
}
