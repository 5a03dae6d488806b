#pragma once
// What the lounge page paints and how its page buttons move between the
// main window's pages: the title banner, the "Lounge" heading, the member
// list's row and name colours, the stripes of the record lists, and the
// page-button table.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;

namespace lounge {

// The rounded gothic face the lounge's painted texts were drawn in, with
// the Japanese-capable faces that stand in where it is missing; the size is
// in pixels, as laid out.
QFont roundGothicFont(int pixelSize, bool italic);

// The title banner on a 500 × 40 canvas and the heading on a 280 × 22 one:
// one fill, the text as a shadow, then in white up and to the left.
void paintTitleBanner(QPainter &g, const QSize &size);
void paintLoungeHeading(QPainter &g, const QSize &size);

// The fill of a member list row by its play-state column ("1" waiting,
// "2" playing, "3" spectating, anything else white). Rows are coloured only
// when the list holds two or more rows and the row is one of them.
std::optional<QColor> memberRowFill(int rowCount, int row, const QString &playState);
inline QColor memberRowLine() { return QColor(200, 200, 200); }
// Paints a member list cell as above; false when nothing was painted.
bool paintMemberRow(QPainter &g, const QRect &cell, int rowCount, int row, const QString &playState);

// The stripe of the record lists: every even row (from 0).
std::optional<QColor> stripeFill(int row);

// The buttons that change the main window's page.
enum class Redraw { Nothing, Window, PagePanel };
struct PageButton {
    const char *name;
    bool onlyDuringMatch; // play state 2 or 3, else the button does nothing
    int page;
    int sound; // -1: none
    Redraw redraw;
};
// The rule of the button with that control name, or null.
const PageButton *pageButton(const QString &name);

} // namespace lounge
