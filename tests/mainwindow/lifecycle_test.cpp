// The accessor, the open event's steps, the close request and close against
// temp folders and a loopback lounge, the activity notices and the session end.
#include "window_fixture.h"

#include "app/app.h"
#include "core/shellhost.h"
#include "game/reversi.h"
#include "support/session_access.h"
#include "support/test_files.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>

using mwtest::waitFor;
using mwtest::WindowTest;
using testing_support::writeFile;

namespace {

// The session ID in the form the window sends: two member IDs joined by \x03, each made of two
// numbers joined by \b. kMe is the first of the two, so the window plays as the session's first
// member.
const QString kSession = QStringLiteral("1\b2\x03"
                                        "3\b4");
const QString kMe = QStringLiteral("1\b2");

// Builds the whole message the loopback lounge records for a data message with this text, so a
// test can compare what was sent exactly rather than search it for a substring.
QByteArray dataMessage(const QString &text) { return mwtest::Lounge::expected(text); }

} // namespace

// The accessor is called from inside the open event; it must return the window that is being
// opened, not build a second one, and calling it again after open must not run the open event
// again.
TEST_F(WindowTest, TheAccessorBuildsOnceAndFindsTheWindowDuringItsOwnOpenEvent)
{
    mainwindow::MainWindow *duringOpen = nullptr;
    bool visibleWhileReading = true;
    int reads = 0;
    // The hook is installed before open() so that it runs inside the open event. It captures by
    // reference, so the values it records are read after open() returns.
    mainwindow::MainWindow::appLinks().readCustomBoards = [&] {
        ++reads;
        duringOpen = &mainwindow::MainWindow::instance();
        visibleWhileReading = duringOpen->isVisible();
    };
    // No window exists yet, and existing() only looks without building one; otherwise the counts
    // below would start from an earlier window.
    ASSERT_EQ(mainwindow::MainWindow::existing(), nullptr);
    mainwindow::MainWindow &w = open();
    EXPECT_EQ(duringOpen, &w);
    EXPECT_EQ(reads, 1) << "the open event ran once";
    EXPECT_FALSE(visibleWhileReading) << "hidden until the stored place is restored";
    EXPECT_TRUE(w.isVisible());
    // Both accessors now return the window already open; reads staying at 1 shows that neither of
    // them reran the open event.
    EXPECT_EQ(&mainwindow::MainWindow::instance(), &w);
    EXPECT_EQ(mainwindow::MainWindow::existing(), &w);
    EXPECT_EQ(reads, 1);
}

TEST_F(WindowTest, AFreshWindowHasTheInitialSessionState)
{
    mainwindow::MainWindow &w = open();
    EXPECT_EQ(w.p_Member.rowCount(), 0);
    // Ten columns, so indexes 0 to 9; MemberTableIndexesAreChecked relies on this bound.
    EXPECT_EQ(w.p_Member.columnCount(), 10);
    EXPECT_TRUE(w.session().p_BattleTurnNoResCheck);
    EXPECT_EQ(w.session().p_GamePlayCheck, 0);
    EXPECT_EQ(w.session().p_TimeLimit, 0);
    EXPECT_EQ(w.session().p_SelectGame, 0);
    EXPECT_EQ(w.session().p_CPULevel, 0);
    EXPECT_FALSE(w.session().p_CPUCheck);
    EXPECT_TRUE(w.session().p_JibunID.isEmpty());
    // The open event made the computer player as its last step.
    EXPECT_NE(w.p_ReversiCPU, nullptr);
}

