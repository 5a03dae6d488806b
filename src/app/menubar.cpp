/*
 * Builds the one menu bar and keeps its items' enabled states in step with whatever widget has the
 * focus. Construction creates the menus and items, each item named by object name and flagged by a
 * property that says whether a refresh turns it on by itself. refresh runs on every focus change,
 * before a menu opens and before a filtered command key fires: auto items on and the rest off,
 * then the editing items by the focused text widget, then the focused field's own items and
 * listeners of refreshing(). An application-wide event filter sends command shortcuts past text
 * fields that would claim their keys.
 */
#include "app/menubar.h"

#include "controls/text_fields.h"
#include "core/errors.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace app {

namespace {

// A guarded pointer: when the bar is deleted with its window it reads null, and instance() builds
// a new bar.
QPointer<Menu> &theMenu()
{
    static QPointer<Menu> m;
    return m;
}

// Dynamic property holding the autoEnable flag that addItem stores and isAuto reads.
const char *const kAutoProperty = "qvoAutoEnable";

const QStringList &standardEditItems()
{
    // The order matters: refresh pairs these by index with undo, cut, copy, paste and clear of
    // EditState.
    static const QStringList names = {QStringLiteral("EditUndo"), QStringLiteral("EditCut"), QStringLiteral("EditCopy"),
                                      QStringLiteral("EditPaste"), QStringLiteral("EditClear")};
    return names;
}

bool clipboardHasText()
{
    // The clipboard may hold no data at all; then nothing can be pasted.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// What the focused text field can do now, for the standard editing items.
struct EditState {
    bool undo = false, cut = false, copy = false, paste = false, clear = false;
};

// A read-only field still allows copy but no undo, cut, paste or clear; a line edit in any echo
// mode other than Normal (a password field) allows neither cut nor copy. A null focus or any other
// widget leaves every state false.
EditState editState(QWidget *w)
{
    EditState s;
    if (auto *le = qobject_cast<QLineEdit *>(w)) {
        const bool sel = le->hasSelectedText();
        const bool ro = le->isReadOnly();
        s.undo = !ro && le->isUndoAvailable();
        s.cut = sel && !ro && le->echoMode() == QLineEdit::Normal;
        s.copy = sel && le->echoMode() == QLineEdit::Normal;
        s.paste = !ro && clipboardHasText();
        s.clear = sel && !ro;
    } else if (auto *te = qobject_cast<QTextEdit *>(w)) {
        const bool sel = te->textCursor().hasSelection();
        const bool ro = te->isReadOnly();
        s.undo = !ro && te->document()->isUndoAvailable();
        s.cut = sel && !ro;
        s.copy = sel;
        // Rich and plain text edits ask the widget whether it can paste instead of checking the
        // clipboard's text.
        s.paste = !ro && te->canPaste();
        s.clear = sel && !ro;
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(w)) {
        const bool sel = pe->textCursor().hasSelection();
        const bool ro = pe->isReadOnly();
        s.undo = !ro && pe->document()->isUndoAvailable();
        s.cut = sel && !ro;
        s.copy = sel;
        s.paste = !ro && pe->canPaste();
        s.clear = sel && !ro;
    }
    return s;
}

} // namespace

Menu *Menu::instance()
{
    // Built on first use; the bar takes no parent here, so nothing deletes it along with another
    // object until it is placed on a window.
    if (!theMenu())
        theMenu() = new Menu();
    return theMenu();
}

Menu *Menu::existing() { return theMenu(); }

Menu::Menu(QWidget *parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("Menu"));
    // The bar lives on the main window on this platform, not in a global bar.
    setNativeMenuBar(false);
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    // Keep the enabled states fresh for shortcuts too, not only when a menu opens.
    connect(qApp, &QApplication::focusChanged, this, [this] { core::errors::guard([this] { refresh(); }); });
    // Installed on the application, the filter sees every object's events, so command keys are
    // caught in any window.
    qApp->installEventFilter(this);
    // Sets the first states before any focus change or menu opening happens.
    refresh();
}

