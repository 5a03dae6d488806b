// The editor on the real main window: a shape painted with the mouse and
// applied becomes a board of the lounge's board choice, a room opened on it
// is played to the end against another client on the scripted lounge, the
// shape reaches the lounge as a special board, and the custom boards go
// through the custom-boards file and back, written at each apply.

#include "app/app.h"
#include "app/editorwiring.h"
#include "app/shellhost.h"
#include "core/same_items.h"
#include "editor/editwindow.h"
#include "game/boardshape.h"
#include "game/reversi.h"
#include "game/reversicanvas.h"
#include "records/data_files.h"
#include "support/peer_window_fixture.h"
#include "support/test_files.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

using matchtest::MatchClient;
using testing_support::readFile;
using testing_support::waitFor;
using testing_support::writeFile;

namespace {

void mouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// Paints cells with the chosen tool: one press and a drag through them.
void paint(editor::EditWindow &e, int tool, const std::vector<int> &cells)
{
    e.PopupMenu2()->setCurrentIndex(tool);
    auto at = [](int c) { return QPoint(34 * (c % 10) + 16, 34 * (c / 10) + 16); };
    mouse(e.Canvas2(), QEvent::MouseButtonPress, at(cells.front()), Qt::LeftButton, Qt::LeftButton);
    for (int c : cells)
        mouse(e.Canvas2(), QEvent::MouseMove, at(c), Qt::NoButton, Qt::LeftButton);
    mouse(e.Canvas2(), QEvent::MouseButtonRelease, at(cells.back()), Qt::LeftButton, Qt::NoButton);
}

// A 4x4 board in the middle of the grid with the usual four discs.
QString paintMiniBoard(editor::EditWindow &e)
{
    e.PushButton3()->click();
    for (int r = 3; r <= 6; ++r)
        paint(e, 1, {r * 10 + 3, r * 10 + 4, r * 10 + 5, r * 10 + 6});
    paint(e, 2, {44, 55});
    paint(e, 3, {45, 54});
    return editor::writeShape(e.cellStates());
}

class EditorLoungeTest : public testing_support::PeerWindowTest {
protected:
    void TearDown() override
    {
        for (QPointer<editor::EditWindow> &e : editors)
            delete e.data();
        PeerWindowTest::TearDown();
    }
    editor::EditWindow &editor()
    {
        auto *e = new editor::EditWindow(app::makeEditorHost());
        e->show();
        editors.append(e);
        return *e;
    }
    static bool running(mainwindow::MainWindow &w) { return w.p_Reversi && w.p_Reversi->p_StartCheck; }
    static bool toMove(mainwindow::MainWindow &w)
    {
        return running(w) && !w.reversiCanvas1(0)->AitenobanCheck && !w.reversiCanvas1(0)->WaitCheck;
    }
    void playOut(mainwindow::MainWindow &w)
    {
        auto synced = [&] { return core::sameItems(w.p_Reversi->p_Record, peer.record); };
        for (int i = 0; i < 100 && (running(w) || peer.running); ++i) {
            ASSERT_TRUE(waitFor([&] {
                return synced() && (peer.ownTurn() || toMove(w) || (!running(w) && !peer.running));
            })) << "move "
                << i;
            if (peer.ownTurn())
                ASSERT_TRUE(peer.click(peer.firstLegal()));
            else if (toMove(w))
                w.reversiCanvas1(peer.firstLegal())->Event_MouseDown(1, 1);
        }
        ASSERT_TRUE(waitFor([&] { return !running(w) && !peer.running && synced(); }));
    }

    QList<QPointer<editor::EditWindow>> editors;
};

} // namespace

