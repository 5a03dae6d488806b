#pragma once
// A small window stand-in for the board: it owns the board area, the game
// model and the timers, records what the board asks of the outside world,
// and lets a test drive the 50 ms turn timers by calling their actions.

#include "core/errors.h"
#include "core/preference.h"
#include "game/gamehost.h"
#include "game/gametimers.h"
#include "game/reversi.h"
#include "game/reversicanvas.h"
#include "support/fakes.h"
#include "view/boardarea.h"
#include "view/canvasboarddisplay.h"
#include "view/displaycontrols.h"

#include <QTimer>
#include <QWidget>

#include <utility>

#include <map>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

// Readable QString output in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace gametest {

class TestHost : public game::GameHost {
public:
    TestHost()
    {
        page.resize(500, 530);
        area = view::boardArea::build(this, &page);
        for (QTimer *t : {&next, &skip, &cpu, &gameEnd}) {
            t->setSingleShot(true);
            t->stop();
        }
        next.setInterval(50);
        skip.setInterval(50);
        cpu.setInterval(1000);
        gameEnd.setInterval(8000);
        model = std::make_unique<game::reversi>(*this);
        model->p_OriginalBoard.emplace();
        model->p_SpecialBoard.emplace();
        model->p_WaitClick = -1; // no click parked
        prefs.BoardColorR = 0;
        prefs.BoardColorG = 124;
        prefs.BoardColorB = 175;
        prefs.Anime = 1; // final faces at once unless a test asks otherwise
        QObject::connect(area.message, &view::MassageCanvas::TextSet, &page,
                         [this](const QString &t) { printed.append(t); });
    }

    // --- GameHost -----------------------------------------------------------------
    game::reversiCanvas *boardCell(int i) override { return area.cell(i); }
    game::reversi *gameModel() override { return model.get(); }
    view::BackgroundCanvas *backgroundCanvas() override { return area.background; }
    view::MassageCanvas *massageCanvas1() override { return area.message; }
    view::InfoCanvas *infoCanvas1() override { return area.info; }
    view::RStartButtonCanvas *rStartButtonCanvas1() override { return area.button; }
    game::BoardDisplay &boardDisplay() override { return display; }
    core::Preference &pref() override { return prefs; }
    QImage resourcePicture(const QString &name) override
    {
        auto it = pictures.find(name);
        return it == pictures.end() ? QImage() : it->second;
    }
    int playState() const override { return state; }
    QString handleName() const override { return handle; }
    QString aiteName() const override { return aite; }
    int timeLimit() const override { return limit; }
    int timeLimitMode() const override { return limitMode; }
    bool aitenoban() const override { return aiteNoBan; }
    // What the match layer would do with the board's reports.
    void turnBegan(bool opponentsTurn) override { aiteNoBan = opponentsTurn; }
    void boardCleared() override
    {
        gameEndCheck = false;
        last = -1;
    }
    void startNextTurnTimer() override { next.start(); }
    void startTurnSkipTimer() override { skip.start(); }
    void startCPUTimer() override { cpu.start(); }
    void startGameEndCheckTimer() override { gameEnd.start(); }
    game::myTimeLimitTimer &timeLimitTimer() override { return clock; }
    game::TaskCashTimer &taskCashTimer1() override { return cash; }
    game::ReplayTimer &replayTimer1() override { return replay; }
    void setTimeLabelText(const QString &t) override { label = t; }
    void setTimeLabelVisible(bool v) override { labelVisible = v; }
    void setTimeBarValue(int v) override { barValue = v; }
    void setTimeBarVisible(bool v) override { barVisible = v; }
    void playSound(int n) override { sounds.push_back(n); }
    void messagePrint(const QString &m, const QString &e) override { messages.append(m + QLatin1Char('|') + e); }
    void setBoardChoice(const QStringList &rows) override { boardChoice = rows; }
    QString gameRecordString() override
    {
        ++kifuAsked;
        return kifu;
    }
    void kifuWrite(const QString &record, const QString &players) override
    {
        if (kifuThrows)
            throw core::errors::IOException("disk full");
        kifuWrites.push_back({record, players});
    }
    bool claimResult() override { return !std::exchange(resultTaken, true); }
    // What the board hands the match layer at a match's game end; the report
    // made of it and its bytes are the match layer's (tests/match).
    struct Handover {
        records::GameResult result;
        QString black, white, record;
        bool operator==(const Handover &) const = default;
        friend void PrintTo(const Handover &h, std::ostream *os)
        {
            *os << "{result " << int(h.result) << ", black \"" << h.black.toStdString() << "\", white \""
                << h.white.toStdString() << "\", record \"" << h.record.toStdString() << "\"}";
        }
    };
    void matchGameEnded(records::GameResult result, const QString &black, const QString &white,
                        const QString &record) override
    {
        handedOver.push_back({result, black, white, record});
    }

    // --- driving ----------------------------------------------------------------------
    // Runs the pending 50 ms turn timers until the board waits for a move.
    // Returns the messages the message line showed on the way.
    void settle()
    {
        for (int guard = 0; guard < 1000; ++guard) {
            if (next.isActive()) {
                next.stop();
                nextTurnAction();
            } else if (skip.isActive()) {
                skip.stop();
                turnSkipAction();
            } else {
                return;
            }
        }
    }
    bool click(int i) { return cell(i).Event_MouseDown(0, 0); }
    // Plays a local click and lets the turn change happen.
    bool play(int i)
    {
        const int before = model->p_TurnCount;
        click(i);
        const bool moved = model->p_TurnCount > before;
        settle();
        return moved;
    }
    int piece(int i) { return cell(i).PieceCheck; }
    QString message() { return area.message->p_Text; }
    std::vector<int> legalCells()
    {
        std::vector<int> out;
        for (int i = 0; i < 100; ++i)
            if (cell(i).ReversePossibleCheck)
                out.push_back(i);
        return out;
    }

    testing_support::FakeServices services; // made first: no real boxes or chance
    QWidget page;
    view::CanvasBoardDisplay display{*this};
    view::BoardArea area;
    std::unique_ptr<game::reversi> model;
    core::Preference prefs;
    QTimer next, skip, cpu, gameEnd;
    game::myTimeLimitTimer clock;
    game::TaskCashTimer cash;
    game::ReplayTimer replay;
    std::map<QString, QImage> pictures;

    int state = 0;
    QString handle = QStringLiteral("me");
    QString aite = QStringLiteral("opp");
    int limit = 180;
    int limitMode = 0;
    bool aiteNoBan = false;
    int last = -1;
    bool gameEndCheck = false;
    QString label;
    bool labelVisible = false;
    int barValue = -1;
    bool barVisible = false;
    std::vector<int> sounds;
    QStringList messages;
    QStringList boardChoice;
    QStringList printed; // every text the message line was given, in order
    QString kifu;
    int kifuAsked = 0;
    std::vector<std::pair<QString, QString>> kifuWrites;
    bool kifuThrows = false;  // the game-record write fails
    bool resultTaken = false; // the match's one result is already in
    std::vector<Handover> handedOver;
};

inline int countOf(const std::vector<int> &v, int x)
{
    int n = 0;
    for (int e : v)
        n += e == x;
    return n;
}

} // namespace gametest
