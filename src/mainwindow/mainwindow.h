#pragma once
// The program's one main window: the six-page form with every control,
// timer, connection and thread, the lounge's member table, and the window's
// own events. The session (lounge identity, room, match) belongs to the match
// flow, which the window owns and reads. One class split over several files
// by concern:
//   mainwindow.cpp            accessor, building, directory, anchoring, menus
//   mainwindow_form.cpp       the controls of the pages (but the board area)
//   mainwindow_game.cpp       the board area and the game page's handlers
//   mainwindow_timers.cpp     timers, connections, threads, contextual menu
//   mainwindow_lifecycle.cpp  open, close request, close, activity, pointer
//   mainwindow_sound.cpp      the sound table
//   mainwindow_net.cpp        lounge connection binding, send and disconnect
//   mainwindow_loungesession.cpp  log-in, the connection's handlers, members
//   mainwindow_lounge.cpp     lounge page, page switching, list painting
//   mainwindow_chat.cpp       chat inputs, slash commands, chat messages, news line
//   mainwindow_match.cpp      match messages, match timers, session end
//   mainwindow_matchhost.cpp  the window's side of the match flow (matchhost.h)
//   mainwindow_spectate.cpp   spectating and the match chat (spectatehost.h)
//   mainwindow_ranking.cpp    ranking service, registration, ID recovery
//   mainwindow_cpu.cpp        computer account and the search thread
// Other code reaches the window through MainWindow::instance() and its
// controls through the accessors named as the controls.

#include "controls/controls.h"
#include "core/play_state.h"
#include "core/write_failures.h"
#include "game/gamehost.h"
#include "mainwindow/mainwindow_types.h"
#include "mainwindow/threads.h"
#include "match/session.h"
#include "view/canvasboarddisplay.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QIcon;
class QMenuBar;
class QPainter;

// The game model and the computer player, owned through the two properties.
namespace game {
class reversi;
}
namespace cpu {
class ReversiCPU;
}

class MainWindowTestAccess;
namespace mainwindow {

class MainWindowMatchHost;
class MainWindowSpectateHost;

} // namespace mainwindow
namespace match {
class MatchController;
class Spectate;
} // namespace match

namespace mainwindow {

// The member table: one row per lounge member, ten text columns (member ID,
// name, colour text, then the seven fields of the member's status record).
class MemberTable {
public:
    static constexpr int Columns = 10;
    int rowCount() const { return static_cast<int>(rows_.size()); }
    int columnCount() const { return Columns; }
    // Resizes to n rows and empties every cell.
    void reset(int rows);
    // Checked: an index outside the table throws OutOfBoundsException.
    const QString &cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    const QList<std::array<QString, Columns>> &rows() const { return rows_; }

private:
    QList<std::array<QString, Columns>> rows_;
};

// Edge locks of a control: which edges of its parent it keeps its distance to.
enum Lock { LockNone = 0, LockTop = 1, LockBottom = 2, LockLeft = 4, LockRight = 8 };

// Where a member lies: a page of the page panel, the window itself, or nowhere.
enum Place { OnWindow = -1, NonVisual = -2 };

struct DirectoryEntry {
    QString name;
    int index = -1; // the cell index for the board cells, else -1
    int page = NonVisual;
    QRect rect; // as created
    int locks = LockNone;
    int tab = -1; // -1: no place in the tab order
    QObject *object = nullptr;
};

} // namespace mainwindow