TEST_F(EditorLoungeTest, ARoomOnAPaintedShapeIsPlayedToTheEnd)
{
    mainwindow::MainWindow &w = loggedIn();
    editor::EditWindow &e = editor();
    const QString shape = paintMiniBoard(e);
    e.EditField1()->setText(QStringLiteral("mini4"));
    e.PushButton4()->click();
    ASSERT_EQ(e.rows().size(), 1);

    // The shape goes to the lounge as a special board, in the exact bytes.
    e.ListBox1()->setCurrentItem(e.ListBox1()->topLevelItem(0));
    e.PushButton8()->click();
    ASSERT_TRUE(waitFor(
        [&] { return lounge.data().contains(mwtest::Lounge::expected(QStringLiteral("SPC\x02mini4\x04") + shape)); }));

    e.PushButton6()->click();
    EXPECT_EQ(w.p_Reversi->p_OriginalBoard->value(QStringLiteral("mini4")), shape);
    const int row = w.PopupMenu1()->findText(QStringLiteral("mini4"));
    ASSERT_GT(row, 50);
    w.PopupMenu1()->setListIndex(row);
    w.BevelButton1()->setValue(true);
    w.BevelButton1_Action();
    ASSERT_EQ(w.session().p_GamePlayCheck, 1);
    EXPECT_EQ(w.session().p_SelectGame, 51);

    // Another editor applying a longer list leaves the open room on its board.
    editor::EditWindow &other = editor();
    other.EditField1()->setText(QStringLiteral("another"));
    other.PushButton4()->click();
    other.PushButton6()->click();
    EXPECT_EQ(w.PopupMenu1()->currentText(), QStringLiteral("mini4"));
    EXPECT_EQ(w.session().p_SelectGame, 51);
    EXPECT_EQ(w.session().p_GamePlayCheck, 1);

    ASSERT_TRUE(waitFor([&] { return peer.roomOf(w.session().p_JibunID) >= 0; }));
    peer.challenge(peer.rooms().rows[peer.roomOf(w.session().p_JibunID)]);
    ASSERT_TRUE(waitFor([&] { return w.session().p_GamePlayCheck == 2 && running(w) && peer.running; }));
    EXPECT_EQ(w.p_Reversi->p_BattleBoard, shape);
    EXPECT_EQ(peer.battleBoardShape, shape);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(w.reversiCanvas1(i)->UseCheck, i / 10 >= 3 && i / 10 <= 6 && i % 10 >= 3 && i % 10 <= 6) << i;
    playOut(w);
    EXPECT_EQ(w.p_Reversi->MP_ColorCount(1), peer.discs(1));
    EXPECT_EQ(w.p_Reversi->MP_ColorCount(2), peer.discs(2));
    EXPECT_LE(w.p_Reversi->MP_ColorCount(1) + w.p_Reversi->MP_ColorCount(2), 16);
    EXPECT_EQ(peer.results.size(), 1);
}

TEST_F(EditorLoungeTest, TheCustomBoardsGoThroughTheFileAndBackIntoAnEditor)
{
    mainwindow::MainWindow &w = open();
    editor::EditWindow &e = editor();
    const QString shape = paintMiniBoard(e);
    for (const QString &name : {QStringLiteral("ミニ盤"), QStringLiteral("zeta"), QStringLiteral("Alpha")}) {
        e.EditField1()->setText(name);
        e.PushButton4()->click();
    }
    e.PushButton6()->click();

    records::DataFiles files;
    ASSERT_TRUE(files.MP_OriginalBoardWrite(w.p_Reversi->p_OriginalBoard));
    const game::reversi::BoardDictionary written = *w.p_Reversi->p_OriginalBoard;
    w.p_Reversi->p_OriginalBoard->clear();
    files.MP_OriginalBoardRead(w.p_Reversi->p_OriginalBoard);
    EXPECT_EQ(*w.p_Reversi->p_OriginalBoard, written);
    w.p_Reversi->MP_CreateReversiGameListMenu();

    editor::EditWindow &again = editor();
    ASSERT_EQ(again.rows().size(), 3);
    for (const editor::EditWindow::Row &r : again.rows())
        EXPECT_EQ(r.shape, shape) << r.name.toStdString();
    again.ListBox1()->setCurrentItem(again.ListBox1()->topLevelItem(0));
    EXPECT_EQ(editor::writeShape(again.cellStates()), shape);
}

