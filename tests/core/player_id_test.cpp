#include "core/player_id.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayerId, OneTableForEveryReader)
{
    const struct {
        const char *id;
        bool wellFormed;
    } cases[] = {
        // Lengths: 12 (years the code table leaves out), 13 (as a recovery
        // may return it), 14 (as this program makes it); nothing else.
        {"RABCDEFGHIJK", true},
        {"RABCDEFGHIJKL", true},
        {"RABCDEFGHIJKLM", true},
        {"TABCDEFGHIJK", true},
        {"TABCDEFGHIJKL", true},
        {"TABCDEFGHIJKLM", true},
        {"RABCDEFGHIJ", false},
        {"RABCDEFGHIJKLMN", false},
        {"RABCDEFGHIJKLMNOP", false},
        {"", false},
        {"R", false},
        {"NG", false},
        // The kind letter.
        {"XABCDEFGHIJKLM", false},
        {"rABCDEFGHIJKLM", false},
        {"AABCDEFGHIJKL", false},
        // Bad characters after it.
        {"Rabcdefghijklm", false},
        {"RABCDEFGHIJKl", false},
        {"RABCDEF\tHIJKLM", false},
        {"RABCDEFGHIJKL\n", false},
        {"R2026121409050A", false},
        {"RABC DEFGHIJKL", false},
        {"RABCDEFGHIJK@", false},
        {"RABCDEFGHIJK[", false},
        {"R_COM_LEVEL_3", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(core::playerid::isWellFormed(QString::fromLatin1(c.id)), c.wellFormed) << c.id;
    // A letter outside ASCII that sorts between 'A' and 'Z' nowhere.
    EXPECT_FALSE(core::playerid::isWellFormed(QStringLiteral("RABCDEFGHIJKＡ")));
}

} // namespace
