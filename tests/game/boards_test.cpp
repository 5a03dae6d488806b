// The 50 built-in boards, the board-shape string both ways, board lists
// and special boards.

#include "game/boardshape.h"
#include "game/shapes.h"
#include "game/testhost.h"

#include <map>

#include <gtest/gtest.h>

using gametest::TestHost;

namespace {

// Expected holds, for one built-in board, how many cells get UseCheck after the start and the
// ascending cell indices where black may move first, as legalCells returns them.
struct Expected {
    int board;
    int usedCells;
    std::vector<int> blackFirstMoves;
};

// Worked out from the board pictures by a separate script, not by the loader.
const Expected kExpected[] = {
    {1, 64, {34, 43, 56, 65}},
    {2, 36, {34, 43, 56, 65}},
    {3, 100, {34, 43, 56, 65}},
    {4, 88, {34, 43, 56, 65}},
    {5, 52, {34, 43, 56, 65}},
    {6, 24, {34, 43, 56, 65}},
    {7, 16, {34, 43, 56, 65}},
    {8, 64, {34, 43, 56, 65}},
    {9, 68, {12, 21, 34, 43, 56, 65, 78, 87}},
    {10, 46, {34, 43, 56, 65}},
    {11, 84, {34, 43, 56, 65}},
    {12, 75, {32, 41, 54, 63}},
    {13, 48, {34, 43, 56, 65}},
    {14, 54, {34, 43, 56, 65}},
    {15, 60, {44, 53, 66, 75}},
    {16, 68, {34, 43, 56, 65}},
    {17, 92, {34, 43, 56, 65}},
    {18, 64, {1, 7, 10, 16, 23, 29, 32, 38, 61, 67, 70, 76, 83, 89, 92, 98}},
    {19, 66, {17, 28, 35, 46, 52, 61, 74, 83}},
    {20, 88, {11, 21, 31, 41, 75, 85}},
    {21, 32, {23, 32}},
    {22, 84, {3, 16, 34, 43, 56, 65, 83, 96}},
    {23, 84, {34, 43, 56, 65}},
    {24, 92, {4, 5, 13, 17, 19, 21, 29, 62, 65}},
    {25, 76, {34, 43, 56, 65}},
    {26, 82, {34, 43, 56, 65}},
    {27, 64, {34, 43, 56, 65}},
    {28, 64, {34, 43, 56, 65}},
    {29, 64, {34, 43, 56, 65}},
    {30, 64, {34, 43, 56, 65}},
    {31, 100, {34, 37, 42, 43, 56, 57, 62, 65}},
    {32, 58, {44, 53, 66, 75}},
    {33, 66, {34, 43, 56, 65}},
    {34, 90, {12, 21, 34, 43}},
    {35, 88, {31, 37, 40, 46, 53, 59, 62, 68}},
    {36, 100, {34, 43, 56, 65}},
    {37, 81, {2, 10, 37, 38, 39, 52, 61, 74, 79, 83, 87}},
    {38, 60, {34, 43, 56, 65}},
    {39, 76, {34, 43, 56, 65}},
    {40, 84, {34, 43, 56, 65}},
    {41, 52, {34, 43, 56, 65}},
    {42, 72, {44, 53, 66, 75, 93}},
    {43, 64, {34, 43, 56, 65}},
    {44, 70, {34, 43, 56, 65}},
    {45, 90, {33, 37, 57, 73, 75}},
    {46, 64, {34, 43, 56, 65}},
    {47, 84, {25, 33, 36, 42, 57, 63, 66, 74}},
    {48, 52, {33, 43, 53, 63}},
    {49, 82, {34, 43, 56, 65}},
    {50, 84, {34, 43, 56, 65}},
};

} // namespace

