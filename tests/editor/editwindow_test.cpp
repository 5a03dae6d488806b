// The editor window as a person uses it: painting by click and drag on the
// overlay, the board list's save, overwrite, delete, preview, apply and
// cancel, the preset popup, and handing a board to the lounge and the
// ranking service.

#include "editor_fixture.h"
#include "support/edit_menu_check.h"

#include <QTest>

using editortest::EditorTest;

namespace {

const QString kTooLong = QStringLiteral("名前が長過ぎます");
const QString kSame = QStringLiteral("すでに同じ名前があります");
const QString kEmpty = QStringLiteral("盤面名を入力してください");

QString miniShape()
{
    editor::CellStates s{};
    for (int i : {33, 34, 43, 44})
        s[i] = editor::EmptyCell;
    s[33] = editor::WhitePiece;
    s[44] = editor::BlackPiece;
    return editor::writeShape(s);
}

} // namespace

TEST_F(EditorTest, TheWindowOpensOnBoard1WithTheCustomBoardsAndTheBoardChoice)
{
    game.model->p_OriginalBoard->insert(QStringLiteral("b"), miniShape());
    game.model->p_OriginalBoard->insert(QStringLiteral("B"), miniShape()); // differs only in case
    game.model->MP_CreateReversiGameListMenu();
    editor::EditWindow &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Quelvar Board Edit"));
    EXPECT_EQ(w.size(), QSize(500, 500));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(names(w), (QStringList{QStringLiteral("B"), QStringLiteral("b")}));
    EXPECT_TRUE(w.EditField1()->text().isEmpty());
    EXPECT_EQ(w.PopupMenu1()->count(), game.boardChoice.size());
    EXPECT_EQ(w.PopupMenu1()->itemText(50), QStringLiteral("-"));
    EXPECT_EQ(w.PopupMenu2()->currentText(), QStringLiteral("消去"));
    EXPECT_EQ(editor::writeShape(w.cellStates()), game::boardShape::builtInString(1));
    EXPECT_TRUE(w.PushButton6()->isEnabled());
    EXPECT_TRUE(fakes.presenter->shown.empty());

    // The cells lie on a 34-pixel pitch and the overlay covers them exactly.
    EXPECT_EQ(w.reversiCanvas1(0)->mapTo(&w, QPoint(0, 0)), QPoint(15, 47));
    EXPECT_EQ(w.reversiCanvas1(9)->mapTo(&w, QPoint(0, 0)), QPoint(321, 47));
    EXPECT_EQ(w.reversiCanvas1(90)->mapTo(&w, QPoint(0, 0)), QPoint(15, 353));
    EXPECT_EQ(w.reversiCanvas1(99)->geometry().bottomRight() + QPoint(1, 1) + QPoint(0, 0),
              w.Canvas2()->geometry().bottomRight() + QPoint(1, 1));
    EXPECT_THROW(w.reversiCanvas1(100), core::errors::OutOfBoundsException);
}

TEST_F(EditorTest, TheNameFieldOpensTheWindowsOwnEditMenu)
{
    editor::EditWindow &w = open();
    EXPECT_EQ(w.EditField1()->contextMenuPolicy(), Qt::PreventContextMenu);
    testing_support::expectContextualEditMenu(w.EditField1(), w.EditCMenu1());
}

