// The single-line text fields and their contextual edit menu: the row
// table, each row's action, the contextual-click test and the focus flag
// that drives the Edit menu's select-all.

#include "controls/text_fields.h"

#include "app/menubar.h"
#include "support/fakes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// These are the labels editMenuRows returns and Event_Action matches against; kSep is the
// separator row, which appears only between the edit rows and kAll.
const QString kCut = QStringLiteral("切り取り");
const QString kCopy = QStringLiteral("コピー");
const QString kPaste = QStringLiteral("貼り付け");
const QString kDelete = QStringLiteral("削除");
const QString kAll = QStringLiteral("すべて選択");
const QString kSep = QStringLiteral("-");

// Hands noteInputEvent a press at (3, 3) that is never delivered to a widget, so the next
// MG_EditMenu call decides from this button and these modifiers whether the click was contextual.
void notePress(Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QMouseEvent e(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), button, button, mods);
    controls::noteInputEvent(&e);
}

TEST(EditMenuRows, OneRowListPerFieldState)
{
    struct Case {
        bool editable, selection, text, clipboard;
        QStringList rows;
    };
    // Read across the table: cut and delete need an editable field with a selection, copy needs
    // only a selection, paste needs an editable field and clipboard text, and kAll needs any text.
    // kSep appears only when a row stands above kAll, so {true, false, true, false} gives kAll
    // alone.
    const Case cases[] = {
        {true, true, true, true, {kCut, kCopy, kPaste, kDelete, kSep, kAll}},
        {true, true, true, false, {kCut, kCopy, kDelete, kSep, kAll}},
        {true, false, true, true, {kPaste, kSep, kAll}},
        {true, false, true, false, {kAll}},
        {true, false, false, true, {kPaste}},
        {true, false, false, false, {}},
        {false, true, true, true, {kCopy, kSep, kAll}},
        {false, false, true, true, {kAll}},
        {false, false, false, true, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(controls::editMenuRows(c.editable, c.selection, c.text, c.clipboard), c.rows)
            << c.editable << c.selection << c.text << c.clipboard;
}

// Event_Action works on whichever field CMEditfield points at, so SetUp aims it at field and the
// tests can call actions without opening the menu. fakes is declared first, so it is built before
// the widgets and outlives them.
class EditMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        field.setText(QStringLiteral("abc"));
        menu.CMEditfield = &field;
    }
    // Selects one letter starting at index 1: the "b" of "abc".
    void selectMiddle() { field.setSelection(1, 1); }
    QClipboard *clip() const { return QApplication::clipboard(); }

    testing_support::FakeServices fakes;
    controls::allEditfield field;
    controls::EditCMenu menu;
};

TEST_F(EditMenuTest, CutCopyDeleteOnTheMiddleLetter)
{
    clip()->setText(QStringLiteral("old"));
    selectMiddle();
    menu.Event_Action(kCopy);
    EXPECT_EQ(clip()->text(), QStringLiteral("b"));
    EXPECT_EQ(field.text(), QStringLiteral("abc"));

    // Resetting the clipboard to "old" shows that the cut itself writes "b", rather than the
    // earlier copy having left it there.
    clip()->setText(QStringLiteral("old"));
    menu.Event_Action(kCut);
    EXPECT_EQ(field.text(), QStringLiteral("ac"));
    EXPECT_EQ(clip()->text(), QStringLiteral("b"));

    // The cut left "ac" with no selection, so the text and the selection are restored before the
    // delete.
    field.setText(QStringLiteral("abc"));
    selectMiddle();
    menu.Event_Action(kDelete);
    EXPECT_EQ(field.text(), QStringLiteral("ac"));
    EXPECT_EQ(clip()->text(), QStringLiteral("b"));
}

TEST_F(EditMenuTest, PasteLeavesTheCaretAtTheEndOfTheField)
{
    clip()->setText(QStringLiteral("XY"));
    field.setCursorPosition(0);
    menu.Event_Action(kPaste);
    EXPECT_EQ(field.text(), QStringLiteral("XYabc"));
    // Five is the length of "XYabc", so the caret ends at the end of the field and not at 2, just
    // after the pasted text.
    EXPECT_EQ(field.cursorPosition(), 5);

    // A clipboard without text replaces the selection by nothing.
    clip()->clear();
    // In "XYabc" this selects the "a" at index 2; replacing it with nothing leaves "XYbc".
    field.setSelection(2, 1);
    menu.Event_Action(kPaste);
    EXPECT_EQ(field.text(), QStringLiteral("XYbc"));
}

