/*
 * Drives one disc's flip. start aims the timer at a cell and target colour. Each 30 ms tick writes
 * the next frame into the model's p_PiecePic for that cell and recomposes the board. After six
 * ticks the timer stops and returns to idle.
 */
#include "game/pieceanimetiontimer.h"

#include "core/errors.h"
#include "game/boarddisplay.h"
#include "game/gamehost.h"
#include "game/reversi.h"
#include "game/reversicanvas.h"

namespace game {

PieceAnimetionTimer::PieceAnimetionTimer(GameHost *host, QObject *parent) : QTimer(parent), host_(host)
{
    setInterval(30);
    connect(this, &QTimer::timeout, this, [this] { core::errors::guard([this] { Event_Action(); }); });
}

void PieceAnimetionTimer::start(reversiCanvas *cell, int target)
{
    PieceCanvas = cell;
    PieceCheck = target;
    TimerStart = true;
    AnimationCount = 0;
    // Reset on every start, so a timer left single-shot still repeats through all six frames.
    setSingleShot(false);
    QTimer::start();
}

void PieceAnimetionTimer::Event_Action()
{
    reversi &model = host_->model();
    if (PieceCanvas) {
        // Every frame is a fresh picture; an entry is never drawn over.
        const int n = qBound(0, AnimationCount, 5) + 1;
        model.p_PiecePic[core::errors::checkedCell(PieceCanvas->index())] = host_->boardDisplay().pieceFrame(
            PieceCheck, n, PieceCanvas->width(), PieceCanvas->height());
    }
    ++AnimationCount;
    // The board is recomposed and the count advances even with no cell, so an idle tick still ends
    // after six.
    model.MP_BackSet();
    if (AnimationCount >= 6) {
        stop();
        AnimationCount = 0;
        PieceCanvas = nullptr;
        PieceCheck = 0;
        TimerStart = false;
    }
}

} // namespace game