TEST_F(EditorTest, DragPaintsWithEachToolAndKeysAndOnlyOncePerCellEntered)
{
    editor::EditWindow &w = open();
    w.PushButton2()->click(); // every cell empty
    struct Case {
        int tool;
        Qt::KeyboardModifiers keys;
        int expect;
    };
    const std::vector<Case> cases = {
        {0, {}, editor::NoCell},
        {1, {}, editor::EmptyCell},
        {2, {}, editor::WhitePiece},
        {3, {}, editor::BlackPiece},
        {3, Qt::ShiftModifier, editor::NoCell},
        {2, Qt::AltModifier, editor::EmptyCell},
        {0, Qt::AltModifier | Qt::ShiftModifier, editor::EmptyCell},
        {1, Qt::ControlModifier, editor::EmptyCell}, // Control only cycles on a press
    };
    int row = 0;
    for (const Case &c : cases) {
        w.PushButton3()->click();
        w.PopupMenu2()->setCurrentIndex(c.tool);
        const int a = row * 10 + 1, b = row * 10 + 2;
        stroke(w, {a, b}, c.keys);
        EXPECT_EQ(w.reversiCanvas1(a)->EditCheck, c.expect) << "tool " << c.tool << " row " << row;
        EXPECT_EQ(w.reversiCanvas1(b)->EditCheck, c.expect) << "tool " << c.tool << " row " << row;
        EXPECT_EQ(w.myIndex(), b);
        ++row;
    }

    // A run of drag events on one cell changes it once: a cell cycled by a
    // Control-press stays cycled while the drag stays on the painted cell.
    w.PopupMenu2()->setCurrentIndex(1);
    press(w, centre(99).x(), centre(99).y());
    drag(w, centre(99).x(), centre(99).y());
    EXPECT_EQ(w.reversiCanvas1(99)->EditCheck, editor::EmptyCell);
    press(w, centre(99).x(), centre(99).y(), Qt::ControlModifier);
    drag(w, centre(99).x() + 3, centre(99).y());
    EXPECT_EQ(w.reversiCanvas1(99)->EditCheck, editor::WhitePiece);

    // Outside the overlay nothing changes, myIndex included; 338 is column 9.
    for (QPoint p : {QPoint(339, 5), QPoint(5, 339), QPoint(-1, 5), QPoint(5, -1)})
        drag(w, p.x(), p.y());
    EXPECT_EQ(w.myIndex(), 99);
    drag(w, 338, 0);
    EXPECT_EQ(w.myIndex(), 9);
}

TEST_F(EditorTest, AControlPressCyclesTheCellInItsBandAndLeavesOddStatesAlone)
{
    editor::EditWindow &w = open();
    w.PushButton3()->click();
    struct Case {
        QPoint at;
        int cell;
    };
    for (const Case &c : {Case{{33, 33}, 0}, Case{{34, 0}, 1}, Case{{0, 337}, 90}}) {
        press(w, c.at.x(), c.at.y(), Qt::ControlModifier);
        EXPECT_EQ(w.reversiCanvas1(c.cell)->EditCheck, 1) << c.cell;
    }
    for (int i = 0; i < 3; ++i)
        press(w, 1, 1, Qt::ControlModifier);
    EXPECT_EQ(w.reversiCanvas1(0)->EditCheck, 0); // 1 -> 2 -> 3 -> 0
    EXPECT_EQ(w.myIndex(), 0);                    // a Control-press is no drag step
    w.reversiCanvas1(5)->EditCheck = 7;
    press(w, centre(5).x(), centre(5).y(), Qt::ControlModifier);
    EXPECT_EQ(w.reversiCanvas1(5)->EditCheck, 7);
}

