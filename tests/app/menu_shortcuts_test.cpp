// Every menu shortcut from every window of the program, whatever has the
// focus. Each focus target gets key bindings that claim every Control key
// for itself, as a desktop's Emacs-style line editing claims Ctrl+E for "end
// of line": the menu's commands must still reach the menu, and a text field
// keeps its own editing keys (select all, cut, copy, paste, undo). The keys
// come as a real keyboard sends them.

#include "app/aboutwindow.h"
#include "app/app.h"
#include "app/editorwiring.h"
#include "app/menubar.h"
#include "app/shellhost.h"
#include "core/shellhost.h"
#include "editor/editwindow.h"
#include "mainwindow/window_fixture.h"
#include "match/gameendwindow.h"
#include "settings/prefwindow.h"
#include "support/real_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

using mwtest::waitFor;

namespace {

// Claims every Control key before the widget sees it, and records the ones
// that then came to it as key presses.
class GreedyBindings : public QObject {
public:
    QList<QKeySequence> reached;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(e);
        if (!(key->modifiers() & Qt::ControlModifier))
            return false;
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        reached << QKeySequence(key->keyCombination());
        return false;
    }
};

bool isTextField(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w);
}

// The text fields of a window that can take the focus, and one control
// that is no text field (or the window itself when it has none).
QList<QWidget *> focusTargets(QWidget *window)
{
    QList<QWidget *> out;
    QWidget *other = nullptr;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isHidden() && !qobject_cast<QStackedWidget *>(w->parentWidget()))
            continue; // hidden for good, as the scratch area is
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        if (isTextField(w))
            out << w;
        else if (!other && qobject_cast<QAbstractButton *>(w))
            other = w;
    }
    out << (other ? other : window);
    return out;
}

QString name(const QWidget *w)
{
    return w->window()->objectName() + QLatin1Char('.') + w->objectName() + QLatin1Char('(') +
           QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(')');
}

// As a real keyboard sends it: under X11 Ctrl+C comes with the text "\x03",
// which a field that reads the text as a key of its own would misread.
void press(QWidget *target, const QKeySequence &keys)
{
    const QKeyCombination k = keys[0];
    testing_support::realKeyClick(target, k.key(), k.keyboardModifiers());
}

QString text(const QWidget *w)
{
    if (auto *le = qobject_cast<const QLineEdit *>(w))
        return le->text();
    if (auto *te = qobject_cast<const QTextEdit *>(w))
        return te->toPlainText();
    return qobject_cast<const QPlainTextEdit *>(w)->toPlainText();
}

void setText(QWidget *w, const QString &t)
{
    if (auto *le = qobject_cast<QLineEdit *>(w)) {
        le->setText(t);
        le->end(false);
    } else if (auto *te = qobject_cast<QTextEdit *>(w)) {
        te->setPlainText(t);
        te->moveCursor(QTextCursor::End);
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(w)) {
        pe->setPlainText(t);
        pe->moveCursor(QTextCursor::End);
    }
}

QString selected(const QWidget *w)
{
    if (auto *le = qobject_cast<const QLineEdit *>(w))
        return le->selectedText();
    if (auto *te = qobject_cast<const QTextEdit *>(w))
        return te->textCursor().selectedText();
    return qobject_cast<const QPlainTextEdit *>(w)->textCursor().selectedText();
}

bool readOnly(const QWidget *w)
{
    if (auto *le = qobject_cast<const QLineEdit *>(w))
        return le->isReadOnly();
    if (auto *te = qobject_cast<const QTextEdit *>(w))
        return te->isReadOnly();
    return qobject_cast<const QPlainTextEdit *>(w)->isReadOnly();
}

// Masked fields never hand their text to the clipboard.
bool masked(const QWidget *w)
{
    auto *le = qobject_cast<const QLineEdit *>(w);
    return le && le->echoMode() != QLineEdit::Normal;
}