TEST(BuiltInBoards, EveryBoardLoadsWithItsCellsAndBlacksFirstMoves)
{
    // Each board starts in a fresh TestHost, so nothing laid by the previous board can add to the
    // counts.
    for (const Expected &e : kExpected) {
        TestHost h;
        ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, e.board)) << e.board;
        int used = 0;
        // Cells are indexed 0..99 on a 10x10 grid, so this sum is the board's size. Board 1, for
        // example, gives 64.
        for (int i = 0; i < 100; ++i)
            used += h.cell(i).UseCheck;
        EXPECT_EQ(used, e.usedCells) << "board " << e.board;
        EXPECT_EQ(h.legalCells(), e.blackFirstMoves) << "board " << e.board;
        // Only board 1 sets p_8x8Check. Board 27 has the same 64 cells plus a black piece on 11
        // and leaves the flag false, so the flag is not decided by the cell count.
        EXPECT_EQ(h.model->p_8x8Check, e.board == 1) << "board " << e.board;
        EXPECT_TRUE(h.model->p_StartCheck);
    }
}

TEST(BuiltInBoards, NamesAndStartPieces)
{
    EXPECT_EQ(game::boardShape::builtInName(1), QStringLiteral("8x8盤 *"));
    EXPECT_EQ(game::boardShape::builtInName(5), QStringLiteral("オクト盤（中） *"));
    EXPECT_EQ(game::boardShape::builtInName(50), QStringLiteral("菱形"));
    // A number past the 50 built-ins gives an empty name rather than a failure.
    EXPECT_TRUE(game::boardShape::builtInName(51).isEmpty());
    const QString standard = game::boardShape::builtInString(1);
    // The cell part is 100 flags, each followed by a comma, plus the separating space: 100 × 2 + 1
    // = 201. Each start piece is a code digit, the cell number and a comma, as in "144,". Four
    // such tokens add 16.
    EXPECT_EQ(standard.size(), 201 + 16);
    EXPECT_TRUE(standard.endsWith(QStringLiteral(" 144,245,254,155,")));

    TestHost h;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 27)); // standard cells plus black on 11
    EXPECT_EQ(h.piece(11), 2);
    EXPECT_FALSE(h.model->p_8x8Check);
    TestHost h22;
    // Board 22 writes start pieces on cells below 10 with one-digit cell numbers. For example,
    // "14" puts code 1 on cell 4, and startPieceCheck records it.
    ASSERT_TRUE(h22.model->MP_ReversiStart(2, 2, 22)); // start pieces on one-digit cells
    EXPECT_EQ(h22.piece(4), 1);
    EXPECT_EQ(h22.piece(5), 2);
    EXPECT_EQ(h22.cell(4).startPieceCheck, 1);
}

TEST(BoardShapeString, WriteAndReadBackAgree)
{
    std::array<bool, 100> used{};
    std::array<int, 100> piece{};
    for (int i : {0, 5, 9, 44, 45, 54, 55, 99})
        used[i] = true;
    piece[5] = 1;
    piece[44] = 1;
    piece[45] = 2;
    piece[99] = 2;
    // Cell 60 is not used, so write drops its piece. The four remaining pieces come out in
    // ascending cell order: 5, 44, 45, 99.
    piece[60] = 2; // not on the board: left out
    const QString s = game::boardShape::write(used, piece);
    // 201 for the flags, then "15," (3 characters) and "144,", "245,", "299," (4 each), giving
    // 216.
    EXPECT_EQ(s.size(), 201 + 3 + 4 + 4 + 4);
    EXPECT_TRUE(s.endsWith(QStringLiteral(" 15,144,245,299,")));
    const auto back = game::boardShape::parse(s);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->used, used);
    ASSERT_EQ(back->pieces.size(), 4);
    EXPECT_EQ(back->pieces[0].cell, 5);
    EXPECT_EQ(back->pieces[3].code, 2);
    EXPECT_EQ(back->pieces[3].cell, 99);
    // Every built-in string is well formed.
    for (int no = 1; no <= 50; ++no)
        EXPECT_TRUE(game::boardShape::parse(game::boardShape::builtInString(no))) << no;
}

