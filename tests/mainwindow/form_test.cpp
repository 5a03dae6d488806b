// The form: every member of the directory by name, on its page, with its
// place, edge locks, tab number and initial state; the order it is made in;
// the window's size limits and what the edge locks do when it grows.
#include "window_fixture.h"

#include <QHeaderView>
#include <QSet>

using mwtest::WindowTest;

namespace {

// Page numbers below zero lie outside the page panel. pageOf sends any negative page to the
// central widget, where the WIN rows are expected to sit. NV rows are skipped before any widget
// check and only compared through the directory.
constexpr int NV = mainwindow::NonVisual;
constexpr int WIN = mainwindow::OnWindow;
// These lock sets are checked when the window grows by 100 px. TB rows keep their top and grow 100
// px taller. B rows keep their height and move down 100 px, so EditField2 goes from y 490 to y
// 590. LR is set on one row and its effect is not tested here.
constexpr int TB = mainwindow::LockTop | mainwindow::LockBottom;
constexpr int B = mainwindow::LockBottom;
constexpr int LR = mainwindow::LockLeft | mainwindow::LockRight;

// One expected member. The name is the key for control() and for the directory. The rect is in the
// coordinates of the page or central widget that parents it. Tab is -1 on every non-visual row.
// Visible is compared with the widget's own hidden flag.
struct Row {
    const char *name;
    int page;
    QRect rect;
    int locks;
    int tab;
    bool visible;
    bool enabled;
};

// Every single member in creation order (the cells come after BackgroundCanvas).
const Row kDirectory[] = {
    {"TOWPSocket1", NV, {}, 0, -1, false, false},
    {"PagePanel1", WIN, {0, 0, 500, 530}, TB, 1, true, true},
    {"EditField2", 1, {9, 490, 408, 22}, B, 0, true, true},
    {"EditField1", 1, {9, 403, 408, 83}, TB, 1, true, true},
    {"PushButton1", 1, {424, 461, 67, 25}, TB, 2, true, false},
    {"BackgroundCanvas", 0, {0, 0, 500, 400}, 0, 3, true, true},
    {"MassageCanvas1", 0, {15, 13, 338, 22}, 0, 104, true, true},
    {"InfoCanvas1", 0, {366, 91, 119, 240}, 0, 105, true, true},
    {"RStartButtonCanvas1", 0, {366, 347, 119, 42}, 0, 106, true, true},
    {"Canvas2", 1, {0, 0, 500, 40}, 0, 107, true, true},
    {"MemberListBox1", 1, {351, 163, 140, 230}, 0, 108, true, true},
    {"Canvas3", 1, {0, 42, 280, 22}, 0, 109, true, true},
    {"PushButton2", 1, {424, 429, 67, 20}, 0, 110, true, false},
    {"PushButton3", 0, {424, 429, 67, 20}, 0, 111, true, true},
    {"EditField3", 0, {9, 490, 382, 22}, B, 112, true, true},
    {"EditField4", 0, {9, 429, 408, 58}, TB, 113, true, true},
    {"PushButton4", 0, {424, 461, 67, 25}, TB, 114, true, true},
    {"ReversiListBox1", 1, {9, 163, 335, 230}, 0, 115, true, true},
    {"BevelButton1", 1, {9, 71, 120, 23}, 0, 116, true, false},
    {"PopupMenu1", 1, {136, 72, 144, 20}, 0, 117, true, false},
    {"BevelButton2", 1, {287, 71, 107, 23}, 0, 118, true, false},
    {"SeisekiListBox1", 2, {20, 52, 460, 452}, TB, 119, true, true},
    {"StaticText1", 2, {20, 12, 205, 30}, 0, 120, true, true},
    {"PushButton5", 2, {365, 16, 115, 20}, 0, 121, true, true},
    {"BevelButton3", 1, {401, 71, 90, 23}, 0, 122, true, true},
    {"BevelButton4", 1, {136, 100, 74, 23}, 0, 123, true, false},
    {"LankingListBox1", 3, {20, 52, 460, 452}, TB, 124, true, true},
    {"StaticText2", 3, {20, 12, 146, 30}, 0, 125, true, true},
    {"PushButton6", 3, {365, 16, 115, 20}, 0, 126, true, true},
    {"PushButton7", 3, {270, 16, 83, 20}, 0, 127, true, true},
    {"PopupMenu3", 1, {287, 42, 107, 20}, 0, 128, true, true},
    {"BevelButton5", 1, {401, 42, 90, 23}, 0, 129, true, true},
    {"LoungeInfoCanvas1", 1, {9, 130, 482, 25}, LR, 130, true, true},
    {"BevelButton6", 0, {395, 490, 22, 22}, B, 131, true, true},
    {"StaticText3", 0, {417, 407, 83, 18}, 0, 132, true, true},
    {"ProgressBar1", 0, {9, 405, 408, 18}, 0, -1, false, true},
    {"PushButton8", 2, {211, 16, 142, 20}, 0, 134, true, true},
    {"BevelButton7", 1, {9, 100, 120, 23}, 0, 131, true, false},
    {"StaticText4", 0, {424, 493, 67, 20}, B, 136, false, true},
    {"BevelButton8", 1, {424, 403, 67, 20}, 0, 132, true, true},
    {"allEditfield1", 4, {19, 87, 461, 22}, 0, 0, true, true},
    {"StaticText5", 4, {19, 60, 461, 20}, 0, 1, true, true},
    {"StaticText6", 4, {19, 14, 399, 20}, 0, 2, true, true},
    {"Separator2", 4, {19, 36, 461, 12}, 0, 3, true, true},
    {"allEditfield2", 4, {19, 267, 461, 22}, 0, 4, true, true},
    {"StaticText7", 4, {19, 240, 461, 20}, 0, 5, true, true},
    {"Separator3", 4, {19, 122, 461, 12}, 0, 6, true, true},
    {"StaticText8", 4, {19, 303, 461, 20}, 0, 7, true, true},
    {"allEditfield3", 4, {19, 330, 461, 22}, 0, 8, true, true},
    {"allEditfield4", 4, {19, 388, 461, 22}, 0, 9, true, true},
    {"StaticText9", 4, {19, 361, 461, 20}, 0, 10, true, true},
    {"StaticText10", 4, {19, 146, 461, 82}, 0, 11, true, true},
    {"PushButton10", 4, {175, 458, 150, 20}, 0, 12, true, true},
    {"Separator4", 4, {19, 422, 461, 12}, 0, 13, true, true},
    {"ProgressWheel1", 4, {464, 14, 16, 16}, 0, 14, false, true},
    {"allEditfield5", 5, {19, 232, 461, 22}, 0, 1, true, true},
    {"StaticText11", 5, {19, 205, 461, 20}, 0, 4, true, true},
    {"StaticText12", 5, {19, 142, 461, 20}, 0, 5, true, true},
    {"allEditfield6", 5, {19, 169, 461, 22}, 0, 0, true, true},
    {"StaticText13", 5, {19, 14, 399, 20}, 0, 6, true, true},
    {"ProgressWheel2", 5, {464, 14, 16, 16}, 0, 7, false, true},
    {"StaticText14", 5, {19, 42, 461, 82}, 0, 8, true, true},
    {"PushButton11", 5, {175, 285, 150, 20}, 0, 3, true, true},
    {"TurnSkipTimer", NV, {}, 0, -1, false, false},
    {"NextTurnTimer", NV, {}, 0, -1, false, false},
    {"PopupMenu2", WIN, {44, 549, 166, 20}, 0, 4, false, true},
    {"ReplayTimer1", NV, {}, 0, -1, false, false},
    {"LankingSocket1", NV, {}, 0, -1, false, false},
    {"LankingRQTimer1", NV, {}, 0, -1, false, false},
    {"LankingListGetTimer1", NV, {}, 0, -1, false, false},
    {"Timer1", NV, {}, 0, -1, false, false},
    {"Timer2", NV, {}, 0, -1, false, false},
    {"ResCheckTimer", NV, {}, 0, -1, false, false},
    {"GameEndCheckTimer", NV, {}, 0, -1, false, false},
    {"Timer3", NV, {}, 0, -1, false, false},
    {"EditCMenu1", NV, {}, 0, -1, false, false},
    {"BattleTurnResTimer", NV, {}, 0, -1, false, false},
    {"TimeLimitTimer", NV, {}, 0, -1, false, false},
    {"AitekakuninTimeOutTimer", NV, {}, 0, -1, false, false},
    {"EditField5", WIN, {541, 422, 80, 22}, 0, 19, false, true},
    {"TurnKakuninTimer", NV, {}, 0, -1, false, false},
    {"PingTimer", NV, {}, 0, -1, false, false},
    {"Timer4", NV, {}, 0, -1, false, false},
    {"TaskCashTimer1", NV, {}, 0, -1, false, false},
    {"CPUTimer", NV, {}, 0, -1, false, false},
    {"CPUTaikiTimer", NV, {}, 0, -1, false, false},
    {"CPUThread1", NV, {}, 0, -1, false, false},
    {"TaisenTimeOutTimer", NV, {}, 0, -1, false, false},
    {"myThread1", NV, {}, 0, -1, false, false},
    {"PushButton9", WIN, {534, 14, 80, 20}, 0, 20, true, true},
    {"Separator1", WIN, {-2, -2, 504, 4}, 0, 7, false, true},
};

// Returns the widget a row's member must have as parent. Page 0 and up is that page of PagePanel1;
// anything negative is the window's central widget.
QWidget *pageOf(mainwindow::MainWindow &w, int page)
{
    return page >= 0 ? w.PagePanel1()->page(page) : w.centralWidget();
}

} // namespace

