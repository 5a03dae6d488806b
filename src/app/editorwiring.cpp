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
    reversi *gameModel() override { return window() ? window()->p_Reversi.get() : nullptr; }
    QStringList boardChoiceRows() override
    {
        QStringList rows;
        if (MainWindow *w = window(); w && w->PopupMenu1())
            for (int i = 0; i < w->PopupMenu1()->count(); ++i)
                rows << w->PopupMenu1()->itemText(i);
        return rows;
    }
    bool loungeConnected() override { return window() && window()->loungeConnected(); }
    void sendData(const QString &text) override
    {
        if (MainWindow *w = window())
            w->sendDataMessage(text);
    }
    bool computerMode() override { return window() && window()->p_CPUCheck; }
    // A request still connecting counts as busy too: a second request would
    // reset it half-way.
    bool rankingBusy() override
    {
        MainWindow *w = window();
        return w && w->LankingSocket1() && w->LankingSocket1()->isBusy();
    }
    // The record is the board's name, EOT, its shape (as the editor builds
    // it for both buttons); the ranking connection frames the request.
    void startBoardRegistration(const QString &record) override
    {
        MainWindow *w = window();
        const qsizetype eot = record.indexOf(QChar(4));
        if (!w || eot < 0)
            return;
        w->startBoardRegistration(record.left(eot), record.mid(eot + 1));
    }

private:
    static MainWindow *window() { return MainWindow::existing(); }
};

} // namespace

std::shared_ptr<editor::EditorHost> makeEditorHost() { return std::make_shared<MainWindowEditorHost>(); }

void wireEditor(App &application)
{
    application.setEditorFactory([] { return new EditWindow(makeEditorHost()); });
}

} // namespace app
