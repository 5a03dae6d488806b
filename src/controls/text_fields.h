#pragma once
// The single-line text fields and their contextual edit menu: allEditfield
// (remembers whether it has the focus and answers the Edit menu's
// select-all item), EditCMenu (cut, copy, paste, delete and select all on
// the field it was last filled for) and controls::MG_EditMenu, which fills
// and opens that menu on a contextual click. Also the note of the input
// event being handled, which the handlers read as "is this a contextual
// click" and "which modifier keys are held".

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QEvent;

namespace controls {

class allEditfield : public QLineEdit {
    Q_OBJECT
public:
    explicit allEditfield(QWidget *parent = nullptr);

    bool hasFocusFlag() const { return sentaku; }
    // The menu refresh while this field has the focus: select-all is on
    // exactly when the field holds text. Without the focus nothing changes.
    void Event_EnableMenuItems(QAction *menuAll);
    // Select-all: the whole text becomes the selection. Always false (the
    // command is not reported as consumed).
    bool _menu_all_Action();

Q_SIGNALS:
    void myGotFocus();
    void myLostFocus();
    // The text changed while the field has the focus, so the state of the
    // menu items that follow it may have changed.
    void menuStateChanged();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    bool sentaku = false;
};

// The rows the edit menu offers for a field in this state, in menu order;
// "-" is the separator.
QStringList editMenuRows(bool editable, bool hasSelection, bool hasText, bool clipboardHasText);

class EditCMenu : public QMenu {
    Q_OBJECT
public:
    explicit EditCMenu(QWidget *parent = nullptr);
    // The field the menu was last filled for; it does not own it.
    QPointer<QLineEdit> CMEditfield;
    // Replaces the rows ("-" a separator).
    void setRows(const QStringList &rows);
    QStringList rows() const;
    // Carries out a chosen row on CMEditfield, by its exact text.
    void Event_Action(const QString &item);
};

// The input event being handled, as the handlers of the chat inputs ask it.
void noteInputEvent(const QEvent *e);
// True while a mouse press that is a contextual click (the secondary
// button, or the primary one with the Meta key) is being handled.
bool isContextualClick();
// The modifier keys of the key or mouse event being handled.
Qt::KeyboardModifiers currentModifiers();

// Hands the mouse presses on `field` to `handler` (the press's x and y in
// the field), noted first so that the handler can ask isContextualClick();
// a press the handler takes (true) never reaches the field. The binding
// lasts as long as the field.
void bindMouseDown(QLineEdit *field, std::function<bool(int x, int y)> handler);

// On a contextual click in the field: fills the window's edit menu with the
// rows that apply, binds it to the field, opens it at the mouse and returns
// true. Any other click returns false and changes nothing.
bool MG_EditMenu(QLineEdit *field, EditCMenu *menu);

} // namespace controls
