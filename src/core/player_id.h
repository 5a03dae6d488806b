#pragma once
// What a well-formed player ID is: the one test that the preferences reader
// and the ID recovery's answer both apply, so an ID one of them takes the
// other never calls damaged.

#include <QString>

namespace core::playerid {

// A kind letter ("R" a player, "T" an install) and a generated ID of 11 to 13
// upper-case letters: 14 characters as this program makes them, 12 in the
// years the code table does not cover, 13 as the ranking service may return.
bool isWellFormed(const QString &id);

} // namespace core::playerid