TEST_F(EditMenuTest, SelectAllAndUnknownRows)
{
    menu.Event_Action(kAll);
    EXPECT_EQ(field.selectedText(), QStringLiteral("abc"));
    field.setReadOnly(true);
    field.setSelection(0, 1);
    menu.Event_Action(kDelete); // read-only at that moment: nothing removed
    menu.Event_Action(QStringLiteral("Cut"));
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
}

TEST_F(EditMenuTest, OnlyAContextualClickOpensTheMenu)
{
    controls::allEditfield other;
    other.setText(QStringLiteral("xyz"));
    // A plain left press is not contextual, so MG_EditMenu returns false and neither retargets the
    // menu nor fills its rows.
    notePress(Qt::LeftButton);
    EXPECT_FALSE(controls::MG_EditMenu(&other, &menu));
    EXPECT_EQ(menu.CMEditfield, &field);
    EXPECT_TRUE(menu.rows().isEmpty());

    clip()->setText(QStringLiteral("XY"));
    selectMiddle();
    notePress(Qt::RightButton);
    EXPECT_TRUE(controls::MG_EditMenu(&field, &menu));
    EXPECT_EQ(menu.rows(), QStringList({kCut, kCopy, kPaste, kDelete, kSep, kAll}));
    EXPECT_EQ(menu.CMEditfield, &field);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();

    // An empty field with an empty clipboard still opens (an empty menu).
    clip()->clear();
    other.clear();
    // A left press with the meta modifier counts as contextual. The menu opens with no rows, and
    // CMEditfield moves to the other field.
    notePress(Qt::LeftButton, Qt::MetaModifier);
    EXPECT_TRUE(controls::MG_EditMenu(&other, &menu));
    EXPECT_TRUE(menu.rows().isEmpty());
    EXPECT_EQ(menu.CMEditfield, &other);
    menu.hide();
}

TEST_F(EditMenuTest, ChosenRowActsOnTheFieldItWasFilledFor)
{
    clip()->setText(QStringLiteral("old"));
    selectMiddle();
    notePress(Qt::RightButton);
    ASSERT_TRUE(controls::MG_EditMenu(&field, &menu));
    // Row 0 is the cut row because the field is editable and has a selection.
    menu.actions().at(0)->trigger(); // 切り取り
    EXPECT_EQ(field.text(), QStringLiteral("ac"));
    EXPECT_EQ(clip()->text(), QStringLiteral("b"));
    menu.hide();
}

TEST(AllEditfield, FocusFlagAndSelectAllFollowTheFocusedField)
{
    testing_support::FakeServices fakes;
    QMainWindow window;
    app::Menu *bar = app::Menu::instance();
    window.setMenuBar(bar);
    auto *field = new controls::allEditfield(&window);
    auto *plain = new QLineEdit(&window);
    window.setCentralWidget(new QWidget(&window));
    field->setGeometry(0, 30, 100, 20);
    plain->setGeometry(0, 60, 100, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QAction *all = app::menu_all();
    ASSERT_NE(all, nullptr);
    field->setText(QStringLiteral("日本語 text"));
    field->setFocus();
    // The focus flag follows focus through the event loop, so the test waits for it instead of
    // reading it right after setFocus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocusFlag(); }));
    EXPECT_TRUE(all->isEnabled());
    field->deselect();
    // Triggering the Edit menu's select-all selects the whole text of the focused allEditfield,
    // non-ASCII letters included.
    all->trigger();
    EXPECT_EQ(field->selectedText(), QStringLiteral("日本語 text"));
    EXPECT_FALSE(field->_menu_all_Action());

    // Emptied while focused: off; filled again: on.
    field->clear();
    // The enabled state tracks the text while focus stays: clearing the field disables select-all,
    // and new text enables it again.
    EXPECT_FALSE(all->isEnabled());
    field->setText(QStringLiteral("x"));
    EXPECT_TRUE(all->isEnabled());

    // A field of another class enables nothing.
    plain->setText(QStringLiteral("text"));
    plain->setFocus();
    // Moving focus to a plain QLineEdit clears the flag and leaves select-all disabled, even
    // though that field has text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->hasFocusFlag(); }));
    EXPECT_FALSE(all->isEnabled());
    window.setMenuBar(nullptr);
}

} // namespace
