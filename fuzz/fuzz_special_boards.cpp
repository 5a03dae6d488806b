// Special-board records as they arrive in a lounge member's "SPC" message or
// the ranking service's "SPC" reply, through the record check and into the
// game model's board list. Records are built from the parts a forger would
// use (built-in, custom and already-known names, names at and past their
// length, control characters, "-", shapes good and broken, stray Chr(4) and
// STX), and, now and then, the input is taken raw. What must hold: no known
// special board is lost, the special boards stay at most 200 unless there
// were more before, every board added or replaced has an acceptable name
// that is no built-in or custom board's and a shape that reads, a list with
// nothing acceptable changes nothing, what was accepted is accepted again
// unchanged, and a board registration ("SPT") carries what the user named.

#include "core/control_chars.h"
#include "harness.h"

#include "game/boardshape.h"
#include "game/gamehost.h"
#include "game/reversi.h"
#include "game/specialboards.h"
#include "net/lanking_socket.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

// The model's board list needs only the board choice of its host; every
// other call would be a fault of the path under test.
class ListHost final : public game::GameHost {
public:
    QStringList choice;

    [[noreturn]] static void unused() { fuzz::fail("the special-board path reached the board or its timers"); }
    game::reversiCanvas *boardCell(int) override { unused(); }
    game::reversi *gameModel() override { unused(); }
    view::BackgroundCanvas *backgroundCanvas() override { unused(); }
    view::MassageCanvas *massageCanvas1() override { unused(); }
    view::InfoCanvas *infoCanvas1() override { unused(); }
    view::RStartButtonCanvas *rStartButtonCanvas1() override { unused(); }
    game::BoardDisplay &boardDisplay() override { unused(); }
    core::Preference &pref() override { unused(); }
    QImage resourcePicture(const QString &) override { unused(); }
    int playState() const override { return 0; }
    QString handleName() const override { return {}; }
    QString aiteName() const override { return {}; }
    int timeLimit() const override { return 0; }
    int timeLimitMode() const override { return 0; }
    bool aitenoban() const override { return false; }
    void turnBegan(bool) override { unused(); }
    void boardCleared() override { unused(); }
    void startNextTurnTimer() override { unused(); }
    void startTurnSkipTimer() override { unused(); }
    void startCPUTimer() override { unused(); }
    void startGameEndCheckTimer() override { unused(); }
    game::myTimeLimitTimer &timeLimitTimer() override { unused(); }
    game::TaskCashTimer &taskCashTimer1() override { unused(); }
    game::ReplayTimer &replayTimer1() override { unused(); }
    void setTimeLabelText(const QString &) override { unused(); }
    void setTimeLabelVisible(bool) override { unused(); }
    void setTimeBarValue(int) override { unused(); }
    void setTimeBarVisible(bool) override { unused(); }
    void playSound(int) override { unused(); }
    void messagePrint(const QString &, const QString &) override { unused(); }
    void setBoardChoice(const QStringList &rows) override { choice = rows; }
    QString gameRecordString() override { unused(); }
    void kifuWrite(const QString &, const QString &) override { unused(); }
    void matchGameEnded(records::GameResult, const QString &, const QString &, const QString &) override { unused(); }
};

const QChar kRs(5), kFs(4), kStx(2);

constexpr int kMostKnown = game::specialBoards::kMaxBoards + 3;

const QString &knownName(int i)
{
    static const QStringList names = [] {
        QStringList n;
        for (int k = 0; k <= kMostKnown; ++k)
            n << QStringLiteral("既知%1").arg(k);
        return n;
    }();
    return names.at(i);
}

// The special boards known before the list comes: built once per count and
// shared, so an input pays for a copy only when it changes them.
const game::reversi::BoardDictionary &knownBoards(int count)
{
    static std::array<std::optional<game::reversi::BoardDictionary>, kMostKnown + 1> cache;
    auto &d = cache.at(static_cast<std::size_t>(count));
    if (!d) {
        d.emplace();
        const QString shape = game::boardShape::builtInString(1);
        for (int i = 0; i < count; ++i)
            d->insert(knownName(i), shape);
    }
    return *d;
}

QString name(FuzzedDataProvider &in, int known)
{
    switch (in.ConsumeIntegralInRange(0, 11)) {
    case 0: return knownName(in.ConsumeIntegralInRange(0, std::max(known - 1, 0)));
    case 1: return QStringLiteral("オリジナル");
    case 2: return game::boardShape::builtInName(in.ConsumeIntegralInRange(1, game::boardShape::kBuiltInCount));
    case 3: return QStringLiteral("-");
    case 4: return QString();
    case 5: return QStringLiteral("あいうえab");  // 14 bytes: the longest name
    case 6: return QStringLiteral("あいうえabc"); // one byte too many
    case 7: return QStringLiteral("bad") + QChar(in.ConsumeIntegralInRange(0, 31)) + QStringLiteral("name");
    case 8: return QStringLiteral("新%1").arg(in.ConsumeIntegralInRange(0, 250));
    default: return QString::fromUtf8(in.ConsumeRandomLengthString(20).c_str());
    }
}

QString shape(FuzzedDataProvider &in)
{
    const QString good = game::boardShape::builtInString(in.ConsumeIntegralInRange(1, game::boardShape::kBuiltInCount));
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
    case 1: return good;
    case 2: return good.left(in.ConsumeIntegralInRange<int>(0, static_cast<int>(good.size())));
    case 3: return good + kFs + QString::fromUtf8(in.ConsumeRandomLengthString(16).c_str());
    case 4: return QString();
    default: return QString::fromUtf8(in.ConsumeRandomLengthString(64).c_str());
    }
}

bool hasControl(const QString &s) { return core::controlChars::containsControl(s); }

