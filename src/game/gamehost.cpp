/*
 * Ready-made handlers of cell events and timer actions, built only on GameHost's virtual
 * accessors, so every host gets them. model() and cell() turn a null from gameModel or boardCell
 * into an exception through checkedPtr. The handlers set the cells' flags on all 100 cells
 * together.
 */
#include "game/gamehost.h"

#include "core/errors.h"
#include "core/sound_number.h"
#include "core/splitter.h"
#include "game/gametimers.h"
#include "game/reversi.h"
#include "game/reversicanvas.h"

namespace game {

reversi &GameHost::model() { return *core::errors::checkedPtr(gameModel(), "game model"); }

reversiCanvas &GameHost::cell(int index) { return *core::errors::checkedPtr(boardCell(index), "cell"); }

void GameHost::cellAction(reversiCanvas &)
{
    for (int i = 0; i < 100; ++i)
        cell(i).ClickCheck = false;
    model().p_ActionCheck = true;
}

void GameHost::cellTurnEnd(reversiCanvas &c)
{
    reversi &m = model();
    m.p_Record.append(c.index());
    m.MP_TurnEnd();
    // The moving cell's flag is inverted and written to every cell, so the cells share one value
    // that toggles at each turn end.
    const bool senkou = !c.SenkouCheck;
    for (int i = 0; i < 100; ++i)
        cell(i).SenkouCheck = senkou;
}

void GameHost::cellReverseSound(reversiCanvas &) { playSound(core::SoundNumber::Flip); }

void GameHost::nextTurnAction()
{
    for (int i = 0; i < 100; ++i)
        cell(i).WaitCheck = false;
    model().MP_NextTurn();
}

void GameHost::turnSkipAction()
{
    for (int i = 0; i < 100; ++i)
        cell(i).WaitCheck = false;
    model().MP_TurnEnd();
    // A click parked during the pass pause is not played.
    model().p_WaitClick = -1;
}

void GameHost::replayTick()
{
    // Replay pauses while a turn change is pending. nextTurnAction and turnSkipAction clear
    // WaitCheck again.
    if (cell(0).WaitCheck)
        return;
    ReplayTimer &replay = replayTimer1();
    if (replay.p_ReplayData.isEmpty())
        return;
    const int cellIndex = replay.p_ReplayData.takeFirst();
    // The entry is taken off before the range check, so a bad index is dropped, not retried.
    if (cellIndex < 0 || cellIndex > 99)
        return;
    reversiCanvas &target = cell(cellIndex);
    target.MouseDownCheck = true;
    // Count records the cell only when MP_Action reports true.
    if (target.MP_Action(true))
        replay.Count = cellIndex;
}

void GameHost::paintBoard()
{
    // gameModel is used, not model(), so a paint that comes before the model exists does nothing
    // instead of throwing.
    if (reversi *m = gameModel())
        m->MP_BackSet();
}

void GameHost::clockPointerEntered() { timeLimitTimer().setPeriod(100); }

void GameHost::clockPointerLeft() { timeLimitTimer().setPeriod(30); }

} // namespace game
