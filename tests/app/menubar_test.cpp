/*
 * Checks the shared application menu against a fixed table and through its commands, with faked
 * desktop, folder and host services standing in for the real ones. The fixture builds the
 * preferences global and installs the menu into an App before each test. On teardown it closes the
 * about and preference windows, runs pending deferred deletions and only then releases the
 * globals. Each test triggers actions looked up by object name, then reads what the fakes
 * recorded, which windows appeared and which App callbacks ran.
 */
#include "app/aboutwindow.h"
#include "app/app.h"
#include "app/menubar.h"
#include "core/global.h"
#include "settings/prefwindow.h"
#include "support/fake_shell_host.h"
#include "support/fakes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::FakeServices;
using testing_support::ScopedFakeHost;

namespace {

class MenuBar : public ::testing::Test {
protected:
    MenuBar()
    {
        core::myGlobal::createPref();
        app.installMenu(app::Menu::instance());
    }
    ~MenuBar() override
    {
        if (app::applemenu *w = app::applemenu::existing())
            w->close();
        if (settings::PrefWindow *p = settings::PrefWindow::existing())
            p->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core::myGlobal::releaseAll();
    }
    // Looks an action up by object name through the menu singleton; the table test asserts the
    // result is non-null before using it, and the other tests rely on the name being present.
    QAction *item(const char *name) { return app::Menu::instance()->item(QString::fromLatin1(name)); }

    // The tests read and set fields of these: the desktop's opened and revealed lists, the
    // documents folder, and the host's play state, window flags and main window.
    FakeServices fakes;
    ScopedFakeHost host;
    app::App app;
};

TEST_F(MenuBar, FourMenusWithTheirItemsAndShortcuts)
{
    app::Menu *menu = app::Menu::instance();
    // A second call gives the same menu, so every test and the App share one object.
    EXPECT_EQ(app::Menu::instance(), menu);
    QStringList captions;
    for (QAction *a : menu->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("ファイル"), QStringLiteral("編集"), QStringLiteral("カスタム"),
                                     QStringLiteral("エクストラ")}));
    // An empty shortcut string builds an empty QKeySequence, so rows such as the separator and the
    // clear item check that no key is bound.
    struct Row {
        const char *menu, *name, *caption, *shortcut;
    };
    const Row rows[] = {
        {"UntitledMenu4", "menu_kifuFolderOpen", "棋譜フォルダを開く", "Ctrl+O"},
        {"UntitledMenu4", "UntitledSeparator", "", ""},
        {"UntitledMenu4", "FileQuit", "終了", "Ctrl+Q"},
        {"UntitledMenu2", "EditUndo", "取り消し", "Ctrl+Z"},
        {"UntitledMenu2", "UntitledMenu3", "", ""},
        {"UntitledMenu2", "EditCut", "カット", "Ctrl+X"},
        {"UntitledMenu2", "EditCopy", "コピー", "Ctrl+C"},
        {"UntitledMenu2", "EditPaste", "ペースト", "Ctrl+V"},
        {"UntitledMenu2", "EditClear", "クリア", ""},
        {"UntitledMenu2", "menu_all", "全てを選択", "Ctrl+A"},
        {"UntitledMenu1", "menu_EditBoard", "オリジナル盤面作成", "Ctrl+E"},
        {"UntitledMenu1", "menuPref", "環境設定...", "Ctrl+,"},
        {"UntitledMenu0", "menu_WEB", "Harnwick WEBサイトへ...", ""},
        {"UntitledMenu0", "menu_Apple", "Quelvar Online について...", ""},
    };
    // Names are grouped per menu in table order; the loop below compares them with each menu's
    // real action list, so order and membership are checked, separator and submenu entries
    // included.
    QMap<QString, QStringList> names;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        QAction *a = item(r.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(r.caption));
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(r.shortcut)));
        names[QString::fromLatin1(r.menu)] << QString::fromLatin1(r.name);
    }
    for (auto it = names.begin(); it != names.end(); ++it) {
        QStringList actual;
        for (QAction *a : menu->menuNamed(it.key())->actions())
            actual << a->objectName();
        EXPECT_EQ(actual, it.value());
    }
    // The free accessors must hand back the very actions the menu holds.
    EXPECT_EQ(app::menu_all(), item("menu_all"));
    EXPECT_EQ(app::menuPref(), item("menuPref"));
}

TEST_F(MenuBar, RefreshEnablesTheApplicationItemsInEveryPlayState)
{
    // Each of the four states is set on the fake host before a refresh, and the application items
    // must stay enabled in each one.
    for (int state : {0, 1, 2, 3}) {
        host->state = state;
        app::Menu::instance()->refresh();
        for (const char *name :
             {"menu_Apple", "menu_EditBoard", "menuPref", "menu_WEB", "menu_kifuFolderOpen", "FileQuit"})
            EXPECT_TRUE(item(name)->isEnabled()) << name << " in state " << state;
    }
}