// Boards written by other clients reach this one through the match terms and
// the ranking service. Every string below is played the way every client
// reads it; only a cell index outside the grid or a board without any cell is
// refused.
TEST(BoardShapeString, OtherClientsBoardsArePlayedAndOnlyUnsafeOnesRefused)
{
    // The text before the first space is board 1's 100 flags. The cases below reuse it with varied
    // piece parts.
    const QString cells = game::boardShape::builtInString(1).section(QLatin1Char(' '), 0, 0);
    using Pieces = std::map<int, int>; // cell -> piece code on the laid board
    // These are the pieces "144,245,254,155," lays: code 1 on 44 and 55, code 2 on 45 and 54.
    const Pieces standard{{44, 1}, {45, 2}, {54, 2}, {55, 1}};
    // Worked cases: flag offsets 22 and 24 belong to cells 11 and 12, so "2" and "x" drop them and
    // 62 cells remain. cells.left(100) keeps 50 flags, cells 0..49, and board 1 has 4 rows × 8 =
    // 32 cells there.
    const struct {
        const char *name;
        QString text;
        int usedCells;
        Pieces pieces;
    } played[] = {
        {"as this program writes it", cells + QStringLiteral(" 144,245,254,155,"), 64, standard},
        {"last token without a comma", cells + QStringLiteral(" 144,245,254,155"), 64, standard},
        {"empty token", cells + QStringLiteral(" 144,,245,254,155,"), 64, standard},
        {"piece code 0 empties the cell",
         cells + QStringLiteral(" 144,245,254,155,044,"),
         64,
         {{45, 2}, {54, 2}, {55, 1}}},
        {"piece codes 3 to 9 change nothing", cells + QStringLiteral(" 144,245,254,155,344,955,"), 64, standard},
        {"the last token for a cell decides",
         cells + QStringLiteral(" 144,245,254,155,244,"),
         64,
         {{44, 2}, {45, 2}, {54, 2}, {55, 1}}},
        {"text after a second space", cells + QStringLiteral(" 144,245,254,155, 233,"), 64, standard},
        {"trailing whitespace", cells + QStringLiteral(" 144,245,254,155,\r\n"), 64, standard},
        {"one-digit cells", cells + QStringLiteral(" 14,25,"), 64, {{4, 1}, {5, 2}}},
        {"flags other than 1 leave cells out",
         QString(cells).replace(22, 1, QStringLiteral("2")).replace(24, 1, QStringLiteral("x")) +
             QStringLiteral(" 144,245,254,155,"),
         62, standard},
        {"fewer than 100 flags", cells.left(100) + QStringLiteral(" 144,245,254,155,"), 32, standard},
        {"more than 100 flags", cells + QStringLiteral("1,1, 144,245,254,155,"), 64, standard},
        {"no space: no pieces", cells, 64, {}},
    };
    // Each string must pass parse and also start a game as p_BattleBoard under board number 51
    // without posting any message.
    for (const auto &c : played) {
        QString why;
        EXPECT_TRUE(game::boardShape::parse(c.text, &why)) << c.name << ": " << why.toStdString();
        TestHost h;
        h.model->p_BattleBoard = c.text;
        ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 51)) << c.name;
        int used = 0;
        Pieces pieces;
        for (int i = 0; i < 100; ++i) {
            used += h.cell(i).UseCheck ? 1 : 0;
            if (h.piece(i) != 0)
                pieces[i] = h.piece(i);
        }
        EXPECT_EQ(used, c.usedCells) << c.name;
        EXPECT_EQ(pieces, c.pieces) << c.name;
        EXPECT_TRUE(h.messages.empty()) << c.name;
    }

    // Every flag becomes 0, so the string still has 100 flags but no used cell.
    const QString noCells = QString(cells).replace(QLatin1Char('1'), QLatin1Char('0'));
    const struct {
        const char *name;
        QString text;
    } refused[] = {
        {"cell 100", cells + QStringLiteral(" 144,2100,")},
        {"negative cell", cells + QStringLiteral(" 144,1-5,")},
        {"cell index past any integer", cells + QStringLiteral(" 199999999999999999999,")},
        {"no cell flagged", noCells + QStringLiteral(" 144,")},
        {"empty", QString()},
        {"only pieces", QStringLiteral(" 144,245,")},
    };
    // Each refused string fails parse with a non-empty reason. It also fails MP_ReversiStart, and
    // p_StartCheck stays unset.
    for (const auto &c : refused) {
        QString why;
        EXPECT_FALSE(game::boardShape::parse(c.text, &why)) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
        TestHost h;
        h.model->p_BattleBoard = c.text;
        EXPECT_FALSE(h.model->MP_ReversiStart(2, 2, 51)) << c.name;
        EXPECT_FALSE(h.model->p_StartCheck) << c.name;
    }
}

