// Lounge chat ("CTR") and news ("CTI") data messages as any member can write
// them, read as the window reads them, with the news strip stepped over what
// they queue. What must hold: the chat line shown holds no control
// character, and its text is whole or cut to the cap and marked; the sender's colour is three parts in 0..255; the web
// address found is the first "http://" in the line and ends where the address characters end; "COM Lv." asks only for
// levels 1 to 10; the fields of a chat message and the lines of a news message written back read the same; the news
// queue keeps at most 200 lines and never drops the line on show; and the strip's position stays within its pass.

#include "core/control_chars.h"
#include "harness.h"

#include "lounge/chat_text.h"
#include "lounge/news_line.h"
#include "net/lounge_text.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

const QChar kCr(13);

bool hasControl(const QString &s) { return core::controlChars::containsControl(s); }

void checkUrl(const QString &line)
{
    const std::optional<lounge::UrlSpan> url = lounge::findUrl(line);
    const qsizetype first = line.indexOf(QStringLiteral("http://"), 0, Qt::CaseInsensitive);
    if (!url) {
        // A scheme at the very end, with nothing after it, is no address.
        fuzz::check(first < 0 || first + 7 >= line.size(), "every address is found");
        return;
    }
    fuzz::check(url->start == first, "the address found is the first");
    fuzz::check(url->length >= 7 && url->start + url->length <= line.size(), "the address lies in the line");
    for (int i = url->start + 7; i < url->start + url->length; ++i)
        fuzz::check(!lounge::endsUrl(line.mid(i, 1)), "an address holds only address characters");
    fuzz::check(lounge::endsUrl(line.mid(url->start + url->length, 1)), "an address runs to its end");
}

void checkChat(const QString &message)
{
    const lounge::LoungeChat chat = lounge::readLoungeChat(message);
    const QString shown = net::chatText(chat.text);
    const QString line = lounge::chatLogLine(QStringLiteral("09:05:07"), lounge::typedText(chat.name), shown);
    fuzz::check(!hasControl(line), "a chat line shows no control character");
    fuzz::check(shown.size() <= 2 * net::kMaxChatText + 1, "a chat line shows at most the cap");
    fuzz::check(shown.size() == lounge::typedText(chat.text).size() || shown.endsWith(QChar(net::kChatCutMark)),
                "a chat text is shown whole or marked as cut");
    checkUrl(line);
    checkUrl(chat.text);
    const QColor c = lounge::colourFromText(chat.colour);
    fuzz::check(c.isValid(), "the sender's colour is a colour");
    if (const std::optional<int> level = lounge::comLevelRequest(chat.text)) {
        fuzz::check(*level >= 1 && *level <= 10, "a level request is 1 to 10");
        fuzz::check(chat.text.startsWith(QStringLiteral("COM Lv."), Qt::CaseInsensitive), "a level request says so");
        fuzz::check(lounge::comLevelRequest(QStringLiteral("COM Lv.") + QString::number(*level)) == level,
                    "a level written back asks for the same level");
    }
    const lounge::LoungeChat again = lounge::readLoungeChat(
        lounge::loungeChatMessage(chat.name, QStringLiteral("1\b5"), chat.colour, chat.text));
    fuzz::check(again.name == chat.name && again.colour == chat.colour && again.text == chat.text,
                "a chat message written back reads the same");
}

void checkNews(const QString &message, FuzzedDataProvider &in)
{
    const QStringList lines = lounge::newsLines(message);
    for (const QString &line : lines)
        fuzz::check(!line.isEmpty() && !line.contains(kCr), "a news line is one non-empty line");
    fuzz::check(lounge::newsLines(QStringLiteral("CTI") + lines.join(kCr)) == lines,
                "news lines written back read the same");

    static const QStringList kWaiting = [] {
        QStringList q;
        for (int i = 0; i <= lounge::kNewsQueueLimit + 1; ++i)
            q << QStringLiteral("n%1").arg(i);
        return q;
    }();
    const int waiting = in.ConsumeIntegralInRange(0, lounge::kNewsQueueLimit + 1);
    QStringList queue = kWaiting.first(waiting);
    const QString onShow = queue.value(0);
    lounge::appendNews(queue, lines);
    fuzz::check(queue.size() <= std::max<qsizetype>(waiting, lounge::kNewsQueueLimit), "the queue stays bounded");
    if (waiting > 0)
        fuzz::check(queue.first() == onShow, "the line on show finishes its pass");
    if (!lines.isEmpty())
        fuzz::check(queue.last() == lounge::cutNewsLine(lines.last()), "the newest line is queued, cut");
    for (const QString &line : queue.mid(waiting > 0 ? 1 : 0))
        fuzz::check(line.toUcs4().size() <= lounge::kNewsLineLimit, "a queued line is no longer than the strip shows");

    const int width = in.ConsumeIntegralInRange(0, 1600);
    qint32 count = in.ConsumeIntegralInRange(0, 3 * width);
    const int steps = in.ConsumeIntegralInRange(0, 64);
    for (int s = 0; s < steps; ++s) {
        const bool paused = in.ConsumeIntegralInRange(0, 7) == 0;
        // Not a copy of the queue: the step would then pay for one.
        const qsizetype sizeBefore = queue.size();
        const QString firstBefore = queue.value(0);
        const qint32 countBefore = count;
        const std::optional<lounge::NewsFrame> frame = lounge::newsStep(queue, count, paused, width);
        if (paused) {
            fuzz::check(!frame && count == countBefore && queue.size() == sizeBefore && queue.value(0) == firstBefore,
                        "a paused strip stays");
            continue;
        }
        fuzz::check(frame.has_value(), "a running strip steps");
        fuzz::check(count >= 0 && count <= 3 * width, "the strip stays within its pass");
        fuzz::check(frame->x == width - count, "the line moves one pixel a step");
        fuzz::check(frame->text == (queue.isEmpty() ? lounge::newsHint() : queue.first()),
                    "the strip shows the first line");
        fuzz::check(queue.size() == sizeBefore || (count == 0 && queue.size() + 1 == sizeBefore),
                    "a line goes only at the end of a pass");
        fuzz::check(sizeBefore == 0 || !queue.isEmpty(), "a lone line stays");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The whole input is the data message: both readings skip the tag, so
    // every input goes through both. The queue and the strip take their
    // shape from a few bytes at its end.
    const QString message = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkChat(message);
    FuzzedDataProvider in(data, size);
    checkNews(message, in);
    return 0;
}
