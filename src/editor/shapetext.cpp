#include "editor/shapetext.h"

#include "core/splitter.h"
#include "game/boardshape.h"

#include <vector>

namespace editor {

namespace {

// The framework's lenient reading of a number: its leading decimal digits
// with an optional sign; anything else reads as 0.
qint64 leadingNumber(const QByteArray &text)
{
    int i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1000000)
            break; // far outside any cell or code already
    }
    return negative ? -value : value;
}

QString withoutControl(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20)
            out.append(c);
    return out;
}

} // namespace

std::optional<CellStates> readShape(const QString &shape)
{
    const QByteArray text = shape.toUtf8();
    const QByteArray cells = myNTFCF::MG_nthField(text, ' ', 1);
    const QByteArray pieces = myNTFCF::MG_nthField(text, ' ', 2);

    struct Token {
        int cell;
        int state;
    };
    std::vector<Token> tokens;
    const int count = myNTFCF::MG_countFields(pieces, ',');
    for (int k = 1; k <= count; ++k) {
        const QByteArray token = myNTFCF::MG_nthField(pieces, ',', k);
        if (token.isEmpty())
            continue;
        const qint64 cell = leadingNumber(token.mid(1));
        if (cell < 0 || cell > 99)
            return std::nullopt;
        const qint64 code = leadingNumber(token.left(1));
        tokens.push_back({static_cast<int>(cell), static_cast<int>(code + 1)});
    }

    CellStates states{};
    for (int i = 0; i < 100; ++i)
        states[i] = myNTFCF::MG_nthField(cells, ',', i + 1) == "1" ? EmptyCell : NoCell;
    for (const Token &t : tokens)
        states[t.cell] = t.state;
    return states;
}

QString writeShape(const CellStates &states)
{
    std::array<bool, 100> used{};
    std::array<int, 100> piece{};
    for (int i = 0; i < 100; ++i) {
        const int s = states[i];
        used[i] = s == EmptyCell || s == WhitePiece || s == BlackPiece;
        piece[i] = s == WhitePiece ? 1 : s == BlackPiece ? 2 : 0;
    }
    return boardShape::write(used, piece);
}

bool nameTooLong(const QString &name) { return name.toUtf8().size() > kMaxNameBytes; }

bool hasControlCharacters(const QString &name)
{
    for (const QChar c : name)
        if (c.unicode() < 0x20)
            return true;
    return false;
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString boardRecord(const QString &name, const QString &shape)
{
    return withoutControl(name) + QChar(4) + withoutControl(shape);
}

QString distributionMessage(const QString &name, const QString &shape)
{
    return QStringLiteral("SPC") + QChar(2) + boardRecord(name, shape);
}

QByteArray registrationRequest(const QString &appId, const QString &record)
{
    QString body;
    for (const QChar c : record)
        if (c.unicode() >= 0x20 || c.unicode() == 4)
            body.append(c);
    return "SPT" + withoutControl(appId).toUtf8() + '\x02' + body.toUtf8() + "\n\r\n\r";
}

} // namespace editor
