// The editor's reading and writing of board-shape strings, the name rules of
// the save, and the exact bytes of a distributed and a registered shape.

#include "editor/shapetext.h"
#include "game/boardshape.h"

#include <gtest/gtest.h>

using namespace editor;

namespace {

// Tests the editor's reading and writing of board-shape strings, its save-name checks, and the
// text it builds for distribution and special-board records. A shape string is 100 comma-ended
// flags, with "1," marking a board cell, then a space and comma-ended piece tokens. In each token
// the first character is a code and the rest is a cell index, so " 144," reads as code 1 on cell
// 44. The local helper builds the flag part from a per-cell predicate, and most tests append their
// own piece text to it.
QString flags(const std::function<bool(int)> &on)
{
    QString s;
    for (int i = 0; i < 100; ++i)
        s += on(i) ? QStringLiteral("1,") : QStringLiteral("0,");
    return s;
}

} // namespace

TEST(ShapeText, EveryBuiltInBoardReadsAndWritesBackUnchanged)
{
    // Reading and then writing every built-in board must give back exactly the same string, so any
    // change to the format shows up here first.
    for (int n = 1; n <= game::boardShape::kBuiltInCount; ++n) {
        const auto states = readShape(game::boardShape::builtInString(n));
        ASSERT_TRUE(states) << n;
        EXPECT_EQ(writeShape(*states), game::boardShape::builtInString(n)) << n;
    }
    // Board 1's pieces are white on 44 and 55 (code 1) and black on 45 and 54 (code 2), listed in
    // ascending cell order.
    EXPECT_TRUE(
        writeShape(*readShape(game::boardShape::builtInString(1))).endsWith(QStringLiteral("144,245,254,155,")));
}

TEST(ShapeText, ReadingFollowsTheEditorsOwnRules)
{
    struct Case {
        const char *what;
        QString text;
        std::vector<std::pair<int, int>> expect; // cell, state
    };
    const QString allOff = flags([](int) { return false; });
    // State is code plus one: " 17," gives cell 7 state 2 and " 012," gives cell 12 state 1. In
    // the fourth case, allOff.mid(8) drops four "0," flags so the total stays 100.
    const std::vector<Case> cases = {
        {"a piece on a cell whose flag is 0 shows", allOff + QStringLiteral(" 17,"), {{7, 2}, {8, 0}}},
        {"code 0 gives an empty cell", allOff + QStringLiteral(" 012,"), {{12, 1}}},
        {"code 2 gives black", allOff + QStringLiteral(" 299,"), {{99, 3}}},
        {"a flag other than exactly 1 is no cell",
         QStringLiteral("1,01,x,11,") + allOff.mid(8) + QStringLiteral(" "),
         {{0, 1}, {1, 0}, {2, 0}, {3, 0}}},
        {"fewer than 100 flags leave the rest off", QStringLiteral("1,1, "), {{0, 1}, {1, 1}, {2, 0}, {99, 0}}},
        {"empty tokens are skipped", allOff + QStringLiteral(" ,,150,,"), {{50, 2}}},
        {"a code beyond 2 gives a state that draws nothing", allOff + QStringLiteral(" 53,"), {{3, 6}}},
        {"no space: no pieces", flags([](int i) { return i == 5; }), {{5, 1}, {4, 0}}},
    };
    for (const Case &c : cases) {
        const auto states = readShape(c.text);
        ASSERT_TRUE(states) << c.what;
        for (auto [cell, state] : c.expect)
            EXPECT_EQ((*states)[cell], state) << c.what << " cell " << cell;
    }
}

TEST(ShapeText, ACellIndexOffTheGridRefusesTheWholeString)
{
    const QString on = flags([](int) { return true; });
    // These tokens point at cell 100, cell -1 and cell 999999999 (code 2 with the rest of the
    // digits). Any one of them rejects the whole string rather than just skipping that piece.
    for (const QString &pieces :
         {QStringLiteral(" 144,1100,"), QStringLiteral(" 1-1,"), QStringLiteral(" 15,2999999999,")})
        EXPECT_FALSE(readShape(on + pieces)) << pieces.toStdString();
    // Text that is not a number reads as 0, which is on the grid.
    const auto states = readShape(on + QStringLiteral(" 1x,"));
    ASSERT_TRUE(states);
    EXPECT_EQ((*states)[0], 2);
}

TEST(ShapeText, WritingGivesHundredFlagsASpaceAndPiecesInCellOrder)
{
    CellStates s{};
    // With every state 0, no flag is set and no token is written, so only the trailing space
    // follows the flags.
    EXPECT_EQ(writeShape(s), QString(QStringLiteral("0,")).repeated(100) + QStringLiteral(" "));
    s[3] = BlackPiece;
    s[1] = WhitePiece;
    s[2] = EmptyCell;
    s[4] = 9; // a state from a broken string is no cell
    // Traced: the states for cells 0 to 4 give the flags 0,1,1,1,0. Cell 1 writes "11," and cell 3
    // writes "23,", while the empty cell 2 sets its flag and writes no token.
    EXPECT_EQ(writeShape(s),
              QStringLiteral("0,1,1,1,") + QString(QStringLiteral("0,")).repeated(96) + QStringLiteral(" 11,23,"));
}

TEST(ShapeText, NamesAreCountedInUtf8BytesAndComparedWithoutCase)
{
    // Each of these CJK characters takes 3 UTF-8 bytes, so 4×3+2 = 14 bytes passes and 5×3 = 15
    // bytes fails.
    EXPECT_FALSE(nameTooLong(QStringLiteral("四文字盤ab"))); // 14 bytes
    EXPECT_TRUE(nameTooLong(QStringLiteral("五文字の盤")));  // 15 bytes
    EXPECT_FALSE(nameTooLong(QString(14, u'a')));
    EXPECT_TRUE(nameTooLong(QString(15, u'a')));
    EXPECT_TRUE(hasControlCharacters(QStringLiteral("a\nb")));
    EXPECT_TRUE(hasControlCharacters(QStringLiteral("a") + QChar(2)));
    EXPECT_FALSE(hasControlCharacters(QStringLiteral("盤 b~")));
    EXPECT_TRUE(sameName(QStringLiteral("Mini"), QStringLiteral("mINI")));
    EXPECT_FALSE(sameName(QStringLiteral("Mini"), QStringLiteral("Mini ")));
}

TEST(ShapeText, TheDistributionBytes)
{
    const QString shape = game::boardShape::builtInString(1);
    // The layout is "SPC", then STX, the UTF-8 name, EOT and the shape.
    EXPECT_EQ(distributionMessage(QStringLiteral("盤A"), shape).toUtf8(),
              QByteArray("SPC\x02") + QStringLiteral("盤A").toUtf8() + "\x04" + shape.toUtf8());

    // Control bytes never reach the wire: no STX to add a field, no LF LF to
    // end the lounge message, no RS or EOT to split a special-board record.
    const QString name = QStringLiteral("a\x02"
                                        "b\n\nc\x05"
                                        "d\x04"
                                        "e\r");
    // STX, LF, ENQ, EOT and CR are removed from both the name and the shape, which leaves "abcde"
    // and "1, ".
    EXPECT_EQ(distributionMessage(name, QStringLiteral("1,\n ")), QStringLiteral("SPC\x02"
                                                                                 "abcde\x04"
                                                                                 "1, "));
    EXPECT_EQ(boardRecord(name, QStringLiteral("1,\r ")), QStringLiteral("abcde\x04"
                                                                         "1, "));
}