#define QVO_MW_MEMBER(Type, Name)           \
public:                                     \
    Type *Name() const { return m_##Name; } \
                                            \
private:                                    \
    Type *m_##Name = nullptr;

namespace mainwindow {

class MainWindow : public QMainWindow, public game::GameHost {
    Q_OBJECT
    friend class ::MainWindowTestAccess;
    friend class MainWindowMatchHost;
    friend class MainWindowSpectateHost;

public:
    // The program-wide accessor: returns the one main window, creating and
    // opening it on first use. From the moment the window object exists (also
    // while it is being built and opened) it returns that window.
    static MainWindow &instance();
    // The window if it exists, without creating one.
    static MainWindow *existing();

    // What the window needs of the application object, wired by it at start.
    // An unset link is a step that is skipped.
    struct AppLinks {
        std::function<QMenuBar *()> menuBar;    // the application's menu bar
        std::function<void()> readCustomBoards; // custom-boards file into the game model
        std::function<void()> readResults;      // results file into the results table
        std::function<void()> writePreferences; // the settings record to its file
        std::function<void()> writeCustomBoards;
        std::function<void()> writeResults; // the results not yet on disk, waited for (the close)
        // One game counted into the results table, handed to the results file's writer.
        std::function<void(const QString &appId, const QString &name, int code)> recordResult;
        std::function<void(const QString &record, const QString &players)> writeKifu; // App.MP_KifuWrite
        std::function<void()> writePendingKifu; // game records an earlier write could not store
    };
    static AppLinks &appLinks();

    ~MainWindow() override;

    // ------------------------------------------------------------ session state
    // The session (room, match, opponent, own member ID, computer mode) is
    // the match flow's; the window reads it here and tells the flow what
    // it learns (matchFlow()).
    const match::Session &session() const;
    // The game model and the computer player, the lounge's member table and
    // the own address as the lounge server reports it: the window's own.
    std::shared_ptr<game::reversi> p_Reversi;
    mainwindow::MemberTable p_Member;
    QString p_IPadress;
    std::shared_ptr<cpu::ReversiCPU> p_ReversiCPU;

protected:
    // The computer account draws a new level before each room it opens.
    bool p_CPURandamCheck = false;
    // The opponent's rating from the member table, for the computer's
    // level against it.
    qint32 p_AiteRate = 0;

public:
    // ------------------------------------------------------------ directory
    // Every member in creation order (the board cells one entry each).
    const QList<mainwindow::DirectoryEntry> &directory() const { return directory_; }
    // The member of that name, or nullptr; the cell array answers with cell 0.
    QObject *control(const QString &name) const;
    // Board cell i, 0..99; any other index throws OutOfBoundsException.
    mainwindow::BoardCell *reversiCanvas1(int index) const;

    // ------------------------------------------------------------ controls
    QVO_MW_MEMBER(mainwindow::LoungeConnection, TOWPSocket1)
    QVO_MW_MEMBER(controls::PagePanel, PagePanel1)
    QVO_MW_MEMBER(mainwindow::InputField, EditField2)
    QVO_MW_MEMBER(mainwindow::ChatLog, EditField1)
    QVO_MW_MEMBER(QPushButton, PushButton1)
    QVO_MW_MEMBER(mainwindow::BoardCanvas, BackgroundCanvas)
    QVO_MW_MEMBER(mainwindow::MessageHolder, MassageCanvas1)
    QVO_MW_MEMBER(mainwindow::InfoHolder, InfoCanvas1)
    QVO_MW_MEMBER(mainwindow::EndButtonHolder, RStartButtonCanvas1)
    QVO_MW_MEMBER(controls::Canvas, Canvas2)
    QVO_MW_MEMBER(controls::ListBox, MemberListBox1)
    QVO_MW_MEMBER(controls::Canvas, Canvas3)
    QVO_MW_MEMBER(QPushButton, PushButton2)
    QVO_MW_MEMBER(QPushButton, PushButton3)
    QVO_MW_MEMBER(mainwindow::InputField, EditField3)
    QVO_MW_MEMBER(mainwindow::ChatLog, EditField4)
    QVO_MW_MEMBER(QPushButton, PushButton4)
    QVO_MW_MEMBER(controls::ListBox, ReversiListBox1)
    QVO_MW_MEMBER(controls::BevelButton, BevelButton1)
    QVO_MW_MEMBER(controls::PopupMenu, PopupMenu1)
    QVO_MW_MEMBER(controls::BevelButton, BevelButton2)
    QVO_MW_MEMBER(controls::ListBox, SeisekiListBox1)
    QVO_MW_MEMBER(controls::StaticText, StaticText1)
    QVO_MW_MEMBER(QPushButton, PushButton5)
    QVO_MW_MEMBER(controls::BevelButton, BevelButton3)
    QVO_MW_MEMBER(controls::BevelButton, BevelButton4)
    QVO_MW_MEMBER(controls::ListBox, LankingListBox1)
    QVO_MW_MEMBER(controls::StaticText, StaticText2)
    QVO_MW_MEMBER(QPushButton, PushButton6)
    QVO_MW_MEMBER(QPushButton, PushButton7)
    QVO_MW_MEMBER(controls::PopupMenu, PopupMenu3)
    QVO_MW_MEMBER(controls::BevelButton, BevelButton5)
    QVO_MW_MEMBER(mainwindow::NewsLine, LoungeInfoCanvas1)
    QVO_MW_MEMBER(controls::BevelButton, BevelButton6)
    QVO_MW_MEMBER(controls::StaticText, StaticText3)
    QVO_MW_MEMBER(QProgressBar, ProgressBar1)
    QVO_MW_MEMBER(QPushButton, PushButton8)
    QVO_MW_MEMBER(controls::BevelButton, BevelButton7)
    QVO_MW_MEMBER(controls::StaticText, StaticText4)
    QVO_MW_MEMBER(controls::BevelButton, BevelButton8)
    QVO_MW_MEMBER(mainwindow::InputField, allEditfield1)
    QVO_MW_MEMBER(controls::StaticText, StaticText5)
    QVO_MW_MEMBER(controls::StaticText, StaticText6)
    QVO_MW_MEMBER(controls::Separator, Separator2)
    QVO_MW_MEMBER(mainwindow::InputField, allEditfield2)
    QVO_MW_MEMBER(controls::StaticText, StaticText7)
    QVO_MW_MEMBER(controls::Separator, Separator3)
    QVO_MW_MEMBER(controls::StaticText, StaticText8)
    QVO_MW_MEMBER(mainwindow::InputField, allEditfield3)
    QVO_MW_MEMBER(mainwindow::InputField, allEditfield4)
    QVO_MW_MEMBER(controls::StaticText, StaticText9)
    QVO_MW_MEMBER(controls::StaticText, StaticText10)
    QVO_MW_MEMBER(QPushButton, PushButton10)
    QVO_MW_MEMBER(controls::Separator, Separator4)
    QVO_MW_MEMBER(controls::ProgressWheel, ProgressWheel1)
    QVO_MW_MEMBER(mainwindow::InputField, allEditfield5)
    QVO_MW_MEMBER(controls::StaticText, StaticText11)
    QVO_MW_MEMBER(controls::StaticText, StaticText12)
    QVO_MW_MEMBER(mainwindow::InputField, allEditfield6)
    QVO_MW_MEMBER(controls::StaticText, StaticText13)
    QVO_MW_MEMBER(controls::ProgressWheel, ProgressWheel2)
    QVO_MW_MEMBER(controls::StaticText, StaticText14)
    QVO_MW_MEMBER(QPushButton, PushButton11)
    QVO_MW_MEMBER(controls::WindowTimer, TurnSkipTimer)
    QVO_MW_MEMBER(controls::WindowTimer, NextTurnTimer)
    QVO_MW_MEMBER(controls::PopupMenu, PopupMenu2)
    QVO_MW_MEMBER(mainwindow::ReplayQueueTimer, ReplayTimer1)
    QVO_MW_MEMBER(mainwindow::RankingConnection, LankingSocket1)
    QVO_MW_MEMBER(mainwindow::RankingEndpointTimer, LankingRQTimer1)
    QVO_MW_MEMBER(controls::WindowTimer, LankingListGetTimer1)
    QVO_MW_MEMBER(controls::WindowTimer, Timer1)
    QVO_MW_MEMBER(controls::WindowTimer, Timer2)
    QVO_MW_MEMBER(controls::WindowTimer, ResCheckTimer)
    QVO_MW_MEMBER(controls::WindowTimer, GameEndCheckTimer)
    QVO_MW_MEMBER(controls::WindowTimer, Timer3)
    QVO_MW_MEMBER(mainwindow::EditMenu, EditCMenu1)
    QVO_MW_MEMBER(controls::WindowTimer, BattleTurnResTimer)
    QVO_MW_MEMBER(mainwindow::TurnClock, TimeLimitTimer)
    QVO_MW_MEMBER(controls::WindowTimer, AitekakuninTimeOutTimer)
    QVO_MW_MEMBER(QPlainTextEdit, EditField5)
    QVO_MW_MEMBER(controls::WindowTimer, TurnKakuninTimer)
    QVO_MW_MEMBER(controls::WindowTimer, PingTimer)
    QVO_MW_MEMBER(controls::WindowTimer, Timer4)
    QVO_MW_MEMBER(mainwindow::PendingMoveTimer, TaskCashTimer1)
    QVO_MW_MEMBER(controls::WindowTimer, CPUTimer)
    QVO_MW_MEMBER(controls::WindowTimer, CPUTaikiTimer)
    QVO_MW_MEMBER(mainwindow::CPUThread, CPUThread1)
    QVO_MW_MEMBER(controls::WindowTimer, TaisenTimeOutTimer)
    QVO_MW_MEMBER(mainwindow::myThread, myThread1)
    QVO_MW_MEMBER(QPushButton, PushButton9)
    QVO_MW_MEMBER(controls::Separator, Separator1)

public:
    // ------------------------------------------------------------ menu items
    // Items of the window's menu bar, looked up by name; nullptr when absent.
    QAction *menuItem(const QString &name) const;
    QAction *UntitledMenu0() const { return menuItem(QStringLiteral("UntitledMenu0")); }
    QAction *menu_Apple() const { return menuItem(QStringLiteral("menu_Apple")); }
    QAction *menu_WEB() const { return menuItem(QStringLiteral("menu_WEB")); }
    QAction *UntitledMenu1() const { return menuItem(QStringLiteral("UntitledMenu1")); }
    QAction *menuPref() const { return menuItem(QStringLiteral("menuPref")); }
    QAction *menu_EditBoard() const { return menuItem(QStringLiteral("menu_EditBoard")); }
    QAction *UntitledMenu2() const { return menuItem(QStringLiteral("UntitledMenu2")); }
    QAction *menu_all() const { return menuItem(QStringLiteral("menu_all")); }
    QAction *EditClear() const { return menuItem(QStringLiteral("EditClear")); }
    QAction *EditPaste() const { return menuItem(QStringLiteral("EditPaste")); }
    QAction *EditCopy() const { return menuItem(QStringLiteral("EditCopy")); }
    QAction *EditCut() const { return menuItem(QStringLiteral("EditCut")); }
    QAction *UntitledMenu3() const { return menuItem(QStringLiteral("UntitledMenu3")); }
    QAction *EditUndo() const { return menuItem(QStringLiteral("EditUndo")); }
    QAction *UntitledMenu4() const { return menuItem(QStringLiteral("UntitledMenu4")); }
    QAction *FileQuit() const { return menuItem(QStringLiteral("FileQuit")); }
    QAction *UntitledSeparator() const { return menuItem(QStringLiteral("UntitledSeparator")); }
    QAction *menu_kifuFolderOpen() const { return menuItem(QStringLiteral("menu_kifuFolderOpen")); }
    QAction *UntitledMenu5() const { return menuItem(QStringLiteral("UntitledMenu5")); }

    // ------------------------------------------------------------ window events
    // Returns true to keep the window open.
    bool Event_CancelClose(bool appQuitting);
    void Event_Close();
    void Event_Open();
    void Event_MouseEnter();
    void Event_MouseExit();
    void Event_Deactivate();
    void Event_Activate();
    // Brings the program to the front. Kept as the window's design names it;
    // nothing calls it.
    void MP_zenmen();
    // The close request and, when it goes ahead, the close; what quitting
    // from the menu runs too. Returns true when the window closed.
    bool requestClose();
    // The close for a quit nobody can answer (a signal from the desktop): a
    // running match is ended as the unhandled-error report ends it (end
    // message, then the disconnect), never kept by the end-of-match dialog;
    // the close then saves as every close does.
    void closeUnasked();
    // Writes the game model's custom boards to their file now, as the close
    // does (a failure shows the close's box); the editor's apply runs it, so
    // an applied board survives a crash or a kill.
    void saveCustomBoards();
    // The close's files (settings, install ID, boards, results, waiting
    // game records) whose data is still not on disk, and what the close
    // says of them: the box that offers to write again or to quit without
    // them, and the line a quit by signal writes to standard error instead.
    static QList<core::fileWrite::Failure> unwrittenAtClose();
    static QString lostAtCloseMessage(const QList<core::fileWrite::Failure> &failing);
    static QString lostAtCloseLine(const core::fileWrite::Failure &f);
    static QString retryAtCloseButton();
    static QString quitWithoutButton();
    // The application became active or inactive (another application took over).
    void applicationStateChanged(Qt::ApplicationState state);

    // ------------------------------------------------------------ control event handlers
    void TOWPSocket1_MSMM(const QString &list);
    void TOWPSocket1_MSLO(qint32 serverId, qint32 clientId, const QString &text);
    void TOWPSocket1_MSLI(qint32 serverId, qint32 clientId, const QString &a, const QString &b, const QString &c);
    void TOWPSocket1_MSDD(const QString &data);
    void TOWPSocket1_LinkError();
    void TOWPSocket1_Error(qint32 code);
    void TOWPSocket1_Connected(const QString &text);
    void TOWPSocket1_MSRA(const QString &address);
    void TOWPSocket1_MSOK(qint32 serverId, qint32 clientId, qint32 rankingPort, const QString &text);
    void TOWPSocket1_MSN0();
    void PagePanel1_Change();
    void PagePanel1_MouseEnter();
    bool EditField2_MouseDown(int x, int y);
    bool EditField2_KeyDown(const QString &key);
    void PushButton1_Action();
    void BackgroundCanvas_Paint(QPainter &g);
    void reversiCanvas1_ReverseSound(int index);
    void reversiCanvas1_TurnEnd(int index);
    void reversiCanvas1_Action(int index);
    bool RStartButtonCanvas1_MouseDown(int x, int y);
    void Canvas2_Paint(QPainter &g);
    bool MemberListBox1_CellBackgroundPaint(QPainter &g, const QRect &cell, int row, int column);
    bool MemberListBox1_CellTextPaint(QPainter &g, const QRect &cell, int row, int column, int x, int y);
    bool MemberListBox1_HeaderPressed(int column);
    void Canvas3_Paint(QPainter &g);
    void PushButton2_Action();
    void PushButton3_Action();
    bool EditField3_MouseDown(int x, int y);
    bool EditField3_KeyDown(const QString &key);
    void PushButton4_Action();
    bool ReversiListBox1_CellBackgroundPaint(QPainter &g, const QRect &cell, int row, int column);
    bool ReversiListBox1_CellTextPaint(QPainter &g, const QRect &cell, int row, int column, int x, int y);
    void ReversiListBox1_DoubleClick();
    bool ReversiListBox1_HeaderPressed(int column);
    void ReversiListBox1_Change();
    void BevelButton1_Action();
    void PopupMenu1_Change();
    void BevelButton2_Action();
    bool SeisekiListBox1_CellBackgroundPaint(QPainter &g, const QRect &cell, int row, int column);
    void PushButton5_Action();
    void BevelButton3_Action();
    void BevelButton4_Action();
    bool LankingListBox1_CellBackgroundPaint(QPainter &g, const QRect &cell, int row, int column);
    void PushButton6_Action();
    void PushButton7_Action();
    void BevelButton5_Action();
    bool LoungeInfoCanvas1_MouseDown(int x, int y);
    void BevelButton6_Action();
    void PushButton8_Action();
    void BevelButton7_Action();
    void BevelButton8_Action();
    void PushButton10_Action();
    void PushButton11_Action();
    void TurnSkipTimer_Action();
    void NextTurnTimer_Action();
    void ReplayTimer1_Action();
    void LankingSocket1_BanmenListLoad(const QString &text);
    void LankingSocket1_BanmenToroku(const QString &text);
    void LankingSocket1_IDfukki(const QString &text);
    void LankingSocket1_IDToroku(const QString &text);
    void LankingSocket1_LankingReload(const QString &text);
    void LankingRQTimer1_Action();
    void LankingListGetTimer1_Action();
    void Timer1_Action();
    void Timer2_Action();
    void ResCheckTimer_Action();
    void GameEndCheckTimer_Action();
    void Timer3_Action();
    void BattleTurnResTimer_Action();
    void TimeLimitTimer_Action(bool timedOut, qint32 secondsLeft);
    void AitekakuninTimeOutTimer_Action();
    void TurnKakuninTimer_Action();
    void PingTimer_Action();
    void Timer4_Action();
    void TaskCashTimer1_Action();
    void CPUTimer_Action();
    void CPUTaikiTimer_Action();
    // Runs on the GUI thread when CPUThread1 is started: prepares a search
    // on a copy of the computer player and hands it to CPUThread1->start().
    void CPUThread1_Run();
    void TaisenTimeOutTimer_Action();
    void myThread1_Run();
    void PushButton9_Action();

    // ------------------------------------------------------------ operations
    void MP_Memberlist();
    void MP_PropertyChange(bool hide);
    void MP_TOWP_DD_TS(const QString &data);
    void MP_TOWP_DD_CT(const QString &data);
    void MP_SessionEnd();
    void MP_BattleChat(const QString &data);
    void MP_BattleMain(const QString &data);
    void MP_BattleCall(const QString &data);
    void MP_BattleCallRes(const QString &data);
    void MP_BattleStart(const QString &data);
    void MP_BattleEnd(const QString &data);
    void MP_BattleWatchCall(const QString &data);
    void MP_BattleWatchCallRes(const QString &data);
    void MP_Sound(qint32 number);
    void MP_SpecialBoard(const QString &data, bool sound);
    void MP_Lanking(const QString &request);
    void MP_BattleStop(const QString &data);
    void MP_BattleInfo(const QString &data);
    void MP_BattleInfoRes(const QString &data);
    void MP_BattleTurnNo(const QString &data);
    void MP_BattleKaisenTimeOut(const QString &data);
    qint32 MP_RandomTaisen();
    void MP_BattleWindowActiv(const QString &data);
    void MP_Taisenmachi();
    void MP_CPUchangeID(qint32 level);
    void MP_CPU(const QString &command, bool on);
    void MP_CPUchangeName(qint32 level);
    void MP_CPUrandam();
    void MP_LoginLogout();
    // Begins the login to the chosen server-list entry; false, with nothing
    // begun, when there is none, it is a built-in placeholder or an error
    // stopped it.
    bool startLogin();
    // A login that did not get through: the one box every such end shows.
    void tellLoginFailed();
    // The name a computer account shows in place of its level's name (a
    // computer opponent started from the command line); empty: the level's.
    void setComputerName(const QString &name) { computerName_ = name; }

    // ------------------------------------------------------------ ranking service (mainwindow_ranking.cpp)
    // The lounge notice SPT (the special boards changed): fetches the
    // special-board list when the ranking connection is idle.
    void MP_SpecialBoardNotice(const QString &data);
    // Registers a board with the ranking service under the player's AppID
    // (request "SPT"): the board shape editor's register button calls this
    // once it has checked the selection and the log-in. Returns false, and
    // sends nothing, while the ranking connection is busy or the board is
    // empty. The service's answer is shown to the user as it comes; a
    // failure is reported as such.
    bool startBoardRegistration(const QString &boardName, const QString &boardShape);

    // ------------------------------------------------------------ computer player's search
    // One CPU log line: a line break, then the text, at the end of the game
    // page's chat area, scrolled to its end.
    void MP_LogPrint(const QString &text);
    // One tick of the timed solves' one-second time-out timer. The search
    // thread arms the timer through a queued call; on its last tick it sets
    // the time-out flag of the search's copy of the computer player.
    void CPUTimeoutTimer_Action();
    QTimer *CPUTimeoutTimer() const { return m_CPUTimeoutTimer; }

private:
    struct SearchJob;
    void armSearchTimeout(const std::shared_ptr<SearchJob> &job, quint64 generation, int limit);
    void disarmSearchTimeout(const SearchJob *job);
    void playSearchResult(int cell, int turn, int piece, SearchJob *job = nullptr);
    void carryBackSearchState(SearchJob &job);
    QTimer *m_CPUTimeoutTimer = nullptr;
    std::shared_ptr<SearchJob> m_timeoutJob;
    quint64 m_timeoutGeneration = 0;

protected:
    qint32 MP_CPULevel(qint32 rating);
    void MP_AiteRate(const QString &memberId);

public:
    // ------------------------------------------------------------ the board's host
    game::reversiCanvas *boardCell(int index) override;
    game::reversi *gameModel() override { return p_Reversi.get(); }
    view::BackgroundCanvas *backgroundCanvas() override { return m_BackgroundCanvas; }
    view::MassageCanvas *massageCanvas1() override { return m_MassageCanvas1; }
    view::InfoCanvas *infoCanvas1() override { return m_InfoCanvas1; }
    view::RStartButtonCanvas *rStartButtonCanvas1() override { return m_RStartButtonCanvas1; }
    game::BoardDisplay &boardDisplay() override { return boardDisplay_; }
    core::Preference &pref() override;
    QImage resourcePicture(const QString &name) override;
    int playState() const override { return session().p_GamePlayCheck; }
    QString handleName() const override { return session().p_HandleName; }
    QString aiteName() const override { return session().p_AiteName; }
    int timeLimit() const override { return session().p_TimeLimit; }
    int timeLimitMode() const override { return session().p_TimeLimitMode; }
    bool aitenoban() const override { return session().p_Aitenoban; }
    void turnBegan(bool opponentsTurn) override;
    void boardCleared() override;
    void startNextTurnTimer() override { m_NextTurnTimer->setMode(controls::TimerMode::Single); }
    void startTurnSkipTimer() override { m_TurnSkipTimer->setMode(controls::TimerMode::Single); }
    void startCPUTimer() override { m_CPUTimer->setMode(controls::TimerMode::Single); }
    void startGameEndCheckTimer() override { m_GameEndCheckTimer->setMode(controls::TimerMode::Single); }
    game::myTimeLimitTimer &timeLimitTimer() override { return *m_TimeLimitTimer; }
    game::TaskCashTimer &taskCashTimer1() override { return *m_TaskCashTimer1; }
    game::ReplayTimer &replayTimer1() override { return *m_ReplayTimer1; }
    void setTimeLabelText(const QString &text) override;
    void setTimeLabelVisible(bool visible) override;
    void setTimeBarValue(int value) override;
    void setTimeBarVisible(bool visible) override;
    void playSound(int number) override { MP_Sound(number); }
    void messagePrint(const QString &message, const QString &explanation) override;
    void setBoardChoice(const QStringList &rows) override;
    QString gameRecordString() override;
    void kifuWrite(const QString &record, const QString &players) override;
    void matchGameEnded(records::GameResult result, const QString &black, const QString &white,
                        const QString &record) override;
    // Records a finished match against the opponent (MP_SeisekiWrite).
    void seisekiWrite(const QString &aiteAppId, const QString &aiteName, int resultCode);
    bool claimResult() override;
    void cellAction(game::reversiCanvas &cell) override;

    // ------------------------------------------------------------ online match
    // The match flow, the session's owner and only writer.
    match::MatchController &matchFlow() { return *match_; }

    // ------------------------------------------------------------ news line
    // Timer1 steps the news line only while the lounge page is shown or
    // news is queued.
    void updateNewsTimer();
    // The line on show starts again at the right edge; emptyQueue drops
    // every queued line first (the hint then enters).
    void newsLineRestart(bool emptyQueue);

    // ------------------------------------------------------------ lounge connection
    bool loungeConnected() const;
    // Writes one data message to the lounge (relayed to every client).
    void sendDataMessage(const QString &message);
    void disconnectLounge();

protected:
    void closeEvent(QCloseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    MainWindow();

    view::CanvasBoardDisplay boardDisplay_{*this};

    void Layout();
    void CreateControls();
    // The form, in creation order.
    void createLoungeChat();       // TOWPSocket1, PagePanel1, EditField2, EditField1, PushButton1
    void buildBoardArea();         // BackgroundCanvas, the 100 cells, the three holders
    void createPageControls();     // Canvas2 … allEditfield4
    void createLatePageControls(); // StaticText9 … PushButton11
    void createMembers();          // the timers, connections, threads, menu and off-view controls
    void finishForm();

    void registerMember(QObject *object, const QString &name, int page, const QRect &rect, int locks, int tab,
                        int index = -1);
    QWidget *parentFor(int page) const;
    template <class T>
    T *makeWidget(const QString &name, int page, const QRect &rect, int locks, int tab);
    // Sets up a form timer; made is a timer of a derived class to use instead of a new one.
    controls::WindowTimer *makeTimer(const QString &name, int mode, int period, void (MainWindow::*handler)(),
                                     controls::WindowTimer *made = nullptr);
    controls::StaticText *makeLabel(const QString &name, int page, const QRect &rect, int tab, const QString &text);
    QPushButton *makeButton(const QString &name, int page, const QRect &rect, int locks, int tab,
                            const QString &caption, void (MainWindow::*handler)());
    controls::BevelButton *makeBevel(const QString &name, int page, const QRect &rect, int tab, bool toggle,
                                     const QString &caption, void (MainWindow::*handler)());
    mainwindow::InputField *makeField(const QString &name, int page, const QRect &rect, int locks, int tab);
    void bindLoungeConnection();
    void bindRankingConnection();
    // Ranking service helpers (mainwindow_ranking.cpp).
    bool startSpecialBoardFetch();
    void LankingSocket1_RequestFailed(qint32 mode, bool boardRegistration);
    void forgetAccountSecrets();
    QIcon infoIcon() const;
    void applyAnchors(QWidget *parent);
    void applyTabOrder();

    // Steps of the open event and of the session end that other parts fill.
    void createGameModel();
    void createBoardDictionaries();
    void buildBoardList();
    void printResults();
    void createComputerPlayer();
    void resetGameModel();
    void resetComputerPlayer();
    bool gameStarted() const;
    void showGameEndSheet();
    // The room list from the member table, and acting on its selected row.
    void rebuildRoomList();
    void reversiClick();
    // A page button by its row of the lounge's page-button table.
    void switchPage(const QString &button);
    // The close's writes, each a step of its own.
    void writeAtClose();
    void runAppStep(const char *place, const std::function<void()> &step, bool reportFailure);
    void sendActivityNotice(bool inactive);

    static MainWindow *s_instance;
    std::unique_ptr<MainWindowMatchHost> matchHost_;
    std::unique_ptr<match::MatchController> match_;
    std::unique_ptr<MainWindowSpectateHost> spectateHost_;
    std::unique_ptr<match::Spectate> spectate_;
    QWidget *central_ = nullptr;
    QHash<QString, QObject *> registry_;
    QList<mainwindow::DirectoryEntry> directory_;
    std::array<mainwindow::BoardCell *, 100> cells_{};
    // The application was last seen inactive (another application active).
    bool appInactive_ = false;
    // The close under way may not be refused.
    bool closingUnasked_ = false;
    // The window is closing for good: the end of the lounge connection is
    // the user's own doing and brings no notice, and the close's box is the
    // one box up.
    bool closing_ = false;
    // The silent retries' end has told this login's failure already.
    bool loginFailureTold_ = false;
    QString computerName_;
};

#undef QVO_MW_MEMBER

template <class T>
T *MainWindow::makeWidget(const QString &name, int page, const QRect &rect, int locks, int tab)
{
    auto *w = new T(parentFor(page));
    w->setGeometry(rect);
    registerMember(w, name, page, rect, locks, tab);
    return w;
}

} // namespace mainwindow