TEST(BoardShapeString, ABrokenMatchBoardIsRefusedBeforeTheGameStarts)
{
    TestHost h;
    // Three cells are flagged, but the piece token "2100" names cell 100, one past the grid.
    h.model->p_BattleBoard = QStringLiteral("1,1,1, 2100,");
    h.model->p_BattleBoardName = QStringLiteral("broken");
    EXPECT_FALSE(h.model->MP_ReversiStart(2, 2, 51));
    EXPECT_FALSE(h.model->p_StartCheck);
    // The refusal happens before any start step runs: no sound, the board name is kept, one
    // message is posted and no cell is marked used.
    EXPECT_TRUE(h.sounds.empty());                                   // not even the start sound
    EXPECT_EQ(h.model->p_BattleBoardName, QStringLiteral("broken")); // nothing was reset
    ASSERT_EQ(h.messages.size(), 1);
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(h.cell(i).UseCheck);
    // An empty match board and a board number outside 1..52 are refused too.
    h.model->p_BattleBoard.clear();
    // Board 52 takes its shape from the now empty p_BattleBoard, while 53 and 0 lie outside the
    // accepted numbers.
    EXPECT_FALSE(h.model->MP_ReversiStart(2, 2, 52));
    EXPECT_FALSE(h.model->MP_ReversiStart(2, 2, 53));
    EXPECT_FALSE(h.model->MP_ReversiStart(2, 2, 0));
    // Each refused start adds one message: one from the broken board plus three here gives 4.
    EXPECT_EQ(h.messages.size(), 4);
}

TEST(BoardShapeString, ACustomBoardWithoutPiecesIsLaidAndLinked)
{
    TestHost h;
    // Three used cells and an empty piece part are enough to start. Only a board without cells is
    // refused.
    h.model->p_BattleBoard = gametest::shapeWithCells({44, 45, 46}, QString());
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 51));
    EXPECT_TRUE(h.cell(45).UseCheck);
    // Direction 2 from 45 reaches 46, one step east. Direction 0 would reach 35, which is not on
    // this board, so it stays null.
    EXPECT_EQ(h.cell(45).CheckReversiCanvas[2], &h.cell(46));
    EXPECT_EQ(h.cell(45).CheckReversiCanvas[0], nullptr);
}

