/*
 * Draws one editor cell from its EditCheck state: dark grey for no cell, green for an empty cell,
 * and green under a white or black disc for a start piece. It uses the resource pixmaps when they
 * exist and draws a plain circle otherwise, then raises Paint with the same painter so a listener
 * can draw on top.
 */
#include "editor/editreversicanvas.h"

#include "core/resources.h"

#include <QPainter>

namespace editor {

EditReversiCanvas::EditReversiCanvas(int index, QWidget *parent) : QWidget(parent), index_(index)
{
    // Presses pass through the cell to what lies beneath it; the window's overlay covers all cells
    // and works out the cell from its own coordinates.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void EditReversiCanvas::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    Event_Paint(g);
}

void EditReversiCanvas::Event_Paint(QPainter &g)
{
    switch (EditCheck) {
    case 0: g.fillRect(rect(), QColor(70, 70, 70)); break;
    case 1: g.fillRect(rect(), QColor(0, 140, 0)); break;
    case 2:
    case 3: {
        // A start piece stands on a cell of the board: the board's green
        // shows round the disc.
        g.fillRect(rect(), QColor(0, 140, 0));
        const QPixmap *pic = EditCheck == 2 ? core::resources::reversi1() : core::resources::reversi2();
        if (pic && !pic->isNull()) {
            g.drawPixmap(0, 0, 32, pic->height(), *pic);
        } else {
            g.setRenderHint(QPainter::Antialiasing);
            g.setPen(Qt::NoPen);
            g.setBrush(EditCheck == 2 ? Qt::white : Qt::black);
            g.drawEllipse(QPointF(16, 16), 12, 12);
        }
        break;
    }
    default: break;
    }
    Q_EMIT Paint(g);
}

} // namespace editor
