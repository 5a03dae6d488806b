/*
 * Paints the whole board area into one image, layer by layer: backdrop, cell shadows, squares with
 * pieces, labels, last-move dots and hints, then the message, side information, button picture and
 * result banner. compose reads the host's cells, model and preferences and the display controls'
 * texts. The side-information helpers share sideFont, so the lines drawn and the tooltip text from
 * cutSideLines are measured alike.
 */
#include "view/boardpicture.h"

#include "core/play_state.h"
#include "core/preference.h"
#include "game/gamehost.h"
#include "game/reversi.h"
#include "game/reversicanvas.h"
#include "view/displaycontrols.h"
#include "view/piecepictures.h"

#include <QPainter>

namespace view::boardPicture {

namespace {

// Draws lines from a left end and a baseline.
void drawLines(QPainter &p, int x, int baseline, const QStringList &lines)
{
    const int step = p.fontMetrics().lineSpacing();
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(x, baseline + i * step, lines[i]);
}

// Only a CR starts a new line.
void drawLines(QPainter &p, int x, int baseline, const QString &text)
{
    // Text without a CR draws as one line, and an LF stays inside its line.
    drawLines(p, x, baseline, text.split(QChar(13)));
}

// Cells 1..8 of the top row read A..H and cells 10, 20, ..., 80 of the left column read 1..8; cell
// 0 and all others get none. Cell 3 gives C, cell 50 gives 5.
QString labelOf(int cell)
{
    if (cell >= 1 && cell <= 8)
        return QString(QChar('A' + cell - 1));
    if (cell % 10 == 0 && cell >= 10 && cell <= 80)
        return QString::number(cell / 10);
    return QString();
}

} // namespace

QFont sideFont()
{
    QFont f;
    f.setPixelSize(14);
    f.setBold(true);
    f.setItalic(false);
    return f;
}

QStringList shownSideLines(const QString &text, int width)
{
    const QFontMetrics metrics(sideFont());
    QStringList lines = text.split(QChar(13));
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, width);
    return lines;
}

QString cutSideLines(const QString &text, int width)
{
    // shown comes from the same split as whole, so indices match line for line; a line counts as
    // cut exactly when eliding changed it, and cut lines are joined with LF for the tooltip.
    const QStringList whole = text.split(QChar(13));
    const QStringList shown = shownSideLines(text, width);
    QStringList cut;
    for (qsizetype i = 0; i < whole.size(); ++i)
        if (shown[i] != whole[i])
            cut << whole[i];
    return cut.join(QLatin1Char('\n'));
}

QImage compose(game::GameHost &host)
{
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // A picture that cannot be allocated comes back null, and showBoard then keeps the old
    // picture.
    if (picture.isNull())
        return picture;
    picture.fill(QColor(0, 0, 0));
    game::reversi *model = host.gameModel();
    const core::Preference &pref = host.pref();

    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawImage(0, 0, view::piecePictures::resource(host, QStringLiteral("reversiBack1")));

    // All shadows first: a shadow shows only in the gaps no square covers.
    for (int i = 0; i < 100; ++i) {
        // Offset by 2 each way, a 32x32 shadow sticks out past its square by 2 px right and below,
        // which is the gap the 34 px cell pitch leaves.
        const game::reversiCanvas *c = host.boardCell(i);
        if (c && c->UseCheck)
            p.fillRect(QRect(c->x() + 2, c->y() + 2, 32, 32), QColor(0, 0, 0));
    }

    // Clamping keeps an out-of-range stored component from making an invalid colour.
    const QColor board(qBound(0, pref.BoardColorR, 255), qBound(0, pref.BoardColorG, 255),
                       qBound(0, pref.BoardColorB, 255));
    const bool hintsAtAll = host.playState() == core::PlayState::Playing;
    QFont labelFont = p.font();
    labelFont.setPixelSize(12);
    labelFont.setBold(false);
    labelFont.setItalic(false);
    for (int i = 0; i < 100; ++i) {
        const game::reversiCanvas *c = host.boardCell(i);
        if (!c)
            continue;
        const int L = c->x(), T = c->y();
        if (c->UseCheck)
            p.fillRect(QRect(L, T, 32, 32), board);
        if (model && !model->p_PiecePic[i].isNull())
            p.drawImage(L, T, model->p_PiecePic[i]);
        if (model && model->p_8x8Check) {
            const QString label = labelOf(i);
            if (!label.isEmpty()) {
                p.setFont(labelFont);
                p.setPen(QColor::fromRgb(kLabel));
                p.drawText(L + 10, T + 20, label);
            }
        }
        // The last-move dot, a 6 px circle near the cell's centre, needs both ClickCheck and
        // UseCheck.
        if (c->ClickCheck && c->UseCheck) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgb(kLastMove));
            p.drawEllipse(QRect(L + 13, T + 11, 6, 6));
            p.setBrush(Qt::NoBrush);
        }
        if (hintsAtAll) {
            // The setting is chosen per cell: OkerubashoColorJibun when AitenobanCheck is false,
            // OkerubashoColorAite when true; the outline also needs ReversePossibleCheck and
            // UseCheck.
            const bool apply = (pref.OkerubashoColorJibun == 1 && !c->AitenobanCheck) ||
                               (pref.OkerubashoColorAite == 1 && c->AitenobanCheck);
            if (apply && c->ReversePossibleCheck && c->UseCheck) {
                p.setPen(QPen(QColor::fromRgb(kHint), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRect(L + 2, T + 2, 27, 27)); // outline of a 28x28 square
            }
        }
    }

    QFont text = sideFont();
    p.setFont(text);
    if (MassageCanvas *m = host.massageCanvas1()) {
        p.setPen(QColor::fromRgb(kMessage));
        // The message line uses a fixed baseline 29 from x 25.
        drawLines(p, 25, 29, m->p_Text);
    }
    InfoCanvas *info = host.infoCanvas1();
    if (info) {
        p.setPen(QColor(255, 255, 255));
        // Lines are elided to the control's width, first baseline 16 below its top.
        drawLines(p, info->x(), info->y() + 16, shownSideLines(info->p_Text, info->width()));
    }

    text.setPixelSize(40);
    text.setItalic(true);
    p.setFont(text);
    if (RStartButtonCanvas *b = host.rStartButtonCanvas1())
        if (!b->Pic.isNull())
            p.drawImage(366, 347, b->Pic);

    if (info) {
        QColor shadow, colour;
        bool draw = true;
        // Codes 3 and 4 share one colour; 0 and any unknown code draw no banner.
        switch (info->p_WinCheck) {
        case 1:
            shadow = QColor(100, 30, 30);
            colour = QColor(255, 30, 30);
            break;
        case 2:
            shadow = QColor(50, 50, 50);
            colour = QColor(200, 200, 200);
            break;
        case 3:
        case 4:
            shadow = QColor(80, 80, 0);
            colour = QColor(255, 255, 30);
            break;
        default: draw = false; break;
        }
        if (draw) {
            p.setPen(shadow);
            // The shadow copy goes 2 px right and down first, so the coloured text lies over it.
            drawLines(p, info->x() + 12, info->y() + 210, info->p_Text2);
            p.setPen(colour);
            drawLines(p, info->x() + 10, info->y() + 208, info->p_Text2);
        }
    }
    p.end();
    return picture;
}

} // namespace view::boardPicture
