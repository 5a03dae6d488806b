/*
 * Checks the position key and the search memory table. The key must change with either colour
 * argument and with any playing cell, but ignore border bytes. The table must replace values on a
 * repeated key, report misses without touching the caller's value, and keep every entry through
 * growth, copying, moving and cap changes. It must also stop inserting when its cap is reached,
 * store nothing when switched off, and give each player copy a table of its own. Keys come from
 * fixture boards or from random disjoint white and black bit sets.
 */
#include <gtest/gtest.h>

#include "cpu/reversi_cpu.h"
#include "search_fixtures.h"

using namespace search_fixtures;
using cpu::search::PositionKey;
using cpu::search::positionKey;
using cpu::search::SearchMemory;

TEST(PositionKey, CoversBothColoursAndEveryPlayingCellButNoBorderByte)
{
    const Block start = startBoard();
    // The second argument is the colour that has just moved and the third the root colour, as the
    // two inequalities below check.
    const PositionKey k = positionKey(start, B, B);
    EXPECT_EQ(k, positionKey(start, B, B));
    EXPECT_NE(k, positionKey(start, W, B)); // the colour that has just moved
    EXPECT_NE(k, positionKey(start, B, W)); // the root colour
    Block border = start;
    // Cell 0 and cell 19 (column 9) lie outside the playing cells, rows and columns 1 to 8, so
    // changing them must leave the key as it was.
    border[0] = 7;
    border[19] = 0;
    EXPECT_EQ(k, positionKey(border, B, B));
    // Four corners and one centre cell: an empty cell becomes black, and a disc takes the other
    // colour.
    for (int cell : {11, 18, 44, 81, 88}) {
        Block changed = start;
        changed[cell] = changed[cell] == B ? W : B;
        EXPECT_NE(k, positionKey(changed, B, B)) << cell;
    }
}

TEST(SearchMemory, LookUpStoreReplaceAndClear)
{
    SearchMemory m;
    const PositionKey a = positionKey(startBoard(), B, B);
    const PositionKey b = positionKey(startBoard(), W, B);
    // 123 is a marker: the miss below must not overwrite it.
    std::int32_t score = 123;
    EXPECT_FALSE(m.lookup(a, score));
    EXPECT_EQ(score, 123); // a miss leaves the caller's value alone
    m.store(a, 5);
    m.store(b, -7);
    ASSERT_TRUE(m.lookup(a, score));
    EXPECT_EQ(score, 5);
    m.store(a, 9); // replaces, whatever stored the first value
    ASSERT_TRUE(m.lookup(a, score));
    EXPECT_EQ(score, 9);
    // Storing a again replaced its value, so there are still only two entries.
    EXPECT_EQ(m.size(), 2u);
    m.clear();
    EXPECT_EQ(m.size(), 0u);
    EXPECT_FALSE(m.lookup(a, score));
    EXPECT_FALSE(m.lookup(b, score));
    m.store(b, 1);
    ASSERT_TRUE(m.lookup(b, score));
    EXPECT_EQ(score, 1);
}

TEST(SearchMemory, GrowsKeepsEveryEntryAndClearsAfterGrowth)
{
    SearchMemory m;
    std::vector<PositionKey> keys;
    std::mt19937_64 rng(7);
    for (std::uint32_t i = 0; keys.size() < 20000; ++i) {
        // Masking black with the complement of white keeps any cell from holding both colours.
        const std::uint64_t white = rng(), black = rng() & ~white;
        // Every fifth key repeats an earlier board, so replacing is exercised.
        const PositionKey k{white, black, static_cast<std::uint8_t>(1 + i % 2),
                            static_cast<std::uint8_t>(1 + i / 2 % 2)};
        // When i % 5 == 4 the key is keys[i / 2], an earlier key, so 4000 of the 20000 stores
        // replace a value and 16000 keys are distinct.
        keys.push_back(i % 5 == 4 ? keys[i / 2] : k);
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
        m.store(keys[i], static_cast<std::int32_t>(i));
    std::size_t distinct = m.size();
    EXPECT_EQ(distinct, 16000u);
    // Nothing was removed, so the peak equals the present size.
    EXPECT_EQ(m.peak(), distinct);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::int32_t s = -1;
        ASSERT_TRUE(m.lookup(keys[i], s));
        // A later duplicate replaced the value; the stored one is the last.
        std::size_t last = i;
        for (std::size_t j = i + 1; j < keys.size(); ++j)
            if (keys[j] == keys[i])
                last = j;
        EXPECT_EQ(s, static_cast<std::int32_t>(last));
        if (i > 200)
            break; // the quadratic check on a prefix is enough
    }
    m.clear();
    for (const PositionKey &k : keys) {
        std::int32_t s;
        ASSERT_FALSE(m.lookup(k, s));
    }
    // Clearing empties the table but keeps the peak it reached.
    EXPECT_EQ(m.peak(), distinct);
}