QAction *Menu::commandForKey(const QKeyEvent &key) const
{
    // The keypad flag is dropped so a key on the keypad matches the same shortcut as its
    // main-keyboard twin.
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    for (QMenu *m : findChildren<QMenu *>()) {
        for (QAction *a : m->actions()) {
            // Separators and items without a shortcut are skipped; the first item whose shortcut
            // equals the key decides.
            if (a->isSeparator() || a->shortcut().isEmpty() || a->shortcut() != pressed)
                continue;
            // The editing items and select-all give null even on a match: they are window
            // shortcuts that the focused field may keep.
            if (standardEditItems().contains(a->objectName()) || a->objectName() == QLatin1String("menu_all"))
                return nullptr;
            return a;
        }
    }
    return nullptr;
}

bool Menu::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QMenuBar::eventFilter(watched, event);
    QAction *command = commandForKey(*static_cast<QKeyEvent *>(event));
    if (!command)
        return QMenuBar::eventFilter(watched, event);
    // Returning true keeps the override from the field, and leaving it ignored lets Qt go on to
    // the application shortcut.
    if (type == QEvent::ShortcutOverride) {
        // A text field claims keys such as Ctrl+E (end of line) for itself;
        // refused here, the key goes to the menu's shortcut.
        event->ignore();
        return true;
    }
    // A key press of a command comes through only when no shortcut took it:
    // the bar's window is hidden (the start-up screen) or behind a sheet
    // (the preferences). An application-modal box keeps the menu off.
    const QWidget *modal = QApplication::activeModalWidget();
    // Only an application-modal box blocks the command; a window-modal sheet does not.
    if (modal && modal->windowModality() == Qt::ApplicationModal)
        return QMenuBar::eventFilter(watched, event);
    event->accept();
    core::errors::guard([&] {
        // Refreshing first makes the enabled state match the present focus, so a disabled
        // command's key does nothing.
        refresh();
        if (command->isEnabled())
            command->trigger();
    });
    return true;
}

QMenu *Menu::addNamedMenu(const QString &name, const QString &caption)
{
    // The name goes on both the menu and its action, so item() finds a menu by name as well.
    QMenu *m = addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    connect(m, &QMenu::aboutToShow, this, [this] { core::errors::guard([this] { refresh(); }); });
    return m;
}

QAction *Menu::addItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut,
                       bool autoEnable, QAction::MenuRole role)
{
    QAction *a = nullptr;
    // A "-" caption makes a separator, which still gets the name and auto flag so refresh treats
    // it like any item.
    if (caption == QLatin1String("-")) {
        a = menu->addSeparator();
    } else {
        a = menu->addAction(caption);
        a->setShortcut(shortcut);
        // Application-wide: the commands work from any window of the program.
        a->setShortcutContext(Qt::ApplicationShortcut);
        a->setMenuRole(role);
    }
    a->setObjectName(name);
    a->setProperty(kAutoProperty, autoEnable);
    return a;
}

void Menu::Untitled1()
{
    QMenu *m = addNamedMenu(QStringLiteral("UntitledMenu4"), QStringLiteral("ファイル"));
    QAction *open = addItem(m, QStringLiteral("menu_kifuFolderOpen"), QStringLiteral("棋譜フォルダを開く"),
                            QKeySequence(QStringLiteral("Ctrl+O")), true);
    connect(open, &QAction::triggered, this, [this] { Q_EMIT itemChosen(QStringLiteral("menu_kifuFolderOpen")); });
    addItem(m, QStringLiteral("UntitledSeparator"), QStringLiteral("-"), {}, true);
    QAction *quit = addItem(m, QStringLiteral("FileQuit"), QStringLiteral("終了"),
                            QKeySequence(QStringLiteral("Ctrl+Q")), true, QAction::QuitRole);
    connect(quit, &QAction::triggered, this, [this] { Q_EMIT itemChosen(QStringLiteral("FileQuit")); });
}

