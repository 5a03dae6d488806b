#include "lounge/chat_text.h"

#include "net/lounge_text.h"

#include <algorithm>

namespace lounge {

namespace {

const QString STX = QString(QChar(2));

} // namespace

QString typedText(const QString &text) { return net::stripControl(text); }

QString loungeChatMessage(const QString &name, const QString &memberId, const QString &colour, const QString &text)
{
    return QStringLiteral("CTR") + STX + name + STX + memberId + STX + colour + STX + text;
}

LoungeChat readLoungeChat(const QString &message)
{
    // The sender's name and colour text are cut where they enter; the text
    // is the message itself.
    return LoungeChat{net::peerText(net::nthField(message, STX, 2)), net::peerText(net::nthField(message, STX, 4)),
                      net::nthField(message, STX, 5)};
}

QStringList newsLines(const QString &message)
{
    const QString body = QString::fromUtf8(message.toUtf8().mid(3));
    // Split once: reading line i afresh from the whole text would make a
    // message at the lounge's size cap, all CRs, freeze the window.
    QStringList out;
    for (const QString &line : body.split(QChar(13)))
        if (!line.isEmpty())
            out << line;
    return out;
}

QString chatLogLine(const QString &time, const QString &name, const QString &text)
{
    return QLatin1Char('[') + time + QStringLiteral("] ") + name + QStringLiteral(" :  ") + text;
}

QColor colourFromText(const QString &colourText)
{
    const QByteArray bytes = colourText.toUtf8();
    auto part = [&](int from) {
        const std::int32_t v = net::toNumber(QString::fromUtf8(bytes.mid(from, 3)));
        return std::clamp<std::int32_t>(v, 0, 255);
    };
    return QColor(part(0), part(3), part(6));
}

bool endsUrl(const QString &character)
{
    if (character.isEmpty())
        return true;
    const QChar c = character.at(0);
    const ushort u = c.unicode();
    if (u <= 32 || u > 126)
        return true;
    static const QString kStops = QStringLiteral("\"<>[\\]^`{|}");
    return kStops.contains(c);
}

std::optional<UrlSpan> findUrl(const QString &line)
{
    static const QString kScheme = QStringLiteral("http://");
    const int n = static_cast<int>(line.size());
    // At least one character must follow the scheme text.
    for (int i = 0; i + 7 < n; ++i) {
        if (QStringView(line).mid(i, 7).compare(kScheme, Qt::CaseInsensitive) != 0)
            continue;
        int after = 0;
        while (!endsUrl(line.mid(i + 7 + after, 1)))
            ++after;
        return UrlSpan{i, 7 + after};
    }
    return std::nullopt;
}

std::optional<int> comLevelRequest(const QString &text)
{
    if (!text.startsWith(QStringLiteral("COM Lv."), Qt::CaseInsensitive))
        return std::nullopt;
    const std::int32_t n = net::toNumber(text.mid(7, 2));
    if (n < 1 || n > 10)
        return std::nullopt;
    return n;
}

} // namespace lounge
