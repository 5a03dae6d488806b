#include "core/same_items.h"

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

namespace {

// An empty list that never held an item has no data at all; one that was
// emptied keeps its storage. The two are equal, and comparing them must not
// hand a null pointer to memcmp (the sanitizer build stops on that).
TEST(SameItems, EmptyListsCompareEqualWhetherOrNotTheyEverHeldAnItem)
{
    const QList<int> never;
    QList<int> emptied{1, 2};
    emptied.clear();
    ASSERT_EQ(never.constData(), nullptr);
    ASSERT_NE(emptied.constData(), nullptr);

    struct Row {
        const char *name;
        QList<int> a, b;
        bool same;
    };
    const Row rows[] = {
        {"never held / emptied", never, emptied, true},
        {"emptied / never held", emptied, never, true},
        {"never held / never held", never, QList<int>(), true},
        {"emptied / one item", emptied, {7}, false},
        {"never held / one item", never, {7}, false},
        {"same items", {3, 4}, {3, 4}, true},
        {"other order", {3, 4}, {4, 3}, false},
        {"one more item", {3}, {3, 4}, false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(core::sameItems(r.a, r.b), r.same) << r.name;

    QList<double> emptiedReals{0.5};
    emptiedReals.clear();
    EXPECT_TRUE(core::sameItems(QList<double>(), emptiedReals));
}

// Byte arrays compare their sizes first and point an empty one at shared
// storage, so their own operator== is safe with an array that never held a
// byte.
TEST(SameItems, ByteArraysNeedNoHelper)
{
    const QByteArray never;
    QByteArray emptied("xy");
    emptied.truncate(0);
    EXPECT_TRUE(never == emptied);
    EXPECT_TRUE(emptied == never);
    EXPECT_FALSE(never == QByteArray("x"));
}

} // namespace
