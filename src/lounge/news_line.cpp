#include "lounge/news_line.h"

#include "lounge/lounge_paint.h"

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

QString cutNewsLine(const QString &line)
{
    if (line.size() <= kNewsLineLimit)
        return line;
    qsizetype units = 0;
    for (int chars = 0; chars < kNewsLineLimit && units < line.size(); ++chars)
        units += line.at(units).isHighSurrogate() && units + 1 < line.size() && line.at(units + 1).isLowSurrogate() ? 2
                                                                                                                    : 1;
    return line.left(units);
}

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
    onPaint = [this](QPainter &p) {
        if (BufferPic.isNull())
            p.fillRect(rect(), QColor(70, 70, 70));
        else
            p.drawImage(0, 0, BufferPic);
    };
}

void LoungeInfoCanvas::MP_Print()
{
    const int w = width();
    const int h = height();
    const std::optional<NewsFrame> frame = newsStep(InfoText, SclCount, SclStop, w);
    if (!frame)
        return;
    // The strip's picture is reused while its size stays; each step still
    // draws the whole of it before it is shown.
    if (BufferPic.isNull() || BufferPic.size() != QSize(w, h)) {
        QImage pic(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
        // A strip that cannot be pictured keeps its last image.
        if (pic.isNull())
            return;
        BufferPic = pic;
    }
    prepareText(frame->text, w, h);
    BufferPic.fill(kBackground);
    {
        QPainter g(&BufferPic);
        g.drawImage(frame->x - kTextMargin, 0, textPic_);
    }
    update();
}

void LoungeInfoCanvas::prepareText(const QString &text, int width, int height)
{
    if (!textPic_.isNull() && textPic_.height() == height && text == textShown_)
        return;
    textShown_ = text;
    const QFont font = roundGothicFont(12, false);
    // A pass moves the line's left edge from the right edge to 2 × width
    // left of the strip: no more than its first 3 × width pixels are seen.
    const int shown = std::min(QFontMetrics(font).horizontalAdvance(text), 3 * std::max(width, 0));
    textPic_ = QImage(shown + 2 * kTextMargin, std::max(height, 1), QImage::Format_RGB32);
    if (textPic_.isNull())
        return;
    textPic_.fill(kBackground);
    QPainter g(&textPic_);
    g.setRenderHint(QPainter::TextAntialiasing);
    g.setFont(font);
    g.setPen(QColor(0, 255, 0));
    g.drawText(kTextMargin, 17, text);
}

} // namespace lounge