// For each of the 91 rows, the name must resolve to one stable object with that objectName. Visual
// rows must also match parent, geometry, visibility and enabled state. A second pass checks that
// the directory's own record of page, locks, tab and rect matches the same table.
TEST_F(WindowTest, EveryMemberIsReachableByNameOnItsPageWithItsPlaceAndState)
{
    mainwindow::MainWindow &w = open();
    // Checking the count first means a row added to or dropped from the table fails here, before
    // any lookup runs.
    ASSERT_EQ(std::size(kDirectory), 91u);
    for (const Row &r : kDirectory) {
        SCOPED_TRACE(r.name);
        const QString name = QString::fromLatin1(r.name);
        QObject *o = w.control(name);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->objectName(), name);
        // A second lookup must return the very same pointer, so control() finds an existing object
        // rather than making one per call.
        EXPECT_EQ(w.control(name), o) << "same object on every lookup";
        // Non-visual members end after the lookup checks; they have no parent page or geometry to
        // compare.
        if (r.page == NV)
            continue;
        auto *widget = qobject_cast<QWidget *>(o);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), pageOf(w, r.page));
        EXPECT_EQ(widget->geometry(), r.rect);
        // isHidden reports the widget's own hidden flag, while isVisible also depends on whether
        // its parents are shown. Using isHidden lets a member on a page not currently shown still
        // count as visible.
        EXPECT_EQ(!widget->isHidden(), r.visible);
        EXPECT_EQ(widget->isEnabled(), r.enabled);
    }
    // The directory records the same places, locks and tab numbers.
    QHash<QString, mainwindow::DirectoryEntry> byName;
    // Only entries with a negative index are named members. The 100 reversiCanvas1 cells carry
    // their cell index, 0 to 99, and would otherwise collapse into one hash key.
    for (const auto &e : w.directory())
        if (e.index < 0)
            byName.insert(e.name, e);
    // QHash::insert replaces an entry under an existing key. A size of 91 therefore also shows
    // that no two named entries share a name.
    EXPECT_EQ(byName.size(), 91);
    for (const Row &r : kDirectory) {
        SCOPED_TRACE(r.name);
        const auto e = byName.value(QString::fromLatin1(r.name));
        EXPECT_EQ(e.page, r.page);
        EXPECT_EQ(e.locks, r.locks);
        EXPECT_EQ(e.tab, r.tab);
        // The rect is compared only for visual rows; what the directory holds as the rect of a
        // non-visual entry is left unchecked.
        if (r.page != NV) {
            EXPECT_EQ(e.rect, r.rect);
        }
    }
}

