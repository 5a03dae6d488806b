#include "game/reversicanvas.h"

#include "core/errors.h"
#include "core/preference.h"
#include "game/boarddisplay.h"
#include "game/gamehost.h"
#include "game/gametimers.h"
#include "game/pieceanimetiontimer.h"
#include "game/reversi.h"

#include <QMouseEvent>

namespace game {

reversiCanvas::reversiCanvas(GameHost *host, int index, QWidget *parent) : QWidget(parent), host_(host), index_(index)
{
    // A see-through hit area: the board picture under it shows the square.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(32, 32);
}

reversiCanvas::~reversiCanvas() = default;

bool reversiCanvas::MP_DirectionCheck()
{
    const int c = PlayPieceColor;
    bool result = false;
    for (int d = 0; d < 8; ++d) {
        reversiCanvas *cur = CheckReversiCanvas[d];
        if (!cur)
            continue;
        // A run holds at most 8 pieces on the 10x10 grid; the bound only
        // guards against a broken link chain.
        for (int step = 0; step < 10 && cur; ++step) {
            const int p = cur->PieceCheck;
            if (p != 0 && p != c) {
                ++DirectionCheck[d];
                if (!cur->CheckReversiCanvas[d]) {
                    DirectionCheck[d] = 0;
                    break;
                }
                cur = cur->CheckReversiCanvas[d];
            } else if (p == c) {
                if (DirectionCheck[d] > 0) {
                    ReversePossibleCheck = true;
                    result = true;
                }
                break;
            } else {
                DirectionCheck[d] = 0;
                break;
            }
        }
    }
    return result;
}

void reversiCanvas::MP_Reverse()
{
    bool flipped = false;
    core::errors::catchAll(QStringLiteral("ReversiCanvas MP_Reverse error"), [&] {
        const int c = PlayPieceColor;
        for (int d = 0; d < 8; ++d) {
            if (DirectionCheck[d] <= 0)
                continue;
            flipped = true;
            reversiCanvas *cur = CheckReversiCanvas[d];
            for (int k = 0; k < DirectionCheck[d]; ++k) {
                core::errors::checkedPtr(cur, "cell of a run")->MP_PieceReverse(c);
                cur = cur->CheckReversiCanvas[d];
            }
        }
    });
    if (flipped)
        host_->cellReverseSound(*this);
}

void reversiCanvas::MP_PieceReverse(int code)
{
    // Every call gives the cell a new timer; dropping the old one stops any
    // animation it was still running.
    animeTimer_ = std::make_unique<PieceAnimetionTimer>(host_);
    animeTimer_->setInterval(30);
    animeTimer_->stop();

    if (code == 0) {
        PieceCheck = 0;
        Q_EMIT Reverse(this);
        return;
    }
    if (code != 1 && code != 2)
        return;

    if (!MouseDownCheck && host_->pref().Anime == 0) {
        animeTimer_->start(this, code);
    } else {
        reversi &model = host_->model();
        model.p_PiecePic[index_] = host_->boardDisplay().pieceFace(code, width(), height());
    }
    PieceCheck = code;
    Q_EMIT Reverse(this);
}

void reversiCanvas::MP_TurnInitialize()
{
    WaitCheck = false;
    ActionCheck = false;
    ReversePossibleCheck = false;
    MouseDownCheck = false;
    DirectionCheck.fill(0);
}

void reversiCanvas::MP_AllInitialize()
{
    MP_PieceReverse(0);
    PieceCheck = 0;
    ActionCheck = false;
    SenkouCheck = false;
    startPieceCheck = 0;
    UseCheck = false;
    WaitCheck = false;
    PlayPieceColor = 0;
    AitenobanCheck = false;
    WatchMode = false;
    ClickCheck = false;
    ReversePossibleCheck = false;
    MouseDownCheck = false;
    CheckReversiCanvas.fill(nullptr);
    DirectionCheck.fill(0);
}

bool reversiCanvas::MP_Action(bool remote)
{
    bool result = false;
    if (!remote && AitenobanCheck) {
        // The opponent is to move: a local click is simply refused.
    } else if (WaitCheck) {
        // Busy between a move or pass and the next turn: remember the cell.
        if (reversi *m = host_->gameModel())
            m->p_WaitClick = index_;
    } else if (!UseCheck || PieceCheck != 0) {
    } else if (MP_DirectionCheck()) {
        host_->cellAction(*this);
        if (PlayPieceColor == 2)
            MP_PieceReverse(2);
        else if (PlayPieceColor == 1)
            MP_PieceReverse(1);
        MP_Reverse();
        ClickCheck = true;
        host_->cellTurnEnd(*this);
        if (remote)
            game::gameClock::ownClockStart(*host_);
        else
            game::gameClock::ownClockStop(*host_);
        result = true;
    } else {
        // Nothing captured: the scan may have left partial run lengths.
        DirectionCheck.fill(0);
    }
    if (reversi *model = host_->gameModel())
        model->MP_BackSet();
    MouseDownCheck = false;
    return result;
}

bool reversiCanvas::Event_MouseDown(int, int)
{
    if (MouseDownCheck)
        return true;
    MouseDownCheck = true;
    if (!WatchMode)
        MP_Action(false);
    return true;
}

void reversiCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    core::errors::guard([&] { Event_MouseDown(p.x(), p.y()); });
    event->accept();
}

void reversiCanvas::paintEvent(QPaintEvent *)
{
    // Draws nothing: the board picture behind the cell shows its square.
}

} // namespace game
