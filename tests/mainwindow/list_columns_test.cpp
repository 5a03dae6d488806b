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
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <string>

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
    ASSERT_TRUE(mwtest::waitFor([&] { return list->verticalScrollBar()->isVisible(); }));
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

// Where a column cuts a text, the pointer resting on the cell shows the whole
// text ("オクト盤…" alone could be three boards); over a cell shown whole the
// list's own help shows as before.
TEST_F(WindowTest, ACutCellShowsItsWholeTextWhereThePointerRests)
{
    mainwindow::MainWindow &w = open();
    w.show();
    const struct {
        controls::ListBox *list;
        int page;
        int column;
        QString text;
    } cases[] = {
        {w.ReversiListBox1(), 1, 0, kWideName},
        {w.ReversiListBox1(), 1, 1, QStringLiteral("オクト盤（中） *")},
        {w.ReversiListBox1(), 1, 1, QStringLiteral("オクト盤（小）")},
        {w.ReversiListBox1(), 1, 5, kWideName},
        {w.ReversiListBox1(), 1, 1, QStringLiteral("オクト盤 *")},
        {w.ReversiListBox1(), 1, 5, kHalfName},
        {w.MemberListBox1(), 1, 0, kWideName},
        {w.LankingListBox1(), 3, 3, kWideName},
        {w.LankingListBox1(), 3, 3, QStringLiteral("alice_the_great")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list->objectName().toStdString() + " " + c.text.toStdString());
        w.PagePanel1()->setValue(c.page);
        c.list->deleteAllRows();
        QStringList cells(c.list->columnCount());
        cells[c.column] = c.text;
        c.list->addRow(cells);
        const bool cut = c.list->shownText(0, c.column) != c.text;
        const QRect cell = c.list->visualItemRect(c.list->topLevelItem(0))
                               .intersected(QRect(c.list->header()->sectionViewportPosition(c.column), 0,
                                                  c.list->header()->sectionSize(c.column), 1 << 20));
        ASSERT_FALSE(cell.isEmpty());
        QHelpEvent hover(QEvent::ToolTip, cell.center(), c.list->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(c.list->viewport(), &hover);
        const std::string tip = QToolTip::text().toStdString();
        if (cut)
            EXPECT_EQ(tip, c.text.toStdString());
        else if (!c.list->toolTip().isEmpty())
            EXPECT_EQ(tip, c.list->toolTip().toStdString()) << "the list's help";
        else
            EXPECT_NE(tip, c.text.toStdString());
        QToolTip::hideText();
        c.list->deleteAllRows();
    }
}

// An underscore in a ranking name is drawn inside its row, clear of the
// dotted line under the row ("alice_the_great" once read "alice the
// great"): the pixels a row's underscores add all lie above the row's last
// pixel line with one free line between.
TEST_F(WindowTest, AnUnderscoreInARankingNameShowsAboveTheRowLine)
{
    mainwindow::MainWindow &w = open();
    w.show();
    w.PagePanel1()->setValue(3);
    controls::ListBox *list = w.LankingListBox1();
    list->deleteAllRows();
    for (int r = 0; r < 3; ++r)
        list->addRow(QStringList(list->columnCount()));
    const int column = 3;
    const QRect row = list->visualItemRect(list->topLevelItem(1));
    const QRect cell(list->header()->sectionViewportPosition(column), row.top(), list->header()->sectionSize(column),
                     row.height());
    const QImage without = list->viewport()->grab().toImage();
    list->setCell(1, column, QStringLiteral("________"));
    const QImage with = list->viewport()->grab().toImage();
    ASSERT_EQ(with.size(), without.size());

    int lowest = -1;
    int changed = 0;
    int outside = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                outside += cell.contains(x, y) ? 0 : 1;
                lowest = std::max(lowest, y);
                ++changed;
            }
    EXPECT_GE(changed, 8) << "the underscores are drawn";
    EXPECT_EQ(outside, 0) << "pixels changed outside the cell";
    EXPECT_LE(lowest, cell.bottom() - 2) << "on or against the row's line, in a row " << cell.height() << " px high";
    list->deleteAllRows();
}

} // namespace