// The directory must list members in creation order. That is the table order, with the 100 cells
// inserted directly after BackgroundCanvas, 191 names in all.
TEST_F(WindowTest, MembersAreMadeInTheFormsOrder)
{
    mainwindow::MainWindow &w = open();
    QStringList expected;
    for (const Row &r : kDirectory) {
        expected << QString::fromLatin1(r.name);
        // The cells are expected as 100 identical names; their indexes are checked in the grid
        // test.
        if (QLatin1String(r.name) == QLatin1String("BackgroundCanvas"))
            for (int i = 0; i < 100; ++i)
                expected << QStringLiteral("reversiCanvas1");
    }
    QStringList made;
    for (const auto &e : w.directory())
        made << e.name;
    EXPECT_EQ(made, expected);

    // Made later lies above: the match-record button over the end of its title.
    const auto siblings = w.PagePanel1()->page(2)->children();
    // children() keeps the order in which the widgets were parented, and a later sibling is
    // painted over an earlier one. StaticText1 spans x 20 to 224 and PushButton8 starts at x 211,
    // so the button must come later to cover the 14 px overlap.
    EXPECT_GT(siblings.indexOf(w.PushButton8()), siblings.indexOf(w.StaticText1()));
}

// Cell i sits in column i % 10 and row i / 10, on a 34 px pitch with 32 px cells, starting at (15,
// 47). For i = 23 that gives column 3, row 2, at (117, 115).
TEST_F(WindowTest, TheHundredCellsFollowTheGridRule)
{
    mainwindow::MainWindow &w = open();
    QSet<QObject *> seen;
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        mainwindow::BoardCell *cell = w.reversiCanvas1(i);
        ASSERT_NE(cell, nullptr);
        // Repeated access returns the same cell, and the set below confirms all 100 are distinct
        // objects.
        EXPECT_EQ(cell, w.reversiCanvas1(i));
        EXPECT_EQ(cell->geometry(), QRect(15 + 34 * (i % 10), 47 + 34 * (i / 10), 32, 32));
        EXPECT_EQ(cell->parentWidget(), w.PagePanel1()->page(0));
        seen.insert(cell);
    }
    EXPECT_EQ(seen.size(), 100);
    int cells = 0;
    for (const auto &e : w.directory()) {
        if (e.name == QLatin1String("reversiCanvas1")) {
            // BackgroundCanvas has tab 3, so the cells take tabs 4 to 103. MassageCanvas1 then
            // follows at 104.
            EXPECT_EQ(e.tab, 4 + e.index);
            EXPECT_EQ(e.object, w.reversiCanvas1(e.index));
            ++cells;
        }
    }
    EXPECT_EQ(cells, 100);
    // Valid cell indexes are 0 to 99; either neighbour outside that range throws.
    EXPECT_THROW(w.reversiCanvas1(100), core::errors::OutOfBoundsException);
    EXPECT_THROW(w.reversiCanvas1(-1), core::errors::OutOfBoundsException);
    // An unknown name gives a null pointer rather than an exception, unlike an out-of-range cell
    // index.
    EXPECT_EQ(w.control(QStringLiteral("NoSuchControl")), nullptr);
}