void Menu::Untitled2()
{
    QMenu *m = addNamedMenu(QStringLiteral("UntitledMenu2"), QStringLiteral("編集"));
    struct Row {
        const char *name;
        const char *caption;
        const char *shortcut;
    };
    // The row with caption "-" becomes the separator; an empty shortcut text gives an empty key
    // sequence, so Clear has no key.
    static const Row rows[] = {
        {"EditUndo", "取り消し", "Ctrl+Z"}, {"UntitledMenu3", "-", ""},          {"EditCut", "カット", "Ctrl+X"},
        {"EditCopy", "コピー", "Ctrl+C"},   {"EditPaste", "ペースト", "Ctrl+V"}, {"EditClear", "クリア", ""},
    };
    for (const Row &r : rows) {
        const QString name = QString::fromLatin1(r.name);
        // Captions are decoded as UTF-8 because they are Japanese literals; names and keys are
        // plain ASCII.
        QAction *a = addItem(m, name, QString::fromUtf8(r.caption), QKeySequence(QString::fromLatin1(r.shortcut)),
                             false);
        if (!a->isSeparator()) {
            // The focused field performs these; its own key handling comes first.
            a->setShortcutContext(Qt::WindowShortcut);
            // The name is captured by value; the lambda outlives this loop.
            connect(a, &QAction::triggered, this, [this, name] { core::errors::guard([&] { standardEdit(name); }); });
        }
    }
    QAction *all = addItem(m, QStringLiteral("menu_all"), QStringLiteral("全てを選択"),
                           QKeySequence(QStringLiteral("Ctrl+A")), false);
    all->setShortcutContext(Qt::WindowShortcut);
    connect(all, &QAction::triggered, this, [this] { core::errors::guard([this] { selectAll(); }); });
}

void Menu::Untitled3()
{
    QMenu *m = addNamedMenu(QStringLiteral("UntitledMenu1"), QStringLiteral("カスタム"));
    QAction *edit = addItem(m, QStringLiteral("menu_EditBoard"), QStringLiteral("オリジナル盤面作成"),
                            QKeySequence(QStringLiteral("Ctrl+E")), false);
    connect(edit, &QAction::triggered, this, [this] { Q_EMIT itemChosen(QStringLiteral("menu_EditBoard")); });
    QAction *pref = addItem(m, QStringLiteral("menuPref"), QStringLiteral("環境設定..."),
                            QKeySequence(QStringLiteral("Ctrl+,")), false, QAction::PreferencesRole);
    connect(pref, &QAction::triggered, this, [this] { Q_EMIT itemChosen(QStringLiteral("menuPref")); });
}

void Menu::Untitled4()
{
    QMenu *m = addNamedMenu(QStringLiteral("UntitledMenu0"), QStringLiteral("エクストラ"));
    QAction *web = addItem(m, QStringLiteral("menu_WEB"), QStringLiteral("Harnwick WEBサイトへ..."), {}, true);
    connect(web, &QAction::triggered, this, [this] { Q_EMIT itemChosen(QStringLiteral("menu_WEB")); });
    QAction *about = addItem(m, QStringLiteral("menu_Apple"), QStringLiteral("Quelvar Online について..."), {}, false,
                             QAction::AboutRole);
    connect(about, &QAction::triggered, this, [this] { Q_EMIT itemChosen(QStringLiteral("menu_Apple")); });
}