class MenuShortcuts : public mwtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        previousHost = core::setHost(core::makeProductionHost());
        mainwindow::MainWindow::appLinks().menuBar = [] { return app::Menu::instance(); };
        menu = app::Menu::instance();
        // The application's own enabling, without its commands: a chosen item
        // is only recorded here.
        QObject::connect(menu, &app::Menu::refreshing, &application, &app::App::Event_EnableMenuItems);
        QObject::connect(menu, &app::Menu::itemChosen, menu, [this](const QString &item) { chosen << item; });
        // The Edit menu's keys belong to the focused field; every other
        // item with a key is a command.
        for (QMenu *m : menu->findChildren<QMenu *>())
            for (QAction *a : m->actions())
                if (!a->shortcut().isEmpty())
                    (m->objectName() == QLatin1String("UntitledMenu2") ? editing : commands) << a;
    }
    void TearDown() override
    {
        delete editor.data();
        if (app::applemenu *about = app::applemenu::existing())
            delete about;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowTest::TearDown();
        delete app::Menu::existing();
        core::setHost(previousHost);
    }
    // Shows the target's page, makes its window the active one and gives it
    // the focus. A field that is off until a log-in or a match is switched on.
    static void reach(QWidget *target)
    {
        for (QWidget *w = target; w->parentWidget(); w = w->parentWidget())
            if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
                stack->setCurrentWidget(w);
        target->setEnabled(true);
        QWidget *top = target->window();
        top->show();
        top->raise();
        QApplication::setActiveWindow(top);
        if (target->focusPolicy() != Qt::NoFocus && target != top) {
            target->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == target; })) << name(target).toStdString();
        } else {
            ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == top; })) << name(target).toStdString();
        }
    }

    // Every command's shortcut chooses its item once, and no key of it
    // reaches the target; the target's text stays as it was.
    void commandsFrom(QWidget *target)
    {
        SCOPED_TRACE(name(target).toStdString());
        reach(target);
        GreedyBindings bindings;
        target->installEventFilter(&bindings);
        const bool field = isTextField(target);
        if (field)
            setText(target, QStringLiteral("123"));
        for (QAction *a : commands) {
            SCOPED_TRACE(a->objectName().toStdString());
            chosen.clear();
            press(target, a->shortcut());
            EXPECT_EQ(chosen, QStringList{a->objectName()});
            EXPECT_FALSE(bindings.reached.contains(a->shortcut()));
            if (field) {
                EXPECT_EQ(text(target), QStringLiteral("123"));
            }
        }
        target->removeEventFilter(&bindings);
    }

    // A text field does its own editing on the editing items' keys.
    void editingIn(QWidget *target)
    {
        SCOPED_TRACE(name(target).toStdString());
        ASSERT_EQ(editing.size(), 5);
        reach(target);
        GreedyBindings bindings;
        target->installEventFilter(&bindings);
        QClipboard *clip = QGuiApplication::clipboard();
        chosen.clear();
        auto key = [&](const char *item) {
            for (QAction *a : editing)
                if (a->objectName() == QLatin1String(item))
                    return a->shortcut();
            ADD_FAILURE() << item;
            return QKeySequence();
        };

        setText(target, QStringLiteral("123"));
        press(target, key("menu_all"));
        EXPECT_EQ(selected(target), QStringLiteral("123"));
        if (!masked(target)) {
            clip->clear();
            press(target, key("EditCopy"));
            EXPECT_EQ(clip->text(), QStringLiteral("123"));
        }
        if (!readOnly(target)) {
            if (!masked(target)) {
                clip->clear();
                press(target, key("menu_all"));
                press(target, key("EditCut"));
                EXPECT_EQ(text(target), QString());
                EXPECT_EQ(clip->text(), QStringLiteral("123"));
            }
            // Short enough for the four digits of the time-limit field.
            setText(target, QStringLiteral("1"));
            clip->setText(QStringLiteral("23"));
            press(target, key("EditPaste"));
            EXPECT_EQ(text(target), QStringLiteral("123"));
            setText(target, QStringLiteral("123"));
            QTest::keyClick(target, Qt::Key_4);
            ASSERT_EQ(text(target), QStringLiteral("1234"));
            press(target, key("EditUndo"));
            // Undo in a masked field clears it rather than show a step.
            EXPECT_EQ(text(target), masked(target) ? QString() : QStringLiteral("123"));
        }
        EXPECT_TRUE(chosen.isEmpty()) << chosen.join(u' ').toStdString();
        target->removeEventFilter(&bindings);
        setText(target, QString());
    }

    void everyShortcutIn(QWidget *window)
    {
        const QList<QWidget *> targets = focusTargets(window);
        for (QWidget *t : targets) {
            commandsFrom(t);
            if (isTextField(t))
                editingIn(t);
        }
    }

    app::App application;
    std::shared_ptr<core::ShellHost> previousHost;
    app::Menu *menu = nullptr;
    QList<QAction *> commands, editing;
    QStringList chosen;
    QPointer<editor::EditWindow> editor;
};

TEST_F(MenuShortcuts, EveryShortcutWorksFromEveryWindowWhateverHasTheFocus)
{
    // The four commands with keys, and the five editing keys a field keeps.
    QStringList names;
    for (QAction *a : commands)
        names << a->objectName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("menu_kifuFolderOpen"), QStringLiteral("FileQuit"),
                                  QStringLiteral("menu_EditBoard"), QStringLiteral("menuPref")}));
    names.clear();
    for (QAction *a : editing)
        names << a->objectName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("EditUndo"), QStringLiteral("EditCut"), QStringLiteral("EditCopy"),
                                  QStringLiteral("EditPaste"), QStringLiteral("menu_all")}));

    // The start-up screen, before the main window and its menu bar exist.
    app::applemenu *about = app::applemenu::instance();
    about->setObjectName(QStringLiteral("applemenu"));
    ASSERT_EQ(mainwindow::MainWindow::existing(), nullptr);
    commandsFrom(about);

    mainwindow::MainWindow &w = open();
    w.setObjectName(QStringLiteral("MainWindow"));
    ASSERT_EQ(w.menuBar(), menu);
    w.show();
    // Logged in, as after start-up: the game chat input takes keys only then.
    mwtest::Lounge lounge;
    ASSERT_TRUE(lounge.login(w));
    const QList<QWidget *> mainTargets = focusTargets(&w);
    // The two chat inputs, the two chat logs and the six fields of the
    // registration and recovery pages at the least.
    int fields = 0;
    for (QWidget *t : mainTargets)
        fields += isTextField(t) ? 1 : 0;
    EXPECT_GE(fields, 10);
    everyShortcutIn(&w);

    editor = new editor::EditWindow(app::makeEditorHost());
    editor->setObjectName(QStringLiteral("EditWindow"));
    editor->show();
    everyShortcutIn(editor);

    commandsFrom(about);

    // The sheets lie over the main window and keep its menu bar from its
    // own shortcuts; the commands still come through.
    settings::PrefWindow *pref = settings::PrefWindow::instance(&w);
    pref->setObjectName(QStringLiteral("PrefWindow"));
    pref->showSheet();
    everyShortcutIn(pref);
    pref->close();

    match::GameEndWindow::showSheet(&w, w.matchFlow());
    match::GameEndWindow *end = match::GameEndWindow::existing();
    ASSERT_NE(end, nullptr);
    end->setObjectName(QStringLiteral("GameEndWindow"));
    everyShortcutIn(end);
    end->close();
}

} // namespace
