#pragma once
// The application object: the start-up sequence, the menu commands and their
// enabling, and the report of errors that escape every other handler.

#include "app/startupgate.h"
#include "records/data_files.h"

#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>

namespace app {

class Menu;

} // namespace app
class QWidget;

namespace app {

class App : public QObject {
    Q_OBJECT
public:
    // Does nothing beyond being the one application object.
    explicit App(QObject *parent = nullptr);
    ~App() override;

    // The accessor: the one application object, or null before it exists.
    static App *instance();

    // Menu refresh: enables the five application items.
    void Event_EnableMenuItems();
    // An error no handler caught: ends a running match on a live lounge
    // connection, names the error's kind in a box, and reports it handled.
    bool Event_UnhandledException(const std::exception &e);
    // The start-up sequence.
    void Event_Open();

    bool _menu_EditBoard_Action();
    bool _menuPref_Action();
    bool _menu_Apple_Action();
    bool _menu_WEB_Action();
    bool _menu_kifuFolderOpen_Action();
    // The quit item: closes the main window as its close button does, then
    // the other windows, and ends the run unless a window refused to close.
    bool FileQuit_Action();
    // SIGTERM, SIGHUP or SIGINT: the quit that cannot be refused and that no
    // one may be there to answer. No box waits from here on (each goes to
    // standard error, and the boxes already up are taken down); the main
    // window closes unasked (its close saves the files and writes what it
    // could not to standard error), then every other window, and the run
    // ends, within 4 s even if something still waits.
    void quitForSignal();

    // Reads the preferences file into the settings record; false when the
    // settings folder cannot be used (a message has been shown then).
    bool MP_PrefRead();
    void MP_PrefWrete();

    // The data files, forwarded to the one DataFiles the application owns.
    void MP_OriginalBoardRead(records::BoardDictionary *dict) { files_.MP_OriginalBoardRead(dict); }
    bool MP_OriginalBoardWrite(const records::BoardDictionary *dict) { return files_.MP_OriginalBoardWrite(dict); }
    void MP_SeisekiRead(records::SeisekiTable &table) { files_.MP_SeisekiRead(table); }
    bool recordResult(const QString &appId, const QString &name, int code)
    {
        return files_.recordResult(appId, name, code);
    }
    bool MP_SeisekiWrite() { return files_.MP_SeisekiWrite(); }
    // Stores a finished game at the saving mode of the settings.
    void MP_KifuWrite(const QString &kifu, const QString &players);
    void writePendingKifu() { files_.writePendingKifu(); }
    void MP_KifuFolderOpen() { files_.MP_KifuFolderOpen(); }

    // The start-up gate, once the start-up sequence has made it.
    StartupTimer *OpenTimer() const { return openTimer_; }

    // Gives the application the menu bar and installs its commands.
    void installMenu(Menu *menu);

    // How the run ends (an exit status); the event loop's exit by default.
    void setQuit(std::function<void(int)> quit) { quit_ = std::move(quit); }
    // Makes a board shape editor window; set by the editor.
    void setEditorFactory(std::function<QWidget *()> make) { makeEditor_ = std::move(make); }

private:
    void menuItemChosen(const QString &name);
    void openMainWindow();

    records::DataFiles files_;
    QPointer<StartupTimer> openTimer_;
    std::function<void(int)> quit_;
    std::function<QWidget *()> makeEditor_;
};

} // namespace app