QAction *Menu::item(const QString &name) const
{
    // The search reaches into the menus; the first action whose name matches is returned, so item
    // names need to be unique.
    const QList<QAction *> actions = findChildren<QAction *>(name);
    for (QAction *a : actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

QMenu *Menu::menuNamed(const QString &name) const { return findChild<QMenu *>(name); }

// A null item, or one without the property, counts as not auto.
bool Menu::isAuto(const QAction *item) { return item && item->property(kAutoProperty).toBool(); }

void Menu::refresh()
{
    for (QMenu *m : findChildren<QMenu *>()) {
        for (QAction *a : m->actions())
            a->setEnabled(isAuto(a));
    }
    QWidget *focus = QApplication::focusWidget();
    const EditState s = editState(focus);
    const bool states[] = {s.undo, s.cut, s.copy, s.paste, s.clear};
    // Pairs by index: the fourth name, EditPaste, takes states[3], which is s.paste.
    for (int i = 0; i < standardEditItems().size(); ++i)
        if (QAction *a = item(standardEditItems()[i]))
            a->setEnabled(states[i]);
    // With no focus widget the cast gives null and only the defaults above apply.
    if (auto *client = dynamic_cast<MenuItemsClient *>(focus))
        client->enableMenuItems(*this);
    if (auto *field = qobject_cast<controls::allEditfield *>(focus)) {
        field->Event_EnableMenuItems(item(QStringLiteral("menu_all")));
        // Typing can empty or fill the field while it keeps the focus.
        connect(field, &controls::allEditfield::menuStateChanged, this, &Menu::refresh, Qt::UniqueConnection);
    }
    // Raised last, so listeners can turn on items the defaults above left off.
    Q_EMIT refreshing();
}

void Menu::standardEdit(const QString &name)
{
    QWidget *w = QApplication::focusWidget();
    // Acts on whatever has the focus when triggered; any other widget, or none, is left alone.
    if (auto *le = qobject_cast<QLineEdit *>(w)) {
        if (name == QLatin1String("EditUndo"))
            le->undo();
        else if (name == QLatin1String("EditCut"))
            le->cut();
        else if (name == QLatin1String("EditCopy"))
            le->copy();
        else if (name == QLatin1String("EditPaste"))
            le->paste();
        else if (name == QLatin1String("EditClear"))
            le->del();
    } else if (auto *te = qobject_cast<QTextEdit *>(w)) {
        // Rich and plain text edits clear by removing the cursor's selection; a line edit uses
        // del().
        if (name == QLatin1String("EditUndo"))
            te->undo();
        else if (name == QLatin1String("EditCut"))
            te->cut();
        else if (name == QLatin1String("EditCopy"))
            te->copy();
        else if (name == QLatin1String("EditPaste"))
            te->paste();
        else if (name == QLatin1String("EditClear"))
            te->textCursor().removeSelectedText();
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(w)) {
        if (name == QLatin1String("EditUndo"))
            pe->undo();
        else if (name == QLatin1String("EditCut"))
            pe->cut();
        else if (name == QLatin1String("EditCopy"))
            pe->copy();
        else if (name == QLatin1String("EditPaste"))
            pe->paste();
        else if (name == QLatin1String("EditClear"))
            pe->textCursor().removeSelectedText();
    }
}

void Menu::selectAll()
{
    QWidget *focus = QApplication::focusWidget();
    // A MenuItemsClient is asked first; an allEditfield is used only when the focused widget is
    // not one.
    if (auto *client = dynamic_cast<MenuItemsClient *>(focus))
        client->menuItemAction(QStringLiteral("menu_all"));
    else if (auto *field = qobject_cast<controls::allEditfield *>(focus))
        field->_menu_all_Action();
}

namespace {
// Goes through instance(), so asking for any item builds the bar if it does not exist yet.
QAction *lookUp(const char *name) { return Menu::instance()->item(QString::fromLatin1(name)); }
} // namespace

QAction *menu_Apple() { return lookUp("menu_Apple"); }
QAction *menu_WEB() { return lookUp("menu_WEB"); }
QAction *menuPref() { return lookUp("menuPref"); }
QAction *menu_EditBoard() { return lookUp("menu_EditBoard"); }
QAction *menu_all() { return lookUp("menu_all"); }
QAction *menu_kifuFolderOpen() { return lookUp("menu_kifuFolderOpen"); }

} // namespace app
