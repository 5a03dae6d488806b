#pragma once
// The one menu bar of the program. The main window shows it as its own menu
// bar; its application commands are application-wide shortcuts, so they also
// work while an editor window has the focus, and no text field's own key
// bindings may take their keys.

#include <QMenuBar>
#include <QPointer>

class QAction;
class QKeyEvent;
class QMenu;
namespace app {

class Menu;

// A text field that enables and carries out menu items itself while it has
// the focus (the Edit menu's select-all item).
class MenuItemsClient {
public:
    virtual ~MenuItemsClient() = default;
    // Called at every menu refresh while the field has the focus.
    virtual void enableMenuItems(Menu &menu) = 0;
    // Returns true when the field carried out the item.
    virtual bool menuItemAction(const QString &itemName) = 0;
};

class Menu : public QMenuBar {
    Q_OBJECT
public:
    // The accessor: builds the bar on first use and returns the same bar
    // afterwards; a bar that went with its window is built anew.
    static Menu *instance();
    // The bar if it has been built, else null.
    static Menu *existing();

    // The command item whose shortcut the key is, or null. The editing
    // items are not among them: a focused text field keeps those keys.
    QAction *commandForKey(const QKeyEvent &key) const;

    // The item (or menu) of that name, or null.
    QAction *item(const QString &name) const;
    QMenu *menuNamed(const QString &name) const;
    // True for the items that every refresh enables by itself.
    static bool isAuto(const QAction *item);

    // A menu refresh: auto items on and every other item off, the standard
    // editing items by the focused text field, then the focused field's own
    // items and the application's (refreshing()).
    void refresh();

Q_SIGNALS:
    // Raised at every refresh after the default states have been set.
    void refreshing();
    // An item of the program's own was chosen (name of the item).
    void itemChosen(const QString &name);

protected:
    // Watches every key of the program for the command shortcuts.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Menu(QWidget *parent = nullptr);
    void Untitled1();
    void Untitled2();
    void Untitled3();
    void Untitled4();
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut,
                     bool autoEnable, QAction::MenuRole role = QAction::NoRole);
    QMenu *addNamedMenu(const QString &name, const QString &caption);
    void standardEdit(const QString &name);
    void selectAll();
};

// Item accessors, looked up by name in the menu bar.
QAction *menu_Apple();
QAction *menu_WEB();
QAction *menuPref();
QAction *menu_EditBoard();
QAction *menu_all();
QAction *menu_kifuFolderOpen();

} // namespace app