// The hooks record the order of the file reads. The checks inside the first hook show the state at
// that moment: the page panel is already on the lounge page (1) and the computer player is not
// made yet.
TEST_F(WindowTest, OpenStepsRunInOrder)
{
    QStringList steps;
    mainwindow::MainWindow::appLinks().readCustomBoards = [&] {
        steps << QStringLiteral("boards");
        EXPECT_EQ(mainwindow::MainWindow::instance().PagePanel1()->value(), 1) << "the lounge page is shown first";
        EXPECT_EQ(mainwindow::MainWindow::instance().p_ReversiCPU, nullptr) << "the computer player comes last";
    };
    mainwindow::MainWindow::appLinks().readResults = [&] { steps << QStringLiteral("results"); };
    mainwindow::MainWindow &w = open();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("boards"), QStringLiteral("results")}));
    EXPECT_EQ(w.BackgroundCanvas()->height(), 400);
    EXPECT_EQ(w.PagePanel1()->value(), 1);
}

// An empty user name sends the window to page 4 instead of the lounge page 1.
TEST_F(WindowTest, WithoutAUserNameTheWindowOpensOnTheRegistrationPage)
{
    core::myGlobal::Pref().UserName.clear();
    mainwindow::MainWindow &w = open();
    EXPECT_EQ(w.PagePanel1()->value(), 4);
}

