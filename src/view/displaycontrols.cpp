/*
 * The controls paint nothing themselves; BackgroundCanvas shows one image composed from all of
 * them. Each canvas paint asks the host to paint the board, and the other controls ask the canvas
 * to repaint their area when what they hold changes.
 */
#include "view/displaycontrols.h"

#include "core/errors.h"
#include "game/gamehost.h"
#include "game/reversi.h"
#include "view/boardpicture.h"
#include "view/piecepictures.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace view {

namespace {
// Transparent, unfilled and unfocusable, so the board picture below shows through and keyboard
// focus skips the control.
void seeThrough(QWidget *w)
{
    w->setAttribute(Qt::WA_NoSystemBackground);
    w->setAttribute(Qt::WA_TranslucentBackground);
    w->setAutoFillBackground(false);
    w->setFocusPolicy(Qt::NoFocus);
}
} // namespace

BackgroundCanvas::BackgroundCanvas(game::GameHost *host, QWidget *parent) : QWidget(parent), host_(host)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 500, 400);
}

void BackgroundCanvas::setPicture(const QImage &picture)
{
    picture_ = picture;
    // During this canvas's own paint the picture is only stored, with no further update scheduled,
    // and the running paint draws it.
    if (!painting_)
        update();
}

void BackgroundCanvas::paintEvent(QPaintEvent *)
{
    // A paint shows a freshly composed picture.
    painting_ = true;
    // The host is asked before drawing, so a picture set now is the one drawn below.
    core::errors::guard([this] {
        if (host_)
            host_->paintBoard();
    });
    painting_ = false;
    QPainter p(this);
    if (!picture_.isNull())
        p.drawImage(0, 0, picture_);
}

MassageCanvas::MassageCanvas(QWidget *parent) : QWidget(parent) { seeThrough(this); }

InfoCanvas::InfoCanvas(QWidget *parent) : QWidget(parent) { seeThrough(this); }

bool InfoCanvas::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        // The tooltip shows only when some line is cut; otherwise the event goes on to QWidget.
        const QString cut = view::boardPicture::cutSideLines(p_Text, width());
        if (!cut.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), cut, this);
            return true;
        }
    }
    return QWidget::event(e);
}

void InfoCanvas::MP_WinInfo(int code)
{
    switch (code) {
    case 0: p_Text2.clear(); break;
    case 1: p_Text2 = QStringLiteral("勝利!"); break;
    case 2: p_Text2 = QStringLiteral("敗北!"); break;
    case 3: p_Text2 = QStringLiteral("引分!"); break;
    case 4: p_Text2 = QStringLiteral("終了!"); break;
    // An unknown code keeps the old banner text but still stores the code, which compose then
    // treats as no banner.
    default: break;
    }
    p_WinCheck = code;
    update();
    // Both controls paint nothing, so the canvas under the banner's rectangle is asked to repaint.
    if (backdrop_)
        backdrop_->update(geometry());
}

RStartButtonCanvas::RStartButtonCanvas(game::GameHost *host, QWidget *parent) : QWidget(parent), host_(host)
{
    seeThrough(this);
    setMouseTracking(true);
}

void RStartButtonCanvas::rebuild()
{
    // Hover picks GameButton2, otherwise GameButton; either passes through GameButtonMsk at the
    // control's size.
    const QImage face = view::piecePictures::resource(*host_, p_OverCheck ? QStringLiteral("GameButton2")
                                                                          : QStringLiteral("GameButton"));
    const QImage mask = view::piecePictures::resource(*host_, QStringLiteral("GameButtonMsk"));
    Pic = view::piecePictures::combine(face, mask, width(), height());
}

void RStartButtonCanvas::Event_MouseEnter()
{
    p_OverCheck = true;
    rebuild();
    if (game::reversi *m = host_->gameModel())
        m->MP_BackSet();
}

void RStartButtonCanvas::Event_MouseExit()
{
    p_OverCheck = false;
    rebuild();
    if (game::reversi *m = host_->gameModel())
        m->MP_BackSet();
}

void RStartButtonCanvas::Event_Paint() { rebuild(); }

void RStartButtonCanvas::enterEvent(QEnterEvent *)
{
    core::errors::guard([this] { Event_MouseEnter(); });
}

void RStartButtonCanvas::leaveEvent(QEvent *)
{
    core::errors::guard([this] { Event_MouseExit(); });
}

void RStartButtonCanvas::paintEvent(QPaintEvent *)
{
    // first holds only before any picture was built; Event_Paint rebuilds Pic at every paint after
    // that.
    const bool first = Pic.isNull();
    core::errors::guard([this] { Event_Paint(); });
    // The picture under the button was composed before its face existed.
    if (first && !Pic.isNull())
        if (BackgroundCanvas *canvas = host_->backgroundCanvas())
            canvas->update(geometry());
}

void RStartButtonCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // The press is accepted here and only reported, in control-local coordinates, through
    // MouseDown.
    event->accept();
    Q_EMIT MouseDown(p.x(), p.y());
}

} // namespace view