// The lounge's special-board text as a forger composes it.
QString composedText(FuzzedDataProvider &in, int known)
{
    QStringList records;
    const int n = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < n; ++i)
        records << name(in, known) + kFs + shape(in);
    QString text = QStringLiteral("SPC") + kStx + records.join(kRs);
    if (in.ConsumeBool())
        text += kStx + QString::fromUtf8(in.ConsumeRandomLengthString(16).c_str());
    return text;
}

// Board registration: the bytes the ranking service gets hold one request,
// one STX, and the name and shape as typed when they hold no control
// characters.
void checkRegistration(const QString &boardName, const QString &boardShape)
{
    net::ranking::Account account;
    account.appId = QStringLiteral("R20261214ABCDEF");
    const QByteArray request = net::ranking::requestBytes(
        net::ranking::kBoards, net::ranking::boardRegistrationData(boardName, boardShape), account);
    fuzz::check(request.startsWith("SPT"), "a registration is an SPT request");
    fuzz::check(request.indexOf(net::ranking::kTerminator) == request.size() - net::ranking::kTerminator.size(),
                "a registration ends at its only terminator");
    fuzz::check(request.count('\x02') == 1, "a registration has one STX");
    if (!hasControl(boardName) && !hasControl(boardShape)) {
        const QString sent = QString::fromUtf8(request.mid(3, request.size() - 3 - net::ranking::kTerminator.size()));
        fuzz::check(sent.section(kStx, 1) == boardName + kFs + boardShape, "the registration carries the board");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::services();
    // An input that starts as a real one does ("SPC") is the text itself
    // but for its last byte, which says how many special boards are known
    // already.
    const bool raw = size >= 3 && std::memcmp(data, "SPC", 3) == 0;
    FuzzedDataProvider in(data, raw ? 0 : size);
    ListHost host;
    game::reversi model(host);
    // Mostly a few known boards; now and then about the 200 of the cap.
    int known = 0;
    if (raw)
        known = data[size - 1] % (kMostKnown + 1);
    else if (in.ConsumeIntegralInRange(0, 7) == 0)
        known = in.ConsumeIntegralInRange(game::specialBoards::kMaxBoards - 8, kMostKnown);
    else
        known = in.ConsumeIntegralInRange(0, 3);
    model.p_OriginalBoard.emplace();
    if (raw || in.ConsumeBool())
        model.p_OriginalBoard->insert(QStringLiteral("オリジナル"), game::boardShape::builtInString(1));
    if (known > 0 || in.ConsumeBool())
        model.p_SpecialBoard = knownBoards(known);
    if (!raw && in.ConsumeBool()) {
        const QString n = name(in, known), s = shape(in);
        checkRegistration(n, s);
    }

    // A raw text is read up to 8 KiB (some twenty records): every record
    // costs a shape reading, and a longer list only repeats them.
    const QString text = raw ? QString::fromUtf8(reinterpret_cast<const char *>(data),
                                                 std::min<qsizetype>(static_cast<qsizetype>(size - 1), 8192))
                             : composedText(in, known);
    const game::reversi::BoardDictionary before = model.p_SpecialBoard.value_or(game::reversi::BoardDictionary{});
    const game::reversi::BoardDictionary &custom = *model.p_OriginalBoard;
    // As the window takes it.
    const QString accepted = game::specialBoards::acceptedList(
        game::specialBoards::listOf(text), model.p_SpecialBoard ? &*model.p_SpecialBoard : nullptr, &custom);
    model.MP_SpecialBoardAdd(accepted);
    const game::reversi::BoardDictionary &after = *model.p_SpecialBoard;

    if (accepted.isEmpty())
        fuzz::check(after == before, "a list with nothing acceptable changes nothing");
    fuzz::check(after.size() <= std::max<qsizetype>(before.size(), game::specialBoards::kMaxBoards),
                "at most 200 special boards");
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        fuzz::check(after.contains(it.key()), "no special board is lost");
    // Each accepted record's shape reads: the list is accepted again below.
    const QStringList acceptedRecords = accepted.split(kRs, Qt::SkipEmptyParts);
    const QSet<QString> acceptedShapes(acceptedRecords.cbegin(), acceptedRecords.cend());
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.contains(it.key()) && before.value(it.key()) == it.value())
            continue;
        fuzz::check(game::specialBoards::acceptableName(it.key()), "an added board's name is acceptable");
        fuzz::check(!custom.contains(it.key()), "a special board never takes a custom board's name");
        fuzz::check(model.boardNumber(it.key()) == 52, "an added board is in the list as a special board");
        fuzz::check(acceptedShapes.contains(it.key() + kFs + it.value()), "an added board is an accepted record");
    }
    for (auto it = custom.cbegin(); it != custom.cend(); ++it)
        fuzz::check(model.boardNumber(it.key()) == 51, "a custom board keeps its place in the list");
    for (int no = 1; no <= game::boardShape::kBuiltInCount; ++no)
        fuzz::check(model.boardNumber(game::boardShape::builtInName(no)) == no, "a built-in board keeps its number");

    // Later records of one name win, in the model as in the list.
    for (const QString &record : acceptedRecords) {
        const qsizetype cut = record.indexOf(kFs);
        fuzz::check(cut > 0 && record.indexOf(kFs, cut + 1) < 0, "an accepted record is one name and one shape");
    }
    if (!accepted.isEmpty()) {
        const QStringList records = accepted.split(kRs);
        const QString &last = records.constLast();
        fuzz::check(after.value(last.section(kFs, 0, 0)) == last.section(kFs, 1), "the last record of a name wins");
    }
    fuzz::check(game::specialBoards::acceptedList(accepted, &after, &custom) == accepted,
                "what was accepted is accepted again");
    return 0;
}