TEST_F(MenuBar, EditingItemsFollowTheFocusedField)
{
    // With no field focused, a refresh disables every editing item.
    app::Menu::instance()->refresh();
    for (const char *name : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "menu_all"})
        EXPECT_FALSE(item(name)->isEnabled()) << name;

    QWidget window;
    auto *field = new QLineEdit(&window);
    field->setText(QStringLiteral("abc"));
    window.show();
    // The field only gets the focus inside an active window, and the wait covers focus that
    // arrives later through the event loop.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
    field->selectAll();
    app::Menu::instance()->refresh();
    EXPECT_TRUE(item("EditCut")->isEnabled());
    EXPECT_TRUE(item("EditCopy")->isEnabled());
    EXPECT_TRUE(item("EditClear")->isEnabled());
    // A plain field is not a select-all field.
    EXPECT_FALSE(item("menu_all")->isEnabled());
    // Clear removes the selection, which is the whole text here, so the field ends up empty.
    item("EditClear")->trigger();
    EXPECT_TRUE(field->text().isEmpty());
    field->deselect();
    // A read-only field with nothing selected must disable cut and paste after the next refresh.
    field->setReadOnly(true);
    app::Menu::instance()->refresh();
    EXPECT_FALSE(item("EditCut")->isEnabled());
    EXPECT_FALSE(item("EditPaste")->isEnabled());
}

TEST_F(MenuBar, WebAndAboutCommands)
{
    // The web item goes through the fake desktop, which must record exactly one opened address.
    item("menu_WEB")->trigger();
    ASSERT_EQ(fakes.desktop->opened.size(), 1u);
    EXPECT_EQ(fakes.desktop->opened[0], QUrl(QStringLiteral("http://127.0.0.1/")));

    item("menu_Apple")->trigger();
    app::applemenu *about = app::applemenu::existing();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    // Opened from the menu, the about window does not start a version check, and a second trigger
    // reuses the same window.
    EXPECT_FALSE(about->p_OpenCheck);
    item("menu_Apple")->trigger();
    EXPECT_EQ(app::applemenu::existing(), about);
}

TEST_F(MenuBar, AboutItemLeavesTheStartUpScreenAsItIs)
{
    app::applemenu *about = app::applemenu::instance();
    // The start-up screen is in the middle of a check; triggering the about item must leave its
    // flag and status text untouched.
    about->p_OpenCheck = true;
    about->MP_Back(QStringLiteral("最新版をチェックしています"));
    item("menu_Apple")->trigger();
    EXPECT_EQ(app::applemenu::existing(), about);
    EXPECT_TRUE(about->p_OpenCheck);
    EXPECT_EQ(about->statusText(), QStringLiteral("最新版をチェックしています"));
}

TEST_F(MenuBar, GameRecordFolderIsMadeAndRevealed)
{
    item("menu_kifuFolderOpen")->trigger();
    // The record folder lies under the fake documents folder; one trigger creates it and reveals
    // it once.
    const QString folder = fakes.folders->documents() + QStringLiteral("/QuelvarOnline/Kifu");
    EXPECT_TRUE(QDir(folder).exists());
    ASSERT_EQ(fakes.desktop->revealed.size(), 1u);
    EXPECT_EQ(QDir(fakes.desktop->revealed[0]), QDir(folder));
}

TEST_F(MenuBar, EditorItemOpensAnotherEditorEachTime)
{
    std::vector<std::unique_ptr<QWidget>> editors;
    // The vector owns each widget the factory makes, so the editors are destroyed with the test;
    // two triggers must give two distinct widgets, both shown.
    app.setEditorFactory([&] {
        editors.push_back(std::make_unique<QWidget>());
        return editors.back().get();
    });
    item("menu_EditBoard")->trigger();
    item("menu_EditBoard")->trigger();
    ASSERT_EQ(editors.size(), 2u);
    EXPECT_TRUE(editors[0]->isVisible());
    EXPECT_TRUE(editors[1]->isVisible());
}

TEST_F(MenuBar, PreferencesOpenAsASheetOnTheMainWindow)
{
    // With no main window yet, the preferences item makes one through the host and opens the sheet
    // as a window-modal child of it; a second trigger reuses the sheet.
    host->windowExists = false;
    item("menuPref")->trigger();
    EXPECT_EQ(host->windowsMade, 1); // reaching the main window made it
    settings::PrefWindow *pref = settings::PrefWindow::existing();
    ASSERT_NE(pref, nullptr);
    EXPECT_EQ(pref->parentWidget(), host->mainWindow());
    EXPECT_EQ(pref->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(pref->isVisible());
    item("menuPref")->trigger();
    EXPECT_EQ(settings::PrefWindow::existing(), pref);
}

TEST_F(MenuBar, QuitClosesTheWindowsAndEndsTheRun)
{
    std::vector<int> quits;
    // The callback records the exit status instead of ending the test process.
    app.setQuit([&](int c) { quits.push_back(c); });
    QWidget *main = host->mainWindow();
    main->show();
    item("FileQuit")->trigger();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(quits, std::vector<int>{0});
}

TEST_F(MenuBar, QuitStopsWhenTheMainWindowKeepsItselfOpen)
{
    // A main window that refuses to close, as during a running match.
    class Stubborn : public QWidget {
    protected:
        void closeEvent(QCloseEvent *e) override { e->ignore(); }
    };
    // Pointing the host at this widget makes it the main window whose close is refused; the quit
    // then stops, leaving both windows shown and never calling the callback.
    Stubborn main;
    host->external = &main;
    std::vector<int> quits;
    app.setQuit([&](int c) { quits.push_back(c); });
    QWidget other;
    other.show();
    main.show();
    item("FileQuit")->trigger();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(other.isVisible());
    EXPECT_TRUE(quits.empty());
}

} // namespace