TEST_F(EditorTest, APlainClickPaintsTheCellUnderItWithEachToolAndAControlClickOnlyCycles)
{
    editor::EditWindow &w = open();
    struct Case {
        int tool;
        int before;
        int expect;
    };
    const std::vector<Case> cases = {
        {0, editor::EmptyCell, editor::NoCell},
        {1, editor::NoCell, editor::EmptyCell},
        {2, editor::NoCell, editor::WhitePiece},
        {3, editor::NoCell, editor::BlackPiece},
    };
    int cell = 11;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        w.reversiCanvas1(cell)->EditCheck = c.before;
        w.PopupMenu2()->setCurrentIndex(c.tool);
        const QPoint at = centre(cell);
        press(w, at.x(), at.y());
        release(w, at.x(), at.y());
        EXPECT_EQ(w.reversiCanvas1(cell)->EditCheck, c.expect);
        EXPECT_EQ(w.myIndex(), cell);
        // The same press with Control cycles the cell by one and paints nothing.
        press(w, at.x(), at.y(), Qt::ControlModifier);
        release(w, at.x(), at.y());
        EXPECT_EQ(w.reversiCanvas1(cell)->EditCheck, (c.expect + 1) % 4);
        cell += 11;
    }

    // The press is the drag's first step: a click on the cell last painted
    // changes nothing, and a new window's cell 0 waits for another cell first.
    w.PopupMenu2()->setCurrentIndex(3);
    w.reversiCanvas1(44)->EditCheck = editor::NoCell;
    press(w, centre(44).x(), centre(44).y());
    release(w, centre(44).x(), centre(44).y());
    EXPECT_EQ(w.reversiCanvas1(44)->EditCheck, editor::NoCell);
    editor::EditWindow &fresh = open();
    fresh.PopupMenu2()->setCurrentIndex(3);
    fresh.PushButton3()->click();
    press(fresh, centre(0).x(), centre(0).y());
    EXPECT_EQ(fresh.reversiCanvas1(0)->EditCheck, editor::NoCell);
    drag(fresh, centre(1).x(), centre(1).y());
    drag(fresh, centre(0).x(), centre(0).y());
    EXPECT_EQ(fresh.reversiCanvas1(0)->EditCheck, editor::BlackPiece);

    // A stroke still paints each cell once: after the press's step, or the
    // first drag event on a cell, a cell set by other means stays as set
    // while the pointer moves on it.
    w.PushButton3()->click();
    w.PopupMenu2()->setCurrentIndex(1);
    press(w, centre(61).x(), centre(61).y());
    for (int c : {61, 62, 63}) {
        if (c != 61)
            drag(w, centre(c).x(), centre(c).y());
        EXPECT_EQ(w.reversiCanvas1(c)->EditCheck, editor::EmptyCell) << c;
        w.reversiCanvas1(c)->EditCheck = editor::WhitePiece;
        for (int dx : {0, 3, -3})
            drag(w, centre(c).x() + dx, centre(c).y() + 1);
        EXPECT_EQ(w.reversiCanvas1(c)->EditCheck, editor::WhitePiece) << c;
    }
    release(w, centre(63).x(), centre(63).y());
}

TEST_F(EditorTest, Board1PaintedByMouseIsSavedAsTheBuiltInString)
{
    editor::EditWindow &w = open();
    w.PushButton3()->click();
    w.PopupMenu2()->setCurrentIndex(1);
    for (int r = 1; r <= 8; ++r) {
        std::vector<int> line;
        for (int c = 1; c <= 8; ++c)
            line.push_back(r * 10 + c);
        stroke(w, line);
    }
    w.PopupMenu2()->setCurrentIndex(2);
    stroke(w, {44, 55});
    w.PopupMenu2()->setCurrentIndex(3);
    stroke(w, {45, 54});
    save(w, QStringLiteral("mine"));
    ASSERT_EQ(w.rows().size(), 1);
    EXPECT_TRUE(w.rows()[0].shape.endsWith(QStringLiteral("144,245,254,155,")));
    EXPECT_EQ(w.rows()[0].shape, game::boardShape::builtInString(1));
    EXPECT_TRUE(w.EditField1()->text().isEmpty());
}

TEST_F(EditorTest, TheSaveChecksComeInTheirOrder)
{
    game.model->p_OriginalBoard->insert(QStringLiteral("applied"), miniShape());
    const QString fifteen = QStringLiteral("五文字の盤");
    game.model->p_SpecialBoard->insert(QStringLiteral("special"), miniShape());
    game.model->p_SpecialBoard->insert(fifteen, miniShape());
    game.model->MP_CreateReversiGameListMenu();
    editor::EditWindow &w = open();
    struct Case {
        QString name;
        QString message; // "" for saved
    };
    const std::vector<Case> cases = {
        {fifteen, kTooLong},                // too long, though also taken
        {QStringLiteral("6x6盤"), kSame},   // a built-in board
        {QStringLiteral("special"), kSame}, // a special board
        {QStringLiteral("applied"), kSame}, // a custom board as applied
        {QStringLiteral("tab\there"), editor::EditWindow::nameBadText()},
        {QString(), kEmpty},
        {QStringLiteral("四文字盤ab"), QString()}, // 14 bytes pass
        {QStringLiteral("四文字盤AB"), kSame},     // the same row name in another case
    };
    for (const Case &c : cases) {
        clearDeferred();
        const int beeps = fakes.beeper->beeps;
        const int rows = static_cast<int>(w.rows().size());
        save(w, c.name);
        if (c.message.isEmpty()) {
            EXPECT_EQ(w.rows().size(), rows + 1) << c.name.toStdString();
            EXPECT_TRUE(w.EditField1()->text().isEmpty());
        } else {
            EXPECT_EQ(deferred(), c.message) << c.name.toStdString();
            EXPECT_EQ(fakes.beeper->beeps, beeps + 1);
            EXPECT_EQ(w.rows().size(), rows);
            EXPECT_EQ(w.EditField1()->text(), c.name); // kept for mending
        }
    }
    // The applied custom board's row deleted here keeps its name blocked
    // until apply.
    select(w, names(w).indexOf(QStringLiteral("applied")));
    w.PushButton5()->click();
    clearDeferred();
    save(w, QStringLiteral("applied"));
    EXPECT_EQ(deferred(), kSame);
}

