#include "app/editorwiring.h"

#include "app/app.h"
#include "editor/editorhost.h"
#include "editor/editwindow.h"
#include "game/reversi.h"
#include "mainwindow/mainwindow.h"

#include <QAbstractSocket>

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
    // Busy only while connected: a request still connecting is reset and
    // replaced by the registration.
    bool rankingBusy() override
    {
        MainWindow *w = window();
        return w && w->LankingSocket1() && w->LankingSocket1()->state() == QAbstractSocket::ConnectedState;
    }
    // The ranking connection's board registration (request mode 1 with the
    // record as its board data, writing editor::registrationRequest once
    // connected) belongs to the ranking connection's class; until it is in
    // place the request goes nowhere.
    void startBoardRegistration(const QString &) override {}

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
