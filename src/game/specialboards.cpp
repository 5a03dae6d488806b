/*
 * Filters a special-board list before it reaches the game model. Each record is cut at its first
 * Chr(4), and its name is checked against the name rules, the built-in names and the custom
 * dictionary before its shape is parsed. New names count against kMaxBoards together with the
 * special boards already held, while a name held already or accepted earlier in the list passes as
 * a replacement.
 */
#include "game/specialboards.h"

#include "core/control_chars.h"
#include "game/boardshape.h"

#include <QSet>

namespace game::specialBoards {

bool acceptableName(const QString &name)
{
    // Size is counted in UTF-8 bytes: a five-character Japanese name at three bytes each is 15
    // bytes and is refused.
    if (name.isEmpty() || name == QLatin1String("-") || name.toUtf8().size() > kMaxNameBytes)
        return false;
    return !core::controlChars::containsControl(name);
}

QString listOf(const QString &text) { return text.section(QChar(2), 1, 1); }

QString acceptedList(const QString &list, const Dictionary *special, const Dictionary *custom)
{
    QSet<QString> builtIn;
    for (int no = 1; no <= game::boardShape::kBuiltInCount; ++no)
        builtIn.insert(game::boardShape::builtInName(no));

    const QChar rs(5), fs(4);
    QStringList out;
    QSet<QString> added;
    int count = special ? static_cast<int>(special->size()) : 0;
    for (const QString &record : list.split(rs)) {
        const qsizetype cut = record.indexOf(fs);
        if (cut < 0)
            continue;
        const QString name = record.left(cut);
        QString shape = record.mid(cut + 1);
        // A further Chr(4) would be read as the end of the shape.
        const qsizetype extra = shape.indexOf(fs);
        if (extra >= 0)
            shape.truncate(extra);
        if (!acceptableName(name) || builtIn.contains(name) || (custom && custom->contains(name)))
            continue;
        if (!game::boardShape::parse(shape))
            continue;
        const bool known = (special && special->contains(name)) || added.contains(name);
        if (!known) {
            if (count >= kMaxBoards)
                continue;
            ++count;
            added.insert(name);
        }
        out << name + fs + shape;
    }
    return out.join(rs);
}

} // namespace game::specialBoards