TEST(BoardLists, BuiltInOnlyThenCustomAndSpecialGroups)
{
    TestHost h;
    h.model->MP_CreateReversiGameListMenu();
    // With no custom or special boards the list holds only the 50 built-ins and no "-" separator.
    ASSERT_EQ(h.model->p_ReversiGameIDList.size(), 50);
    EXPECT_EQ(h.boardChoice, h.model->p_ReversiGameIDList);
    EXPECT_FALSE(h.model->p_ReversiGameIDList.contains(QStringLiteral("-")));
    EXPECT_EQ(h.model->boardNumber(QStringLiteral("8x8盤 *")), 1);
    EXPECT_EQ(h.model->boardNumber(QStringLiteral("菱形")), 50);

    h.model->p_OriginalBoard->insert(QStringLiteral("mine"), game::boardShape::builtInString(2));
    const QChar c4(4), c5(5);
    // Records are separated by byte 5, and name and shape by byte 4. The shapes "x" and "y" are
    // stored without being parsed.
    h.model->MP_SpecialBoardAdd(QStringLiteral("sp1") + c4 + game::boardShape::builtInString(3) + c5 +
                                QStringLiteral("sp2") + c4 + QStringLiteral("x") + c5 + QStringLiteral("sp3") + c4 +
                                QStringLiteral("y") + c5);
    const QStringList &list = h.model->p_ReversiGameIDList;
    // The list is 50 built-ins, "-", "mine", "-", then sp1, sp2 and sp3: 50 + 2 separators + 4
    // names = 56.
    ASSERT_EQ(list.size(), 50 + 2 + 4);
    EXPECT_EQ(list[50], QStringLiteral("-"));
    EXPECT_EQ(list[51], QStringLiteral("mine"));
    EXPECT_EQ(list[52], QStringLiteral("-"));
    EXPECT_EQ(h.model->boardNumber(QStringLiteral("mine")), 51);
    // boardNumber gives 51 for a custom board, 52 for a special one and 0 for a separator.
    EXPECT_EQ(h.model->boardNumber(QStringLiteral("sp2")), 52);
    EXPECT_EQ(h.model->boardNumber(QStringLiteral("-")), 0);
    EXPECT_EQ(h.boardChoice, list);

    // The same name again keeps one row and the later string.
    h.model->MP_SpecialBoardAdd(QStringLiteral("sp2") + c4 + QStringLiteral("z"));
    EXPECT_EQ(h.model->p_ReversiGameIDList.count(QStringLiteral("sp2")), 1);
    EXPECT_EQ(h.model->p_SpecialBoard->value(QStringLiteral("sp2")), QStringLiteral("z"));

    // When the lounge connection ends the special boards go.
    h.model->p_SpecialBoard->clear();
    h.model->MP_CreateReversiGameListMenu();
    // With the specials cleared, the rebuilt list is 50 built-ins, "-" and "mine", 52 rows.
    EXPECT_EQ(h.model->p_ReversiGameIDList.size(), 52);
}

// A list may name one board many times (each a replacement, so no cap
// applies): it is read in one pass, and the last record of a name wins. A
// record without Chr(4) stores an empty shape; a further Chr(4) ends the shape.
TEST(BoardLists, ALongSpecialListIsReadInOnePass)
{
    TestHost h;
    const QChar c4(4), c5(5);
    QStringList records;
    const int n = 3000; // about a megabyte, as much as the lounge lets through
    for (int i = 0; i < n; ++i)
        records << QStringLiteral("many") + c4 + game::boardShape::builtInString(1 + i % 3);
    records << QStringLiteral("bare") << QStringLiteral("cut") + c4 + QStringLiteral("s") + c4 + QStringLiteral("t");
    h.model->MP_SpecialBoardAdd(records.join(c5));
    // The last "many" record is i = 2999, and 1 + 2999 % 3 = 3, so builtInString(3) is what
    // remains.
    EXPECT_EQ(h.model->p_SpecialBoard->value(QStringLiteral("many")), game::boardShape::builtInString(1 + (n - 1) % 3));
    // A record without byte 4 stores an empty shape under its name. The "?" default is not
    // returned, so the key exists.
    EXPECT_EQ(h.model->p_SpecialBoard->value(QStringLiteral("bare"), QStringLiteral("?")), QString());
    // The second byte 4 ends the shape, so "cut" keeps "s" and the "t" is dropped.
    EXPECT_EQ(h.model->p_SpecialBoard->value(QStringLiteral("cut")), QStringLiteral("s"));
    EXPECT_EQ(h.model->p_ReversiGameIDList.count(QStringLiteral("many")), 1);
}

TEST(BoardLists, ASpecialBoardNeverTakesOverABuiltInName)
{
    TestHost h;
    // A special board with a built-in's name is not added. The name still maps to 1, and the list
    // stays at 50 rows without a separator.
    h.model->MP_SpecialBoardAdd(QStringLiteral("8x8盤 *") + QChar(4) + game::boardShape::builtInString(3));
    EXPECT_EQ(h.model->boardNumber(QStringLiteral("8x8盤 *")), 1);
    EXPECT_EQ(h.model->p_ReversiGameIDList.count(QStringLiteral("8x8盤 *")), 1);
    EXPECT_EQ(h.model->p_ReversiGameIDList.size(), 50);
}
