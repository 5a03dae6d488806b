/*
 * Gives single-line fields a focus flag and select-all, and builds each field's contextual edit
 * menu from its state. A mouse-press filter writes every press into one process-wide note before
 * its handler runs, so MG_EditMenu, called from that handler, can test isContextualClick and open
 * the menu at the press's screen position. editMenuRows picks the rows, setRows makes them
 * actions, and a chosen action comes back by its text through Event_Action to act on the field in
 * CMEditfield.
 */
#include "controls/text_fields.h"

#include "core/errors.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace controls {

namespace {

// Event_Action matches a triggered action against these exact strings, so the rows and their
// actions must share these constants.
const QString kCut = QStringLiteral("切り取り");
const QString kCopy = QStringLiteral("コピー");
const QString kPaste = QStringLiteral("貼り付け");
const QString kDelete = QStringLiteral("削除");
const QString kSelectAll = QStringLiteral("すべて選択");

// The last noted input event. Only mouse presses and double-clicks set contextual and globalPos; a
// key event clears contextual and replaces modifiers but keeps globalPos.
struct InputNote {
    bool contextual = false;
    Qt::KeyboardModifiers modifiers;
    QPoint globalPos;
};

InputNote &note()
{
    // One note for the whole process, built on first use; its values stay until the next noted
    // event, so a contextual click is still reported until another press or key is noted.
    static InputNote n;
    return n;
}

class MouseDownFilter : public QObject {
public:
    MouseDownFilter(QObject *parent, std::function<bool(int, int)> handler)
        : QObject(parent), handler_(std::move(handler))
    {}

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::MouseButtonPress)
            return false;
        noteInputEvent(e);
        const QPoint pos = static_cast<QMouseEvent *>(e)->position().toPoint();
        bool handled = false;
        // If the handler throws, guard reports it and handled stays false, so the press still
        // reaches the field.
        core::errors::guard([&] { handled = handler_(pos.x(), pos.y()); });
        return handled;
    }

private:
    std::function<bool(int, int)> handler_;
};

bool clipboardHasText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace

// ---------------------------------------------------------------- allEditfield

allEditfield::allEditfield(QWidget *parent) : QLineEdit(parent)
{
    // The fields open the window's own edit menu or none at all.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // textChanged also fires for text set by code; it is passed on as a menu change only while the
    // field has the focus.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (sentaku)
            Q_EMIT menuStateChanged();
    });
}

void allEditfield::focusInEvent(QFocusEvent *e)
{
    sentaku = true;
    Q_EMIT myGotFocus();
    QLineEdit::focusInEvent(e);
}

void allEditfield::focusOutEvent(QFocusEvent *e)
{
    sentaku = false;
    Q_EMIT myLostFocus();
    QLineEdit::focusOutEvent(e);
}

void allEditfield::Event_EnableMenuItems(QAction *menuAll)
{
    if (sentaku && menuAll)
        menuAll->setEnabled(!text().isEmpty());
}

bool allEditfield::_menu_all_Action()
{
    setSelection(0, static_cast<int>(text().size()));
    return false;
}

// ---------------------------------------------------------------- the edit menu

QStringList editMenuRows(bool editable, bool hasSelection, bool hasText, bool clipboard)
{
    // Example: an editable field with text, no selection and text on the clipboard gives kPaste,
    // "-", kSelectAll; a read-only field with a selection gives kCopy, "-", kSelectAll; an empty
    // read-only field gives an empty list.
    QStringList rows;
    // Records whether an editing row came first, so the separator only ever sits between editing
    // rows and kSelectAll, never at the top.
    bool editing = false;
    if (hasSelection) {
        if (editable)
            rows << kCut;
        rows << kCopy;
        editing = true;
    }
    if (editable) {
        if (clipboard) {
            rows << kPaste;
            editing = true;
        }
        if (hasSelection) {
            rows << kDelete;
            editing = true;
        }
    }
    if (hasText) {
        if (editing)
            rows << QStringLiteral("-");
        rows << kSelectAll;
    }
    return rows;
}

EditCMenu::EditCMenu(QWidget *parent) : QMenu(parent)
{
    connect(this, &QMenu::triggered, this,
            [this](QAction *a) { core::errors::guard([&] { Event_Action(a->text()); }); });
}

void EditCMenu::setRows(const QStringList &rows)
{
    clear();
    for (const QString &row : rows) {
        if (row == QLatin1String("-"))
            addSeparator();
        else
            addAction(row);
    }
}

QStringList EditCMenu::rows() const
{
    QStringList out;
    for (const QAction *a : actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

void EditCMenu::Event_Action(const QString &item)
{
    QLineEdit *field = CMEditfield.data();
    // The field may have been destroyed since the menu opened; the QPointer is then null and the
    // choice does nothing.
    if (!field)
        return;
    QClipboard *clip = QGuiApplication::clipboard();
    if (item == kCopy) {
        clip->setText(field->selectedText());
    } else if (item == kCut) {
        clip->setText(field->selectedText());
        field->del();
    } else if (item == kPaste) {
        // A clipboard without text replaces the selection by nothing.
        const QString text = clipboardHasText() ? clip->text() : QString();
        if (field->hasSelectedText())
            field->del();
        field->insert(text);
        field->end(false);
    } else if (item == kDelete) {
        if (!field->isReadOnly() && field->hasSelectedText())
            field->del();
    } else if (item == kSelectAll) {
        field->setSelection(0, static_cast<int>(field->text().size()));
    }
}

// ---------------------------------------------------------------- the event being handled

void noteInputEvent(const QEvent *e)
{
    InputNote &n = note();
    if (!e)
        return;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *m = static_cast<const QMouseEvent *>(e);
        n.modifiers = m->modifiers();
        n.globalPos = m->globalPosition().toPoint();
        n.contextual = m->button() == Qt::RightButton ||
                       (m->button() == Qt::LeftButton && (m->modifiers() & Qt::MetaModifier));
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        n.modifiers = static_cast<const QKeyEvent *>(e)->modifiers();
        n.contextual = false;
        break;
    default: break;
    }
}

bool isContextualClick() { return note().contextual; }
Qt::KeyboardModifiers currentModifiers() { return note().modifiers; }

// The filter is a child of the field and goes with it; a null field or an empty handler binds
// nothing.
void bindMouseDown(QLineEdit *field, std::function<bool(int x, int y)> handler)
{
    if (field && handler)
        field->installEventFilter(new MouseDownFilter(field, std::move(handler)));
}

bool MG_EditMenu(QLineEdit *field, EditCMenu *menu)
{
    if (!field || !menu || !isContextualClick())
        return false;
    menu->setRows(
        editMenuRows(!field->isReadOnly(), field->hasSelectedText(), !field->text().isEmpty(), clipboardHasText()));
    menu->CMEditfield = field;
    // popup returns at once; the chosen row arrives later through the triggered signal and
    // Event_Action.
    menu->popup(note().globalPos);
    return true;
}

} // namespace controls
