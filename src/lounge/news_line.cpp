#include "lounge/news_line.h"

#include "lounge/lounge_paint.h"
#include "net/lounge_text.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace lounge {

namespace {

const QColor kBackground(70, 70, 70);
// Room on each side of the text for glyphs that reach past their advance.
constexpr int kTextMargin = 8;

} // namespace

QString newsHint()
{
    return QStringLiteral("ログインボタンを押すと対戦サーバーで対戦することができます。"
                          "もしログインできない場合はログインボタン左のサーバーを変更してください。");
}

std::optional<NewsFrame> newsStep(QStringList &lines, qint32 &count, bool paused, int width)
{
    if (paused)
        return std::nullopt;
    ++count;
    if (count > 3 * width) {
        count = 0;
        // A lone line stays and passes again.
        if (lines.size() >= 2)
            lines.removeFirst();
    }
    return NewsFrame{lines.isEmpty() ? newsHint() : lines.first(), width - count};
}

QString cutNewsLine(const QString &line) { return net::leftCharacters(line, kNewsLineLimit); }

void appendNews(QStringList &lines, const QStringList &more)
{
    for (const QString &line : more) {
        lines << cutNewsLine(line);
        if (lines.size() > kNewsQueueLimit)
            lines.removeAt(1);
    }
}

LoungeInfoCanvas::LoungeInfoCanvas(QWidget *parent) : Canvas(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    onPaint = [this](QPainter &p) { drawStrip(p); };
}

void LoungeInfoCanvas::MP_Print()
{
    std::optional<NewsFrame> frame = newsStep(InfoText, SclCount, SclStop, width());
    if (!frame)
        return;
    step_ = std::move(frame);
    // Painted now rather than posted for later: the tick is the only thing
    // that wakes the idle window, and a posted repaint costs a second round
    // through the event loop on every tick.
    if (isVisible())
        repaint();
}

QImage LoungeInfoCanvas::BufferPic()
{
    QImage pic(std::max(width(), 0), std::max(height(), 0), QImage::Format_RGB32);
    if (pic.isNull())
        return pic;
    QPainter g(&pic);
    drawStrip(g);
    return pic;
}

void LoungeInfoCanvas::drawStrip(QPainter &g)
{
    const int w = width();
    const int h = height();
    if (step_ && prepareText(step_->text, w, h))
        shown_ = step_;
    if (!shown_ || textPic_.isNull()) {
        g.fillRect(0, 0, w, h, kBackground);
        return;
    }
    // The text picture where the step puts it, and the background around it.
    const int left = shown_->x - kTextMargin;
    const QRect seen = QRect(left, 0, textPic_.width(), textPic_.height()) & QRect(0, 0, w, h);
    if (seen.isEmpty()) {
        g.fillRect(0, 0, w, h, kBackground);
        return;
    }
    g.fillRect(0, 0, seen.left(), h, kBackground);
    g.fillRect(seen.right() + 1, 0, w - seen.right() - 1, h, kBackground);
    g.fillRect(seen.left(), seen.bottom() + 1, seen.width(), h - seen.bottom() - 1, kBackground);
    g.drawImage(seen.topLeft(), textPic_, seen.translated(-left, 0));
}

bool LoungeInfoCanvas::prepareText(const QString &text, int width, int height)
{
    const int tall = std::max(height, 1);
    if (!textPic_.isNull() && textPic_.height() == tall && width == textWidth_ && text == textShown_)
        return true;
    const QFont font = roundGothicFont(12, false);
    // A pass moves the line's left edge from the right edge to 2 × width
    // left of the strip: no more than its first 3 × width pixels are seen.
    const int shown = std::min(QFontMetrics(font).horizontalAdvance(text), 3 * std::max(width, 0));
    QImage pic(shown + 2 * kTextMargin, tall, QImage::Format_RGB32);
    if (pic.isNull())
        return false;
    pic.fill(kBackground);
    {
        QPainter g(&pic);
        g.setRenderHint(QPainter::TextAntialiasing);
        g.setFont(font);
        g.setPen(QColor(0, 255, 0));
        g.drawText(kTextMargin, 17, text);
    }
    textShown_ = text;
    textWidth_ = width;
    textPic_ = std::move(pic);
    return true;
}

} // namespace lounge