// Only the top decides: a left of -300 or 5000 and a top of 9000 are applied as stored, while a
// top of 0 or -5 leaves the window where it opens. Each case opens its own window with that case's
// preferences.
TEST_F(WindowTest, StoredWindowPositionIsAppliedOnlyWithATopAboveZero)
{
    struct Case {
        int left, top;
        bool applied;
    };
    const Case cases[] = {{120, 80, true}, {-300, 40, true}, {5000, 9000, true}, {120, 0, false}, {120, -5, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
        core::myGlobal::Pref().WindowPosLeft = c.left;
        core::myGlobal::Pref().WindowPosTop = c.top;
        mainwindow::MainWindow &w = open();
        if (c.applied) {
            EXPECT_EQ(w.pos(), QPoint(c.left, c.top));
        } else {
            EXPECT_NE(w.pos(), QPoint(c.left, c.top));
        }
        // This case's window is deleted before the next case sets its preferences and opens again.
        delete &w;
    }
}

// Entries have the form label:host:port. The menu shows one row per entry, and the first row is
// chosen.
TEST_F(WindowTest, AnEmptyServerListGetsTheThreeDefaultServers)
{
    // The second host serves both the second and the third entry, all on 8200.
    fakes.current().site.builtInServers = core::seams::SiteSettings::builtIn().builtInServers;
    mainwindow::MainWindow &w = open();
    EXPECT_EQ(core::myGlobal::g_ServerList(), QStringList({QStringLiteral("白鯖:lounge1.example.net:8200"),
                                                           QStringLiteral("黒鯖:lounge2.example.net:8200"),
                                                           QStringLiteral("青鯖:lounge2.example.net:8200")}));
    EXPECT_EQ(w.PopupMenu3()->rowCount(), 3);
    EXPECT_EQ(w.PopupMenu3()->listIndex(), 0);
}

TEST_F(WindowTest, TheRunTimeOverrideNamesTheDefaultServers)
{
    // A list set for the site replaces the built-in three; the menu row shows only the label
    // before the first colon.
    fakes.current().site.builtInServers = QStringList{QStringLiteral("Local:127.0.0.1:8300")};
    mainwindow::MainWindow &w = open();
    EXPECT_EQ(core::myGlobal::g_ServerList(), QStringList{QStringLiteral("Local:127.0.0.1:8300")});
    ASSERT_EQ(w.PopupMenu3()->rowCount(), 1);
    EXPECT_EQ(w.PopupMenu3()->rowText(0), QStringLiteral("Local"));
}

TEST_F(WindowTest, TheServerChoiceShowsTheLabelsOfAGivenList)
{
    // A list that is already set before opening is kept as it is. An entry without a colon shows
    // whole as its own label.
    core::myGlobal::g_ServerList() = {QStringLiteral("テスト:127.0.0.1:9000"), QStringLiteral("NoColonEntry")};
    mainwindow::MainWindow &w = open();
    EXPECT_EQ(core::myGlobal::g_ServerList().size(), 2) << "a given list is left as it is";
    ASSERT_EQ(w.PopupMenu3()->rowCount(), 2);
    EXPECT_EQ(w.PopupMenu3()->rowText(0), QStringLiteral("テスト"));
    EXPECT_EQ(w.PopupMenu3()->rowText(1), QStringLiteral("NoColonEntry"));
    EXPECT_EQ(w.PopupMenu3()->listIndex(), 0);
}

// ---------------------------------------------------------------- close

namespace {

// File writers over the temp folders that record their order.
struct Writers {
    // The names of the writers in the order they were called, so a test can check both which
    // writers ran and in what order.
    QStringList order;
    QString folder;
    // Replaces the window's three file writers with ones that write small files into folder. With
    // failPreferences, the preferences writer records its name first and then throws, so the
    // recorded order still shows that it was called.
    void install(bool failPreferences = false)
    {
        auto &links = mainwindow::MainWindow::appLinks();
        links.writePreferences = [this, failPreferences] {
            order << QStringLiteral("prefs");
            if (failPreferences)
                throw core::errors::IOException("settings folder not writable");
            // The stored top goes into the file, so a test can check that the close request saved
            // the position before the preferences were written.
            writeFile(folder + QStringLiteral("/prefs"), QByteArray::number(core::myGlobal::Pref().WindowPosTop));
        };
        links.writeCustomBoards = [this] {
            order << QStringLiteral("boards");
            writeFile(folder + QStringLiteral("/boards"), "b");
        };
        links.writeResults = [this] {
            order << QStringLiteral("results");
            writeFile(folder + QStringLiteral("/results"), "r");
        };
    }
};

} // namespace

TEST_F(WindowTest, ClosingWhileNotConnectedWritesTheFilesAndSendsNothing)
{
    Writers writers;
    writers.folder = fakes.folders->prefs;
    writers.install();
    mainwindow::MainWindow &w = open();
    // The position is read back from the window rather than taken from the move call, so the
    // checks compare against what the window reports.
    w.move(33, 44);
    const QPoint at = w.pos();
    EXPECT_TRUE(w.requestClose());
    EXPECT_EQ(writers.order,
              (QStringList{QStringLiteral("prefs"), QStringLiteral("boards"), QStringLiteral("results")}));
    EXPECT_EQ(core::myGlobal::Pref().WindowPosLeft, at.x());
    EXPECT_EQ(core::myGlobal::Pref().WindowPosTop, at.y());
    QFile prefs(writers.folder + QStringLiteral("/prefs"));
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    EXPECT_EQ(prefs.readAll().toInt(), at.y()) << "the file carries the position stored by the close request";
    EXPECT_TRUE(QFile::exists(writers.folder + QStringLiteral("/boards")));
    EXPECT_TRUE(QFile::exists(writers.folder + QStringLiteral("/results")));
    // A close with no write error and no lounge shows no message box.
    EXPECT_TRUE(fakes.presenter->shown.empty());

    // A closed window is gone; the accessor makes a new one.
    EXPECT_EQ(mainwindow::MainWindow::existing(), nullptr);
    // The closed window is deleted through the event loop; this runs that deferred delete now, so
    // the next open() builds a fresh window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mainwindow::MainWindow &again = open();
    EXPECT_TRUE(again.isVisible());
}

// A writer that throws does not stop the close: the later writers still run, the close still
// returns true, and the error shows as one message box.
TEST_F(WindowTest, AFailedWriteIsReportedAndTheOtherFilesAreStillWritten)
{
    Writers writers;
    writers.folder = fakes.folders->prefs;
    writers.install(/*failPreferences=*/true);
    mainwindow::MainWindow &w = open();
    EXPECT_TRUE(w.requestClose());
    EXPECT_EQ(writers.order,
              (QStringList{QStringLiteral("prefs"), QStringLiteral("boards"), QStringLiteral("results")}));
    EXPECT_TRUE(QFile::exists(writers.folder + QStringLiteral("/boards")));
    EXPECT_TRUE(QFile::exists(writers.folder + QStringLiteral("/results")));
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    EXPECT_EQ(fakes.presenter->shown[0].box.message, QStringLiteral("Preferences Write Error"));
}

TEST_F(WindowTest, ClosingWhileConnectedOutsideAMatchDisconnectsWithoutAMessage)
{
    // States 0, 1 and 3 are all outside a match of this client's. Each pass uses a new window and
    // a new lounge.
    for (int state : {0, 1, 3}) {
        SCOPED_TRACE(state);
        mainwindow::MainWindow &w = open();
        mwtest::Lounge lounge;
        ASSERT_TRUE(lounge.login(w));
        testing_support::session(w).p_GamePlayCheck = state;
        testing_support::session(w).p_SessionID = kSession;
        testing_support::session(w).p_JibunID = kMe;
        testing_support::session(w).p_SelectGame = 0;
        EXPECT_TRUE(w.requestClose());
        // The disconnect reaches the lounge asynchronously, so the test waits for it before
        // checking that no data arrived.
        ASSERT_TRUE(waitFor([&] { return lounge.clientGone(); }));
        EXPECT_TRUE(lounge.data().isEmpty());
        // Deletes this pass's closed window before the next pass opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(WindowTest, ClosingDuringAMatchSendsTheEndMessageThenDisconnects)
{
    // In state 2 the end message goes out whatever p_ResCheck holds; both of its values are tried.
    for (int resCheck : {0, 1}) {
        SCOPED_TRACE(resCheck);
        Writers writers;
        writers.folder = fakes.folders->prefs;
        writers.install();
        mainwindow::MainWindow &w = open();
        mwtest::Lounge lounge;
        ASSERT_TRUE(lounge.login(w));
        testing_support::session(w).p_GamePlayCheck = 2;
        testing_support::session(w).p_SessionID = kSession;
        testing_support::session(w).p_JibunID = kMe;
        testing_support::session(w).p_ResCheck = resCheck;
        EXPECT_TRUE(w.requestClose());
        // The window is deleted once the event loop runs again.
        EXPECT_FALSE(w.loungeConnected());
        EXPECT_EQ(writers.order.size(), 3);
        ASSERT_TRUE(waitFor([&] { return lounge.clientGone(); }));
        // Exactly one message: the end message with the session and this member's ID, separated by
        // \x02. Nothing later in the teardown sends it a second time.
        EXPECT_EQ(lounge.data(), QList<QByteArray>{dataMessage(QStringLiteral("TSE\x02") + kSession + QChar(2) + kMe)})
            << "sent once, by the close request only";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The error report through the shell's real host: the window's match flow
// sends the end message, and only then is the line cut.
TEST_F(WindowTest, AnErrorReportDuringAMatchSendsTheEndMessageThenDisconnects)
{
    // Puts the production host in place for the whole test and restores the previous one when the
    // scope ends, including when an ASSERT leaves the test early.
    struct ProductionHost {
        std::shared_ptr<core::ShellHost> previous = core::setHost(core::makeProductionHost());
        ~ProductionHost() { core::setHost(previous); }
    } host;
    for (int state : {2, 3}) {
        SCOPED_TRACE(state);
        mainwindow::MainWindow &w = open();
        mwtest::Lounge lounge;
        ASSERT_TRUE(lounge.login(w));
        testing_support::session(w).p_GamePlayCheck = state;
        testing_support::session(w).p_SessionID = kSession;
        testing_support::session(w).p_JibunID = kMe;
        // The application's handler for an uncaught exception returns true and shows a message box
        // named after the exception.
        app::App app;
        EXPECT_TRUE(app.Event_UnhandledException(core::errors::NilObjectException()));
        ASSERT_FALSE(fakes.presenter->shown.empty());
        EXPECT_EQ(fakes.presenter->shown.back().box.message, QStringLiteral("NilObjectException"));
        if (state == 2) {
            EXPECT_FALSE(w.loungeConnected());
            ASSERT_TRUE(waitFor([&] { return lounge.clientGone(); }));
            EXPECT_EQ(lounge.data(),
                      QList<QByteArray>{dataMessage(QStringLiteral("TSE\x02") + kSession + QChar(2) + kMe)});
        } else {
            // Watching is no match of this client's: the line stays, and the
            // marker sent after the report is the only message.
            EXPECT_TRUE(w.loungeConnected());
            // Messages reach the lounge in order, so when the marker arrives alone, nothing was
            // sent before it.
            w.sendDataMessage(QStringLiteral("CTR"));
            ASSERT_TRUE(waitFor([&] { return !lounge.data().isEmpty(); }));
            EXPECT_EQ(lounge.data(), QList<QByteArray>{dataMessage(QStringLiteral("CTR"))});
        }
        // This window was never closed, so it is deleted here before the next pass opens another.
        delete &w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---------------------------------------------------------------- activity notices

TEST_F(WindowTest, ActivityNoticesFollowTheApplicationNotTheWindowsOwnDialogs)
{
    mainwindow::MainWindow &w = open();
    mwtest::Lounge lounge;
    ASSERT_TRUE(lounge.login(w));
    testing_support::session(w).p_GamePlayCheck = 2;
    testing_support::session(w).p_SessionID = kSession;
    testing_support::session(w).p_JibunID = kMe;

    // Going inactive sends one notice ending in 1. Hidden while already away sends no second
    // notice, becoming active sends one ending in 0, and a repeated active sends nothing.
    w.applicationStateChanged(Qt::ApplicationInactive);
    w.applicationStateChanged(Qt::ApplicationHidden); // still away: no second notice
    w.applicationStateChanged(Qt::ApplicationActive);
    w.applicationStateChanged(Qt::ApplicationActive);
    const QList<QByteArray> expected{dataMessage(QStringLiteral("TSF\x02") + kSession + QChar(2) + kMe +
                                                 QStringLiteral("\x02"
                                                                "1")),
                                     dataMessage(QStringLiteral("TSF\x02") + kSession + QChar(2) + kMe +
                                                 QStringLiteral("\x02"
                                                                "0"))};
    // The wait only ensures that two notices have arrived.
    ASSERT_TRUE(waitFor([&] { return lounge.data().size() >= 2; }));
    // Draining the events lets any further notice arrive before the list is compared, so a third
    // notice would make the check fail.
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(lounge.data(), expected);
}

TEST_F(WindowTest, NoActivityNoticeOutsideAMatchOrInComputerMode)
{
    mainwindow::MainWindow &w = open();
    mwtest::Lounge lounge;
    ASSERT_TRUE(lounge.login(w));
    // State 3 is watching; after it comes state 2 with computer mode on. Neither case sends a
    // notice.
    testing_support::session(w).p_GamePlayCheck = 3;
    w.applicationStateChanged(Qt::ApplicationInactive);
    w.applicationStateChanged(Qt::ApplicationActive);
    testing_support::session(w).p_GamePlayCheck = 2;
    testing_support::session(w).p_CPUCheck = true;
    w.applicationStateChanged(Qt::ApplicationInactive);
    w.applicationStateChanged(Qt::ApplicationActive);
    // A marker sent afterwards arrives alone.
    w.sendDataMessage(QStringLiteral("CTR"));
    ASSERT_TRUE(waitFor([&] { return !lounge.data().isEmpty(); }));
    EXPECT_EQ(lounge.data(), QList<QByteArray>{dataMessage(QStringLiteral("CTR"))});
}

// ---------------------------------------------------------------- session end

TEST_F(WindowTest, SessionEndResetsTheSessionAndKeepsIdentityAndComputerMode)
{
    mainwindow::MainWindow &w = open();
    // Each field is set away from the value that session end gives it, so that every reset below
    // can be seen.
    testing_support::session(w).p_GamePlayCheck = 1;
    testing_support::session(w).p_SelectGame = 7;
    MainWindowTestAccess::aiteRate(w) = 1700;
    MainWindowTestAccess::cpuRandamCheck(w) = true;
    testing_support::session(w).p_TimeLimitMode = 1;
    testing_support::session(w).p_ResCheck = 1;
    testing_support::session(w).p_TimeLimit = 600;
    testing_support::session(w).p_AiteID = QStringLiteral("3\b4");
    testing_support::session(w).p_AiteName = QStringLiteral("相手");
    testing_support::session(w).p_AiteAppID = QStringLiteral("R2026");
    testing_support::session(w).p_SessionID = kSession;
    testing_support::session(w).p_BattleString = QStringLiteral("TST...");
    testing_support::session(w).p_TaisenCallCheck = true;
    testing_support::session(w).p_kyoseiEndCheck = true;
    testing_support::session(w).p_Aitenoban = true;
    testing_support::session(w).p_BattleTurnNoResCheck = false;
    testing_support::session(w).p_GameEndCheck = true;
    testing_support::session(w).p_LastIndex = 45;
    // Kept.
    testing_support::session(w).p_JibunID = kMe;
    testing_support::session(w).p_HandleName = QStringLiteral("me");
    w.p_IPadress = QStringLiteral("10.0.0.1");
    w.p_Reversi->p_WaitClick = 33;
    testing_support::session(w).p_CPUCheck = true;
    testing_support::session(w).p_CPULevel = 12;
    testing_support::session(w).p_PingSendCheck = true;
    testing_support::session(w).p_CPUrandam = true;
    // Two rows in the member table; session end keeps the table as it is.
    w.p_Member.reset(2);
    // The raw pointer lets the test check afterwards that the computer player is still the same
    // object rather than a new one.
    auto *cpu = w.p_ReversiCPU.get();

    w.BevelButton1()->setValue(true);
    w.BevelButton1()->setText(QStringLiteral("キャンセル"));
    w.StaticText4()->setVisible(true);
    w.EditField4()->setPlainText(QStringLiteral("log"));
    // Every timer is set to mode 2, so the reset to mode 0 below shows for each of them.
    for (controls::WindowTimer *t : std::initializer_list<controls::WindowTimer *>{
             w.ReplayTimer1(), w.ResCheckTimer(), w.TaskCashTimer1(), w.TaisenTimeOutTimer(), w.TimeLimitTimer()})
        t->setMode(2);
    // The panel is set to page 0, so the return to the lounge page 1 can be seen.
    w.PagePanel1()->setValue(0);

    w.MP_SessionEnd();

    EXPECT_EQ(w.session().p_GamePlayCheck, 0);
    EXPECT_EQ(w.session().p_SelectGame, 0);
    EXPECT_EQ(MainWindowTestAccess::aiteRate(w), 0);
    EXPECT_EQ(w.session().p_TimeLimitMode, 0);
    EXPECT_EQ(w.session().p_ResCheck, 0);
    // Session end sets the limit to 180, while a fresh window holds 0 (see
    // AFreshWindowHasTheInitialSessionState).
    EXPECT_EQ(w.session().p_TimeLimit, 180);
    EXPECT_TRUE(w.session().p_AiteID.isEmpty());
    EXPECT_TRUE(w.session().p_AiteName.isEmpty());
    EXPECT_TRUE(w.session().p_AiteAppID.isEmpty());
    EXPECT_TRUE(w.session().p_SessionID.isEmpty());
    EXPECT_TRUE(w.session().p_BattleString.isEmpty());
    EXPECT_FALSE(w.session().p_TaisenCallCheck);
    EXPECT_FALSE(w.session().p_kyoseiEndCheck);
    EXPECT_FALSE(w.session().p_Aitenoban);
    EXPECT_TRUE(w.session().p_BattleTurnNoResCheck);
    EXPECT_FALSE(w.session().p_GameEndCheck);
    EXPECT_EQ(w.session().p_LastIndex, -1);

    EXPECT_EQ(w.session().p_JibunID, kMe);
    EXPECT_EQ(w.session().p_HandleName, QStringLiteral("me"));
    EXPECT_EQ(w.p_IPadress, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(w.p_Reversi->p_WaitClick, 33);
    EXPECT_TRUE(w.session().p_CPUCheck);
    EXPECT_EQ(w.session().p_CPULevel, 12);
    EXPECT_TRUE(MainWindowTestAccess::cpuRandamCheck(w));
    EXPECT_TRUE(w.session().p_PingSendCheck);
    EXPECT_TRUE(w.session().p_CPUrandam);
    EXPECT_EQ(w.p_Member.rowCount(), 2);
    EXPECT_EQ(w.p_ReversiCPU.get(), cpu) << "kept, but reset";

    EXPECT_FALSE(w.BevelButton1()->Value());
    EXPECT_EQ(w.BevelButton1()->text(), QStringLiteral("部屋を作る"));
    EXPECT_TRUE(w.StaticText4()->isHidden());
    EXPECT_TRUE(w.EditField4()->toPlainText().isEmpty());
    for (controls::WindowTimer *t : std::initializer_list<controls::WindowTimer *>{
             w.ReplayTimer1(), w.ResCheckTimer(), w.TaskCashTimer1(), w.TaisenTimeOutTimer(), w.TimeLimitTimer()})
        EXPECT_EQ(t->Mode(), 0) << t->objectName().toStdString();
    // The test never set Timer1; it still has the mode it got when the window opened.
    EXPECT_EQ(w.Timer1()->Mode(), 2) << "the news line keeps running";
    EXPECT_EQ(w.PagePanel1()->value(), 1);
}

// A session end during a match sends the end message. It also sets the state back to 0, so a
// second session end finds no match and sends nothing; the marker after it fixes the count at two.
TEST_F(WindowTest, SessionEndDuringAMatchTellsTheOpponent)
{
    mainwindow::MainWindow &w = open();
    mwtest::Lounge lounge;
    ASSERT_TRUE(lounge.login(w));
    testing_support::session(w).p_GamePlayCheck = 2;
    testing_support::session(w).p_SessionID = kSession;
    testing_support::session(w).p_JibunID = kMe;
    w.MP_SessionEnd();
    // Ended: a second session end sends nothing more.
    w.MP_SessionEnd();
    w.sendDataMessage(QStringLiteral("CTR"));
    ASSERT_TRUE(waitFor([&] { return lounge.data().size() >= 2; }));
    EXPECT_EQ(lounge.data(), (QList<QByteArray>{dataMessage(QStringLiteral("TSE\x02") + kSession + QChar(2) + kMe),
                                                dataMessage(QStringLiteral("CTR"))}));
}

// The member table checks its indexes and throws instead of growing. With 1 row and 10 columns,
// row 1 and column 10 are both out of range.
TEST_F(WindowTest, MemberTableIndexesAreChecked)
{
    mainwindow::MainWindow &w = open();
    w.p_Member.reset(1);
    w.p_Member.setCell(0, 9, QStringLiteral("1"));
    EXPECT_EQ(w.p_Member.cell(0, 9), QStringLiteral("1"));
    EXPECT_THROW(w.p_Member.cell(1, 0), core::errors::OutOfBoundsException);
    EXPECT_THROW(w.p_Member.setCell(0, 10, QString()), core::errors::OutOfBoundsException);
    // Resetting to 3 rows gives blank rows and drops the cell set earlier at (0, 9).
    w.p_Member.reset(3);
    EXPECT_EQ(w.p_Member.rowCount(), 3);
    EXPECT_TRUE(w.p_Member.cell(0, 9).isEmpty());
}
