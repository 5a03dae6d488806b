// The lounge's room and member lists, the ranking list and the results list
// with the longest text each column takes, in the lists' own fonts at their
// columns' widths, with so many rows that the scroll bar shows: every cell
// shows its whole text ("総1800秒" once showed as "総180…", read as 180
// seconds), and every column lies inside the list. A name of twelve
// full-width characters is wider than the name columns of three lists, and
// four board names are wider than the room list's board column; they show
// cut with an ellipsis, as the table says.

#include "window_fixture.h"

#include "controls/controls.h"
#include "game/boardshape.h"
#include "match/room_list.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QScrollBar>

using mwtest::WindowTest;

namespace {

// Twelve characters, the longest name the program lets a player take.
const QString kWideName = QStringLiteral("ＷＷＷＷＷＷＷＷＷＷＷＷ");
const QString kHalfName = QStringLiteral("WWWWWWWWWWWW");

struct Column {
    int column;
    QStringList texts; // the longest texts the column takes
    bool fits;         // whether every one of them shows whole
};

// The board names wider than the room list's 70-pixel board column: six or
// more full-width characters.
const QStringList kWideBoards = {QStringLiteral("オクト盤（中） *"), QStringLiteral("オクト盤（小）"),
                                 QStringLiteral("ごちゃごちゃ"), QStringLiteral("ポクベーダー")};

// Every other board name the board column can show.
QStringList boardNames()
{
    QStringList names{QStringLiteral("オリジナル"), QStringLiteral("スペシャル")};
    for (int no = 1; no <= game::boardShape::kBuiltInCount; ++no)
        if (!kWideBoards.contains(game::boardShape::builtInName(no)))
            names << game::boardShape::builtInName(no);
    return names;
}

void checkList(mainwindow::MainWindow &w, controls::ListBox *list, int page, const std::vector<Column> &columns)
{
    SCOPED_TRACE(list->objectName().toStdString());
    w.PagePanel1()->setValue(page);
    list->deleteAllRows();
    // Rows of every text, and enough of them that the scroll bar shows.
    qsizetype longest = 0;
    for (const Column &c : columns)
        longest = std::max(longest, c.texts.size());
    const qsizetype rows = std::max<qsizetype>(longest, 60);
    for (qsizetype r = 0; r < rows; ++r) {
        QStringList cells(list->columnCount());
        for (const Column &c : columns)
            cells[c.column] = c.texts[r % c.texts.size()];
        list->addRow(cells);
    }
    ASSERT_TRUE(mwtest::waitFor([&] { return list->verticalScrollBar()->isVisible(); }, 3000));
    QCoreApplication::processEvents();

    const QFontInfo font(list->font());
    EXPECT_EQ(font.pixelSize(), 12);
    for (const Column &c : columns) {
        SCOPED_TRACE(c.column);
        ASSERT_FALSE(list->isColumnHidden(c.column));
        const int right = list->header()->sectionViewportPosition(c.column) + list->header()->sectionSize(c.column);
        EXPECT_LE(right, list->viewport()->width()) << "the column runs under the scroll bar";
        for (qsizetype r = 0; r < c.texts.size(); ++r) {
            const QString shown = list->shownText(static_cast<int>(r), c.column);
            EXPECT_EQ(shown == c.texts[r], c.fits)
                << c.texts[r].toStdString() << " shows as " << shown.toStdString() << " in "
                << list->header()->sectionSize(c.column) << " px of " << font.family().toStdString();
        }
    }
    list->deleteAllRows();
}

TEST_F(WindowTest, EveryListCellShowsItsWholeTextAtTheColumnWidths)
{
    mainwindow::MainWindow &w = open();
    w.show();

    const QStringList limits = {match::timeLimitText(QStringLiteral("1800"), QStringLiteral("0")),
                                match::timeLimitText(QStringLiteral("600"), QStringLiteral("1")),
                                match::timeLimitText(QStringLiteral("999"), QStringLiteral("1")),
                                QStringLiteral("各999秒")};
    ASSERT_EQ(limits[0], QStringLiteral("総1800秒"));
    checkList(w, w.ReversiListBox1(), 1,
              {{0, {kHalfName}, true}, {1, boardNames(), true}, {5, {kHalfName, kWideName}, false}, {7, limits, true}});
    checkList(w, w.ReversiListBox1(), 1, {{0, {kWideName}, false}, {1, kWideBoards, false}});
    EXPECT_EQ(boardNames().size(), 2 + game::boardShape::kBuiltInCount - kWideBoards.size()); // all four are boards

    checkList(w, w.MemberListBox1(), 1, {{0, {kHalfName}, true}});
    checkList(w, w.MemberListBox1(), 1, {{0, {kWideName}, false}});

    // Ranks run to the longest list shown; counts to five digits; the rate
    // and class are the service's own short texts.
    const QString five = QStringLiteral("99999");
    checkList(w, w.LankingListBox1(), 3,
              {{0, {QStringLiteral("10000")}, true},
               {1, {QStringLiteral("クラス")}, true},
               {2, {five}, true},
               {3, {kHalfName}, true},
               {4, {five}, true},
               {5, {five}, true},
               {6, {five}, true},
               {7, {five}, true},
               {8, {QStringLiteral("100%")}, true}});
    checkList(w, w.LankingListBox1(), 3, {{3, {kWideName}, false}});

    checkList(w, w.SeisekiListBox1(), 2,
              {{0, {kWideName, kHalfName}, true},
               {1, {five}, true},
               {2, {five}, true},
               {3, {five}, true},
               {4, {five}, true},
               {5, {QStringLiteral("100%")}, true}});
}

} // namespace
