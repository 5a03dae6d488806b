/*
 * Accepts only 12 to 14 characters, with R or T first and upper-case A to Z after it.
 */
#include "core/player_id.h"

#include <algorithm>

namespace core::playerid {

bool isWellFormed(const QString &id)
{
    if (id.size() < 12 || id.size() > 14)
        return false;
    if (id[0] != QLatin1Char('R') && id[0] != QLatin1Char('T'))
        return false;
    return std::all_of(id.begin() + 1, id.end(),
                       [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); });
}

} // namespace core::playerid