// The editor outlives the main window: its "設定" opens a new main window
// through the production host, the board goes into that window's board
// choice, and that window's close puts it in the custom-boards file.
TEST_F(EditorLoungeTest, SetAfterTheMainWindowClosedKeepsTheBoards)
{
    app::App application;
    app::wireMainWindow(application);
    QPointer<mainwindow::MainWindow> first = &open();
    editor::EditWindow &e = editor();
    const QString shape = paintMiniBoard(e);
    e.EditField1()->setText(QStringLiteral("ミニ盤"));
    e.PushButton4()->click();

    ASSERT_TRUE(first->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(first.isNull());
    ASSERT_EQ(mainwindow::MainWindow::existing(), nullptr);

    e.PushButton6()->click();
    for (const auto &s : fakes.presenter->shown)
        EXPECT_NE(s.box.message, QStringLiteral("盤面を保存できませんでした"));
    mainwindow::MainWindow *second = mainwindow::MainWindow::existing();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    QStringList rows;
    for (int i = 0; i < second->PopupMenu1()->count(); ++i)
        rows << second->PopupMenu1()->itemText(i);
    EXPECT_TRUE(rows.contains(QStringLiteral("ミニ盤")));
    EXPECT_EQ(second->p_Reversi->p_OriginalBoard->value(QStringLiteral("ミニ盤")), shape);

    ASSERT_TRUE(second->close());
    records::DataFiles files;
    game::reversi::BoardDictionary saved;
    files.MP_OriginalBoardRead(&saved);
    EXPECT_EQ(saved.value(QStringLiteral("ミニ盤")), shape);
}

// An applied list is in the custom-boards file the moment it is applied,
// whole, with the main window still open: a crash or a kill after it loses
// nothing. Emptying the list by delete and apply empties the file as well.
TEST_F(EditorLoungeTest, ApplyWritesTheCustomBoardsFileAtOnce)
{
    app::App application;
    app::wireMainWindow(application);
    mainwindow::MainWindow &w = open();
    const QString path = records::DataFiles::boardsFilePath();
    editor::EditWindow &e = editor();
    const QString shape = paintMiniBoard(e);
    for (const QString &name : {QStringLiteral("ミニ盤"), QStringLiteral("zeta")}) {
        e.EditField1()->setText(name);
        e.PushButton4()->click();
    }
    EXPECT_FALSE(QFileInfo::exists(path)); // saving a row in the list writes nothing yet
    e.PushButton6()->click();

    ASSERT_TRUE(w.isVisible());
    const QByteArray saved = QStringLiteral("zeta\t%1\nミニ盤\t%1\n").arg(shape).toUtf8();
    EXPECT_EQ(readFile(path), saved);
    EXPECT_TRUE(fakes.presenter->shown.empty());

    editor::EditWindow &again = editor();
    for (int left = 2; left > 0; --left) {
        again.ListBox1()->setCurrentItem(again.ListBox1()->topLevelItem(0));
        again.PushButton5()->click();
    }
    EXPECT_EQ(readFile(path), saved); // a delete alone waits for the apply
    again.PushButton6()->click();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(readFile(path), QByteArray());
    EXPECT_TRUE(w.isVisible());
}

// A custom-boards file that could not be read whole at the start is never
// replaced by this run's list: not at apply, not at the close.
TEST_F(EditorLoungeTest, ApplyLeavesAFileThatCouldNotBeReadAlone)
{
    app::App application;
    app::wireMainWindow(application);
    const QString path = records::DataFiles::boardsFilePath();
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should be: the read fails
    QPointer<mainwindow::MainWindow> w = &open();
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    EXPECT_EQ(fakes.presenter->shown[0].box.message, QStringLiteral("ERROR App Open"));

    // The file is back, with boards this run never saw.
    ASSERT_TRUE(QDir(path).removeRecursively());
    const QByteArray kept("other\t1,\n");
    writeFile(path, kept);
    editor::EditWindow &e = editor();
    paintMiniBoard(e);
    e.EditField1()->setText(QStringLiteral("ミニ盤"));
    e.PushButton4()->click();
    e.PushButton6()->click();
    EXPECT_TRUE(w->p_Reversi->p_OriginalBoard->contains(QStringLiteral("ミニ盤")));
    EXPECT_EQ(readFile(path), kept);

    ASSERT_TRUE(w->close());
    EXPECT_EQ(readFile(path), kept);
    EXPECT_EQ(fakes.presenter->shown.size(), 1u); // refusing is not a write error
}
