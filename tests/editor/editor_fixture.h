#pragma once
// An editor window over a real game model (the board tests' small host) and
// a fake of the rest of the program: the lounge connection and the ranking
// connection record what they are handed, and the ranking connection answers
// a registration as told. Mouse input goes to the overlay as
// real mouse events.

#include "core/errors.h"
#include "core/global.h"
#include "core/resources.h"
#include "editor/editorhost.h"
#include "editor/editwindow.h"
#include "game/boardshape.h"
#include "game/testhost.h"
#include "support/fakes.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace editortest {

class FakeEditorHost : public editor::EditorHost {
public:
    explicit FakeEditorHost(gametest::TestHost &game) : game_(game) {}
    game::reversi *gameModel() override { return modelGone ? nullptr : game_.model.get(); }
    QStringList boardChoiceRows() override { return game_.boardChoice; }
    bool loungeConnected() override { return connected; }
    void sendData(const QString &text) override { sent << text; }
    bool computerMode() override { return computer; }
    void customBoardsChanged() override { ++boardsStored; }
    Registration registerBoard(const QString &name, const QString &shape) override
    {
        registrations << Board{name, shape};
        return registration;
    }

    struct Board {
        QString name, shape;
    };
    bool modelGone = false, connected = true, computer = false;
    int boardsStored = 0; // times the host was told to store the custom boards
    Registration registration = Registration::Started;
    QStringList sent;
    QList<Board> registrations;

private:
    gametest::TestHost &game_;
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::resources::resetForTesting();
        host = std::make_shared<FakeEditorHost>(game);
        game.model->MP_CreateReversiGameListMenu();
    }
    void TearDown() override
    {
        for (QPointer<editor::EditWindow> &w : windows)
            delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core::myGlobal::releaseAll();
        core::resources::resetForTesting();
    }

    editor::EditWindow &open()
    {
        auto *w = new editor::EditWindow(host);
        w->show();
        windows.append(w);
        return *w;
    }
    static bool closed(const QPointer<editor::EditWindow> &w)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    }

    // Mouse on the overlay, in its own coordinates.
    static void press(editor::EditWindow &w, int x, int y, Qt::KeyboardModifiers keys = {})
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), w.Canvas2()->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                      Qt::LeftButton, keys);
        QApplication::sendEvent(w.Canvas2(), &e);
    }
    static void drag(editor::EditWindow &w, int x, int y, Qt::KeyboardModifiers keys = {})
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w.Canvas2()->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                      Qt::LeftButton, keys);
        QApplication::sendEvent(w.Canvas2(), &e);
    }
    static void release(editor::EditWindow &w, int x, int y)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(x, y), w.Canvas2()->mapToGlobal(QPointF(x, y)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.Canvas2(), &e);
    }
    // Centre of a cell in the overlay's coordinates.
    static QPoint centre(int cell) { return QPoint(34 * (cell % 10) + 16, 34 * (cell / 10) + 16); }
    // Presses on one cell and drags over the others, in order, then lets go.
    static void stroke(editor::EditWindow &w, const std::vector<int> &cells, Qt::KeyboardModifiers keys = {})
    {
        press(w, centre(cells.front()).x(), centre(cells.front()).y(), keys);
        for (int c : cells)
            drag(w, centre(c).x(), centre(c).y(), keys);
        release(w, centre(cells.back()).x(), centre(cells.back()).y());
    }

    static void save(editor::EditWindow &w, const QString &name)
    {
        w.EditField1()->setText(name);
        w.PushButton4()->click();
    }
    static void select(editor::EditWindow &w, int row)
    {
        w.ListBox1()->setCurrentItem(row < 0 ? nullptr : w.ListBox1()->topLevelItem(row));
    }
    static QStringList names(const editor::EditWindow &w)
    {
        QStringList out;
        for (const editor::EditWindow::Row &r : w.rows())
            out << r.name;
        return out;
    }
    // The deferred message waiting to be shown, or "" when none is.
    static QString deferred()
    {
        core::myGlobal::MsgPrintClass *t = core::myGlobal::g_MsgTimer();
        return t && t->isActive() ? t->MsgText : QString();
    }
    static void clearDeferred()
    {
        if (core::myGlobal::MsgPrintClass *t = core::myGlobal::g_MsgTimer())
            t->stop();
    }
    void chooseFromPopup(editor::EditWindow &w, const QString &text)
    {
        const int i = w.PopupMenu1()->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        w.PopupMenu1()->setCurrentIndex(i);
    }

    gametest::TestHost game;
    // The board host's fakes are the ones installed.
    testing_support::FakeServices &fakes = game.services;
    std::shared_ptr<FakeEditorHost> host;
    QList<QPointer<editor::EditWindow>> windows;
};

} // namespace editortest