TEST_F(EditorTest, OverwriteKeepsTheRowSelectedAndNeverTakesAnotherRowsName)
{
    editor::EditWindow &w = open();
    save(w, QStringLiteral("one"));
    save(w, QStringLiteral("two"));
    select(w, 0);
    EXPECT_EQ(w.EditField1()->text(), QStringLiteral("one")); // preview

    // Its own name in another case overwrites it, with the cells as painted now.
    w.PushButton2()->click();
    save(w, QStringLiteral("ONE"));
    EXPECT_EQ(names(w), (QStringList{QStringLiteral("ONE"), QStringLiteral("two")}));
    EXPECT_EQ(w.rows()[0].shape, editor::writeShape(w.cellStates()));
    EXPECT_EQ(w.ListBox1()->selectedItems().size(), 1);

    // Another row's name is refused: applying would otherwise drop a board.
    clearDeferred();
    save(w, QStringLiteral("Two"));
    EXPECT_EQ(deferred(), kSame);
    EXPECT_EQ(names(w), (QStringList{QStringLiteral("ONE"), QStringLiteral("two")}));

    // A new name moves the same row on.
    save(w, QStringLiteral("three"));
    EXPECT_EQ(names(w), (QStringList{QStringLiteral("three"), QStringLiteral("two")}));
}

TEST_F(EditorTest, PreviewShowsARowAndABrokenRowLeavesTheCells)
{
    game.model->p_OriginalBoard->insert(QStringLiteral("broken"),
                                        QString(QStringLiteral("1,")).repeated(100) + QStringLiteral(" 144,1100,"));
    game.model->p_OriginalBoard->insert(QStringLiteral("mini"), miniShape());
    game.model->MP_CreateReversiGameListMenu();
    editor::EditWindow &w = open();
    select(w, 1);
    EXPECT_EQ(editor::writeShape(w.cellStates()), miniShape());
    select(w, 0);
    EXPECT_EQ(w.EditField1()->text(), QStringLiteral("broken"));
    EXPECT_EQ(editor::writeShape(w.cellStates()), miniShape()); // nothing painted from it
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    EXPECT_EQ(fakes.presenter->shown[0].box.message, QStringLiteral("Error ListBox1.Change"));
}

