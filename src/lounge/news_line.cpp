#include "lounge/news_line.h"

#include "lounge/lounge_paint.h"

#include <QPainter>

namespace lounge {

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

void appendNews(QStringList &lines, const QStringList &more)
{
    for (const QString &line : more) {
        lines << line;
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
    QImage pic(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
    // A strip that cannot be pictured keeps its last image.
    if (pic.isNull())
        return;
    pic.fill(QColor(70, 70, 70));
    {
        QPainter g(&pic);
        g.setRenderHint(QPainter::TextAntialiasing);
        g.setFont(roundGothicFont(12, false));
        g.setPen(QColor(0, 255, 0));
        g.drawText(frame->x, 17, frame->text);
    }
    BufferPic = pic;
    update();
}

} // namespace lounge
