/*
 * Codes the current clock as an ID: six date and time parts become two table letters each, the
 * site's position order picks from that text, and a random letter goes in front.
 */
#include "settings/idclass.h"

namespace settings {

IDclass::IDclass() : random_(core::seams::makeRandom()) {}

IDclass::~IDclass() = default;

QString IDclass::MP_henkan()
{
    const QDateTime now = core::seams::clock().now();
    const QDate d = now.date();
    const QTime t = now.time();
    // The year's last two characters read as a number: 2009 gives 9.
    const int year = QString::number(d.year()).right(2).toInt();
    const int parts[6] = {year, t.second(), d.day(), d.month(), t.minute(), t.hour()};

    const core::seams::SiteSettings &site = core::seams::site();
    QString joined;
    // MP_table subtracts the offset added here, so each part's value is its table index: minute 7
    // takes the two characters at offset 14.
    for (int v : parts)
        joined += MP_table(QString(QChar(v + site.idCharOffset)));

    QString shuffled;
    for (int p : site.idPositionOrder) {
        // A position beyond the joined text gives no letter.
        if (p >= 1 && p <= joined.size())
            shuffled += joined.at(p - 1);
    }
    return MP_RNDhenkan() + shuffled;
}

QString IDclass::MP_table(const QString &ch)
{
    if (ch.size() != 1)
        return QString();
    const core::seams::SiteSettings &site = core::seams::site();
    const int index = ch.at(0).unicode() - site.idCharOffset;
    if (index < 0 || index >= 60 || (index + 1) * 2 > site.idCodeTable.size())
        return QString();
    return site.idCodeTable.mid(index * 2, 2);
}

QString IDclass::MP_RNDhenkan()
{
    // Truncating r times ten gives 0..9: r of 0.37 gives 3, the letter D.
    const double r = random_->real();
    const int i = static_cast<int>(r * 10);
    if (i < 0 || i > 9)
        return QString();
    return QString(QChar('A' + i));
}

} // namespace settings