TEST_F(EditorTest, DeleteLeavesNoSelectionAndAsksForOneWhenThereIsNone)
{
    editor::EditWindow &w = open();
    for (const char *n : {"a", "b", "c"})
        save(w, QLatin1String(n));
    select(w, 1);
    const QString shownBefore = editor::writeShape(w.cellStates());
    w.PushButton5()->click();
    EXPECT_EQ(names(w), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_TRUE(w.ListBox1()->selectedItems().isEmpty());
    EXPECT_EQ(w.EditField1()->text(), QStringLiteral("b"));
    EXPECT_EQ(editor::writeShape(w.cellStates()), shownBefore);

    const int beeps = fakes.beeper->beeps;
    w.PushButton5()->click();
    EXPECT_EQ(fakes.beeper->beeps, beeps + 1);
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    EXPECT_EQ(fakes.presenter->shown[0].box.message, QStringLiteral("削除したい盤面をリストから選択してください"));
    EXPECT_EQ(w.rows().size(), 2);
}

TEST_F(EditorTest, ARowMovedInTheListStaysThereAndApplyTakesTheListAsItStands)
{
    editor::EditWindow &w = open();
    EXPECT_EQ(w.ListBox1()->dragDropMode(), QAbstractItemView::InternalMove);
    for (const char *n : {"a", "b", "c"})
        save(w, QLatin1String(n));
    // What a drag does to the list: the row is taken out and put back in
    // its new place; a row can never be dropped into another.
    QTreeWidgetItem *moved = w.ListBox1()->takeTopLevelItem(2);
    w.ListBox1()->insertTopLevelItem(0, moved);
    EXPECT_FALSE(moved->flags() & Qt::ItemIsDropEnabled);
    EXPECT_EQ(names(w), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    QPointer<editor::EditWindow> p(&w);
    w.PushButton6()->click();
    EXPECT_TRUE(closed(p));
    EXPECT_EQ(game.model->p_OriginalBoard->keys(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(EditorTest, ApplyReplacesTheCustomBoardsAndRebuildsTheBoardList)
{
    game.model->p_OriginalBoard->insert(QStringLiteral("old"), miniShape());
    game.model->MP_CreateReversiGameListMenu();
    editor::EditWindow &w = open();
    select(w, 0);
    w.PushButton5()->click();
    save(w, QStringLiteral("mini"));
    QPointer<editor::EditWindow> p(&w);
    w.PushButton6()->click();
    EXPECT_TRUE(closed(p));
    // The cells still show the deleted row's preview when saved.
    EXPECT_EQ(*game.model->p_OriginalBoard, (game::reversi::BoardDictionary{{QStringLiteral("mini"), miniShape()}}));
    EXPECT_EQ(game.boardChoice.mid(50), (QStringList{QStringLiteral("-"), QStringLiteral("mini")}));
    EXPECT_EQ(game.model->boardNumber(QStringLiteral("mini")), 51);
    EXPECT_EQ(game.model->boardNumber(QStringLiteral("old")), 0);
    EXPECT_EQ(host->boardsStored, 1); // stored at once, not at the main window's close

    // An empty list empties them.
    editor::EditWindow &again = open();
    select(again, 0);
    again.PushButton5()->click();
    again.PushButton6()->click();
    EXPECT_TRUE(game.model->p_OriginalBoard->isEmpty());
    EXPECT_EQ(game.boardChoice.size(), 50);
    EXPECT_EQ(host->boardsStored, 2);
}

TEST_F(EditorTest, CancelCloseAndEscapeApplyNothing)
{
    for (int way = 0; way < 3; ++way) {
        editor::EditWindow &w = open();
        save(w, QStringLiteral("kept?"));
        QPointer<editor::EditWindow> p(&w);
        if (way == 0)
            w.PushButton7()->click();
        else if (way == 1)
            w.close();
        else
            QTest::keyClick(w.EditField1(), Qt::Key_Escape);
        EXPECT_TRUE(closed(p)) << way;
        EXPECT_TRUE(game.model->p_OriginalBoard->isEmpty()) << way;
    }
    EXPECT_EQ(host->boardsStored, 0);
    // Return presses no button.
    editor::EditWindow &w = open();
    w.EditField1()->setText(QStringLiteral("x"));
    QTest::keyClick(w.EditField1(), Qt::Key_Return);
    EXPECT_TRUE(w.rows().isEmpty());
    EXPECT_FALSE(closed(windows.last()));
}

TEST_F(EditorTest, ApplyAsksWhenTheCustomBoardsChangedSinceTheWindowOpened)
{
    editor::EditWindow &first = open();
    editor::EditWindow &second = open();
    save(first, QStringLiteral("first"));
    first.PushButton6()->click();
    save(second, QStringLiteral("second"));

    fakes.presenter->answers = {0}; // keep them
    second.PushButton6()->click();
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    EXPECT_EQ(fakes.presenter->shown[0].box.message, editor::EditWindow::changedElsewhereText());
    EXPECT_EQ(game.model->p_OriginalBoard->keys(), QStringList{QStringLiteral("first")});
    EXPECT_FALSE(closed(windows[1]));
    EXPECT_EQ(host->boardsStored, 1); // only the first window's apply

    fakes.presenter->answers = {1}; // replace them
    second.PushButton6()->click();
    EXPECT_EQ(game.model->p_OriginalBoard->keys(), QStringList{QStringLiteral("second")});
    EXPECT_TRUE(closed(windows[1]));
    EXPECT_EQ(host->boardsStored, 2);

    // A special board that arrives under a custom board's name never takes
    // the name over, so the custom boards are as they were and apply asks
    // nothing.
    editor::EditWindow &third = open();
    game.model->MP_SpecialBoardAdd(QStringLiteral("second") + QChar(4) + miniShape());
    EXPECT_EQ(game.model->boardNumber(QStringLiteral("second")), 51);
    third.PushButton6()->click();
    EXPECT_EQ(fakes.presenter->shown.size(), 2u);
    EXPECT_TRUE(closed(windows.last()));
}

TEST_F(EditorTest, AWindowThatCouldNotOpenCannotApply)
{
    game.model->p_OriginalBoard.reset();
    editor::EditWindow &w = open();
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    EXPECT_EQ(fakes.presenter->shown[0].box.message, QStringLiteral("Error Open"));
    EXPECT_TRUE(w.openFailed());
    EXPECT_FALSE(w.PushButton6()->isEnabled());
    w.PushButton6_Action();
    EXPECT_FALSE(game.model->p_OriginalBoard);
    EXPECT_FALSE(closed(windows.last()));
    EXPECT_EQ(host->boardsStored, 0);
}

TEST_F(EditorTest, PresetsShowBuiltInAppliedAndSpecialBoards)
{
    const QString special = game::boardShape::builtInString(3);
    game.model->p_OriginalBoard->insert(QStringLiteral("custom"), miniShape());
    game.model->p_SpecialBoard->insert(QStringLiteral("special"), special);
    game.model->MP_CreateReversiGameListMenu();
    editor::EditWindow &w = open();

    for (int n = 50; n >= 1; --n) {
        chooseFromPopup(w, game::boardShape::builtInName(n));
        ASSERT_EQ(editor::writeShape(w.cellStates()), game::boardShape::builtInString(n)) << n;
    }

    // 51 shows the board as applied, not the row as edited since.
    select(w, 0);
    w.PushButton2()->click();
    save(w, QStringLiteral("custom"));
    select(w, -1);
    chooseFromPopup(w, QStringLiteral("custom"));
    EXPECT_EQ(editor::writeShape(w.cellStates()), miniShape());
    EXPECT_EQ(w.EditField1()->text(), QString()); // name field left alone

    chooseFromPopup(w, QStringLiteral("special"));
    EXPECT_EQ(editor::writeShape(w.cellStates()), special);

    // A "-" row selects the first row, board 1.
    w.PopupMenu1()->setCurrentIndex(50);
    EXPECT_EQ(w.PopupMenu1()->currentIndex(), 0);
    EXPECT_EQ(editor::writeShape(w.cellStates()), game::boardShape::builtInString(1));
}

TEST_F(EditorTest, AStaleOrBrokenPresetBeepsAndKeepsTheCells)
{
    game.model->p_OriginalBoard->insert(QStringLiteral("gone"), miniShape());
    game.model->p_SpecialBoard->insert(QStringLiteral("bad"),
                                       QString(QStringLiteral("1,")).repeated(100) + QStringLiteral(" 1250,"));
    game.model->MP_CreateReversiGameListMenu();
    editor::EditWindow &w = open();
    // Another editor applied a list without "gone".
    game.model->p_OriginalBoard->clear();
    game.model->MP_CreateReversiGameListMenu();
    for (const QString &name : {QStringLiteral("gone"), QStringLiteral("bad")}) {
        const int beeps = fakes.beeper->beeps;
        chooseFromPopup(w, name);
        EXPECT_EQ(fakes.beeper->beeps, beeps + 1) << name.toStdString();
        EXPECT_EQ(editor::writeShape(w.cellStates()), game::boardShape::builtInString(1)) << name.toStdString();
    }
    EXPECT_TRUE(fakes.presenter->shown.empty());
}

TEST_F(EditorTest, TwoWindowsWorkIndependently)
{
    editor::EditWindow &a = open();
    editor::EditWindow &b = open();
    save(a, QStringLiteral("only in a"));
    b.PushButton3()->click();
    EXPECT_EQ(a.rows().size(), 1);
    EXPECT_TRUE(b.rows().isEmpty());
    EXPECT_EQ(editor::writeShape(a.cellStates()), game::boardShape::builtInString(1));
    EXPECT_TRUE(a.isVisible() && b.isVisible());
}
