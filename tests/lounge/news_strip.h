#pragma once
// The news strip as drawing its line directly would show it: the strip's
// background with the text `scrolled` pixels in from the right edge. The
// strip moves a picture drawn once; tests hold what it shows against this.

#include "lounge/lounge_paint.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

namespace newstest {

inline QImage stripDrawnDirectly(const QString &text, int scrolled)
{
    QImage want(482, 25, QImage::Format_RGB32);
    want.fill(QColor(70, 70, 70));
    QPainter g(&want);
    g.setRenderHint(QPainter::TextAntialiasing);
    g.setFont(lounge::roundGothicFont(12, false));
    g.setPen(QColor(0, 255, 0));
    g.drawText(482 - scrolled, 17, text);
    return want;
}

} // namespace newstest