// The content area is fixed at 500 px wide, while its height may range from 520 px up to 32000 px.
// The title bar offers close and minimize but no maximize.
TEST_F(WindowTest, WindowSettingsAndSizeLimits)
{
    mainwindow::MainWindow &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Quelvar"));
    QWidget *content = w.centralWidget();
    EXPECT_EQ(content->size(), QSize(500, 520));
    EXPECT_EQ(content->minimumSize(), QSize(500, 520));
    EXPECT_EQ(content->maximumSize(), QSize(500, 32000));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
}

// The resize is applied through the event loop, so the test waits until the central widget reports
// 620 px. It then runs one more pass so the handlers that apply the edge locks have moved the
// controls.
TEST_F(WindowTest, AnchoredControlsFollowTheWindowsHeight)
{
    mainwindow::MainWindow &w = open();
    w.resize(w.width(), w.height() + 100);
    ASSERT_TRUE(mwtest::waitFor([&] { return w.centralWidget()->height() == 620; }));
    QCoreApplication::processEvents();

    // PagePanel1 is TB-locked and starts 10 px taller than the 520 px content, so it keeps that
    // margin: 530 + 100 gives 630.
    EXPECT_EQ(w.PagePanel1()->geometry(), QRect(0, 0, 500, 630));
    // Grow with the window.
    for (const char *name :
         {"EditField1", "PushButton1", "EditField4", "PushButton4", "SeisekiListBox1", "LankingListBox1"}) {
        SCOPED_TRACE(name);
        auto *c = qobject_cast<QWidget *>(w.control(QString::fromLatin1(name)));
        QRect expected;
        for (const Row &r : kDirectory)
            if (QLatin1String(r.name) == QLatin1String(name))
                expected = r.rect;
        // Each TB control keeps its table position and width and gains exactly the 100 px the
        // window grew.
        expected.setHeight(expected.height() + 100);
        EXPECT_EQ(c->geometry(), expected);
    }
    // Move with the bottom edge.
    EXPECT_EQ(w.EditField2()->geometry(), QRect(9, 590, 408, 22));
    EXPECT_EQ(w.EditField3()->geometry(), QRect(9, 590, 382, 22));
    EXPECT_EQ(w.BevelButton6()->geometry(), QRect(395, 590, 22, 22));
    EXPECT_EQ(w.StaticText4()->geometry(), QRect(424, 593, 67, 20));
    // Stay.
    EXPECT_EQ(w.BackgroundCanvas()->geometry(), QRect(0, 0, 500, 400));
    EXPECT_EQ(w.reversiCanvas1(99)->geometry(), QRect(15 + 34 * 9, 47 + 34 * 9, 32, 32));
    EXPECT_EQ(w.PushButton3()->geometry(), QRect(424, 429, 67, 20));
    EXPECT_EQ(w.StaticText3()->geometry(), QRect(417, 407, 83, 18));
    EXPECT_EQ(w.ProgressBar1()->geometry(), QRect(9, 405, 408, 18));
    EXPECT_EQ(w.ReversiListBox1()->geometry(), QRect(9, 163, 335, 230));
    EXPECT_EQ(w.MemberListBox1()->geometry(), QRect(351, 163, 140, 230));
    EXPECT_EQ(w.PushButton2()->geometry(), QRect(424, 429, 67, 20));
    EXPECT_EQ(w.BevelButton8()->geometry(), QRect(424, 403, 67, 20));
    EXPECT_EQ(w.StaticText1()->geometry(), QRect(20, 12, 205, 30));
    EXPECT_EQ(w.PushButton5()->geometry(), QRect(365, 16, 115, 20));
    EXPECT_EQ(w.PushButton9()->geometry(), QRect(534, 14, 80, 20));
    EXPECT_EQ(w.EditField5()->geometry(), QRect(541, 422, 80, 22));

    // And back again.
    w.resize(w.width(), w.height() - 100);
    // Shrinking back by the same 100 px must restore the table geometry. That shows the locks keep
    // a distance to the edge rather than adding up offsets.
    ASSERT_TRUE(mwtest::waitFor([&] { return w.centralWidget()->height() == 520; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.EditField2()->geometry(), QRect(9, 490, 408, 22));
    EXPECT_EQ(w.EditField1()->geometry(), QRect(9, 403, 408, 83));
}

TEST_F(WindowTest, LoungeControlsAtCreation)
{
    mainwindow::MainWindow &w = open();
    // Before the open event filled it, the server choice had the three built-in rows;
    // the open event replaced them with the labels of the (default) server list.
    ASSERT_EQ(w.PopupMenu3()->rowCount(), 3);
    EXPECT_EQ(w.PopupMenu3()->rowText(0), QStringLiteral("白鯖"));
    EXPECT_EQ(w.PopupMenu3()->rowText(1), QStringLiteral("黒鯖"));
    EXPECT_EQ(w.PopupMenu3()->rowText(2), QStringLiteral("青鯖"));
    EXPECT_EQ(w.PopupMenu3()->listIndex(), 0);
    EXPECT_EQ(w.PopupMenu1()->rowCount(), 50); // the built-in boards, from the open event

    // Only the room and log-in buttons toggle; every other bevel button listed below is a plain
    // push button.
    EXPECT_TRUE(w.BevelButton1()->isToggle());
    EXPECT_TRUE(w.BevelButton5()->isToggle());
    for (auto *b :
         {w.BevelButton2(), w.BevelButton3(), w.BevelButton4(), w.BevelButton6(), w.BevelButton7(), w.BevelButton8()})
        EXPECT_FALSE(b->isToggle()) << b->objectName().toStdString();
    // A click on the log-in toggle presses it and starts a log-in, so the
    // toggle is taken again only once Timer2 has fired. The chosen entry is
    // a lounge on this machine: a built-in placeholder is refused at once.
    mwtest::Lounge lounge;
    core::myGlobal::g_ServerList()[0] = lounge.server.entry();
    w.BevelButton5()->click();
    // After the click the toggle is pressed and disabled, and Timer2 is running.
    EXPECT_TRUE(w.BevelButton5()->Value());
    EXPECT_FALSE(w.BevelButton5()->isEnabled());
    EXPECT_TRUE(w.Timer2()->isActive());
    // Running the timer's handler directly gives the same effect as the timer firing: the log-in
    // toggle is enabled again.
    w.Timer2_Action();
    EXPECT_TRUE(w.BevelButton5()->isEnabled());
    // The log-in is ended here, before the local lounge goes out of scope when the test returns.
    w.disconnectLounge();
    // BevelButton3 is not a toggle, so a click leaves its value unset.
    w.BevelButton3()->click();
    EXPECT_FALSE(w.BevelButton3()->Value());

    EXPECT_EQ(w.BevelButton1()->text(), QStringLiteral("部屋を作る"));
    EXPECT_EQ(w.BevelButton5()->text(), QStringLiteral("ログイン"));
    EXPECT_EQ(w.PushButton1()->text(), QStringLiteral("発言"));
    EXPECT_TRUE(w.EditField1()->isReadOnly());
    EXPECT_TRUE(w.EditField4()->isReadOnly());
    EXPECT_EQ(w.StaticText4()->text(), QStringLiteral("! ! ! !"));
    EXPECT_EQ(w.StaticText3()->text(), QString());
    EXPECT_EQ(w.PushButton3()->toolTip(), QStringLiteral("ラウンジに切り替えます"));
    EXPECT_EQ(w.EditField2()->toolTip(),
              QStringLiteral("発言したい文字を入力してenterキーを押すか\n発言ボタンを押してください"));
}

// For each list, the heading text and the set of shown columns are checked per column. Every list
// must start empty with sorting turned off.
TEST_F(WindowTest, ListColumnsHeadingsAndHiddenColumns)
{
    mainwindow::MainWindow &w = open();
    struct ListRow {
        controls::ListBox *list;
        QStringList headings;
        QList<int> visible;
    };
    const ListRow lists[] = {
        {w.MemberListBox1(), {QStringLiteral("ラウンジメンバー"), QStringLiteral("Game"), QString(), QString()}, {0}},
        {w.ReversiListBox1(),
         {QStringLiteral("名前"), QStringLiteral("盤面"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
          QStringLiteral("対戦相手"), QStringLiteral("7"), QStringLiteral("制限時間")},
         {0, 1, 5, 7}},
        {w.SeisekiListBox1(),
         {QStringLiteral("対戦相手"), QStringLiteral("対戦数"), QStringLiteral("勝ち"), QStringLiteral("負け"),
          QStringLiteral("引分"), QStringLiteral("勝率")},
         {0, 1, 2, 3, 4, 5}},
        {w.LankingListBox1(),
         {QStringLiteral("順位"), QStringLiteral("クラス"), QStringLiteral("レート"), QStringLiteral("名前"),
          QStringLiteral("対戦数"), QStringLiteral("勝ち"), QStringLiteral("負け"), QStringLiteral("引分"),
          QStringLiteral("勝率")},
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const ListRow &l : lists) {
        SCOPED_TRACE(l.list->objectName().toStdString());
        ASSERT_EQ(l.list->columnCount(), l.headings.size());
        for (int c = 0; c < l.list->columnCount(); ++c) {
            EXPECT_EQ(l.list->headerItem()->text(c), l.headings[c]);
            EXPECT_EQ(!l.list->isColumnHidden(c), l.visible.contains(c)) << c;
        }
        EXPECT_EQ(l.list->rowCount(), 0);
        EXPECT_FALSE(l.list->isSortingEnabled());
    }
    // Fixed widths; the star column takes the rest.
    EXPECT_EQ(w.ReversiListBox1()->header()->sectionSize(1), 70);
    EXPECT_EQ(w.ReversiListBox1()->header()->sectionSize(7), 60);
    EXPECT_EQ(w.LankingListBox1()->header()->sectionSize(0), 35);
    EXPECT_EQ(w.LankingListBox1()->header()->sectionSize(8), 40);
    // The viewport width is known only at run time. The remaining-width column is therefore
    // expected to be that width less the 315 px the other columns hold.
    const int lankingRest = w.LankingListBox1()->viewport()->width() - 315;
    EXPECT_EQ(w.LankingListBox1()->header()->sectionSize(3), lankingRest);

    // A hidden column still holds what the handlers read, and a heading click never sorts.
    w.ReversiListBox1()->addRow({QStringLiteral("b"), QString(), QStringLiteral("hidden"), QString(), QString(),
                                 QString(), QString(), QString()});
    w.ReversiListBox1()->addRow(QStringLiteral("a"));
    EXPECT_EQ(w.ReversiListBox1()->cell(0, 2), QStringLiteral("hidden"));
    // Emitting sectionClicked is what a heading click does. Row 0 must still be "b", although "a"
    // would sort first by name.
    Q_EMIT w.ReversiListBox1()->header()->sectionClicked(0);
    EXPECT_EQ(w.ReversiListBox1()->cell(0, 0), QStringLiteral("b"));
    // With two rows and eight columns, row 2 and column 8 are each one past the end and must
    // throw.
    EXPECT_THROW(w.ReversiListBox1()->cell(2, 0), core::errors::OutOfBoundsException);
    EXPECT_THROW(w.ReversiListBox1()->cell(0, 8), core::errors::OutOfBoundsException);
}

// The three password fields hide input and cap it at 12 characters, so a 13-character string loses
// its last digit. The three plain fields take 40 characters unchanged.
TEST_F(WindowTest, RegistrationAndRecoveryFields)
{
    mainwindow::MainWindow &w = open();
    for (auto *f : {w.allEditfield3(), w.allEditfield4(), w.allEditfield5()}) {
        SCOPED_TRACE(f->objectName().toStdString());
        EXPECT_EQ(f->echoMode(), QLineEdit::Password);
        f->setText(QStringLiteral("1234567890123"));
        EXPECT_EQ(f->text(), QStringLiteral("123456789012"));
    }
    const QString longText(40, QLatin1Char('x'));
    for (auto *f : {w.allEditfield1(), w.allEditfield2(), w.allEditfield6()}) {
        SCOPED_TRACE(f->objectName().toStdString());
        EXPECT_EQ(f->echoMode(), QLineEdit::Normal);
        f->setText(longText);
        EXPECT_EQ(f->text(), longText);
    }
    EXPECT_EQ(w.PushButton10()->text(), QStringLiteral("登録する"));
    EXPECT_EQ(w.PushButton11()->text(), QStringLiteral("ID復帰する"));
    EXPECT_EQ(w.PopupMenu2()->rowCount(), 1);
    EXPECT_EQ(w.PopupMenu2()->rowText(0), QStringLiteral("クェルヴァー"));
    // PushButton5 and PushButton6 are the default buttons on their pages.
    EXPECT_TRUE(w.PushButton5()->isDefault());
    EXPECT_TRUE(w.PushButton6()->isDefault());
}

TEST_F(WindowTest, TabOrderFollowsTheTabNumbersPerPage)
{
    mainwindow::MainWindow &w = open();
    // ID-recovery page: e-mail (0), password (1), then the button (3).
    QWidget *page = w.PagePanel1()->page(5);
    w.PagePanel1()->setValue(5);
    w.allEditfield6()->setFocus();
    QList<QWidget *> order;
    QWidget *x = w.allEditfield6();
    // The focus chain is circular, so the walk stops after 60 steps or three matches. Only widgets
    // parented to page 5 that take tab focus are kept. Static texts with tab numbers 4 to 8
    // therefore do not count.
    for (int i = 0; i < 60 && order.size() < 3; ++i) {
        x = x->nextInFocusChain();
        if (x->parentWidget() == page && (x->focusPolicy() & Qt::TabFocus))
            order << x;
    }
    // Only the first two are required and compared; a third match, if any, is left unchecked.
    ASSERT_GE(order.size(), 2);
    EXPECT_EQ(order[0], w.allEditfield5());
    EXPECT_EQ(order[1], w.PushButton11());
}
