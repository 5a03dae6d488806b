#include "app/editorwiring.h"

#include "app/app.h"
#include "editor/editorhost.h"
#include "editor/editwindow.h"
#include "game/reversi.h"
#include "mainwindow/mainwindow.h"
#include "net/lanking_socket.h"

namespace app {

namespace {

class MainWindowEditorHost final : public editor::EditorHost {
public:
    game::reversi *gameModel() override { return window()->p_Reversi.get(); }
    QStringList boardChoiceRows() override
    {
        QStringList rows;
        if (mainwindow::MainWindow *w = window(); w->PopupMenu1())
            for (int i = 0; i < w->PopupMenu1()->count(); ++i)
                rows << w->PopupMenu1()->itemText(i);
        return rows;
    }
    bool loungeConnected() override { return window()->loungeConnected(); }
    void sendData(const QString &text) override { window()->sendDataMessage(text); }
    bool computerMode() override { return window()->session().p_CPUCheck; }
    void customBoardsChanged() override { window()->saveCustomBoards(); }
    // A request still connecting counts as busy too: a second request would
    // reset it half-way. Name and shape go on as they are; the window frames
    // the request.
    Registration registerBoard(const QString &name, const QString &shape) override
    {
        mainwindow::MainWindow *w = window();
        if (w->LankingSocket1() && w->LankingSocket1()->isBusy())
            return Registration::Busy;
        return w->startBoardRegistration(name, shape) ? Registration::Started : Registration::NothingToRegister;
    }

private:
    // Every use goes through the accessor: with the main window closed while
    // an editor stays open, the next use opens a new one (reading the custom
    // boards and results again), so applying still has a game model to take
    // the boards and a window whose close saves them.
    static mainwindow::MainWindow *window() { return &mainwindow::MainWindow::instance(); }
};

} // namespace

std::shared_ptr<editor::EditorHost> makeEditorHost() { return std::make_shared<MainWindowEditorHost>(); }

void wireEditor(App &application)
{
    application.setEditorFactory([] { return new editor::EditWindow(makeEditorHost()); });
}

} // namespace app