// Past two megabytes the table lives in a mapping of its own; growing into
// it, copying, moving and clearing such a table must behave exactly as a
// small table does.
TEST(SearchMemory, LargeTablesKeepEveryEntryThroughGrowthCopyMoveAndClear)
{
    SearchMemory m;
    std::vector<PositionKey> keys;
    std::mt19937_64 rng(11);
    while (keys.size() < 150000) {
        const std::uint64_t white = rng(), black = rng() & ~white;
        keys.push_back(PositionKey{white, black, static_cast<std::uint8_t>(1 + keys.size() % 2), 1});
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
        m.store(keys[i], static_cast<std::int32_t>(i));
    ASSERT_EQ(m.size(), keys.size());

    // Each table checked must find every key with its own index as value.
    const auto expectAll = [&](const SearchMemory &mem) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            std::int32_t s = -1;
            ASSERT_TRUE(mem.lookup(keys[i], s)) << i;
            ASSERT_EQ(s, static_cast<std::int32_t>(i));
        }
    };
    expectAll(m);
    const SearchMemory copy(m);
    expectAll(copy);
    // m is not used after the move; the moved-to table must hold everything.
    SearchMemory moved(std::move(m));
    expectAll(moved);
    SearchMemory assigned;
    assigned = copy;
    expectAll(assigned);

    // After clearing, only a key stored afterwards is found.
    moved.clear();
    std::int32_t s = 0;
    EXPECT_FALSE(moved.lookup(keys[0], s));
    moved.store(keys[1], 5);
    EXPECT_TRUE(moved.lookup(keys[1], s));
    EXPECT_EQ(s, 5);
    EXPECT_FALSE(moved.lookup(keys[2], s));
}

// A small table grows in place in the room its cap leaves it; raising the
// cap later moves it into larger tables, and clearing in between must not
// bring back anything stored before.
TEST(SearchMemory, RaisingTheCapGrowsPastTheRoomKeptForTheTable)
{
    // A cap of 300 entries: of the 400 distinct stores below, the last 100 are dropped.
    SearchMemory m(300);
    std::vector<PositionKey> keys;
    std::mt19937_64 rng(23);
    while (keys.size() < 40000) {
        const std::uint64_t white = rng(), black = rng() & ~white;
        keys.push_back(PositionKey{white, black, 1, static_cast<std::uint8_t>(1 + keys.size() % 2)});
    }
    for (std::size_t i = 0; i < 400; ++i)
        m.store(keys[i], -static_cast<std::int32_t>(i));
    EXPECT_EQ(m.size(), 300u);
    m.clear();
    // Raised only after the clear; all 40000 keys must then fit with their own values.
    m.setCap(SearchMemory::kDefaultCap);
    for (std::size_t i = 0; i < keys.size(); ++i)
        m.store(keys[i], static_cast<std::int32_t>(i));
    ASSERT_EQ(m.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::int32_t s = -1;
        ASSERT_TRUE(m.lookup(keys[i], s)) << i;
        ASSERT_EQ(s, static_cast<std::int32_t>(i));
    }
    m.clear();
    std::int32_t s = 0;
    // A sample of every 97th key is enough to show that the clear reached the grown table.
    for (std::size_t i = 0; i < keys.size(); i += 97)
        ASSERT_FALSE(m.lookup(keys[i], s)) << i;
}

TEST(SearchMemory, FullMemoryStopsInsertingButKeepsLookingUpAndReplacing)
{
    SearchMemory m(3);
    std::vector<PositionKey> keys;
    for (std::uint32_t seed = 1; keys.size() < 5; ++seed)
        keys.push_back(positionKey(randomPosition(seed, 40).board, B, B));
    for (int i = 0; i < 5; ++i)
        m.store(keys[i], i);
    // With room for three entries, the fourth and fifth stores were dropped.
    EXPECT_EQ(m.size(), 3u);
    std::int32_t s = -1;
    EXPECT_TRUE(m.lookup(keys[0], s));
    EXPECT_EQ(s, 0);
    EXPECT_FALSE(m.lookup(keys[4], s));
    // A full table still replaces the value of a key it holds.
    m.store(keys[1], 42);
    EXPECT_TRUE(m.lookup(keys[1], s));
    EXPECT_EQ(s, 42);
    m.clear();
    // Clearing frees room, so the key refused before is now stored.
    m.store(keys[4], 4);
    EXPECT_TRUE(m.lookup(keys[4], s));
}

TEST(SearchMemory, SwitchedOffFindsAndStoresNothing)
{
    SearchMemory m;
    m.setEnabled(false);
    const PositionKey a = positionKey(startBoard(), B, B);
    m.store(a, 1);
    std::int32_t s = 0;
    EXPECT_FALSE(m.lookup(a, s));
    EXPECT_EQ(m.size(), 0u);
}

TEST(SearchMemory, PlayerCopiesCarryTheirEntriesAndResetEmptiesThem)
{
    cpu::ReversiCPU player;
    player.p_8x8kaitenNasi = true;
    player.MP_AllInitialize();
    const PositionKey a = positionKey(player.p_BanM, B, B);
    player.p_KiokuBan.store(a, 11);
    // The copy starts with the player's entries, but storing into it must leave the player's value
    // at 11.
    cpu::ReversiCPU copy = player;
    std::int32_t s = 0;
    ASSERT_TRUE(copy.p_KiokuBan.lookup(a, s));
    EXPECT_EQ(s, 11);
    copy.p_KiokuBan.store(a, 12);
    ASSERT_TRUE(player.p_KiokuBan.lookup(a, s));
    EXPECT_EQ(s, 11); // the copy has a table of its own
    // Initialising the player again empties its memory.
    player.MP_AllInitialize();
    EXPECT_FALSE(player.p_KiokuBan.lookup(a, s));
}
