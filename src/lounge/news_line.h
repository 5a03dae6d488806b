#pragma once
// The lounge news line: a one-line strip that scrolls the first queued news
// line from right to left, one pixel per step, and a fixed hint while no
// news is queued. The stepping is a pure function (newsStep) so it can be
// driven without a window; LoungeInfoCanvas draws what a step gives.

#include "controls/controls.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace lounge {

// The text shown while no news is queued.
QString newsHint();
// The news queue keeps at most this many lines.
inline constexpr int kNewsQueueLimit = 200;
// The strip's width on the lounge page. A pass shows at most the first
// 3 × width pixels of a line, and every character that shows takes at
// least one, so a line is kept to that many characters.
inline constexpr int kNewsStripWidth = 482;
inline constexpr int kNewsLineLimit = 3 * kNewsStripWidth;

// A news line cut to kNewsLineLimit characters, never inside a character
// (a surrogate pair stays whole or goes whole).
QString cutNewsLine(const QString &line);

// What one step shows: the text with its left edge at x.
struct NewsFrame {
    QString text;
    int x = 0;
};

// One step of the strip of that width: nothing while paused; else the
// count moves on, and past 3 × width a pass ends (count back to 0, and the
// first line goes when two or more are queued).
std::optional<NewsFrame> newsStep(QStringList &lines, qint32 &count, bool paused, int width);

// Appends news lines at the end of the queue, each cut by cutNewsLine.
// Beyond the limit the oldest waiting lines go; the line on show finishes
// its pass.
void appendNews(QStringList &lines, const QStringList &more);

// A canvas that paints the strip as the latest step drew it; a mouse press
// goes to the canvas's onMouseDown.
class LoungeInfoCanvas : public controls::Canvas {
    Q_OBJECT
public:
    explicit LoungeInfoCanvas(QWidget *parent = nullptr);

    // The queue; element 0 is the line on show.
    QStringList InfoText;
    // Pixels the current line has moved since its pass began.
    qint32 SclCount = 0;
    // The strip as the latest step drew it.
    QImage BufferPic;
    // While true the strip neither moves nor redraws.
    bool SclStop = false;

    // One step: moves the strip on and draws it.
    void MP_Print();

private:
    // The step's text drawn once, on the strip's background, and moved
    // over the strip at each step: drawing the text itself fifty times a
    // second is what the strip would otherwise cost.
    void prepareText(const QString &text, int width, int height);
    QString textShown_;
    QImage textPic_;
};

} // namespace lounge
