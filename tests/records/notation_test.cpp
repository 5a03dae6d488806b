#include "records/notation.h"

#include <gtest/gtest.h>

#include <functional>

using namespace records;

namespace {

int cellOf(int col, int row) { return 10 * row + col; }

// The eight board symmetries written independently of the code, as maps of
// (column, row); each takes f5 to a different first move.
const std::function<int(int)> kImages[] = {
    [](int m) { return m; },                              // f5
    [](int m) { return cellOf(9 - m % 10, 9 - m / 10); }, // c4: half turn
    [](int m) { return cellOf(m / 10, m % 10); },         // e6: a1-h8 diagonal
    [](int m) { return cellOf(9 - m / 10, 9 - m % 10); }, // d3: h1-a8 diagonal
    [](int m) { return cellOf(9 - m % 10, m / 10); },     // c5: left-right
    [](int m) { return cellOf(m % 10, 9 - m / 10); },     // f4: top-bottom
    [](int m) { return cellOf(m / 10, 9 - m % 10); },     // e3: quarter turn
    [](int m) { return cellOf(9 - m / 10, m % 10); },     // d6: quarter turn
};

// A line of moves reaching every region of the board, first move f5.
const QList<int> kGame = {56, 64, 53, 46, 35, 57, 66, 43, 34, 63, 73, 65, 36, 37, 47, 26};

} // namespace

TEST(Notation, EveryFirstMoveIsTurnedBackToTheSameGame)
{
    const QString expected = QStringLiteral("f5d6c5f4e3g5f6c4d3c6c7e6f3g3g4f2");
    // The game as it would be recorded from each of the eight first moves.
    const char *firstMoves[] = {"f5", "c4", "e6", "d3", "c5", "f4", "e3", "d6"};
    for (int s = 0; s < 8; ++s) {
        QList<int> image;
        for (int m : kGame)
            image << kImages[s](m);
        EXPECT_EQ(MP_KifuNoHenkan(image.first()), QLatin1String(firstMoves[s]));
        EXPECT_EQ(MP_GetKifu(image), expected) << "first move " << firstMoves[s];
    }
}

TEST(Notation, KnownLinesAndEmptyResults)
{
    struct Case {
        QList<int> record;
        const char *kifu;
    } cases[] = {
        {{}, ""},
        {{56, 64, 33}, "f5d6c3"},
        {{43, 35, 66}, "f5d6c3"}, // half turn
        {{65, 46, 33}, "f5d6c3"}, // a1-h8 diagonal
        {{34, 53, 66}, "f5d6c3"}, // h1-a8 diagonal
        {{33, 56, 64, 34}, ""},   // c3 is no first move of any symmetry
        {{11}, ""},
        {{0, 56}, ""},
        {{-5, 56}, ""},
        {{56, 10, 64, 100, -1}, "f5d6"}, // cells without a name add nothing
    };
    for (const Case &c : cases)
        EXPECT_EQ(MP_GetKifu(c.record), QLatin1String(c.kifu));
}

TEST(Notation, FullGameGivesOneHundredTwentyCharacters)
{
    QList<int> record{56};
    for (int row = 1; row <= 8 && record.size() < 60; ++row)
        for (int col = 1; col <= 8 && record.size() < 60; ++col)
            if (row * 10 + col != 56 && !(row >= 4 && row <= 5 && col >= 4 && col <= 5))
                record << row * 10 + col;
    ASSERT_EQ(record.size(), 60);
    const QString k = MP_GetKifu(record);
    EXPECT_EQ(k.size(), 120);
    EXPECT_TRUE(k.startsWith(QLatin1String("f5a1b1")));
}

TEST(Notation, SquareNames)
{
    EXPECT_EQ(MP_KifuNoHenkan(11), "a1");
    EXPECT_EQ(MP_KifuNoHenkan(18), "h1");
    EXPECT_EQ(MP_KifuNoHenkan(81), "a8");
    EXPECT_EQ(MP_KifuNoHenkan(88), "h8");
    EXPECT_EQ(MP_KifuNoHenkan(56), "f5");
    EXPECT_EQ(MP_KifuNoHenkanReverse(11), "h1");
    EXPECT_EQ(MP_KifuNoHenkanReverse(53), "f5");
    EXPECT_EQ(MP_KifuNoHenkanReverse(88), "a8");
    for (int off : {0, 10, 19, 20, 89, 90, 99, 100, -1, 9, 91}) {
        EXPECT_EQ(MP_KifuNoHenkan(off), QString()) << off;
        EXPECT_EQ(MP_KifuNoHenkanReverse(off), QString()) << off;
    }
}
