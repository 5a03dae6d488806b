/*
 * Creates the game page's board controls in one pass, each a child of the page, and returns them
 * in a BoardArea. Creation order sets the stacking: the canvas comes first, so the cells, message
 * line, side information and button all lie above it.
 */
#include "view/boardarea.h"

#include "game/reversicanvas.h"
#include "view/displaycontrols.h"

namespace view::boardArea {

BoardArea build(game::GameHost *host, QWidget *page)
{
    BoardArea a;
    a.background = new BackgroundCanvas(host, page);
    a.background->setObjectName(QStringLiteral("BackgroundCanvas"));
    a.background->setGeometry(0, 0, 500, 400);
    // Cell 37, for example, lands at (15 + 34 * 7, 47 + 34 * 3) = (253, 149).
    for (int i = 0; i < 100; ++i) {
        auto *c = new game::reversiCanvas(host, i, page);
        c->setObjectName(QStringLiteral("reversiCanvas1"));
        c->move(cellLeft(i), cellTop(i));
        a.cells[static_cast<std::size_t>(i)] = c;
    }
    a.message = new MassageCanvas(page);
    a.message->setObjectName(QStringLiteral("MassageCanvas1"));
    a.message->setGeometry(15, 13, 338, 22);
    a.info = new InfoCanvas(page);
    a.info->setObjectName(QStringLiteral("InfoCanvas1"));
    a.info->setGeometry(366, 91, 119, 240);
    a.info->setBackdrop(a.background);
    a.button = new RStartButtonCanvas(host, page);
    a.button->setObjectName(QStringLiteral("RStartButtonCanvas1"));
    a.button->setGeometry(366, 347, 119, 42);
    return a;
}

} // namespace view::boardArea
