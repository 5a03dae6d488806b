#pragma once
// One lounge client (the match tests' client: a real lounge connection object,
// the real match flow, the computer player's board rules) put straight into
// each play state a session can be in, and the moves of time and of the own
// side that a fuzz input can interleave with what it receives.

#include "harness.h"

#include "match/match_client.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <iterator>
#include <memory>

namespace fuzz {

inline const QString kOwnId = QStringLiteral("1\b5");
inline const QString kAiteId = QStringLiteral("1\b7");
inline const QString kStrangerId = QStringLiteral("1\b9");

// The 6x6 custom board, built once: every input lays it.
inline const QString &smallShape()
{
    static const QString shape = matchtest::smallBoardShape();
    return shape;
}

enum class State { Lounge, OwnRoom, Challenging, PlayingOwner, PlayingChallenger, PlayingCustom, Spectating, Count };

inline std::unique_ptr<matchtest::MatchClient> clientIn(State state)
{
    auto c = std::make_unique<matchtest::MatchClient>(QStringLiteral("fuzz"), QStringLiteral("R-F"));
    c->jibunId = kOwnId;
    c->boardNumbers[QStringLiteral("オリジナル")] = 51;
    c->customBoards[QStringLiteral("オリジナル")] = smallShape();
    auto play = [&](const QString &owner, const QString &challenger, int role, int board) {
        c->playState = 2;
        c->aiteId = kAiteId;
        c->aiteName = QStringLiteral("peer");
        c->aiteAppId = QStringLiteral("R-P");
        c->sessionId = match::sessionId(owner, challenger);
        c->selectGame = board;
        c->machiukeFlag = owner == kOwnId;
        if (board == 51)
            c->setBattleBoard(QStringLiteral("オリジナル"), smallShape());
        c->startGame(role, 1, board);
    };
    switch (state) {
    case State::Lounge:
    case State::Count: break;
    case State::OwnRoom:
        c->playState = 1;
        c->selectGame = 1;
        c->machiukeFlag = true;
        c->roomDown = true;
        break;
    case State::Challenging:
        c->taisenCallCheck = true;
        c->aiteId = kAiteId;
        c->sessionId = match::sessionId(kAiteId, kOwnId);
        break;
    case State::PlayingOwner: play(kOwnId, kAiteId, 1, 1); break;
    case State::PlayingChallenger: play(kAiteId, kOwnId, 2, 1); break;
    case State::PlayingCustom: play(kOwnId, kAiteId, 1, 51); break;
    case State::Spectating:
        c->playState = 3;
        c->sessionId = match::sessionId(kAiteId, kStrangerId);
        c->selectGame = 1;
        c->startGame(3, 1, 1);
        break;
    }
    return c;
}

// One step of time or of the own side: a timer firing, a clock tick, the own
// click, a button.
inline void ownStep(matchtest::MatchClient &c, FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 10)) {
    case 0: c.flow.pendingStep(); break;
    case 1: c.flow.lineCheckTick(); break;
    case 2: c.flow.lineCheckTimedOut(); break;
    case 3: c.flow.abortTimedOut(); break;
    case 4: c.flow.gameEndTimedOut(); break;
    case 5: c.flow.checkButtonTimedOut(); break;
    case 6: c.flow.clockTick(in.ConsumeBool(), in.ConsumeIntegralInRange(-5, 700), in.ConsumeBool()); break;
    case 7: c.click(c.firstLegal()); break;
    case 8: c.flow.lineCheckButton(); break;
    case 9: c.flow.endButton(); break;
    default:
        c.answers << in.ConsumeIntegralInRange(0, 2);
        c.flow.endSheetOpened();
        c.flow.endSheetClosed();
        break;
    }
}

} // namespace fuzz
