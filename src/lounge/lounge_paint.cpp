/*
 * Paints the lounge's fixed banners, picks the fills of member and striped rows, and maps a page
 * button's name to its entry in a static table. Both banners go through one helper: it fills the
 * area, then draws the text twice in an italic rounded Gothic font, a coloured shadow first and
 * white text over it. Row colours come back as optional values, so a caller can tell "leave the
 * row alone" apart from a colour.
 */
#include "lounge/lounge_paint.h"
#include "core/play_state.h"
#include "core/sound_number.h"

#include <QPainter>
#include <QStringList>

namespace lounge {

QFont roundGothicFont(int pixelSize, bool italic)
{
    QFont f;
    // The families are tried in order, so the first one installed supplies the glyphs.
    f.setFamilies({QStringLiteral("ヒラギノ丸ゴ Pro W4"), QStringLiteral("Hiragino Maru Gothic Pro"),
                   QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
                   QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixelSize);
    f.setItalic(italic);
    f.setBold(false);
    return f;
}

namespace {

void paintShadowed(QPainter &g, const QSize &size, const QColor &fill, const QString &text, int pixelSize,
                   const QColor &shadow, const QPoint &shadowAt, const QPoint &textAt)
{
    g.fillRect(QRect(QPoint(0, 0), size), fill);
    g.setRenderHint(QPainter::TextAntialiasing);
    g.setFont(roundGothicFont(pixelSize, true));
    g.setPen(shadow);
    // The shadow is drawn first so the white text covers it. The offset between the two points
    // sets the shadow's depth.
    g.drawText(shadowAt, text);
    g.setPen(QColor(255, 255, 255));
    g.drawText(textAt, text);
}

} // namespace

void paintTitleBanner(QPainter &g, const QSize &size)
{
    // Here the shadow sits 2 pixels right of and below the text; in the heading it sits 1 pixel
    // away.
    paintShadowed(g, size, QColor(50, 80, 255), QStringLiteral("Quelvar Online"), 36, QColor(50, 50, 150),
                  QPoint(15, 35), QPoint(13, 33));
}

void paintLoungeHeading(QPainter &g, const QSize &size)
{
    paintShadowed(g, size, QColor(120, 180, 255), QStringLiteral("Lounge"), 12, QColor(100, 100, 200), QPoint(16, 15),
                  QPoint(15, 14));
}

std::optional<QColor> memberRowFill(int rowCount, int row, const QString &playState)
{
    // A list of one row or none, or a row outside the list, gets no fill.
    if (rowCount <= 1 || row < 0 || row >= rowCount)
        return std::nullopt;
    // The play state arrives as text and is compared with the decimal text of each PlayState
    // value. Any other text, empty included, gives white.
    if (playState == QString::number(core::PlayState::RoomWaiting))
        return QColor(200, 255, 200);
    if (playState == QString::number(core::PlayState::Playing))
        return QColor(255, 210, 200);
    if (playState == QString::number(core::PlayState::Spectating))
        return QColor(200, 200, 255);
    return QColor(255, 255, 255);
}

bool paintMemberRow(QPainter &g, const QRect &cell, int rowCount, int row, const QString &playState)
{
    const std::optional<QColor> fill = memberRowFill(rowCount, row, playState);
    if (!fill)
        return false;
    g.fillRect(cell, *fill);
    g.setPen(memberRowLine());
    // The separator lies on the cell's last pixel row: top 20 and height 18 give y 37.
    const int y = cell.top() + cell.height() - 1;
    g.drawLine(cell.left(), y, cell.left() + cell.width(), y);
    return true;
}

std::optional<QColor> stripeFill(int row)
{
    // Rows 0, 2, 4 and so on get the stripe. Odd rows get none, and so do negative odd rows, whose
    // remainder is -1.
    if (row % 2 == 0)
        return QColor(220, 255, 255);
    return std::nullopt;
}

const PageButton *pageButton(const QString &name)
{
    static const PageButton kButtons[] = {
        {"PushButton2", true, 0, core::SoundNumber::PageSwitch, Redraw::Nothing}, // lounge → game
        {"PushButton3", true, 1, core::SoundNumber::PageSwitch, Redraw::Window},  // game → lounge
        {"BevelButton2", false, 3, -1, Redraw::PagePanel},                        // lounge → ranking
        {"BevelButton3", false, 2, -1, Redraw::PagePanel},                        // lounge → match record
        {"PushButton5", false, 1, -1, Redraw::PagePanel},                         // match record → lounge
        {"PushButton6", false, 1, -1, Redraw::PagePanel},                         // ranking → lounge
    };
    // The lookup is a linear search by name. The pointer leads into the static table, so it stays
    // valid for the whole run, and an unknown name gives nullptr.
    for (const PageButton &b : kButtons)
        if (name == QLatin1String(b.name))
            return &b;
    return nullptr;
}

} // namespace lounge
