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
    reversi *gameModel() override { return window()->p_Reversi.get(); }
    QStringList boardChoiceRows() override
    {
        QStringList rows;
        if (MainWindow *w = window(); w->PopupMenu1())
            for (int i = 0; i < w->PopupMenu1()->count(); ++i)
                rows << w->PopupMenu1()->itemText(i);
        return rows;
    }
    bool loungeConnected() override { return window()->loungeConnected(); }
    void sendData(const QString &text) override { window()->sendDataMessage(text); }
    bool computerMode() override { return window()->session().p_CPUCheck; }
    // A request still connecting counts as busy too: a second request would
    // reset it half-way.
    bool rankingBusy() override
    {
        MainWindow *w = window();
        return w->LankingSocket1() && w->LankingSocket1()->isBusy();
    }
    // The record is the board's name, EOT, its shape (as the editor builds
    // it for both buttons); the ranking connection frames the request.
    void startBoardRegistration(const QString &record) override
    {
        const qsizetype eot = record.indexOf(QChar(4));
        if (eot < 0)
            return;
        window()->startBoardRegistration(record.left(eot), record.mid(eot + 1));
    }

private:
    // Every use goes through the accessor: with the main window closed while
    // an editor stays open, the next use opens a new one (reading the custom
    // boards and results again), so applying still has a game model to take
    // the boards and a window whose close saves them.
    static MainWindow *window() { return &MainWindow::instance(); }
};

} // namespace

std::shared_ptr<editor::EditorHost> makeEditorHost() { return std::make_shared<MainWindowEditorHost>(); }

void wireEditor(App &application)
{
    application.setEditorFactory([] { return new EditWindow(makeEditorHost()); });
}

} // namespace app
