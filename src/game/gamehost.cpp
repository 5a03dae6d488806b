#include "game/gamehost.h"

#include "app/errors.h"
#include "app/splitter.h"
#include "game/gametimers.h"
#include "game/reversi.h"
#include "game/reversicanvas.h"

#include <QObject>
#include <QTimer>

reversi &GameHost::model() { return *errors::checkedPtr(p_Reversi(), "game model"); }

reversiCanvas &GameHost::cell(int index)
{
    return *errors::checkedPtr(reversiCanvas1(index), "cell");
}

void GameHost::reversiCanvas1_Action(reversiCanvas &)
{
    for (int i = 0; i < 100; ++i)
        cell(i).ClickCheck = false;
    model().p_ActionCheck = true;
}

void GameHost::reversiCanvas1_TurnEnd(reversiCanvas &c)
{
    reversi &m = model();
    m.p_Record.append(c.index());
    m.MP_TurnEnd();
    const bool senkou = !c.SenkouCheck;
    for (int i = 0; i < 100; ++i)
        cell(i).SenkouCheck = senkou;
}

void GameHost::reversiCanvas1_ReverseSound(reversiCanvas &) { playSound(3); }

void GameHost::NextTurnTimer_Action()
{
    for (int i = 0; i < 100; ++i)
        cell(i).WaitCheck = false;
    model().MP_NextTurn();
}

void GameHost::TurnSkipTimer_Action()
{
    for (int i = 0; i < 100; ++i)
        cell(i).WaitCheck = false;
    model().MP_TurnEnd();
    // A click parked during the pass pause is not played.
    setWaitClick(-1);
}

void GameHost::TaskCashTimer1_Action()
{
    if (playState() != 2)
        return;
    TaskCashTimer &queue = taskCashTimer1();
    if (queue.myTrun.isEmpty())
        return;
    const QString head = queue.myTrun.first();
    if (head.isEmpty()) {
        queue.myTrun.removeFirst();
        return;
    }
    bool turnOk = false, cellOk = false;
    const int turn = myNTFCF::MG_nthField(head, ',', 1).toInt(&turnOk);
    const int cellIndex = myNTFCF::MG_nthField(head, ',', 2).toInt(&cellOk);
    reversi &m = model();
    // An entry that can never be played (no cell index 0..99, or a turn
    // already past) is dropped so it cannot hold up the queue behind it.
    if (!turnOk || !cellOk || cellIndex < 0 || cellIndex > 99 || turn < m.p_TurnCount) {
        queue.myTrun.removeFirst();
        return;
    }
    if (turn != m.p_TurnCount)
        return;
    reversiCanvas &target = cell(cellIndex);
    const bool busy = target.WaitCheck;
    target.MouseDownCheck = true;
    if (target.MP_Action(true)) {
        setLastIndex(cellIndex);
        queue.myTrun.removeFirst();
    } else if (!busy) {
        // The board was free and still refused it: it would never be taken.
        queue.myTrun.removeFirst();
    }
}

void GameHost::ReplayTimer1_Action()
{
    if (cell(0).WaitCheck)
        return;
    ReplayTimer &replay = replayTimer1();
    if (replay.p_ReplayData.isEmpty())
        return;
    const int cellIndex = replay.p_ReplayData.takeFirst();
    if (cellIndex < 0 || cellIndex > 99)
        return;
    reversiCanvas &target = cell(cellIndex);
    target.MouseDownCheck = true;
    if (target.MP_Action(true))
        replay.Count = cellIndex;
}

void GameHost::BackgroundCanvas_Paint()
{
    if (reversi *m = p_Reversi())
        m->MP_BackSet();
}

void GameHost::clockPointerEntered() { timeLimitTimer().setInterval(100); }

void GameHost::clockPointerLeft() { timeLimitTimer().setInterval(30); }

void GameHost::connectGameTimers(QObject *context)
{
    QObject::connect(&nextTurnTimer(), &QTimer::timeout, context,
                     [this] { errors::guard([this] { NextTurnTimer_Action(); }); });
    QObject::connect(&turnSkipTimer(), &QTimer::timeout, context,
                     [this] { errors::guard([this] { TurnSkipTimer_Action(); }); });
    QObject::connect(&taskCashTimer1(), &QTimer::timeout, context,
                     [this] { errors::guard([this] { TaskCashTimer1_Action(); }); });
    QObject::connect(&replayTimer1(), &QTimer::timeout, context,
                     [this] { errors::guard([this] { ReplayTimer1_Action(); }); });
    myTimeLimitTimer *clock = &timeLimitTimer();
    QObject::connect(clock, &QTimer::timeout, context,
                     [clock] { errors::guard([clock] { clock->Event_Action(); }); });
}
