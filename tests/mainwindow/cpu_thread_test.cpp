// The computer player's side of the window: the search thread and what it
// may play, the CPU log, the time-out timer of the timed solves, the
// computer-mode switch with its account table, the rating table and the
// waiting timer.
#include "window_fixture.h"

#include "cpu/cpu_board.h"
#include "cpu/cpu_levels.h"
#include "cpu/cpu_random.h"
#include "cpu/opening_book.h"
#include "cpu/reversi_cpu.h"
#include "game/reversi.h"
#include "support/session_access.h"
#include "support/wait.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

using mwtest::waitFor;
using mwtest::WindowTest;

namespace {

const QString kSTX(QChar(2));

// A lounge game on the standard board in which this client has black and
// is to move.
void startOwnGame(mainwindow::MainWindow &w)
{
    testing_support::session(w).p_GamePlayCheck = 2;
    testing_support::session(w).p_SelectGame = 1;
    ASSERT_TRUE(w.p_Reversi->MP_ReversiStart(2, 2, 1));
    ASSERT_EQ(w.p_Reversi->p_TurnCount, 0);
}

// The computer player's board: only the given discs.
cpu::Board boardWith(std::initializer_list<std::pair<int, std::uint8_t>> discs)
{
    cpu::Board b = cpu::emptyBoard();
    for (const auto &[cell, colour] : discs)
        b[static_cast<std::size_t>(cell)] = colour;
    return b;
}

// The opening four with a white disc beside them and two corners no game can
// have yet: black's moves are still those of the start, but neither the
// first-move rule nor the opening book knows the position.
cpu::Board unbookedOpening()
{
    return boardWith({{44, cpu::kWhite},
                      {55, cpu::kWhite},
                      {45, cpu::kBlack},
                      {54, cpu::kBlack},
                      {33, cpu::kWhite},
                      {11, cpu::kWhite},
                      {88, cpu::kBlack}});
}

// Waits for the worker to end without running the event loop, so whatever
// it posted is still queued.
bool waitWorkerDone(mainwindow::MainWindow &w)
{
    QDeadlineTimer deadline(60000);
    while (w.CPUThread1()->isRunning() && !deadline.hasExpired())
        QThread::msleep(1);
    return !w.CPUThread1()->isRunning();
}

QString gameLog(mainwindow::MainWindow &w) { return w.EditField4()->toPlainText(); }

} // namespace

// ---------------------------------------------------------------- search thread

TEST_F(WindowTest, TheChosenCellComesBackToTheGuiThreadAndIsPlayedAsAClick)
{
    mainwindow::MainWindow &w = open();
    startOwnGame(w);
    testing_support::session(w).p_CPUCheck = true;
    testing_support::session(w).p_CPULevel = 1;
    w.CPUTimer_Action();
    // The search is on the worker: nothing can be played before the GUI
    // thread takes the queued result.
    EXPECT_TRUE(w.p_Reversi->p_Record.isEmpty());
    ASSERT_TRUE(waitFor([&] { return w.p_Reversi->p_Record.size() == 1; }, 60000));
    const int cell = w.p_Reversi->p_Record.first();
    EXPECT_TRUE(cell == 34 || cell == 43 || cell == 56 || cell == 65) << cell;
    EXPECT_EQ(w.reversiCanvas1(cell)->PieceCheck, 2);
    EXPECT_EQ(w.p_Reversi->p_TurnCount, 1);
}

TEST_F(WindowTest, OutsideComputerModeNothingIsSearchedOrPlayed)
{
    mainwindow::MainWindow &w = open();
    startOwnGame(w);
    testing_support::session(w).p_CPULevel = 1;

    // Off when the timer fires: the thread never starts.
    const quint64 before = w.CPUThread1()->generation();
    w.CPUTimer_Action();
    EXPECT_EQ(w.CPUThread1()->generation(), before);

    // Switched off while the search ran: its cell is dropped.
    testing_support::session(w).p_CPUCheck = true;
    w.CPUTimer_Action();
    ASSERT_TRUE(waitWorkerDone(w));
    testing_support::session(w).p_CPUCheck = false;
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_TRUE(w.p_Reversi->p_Record.isEmpty());
    EXPECT_EQ(w.p_Reversi->p_TurnCount, 0);
}

TEST_F(WindowTest, AResultOfAnOlderRunIsNeverPlayed)
{
    mainwindow::MainWindow &w = open();
    startOwnGame(w);
    testing_support::session(w).p_CPUCheck = true;
    testing_support::session(w).p_CPULevel = 1;

    // The first run can only answer 65; it finishes, its cell still queued.
    w.p_ReversiCPU->p_BanM = boardWith({{55, cpu::kWhite}, {45, cpu::kBlack}});
    w.CPUTimer_Action();
    ASSERT_TRUE(waitWorkerDone(w));
    // A newer run starts before the GUI thread saw the first one's cell; it
    // can only answer 34. Were the old cell delivered it would come first.
    w.p_ReversiCPU->p_BanM = boardWith({{44, cpu::kWhite}, {54, cpu::kBlack}});
    w.CPUTimer_Action();
    ASSERT_TRUE(waitFor([&] { return !w.p_Reversi->p_Record.isEmpty(); }, 60000));
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(w.p_Reversi->p_Record, QVector<int>{34});
}

TEST_F(WindowTest, AStaleCellForAnEarlierTurnIsNotPlayed)
{
    mainwindow::MainWindow &w = open();
    startOwnGame(w);
    testing_support::session(w).p_CPUCheck = true;
    testing_support::session(w).p_CPULevel = 1;
    w.p_ReversiCPU->p_BanM = boardWith({{55, cpu::kWhite}, {45, cpu::kBlack}});
    w.CPUTimer_Action();
    ASSERT_TRUE(waitWorkerDone(w));
    // The move was made meanwhile (by a click); the search's 65 is for a
    // turn that is over.
    ASSERT_TRUE(w.reversiCanvas1(34)->MP_Action(false));
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(w.p_Reversi->p_Record, QVector<int>{34});
}

TEST_F(WindowTest, SessionEndStopsTheSearchAndDropsEverythingItHadToSay)
{
    mainwindow::MainWindow &w = open();
    startOwnGame(w);
    testing_support::session(w).p_CPUCheck = true;
    testing_support::session(w).p_CPULevel = 27;
    w.p_ReversiCPU->p_BanM = unbookedOpening();
    w.p_ReversiCPU->p_Oitakazu = 38; // a timed win/loss solve over 22 plies: runs until stopped
    w.CPUTimer_Action();
    ASSERT_TRUE(waitFor([&] { return w.CPUTimeoutTimer() && w.CPUTimeoutTimer()->isActive(); }, 60000));
    ASSERT_TRUE(w.CPUThread1()->isRunning());

    w.MP_SessionEnd();
    EXPECT_FALSE(w.CPUThread1()->isRunning());
    EXPECT_FALSE(w.CPUTimeoutTimer()->isActive());
    EXPECT_EQ(w.p_ReversiCPU->p_Oitakazu, 0);
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(gameLog(w), QString()) << "log lines of the ended session were dropped";
    EXPECT_TRUE(w.p_Reversi->p_Record.isEmpty());
    for (int cell = 0; cell < 100; ++cell)
        ASSERT_EQ(w.reversiCanvas1(cell)->PieceCheck, 0) << cell;
}

TEST_F(WindowTest, SessionEndDropsTheCellOfASearchThatHadAlreadyFinished)
{
    mainwindow::MainWindow &w = open();
    startOwnGame(w);
    testing_support::session(w).p_CPUCheck = true;
    testing_support::session(w).p_CPULevel = 6;
    w.CPUTimer_Action();
    ASSERT_TRUE(waitWorkerDone(w));
    w.MP_SessionEnd();
    // A new game is under way by the time the old answer would arrive.
    startOwnGame(w);
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_TRUE(w.p_Reversi->p_Record.isEmpty());
    EXPECT_EQ(gameLog(w), QString());
}

TEST_F(WindowTest, TheTimedSolveTimesOutThroughTheGuiThreadTimer)
{
    mainwindow::MainWindow &w = open();
    startOwnGame(w);
    testing_support::session(w).p_CPUCheck = true;
    testing_support::session(w).p_CPULevel = 27;
    w.p_ReversiCPU->p_BanM = unbookedOpening();
    w.p_ReversiCPU->p_Oitakazu = 38;
    w.CPUTimer_Action();
    ASSERT_TRUE(waitFor([&] { return w.CPUTimeoutTimer() && w.CPUTimeoutTimer()->isActive(); }, 60000));
    EXPECT_EQ(w.CPUTimeoutTimer()->interval(), 1000);
    EXPECT_EQ(w.CPUTimeoutTimer()->thread(), QThread::currentThread());

    // The thirty one-second ticks of this solve, driven by hand.
    for (int tick = 0; tick < 30; ++tick)
        w.CPUTimeoutTimer_Action();
    EXPECT_FALSE(w.CPUTimeoutTimer()->isActive());

    ASSERT_TRUE(waitFor([&] { return w.p_Reversi->p_Record.size() == 1; }, 120000));
    const QStringList lines = gameLog(w).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("38 Lv27-hissyo TO30"))) << gameLog(w).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("38 TimeOut - Lvup2"))) << gameLog(w).toStdString();
    const int cell = w.p_Reversi->p_Record.first();
    EXPECT_TRUE(cell == 34 || cell == 43 || cell == 56 || cell == 65) << cell;
    EXPECT_FALSE(w.p_ReversiCPU->p_TimeOutCheck.load());
}

// After a large solve the search memory holds a great many entries. A
// computer move hands it to the search and takes it back with the cell;
// copying it would freeze the window at the start of every move.
TEST_F(WindowTest, AComputerMoveHandsTheSearchMemoryOverInsteadOfCopyingIt)
{
    mainwindow::MainWindow &w = open();
    startOwnGame(w);
    cpu::search::SearchMemory &memory = w.p_ReversiCPU->p_KiokuBan;
    for (std::uint64_t i = 1; i <= 100000; ++i)
        memory.store(cpu::search::PositionKey{i << 20, i, 2, 2}, static_cast<std::int32_t>(i));
    const void *table = memory.table();
    ASSERT_NE(table, nullptr);
    testing_support::session(w).p_CPUCheck = true;
    testing_support::session(w).p_CPULevel = 1;
    w.CPUTimer_Action();
    // The search has the memory now; the window's player keeps no copy.
    EXPECT_EQ(w.p_ReversiCPU->p_KiokuBan.table(), nullptr);
    EXPECT_TRUE(w.p_ReversiCPU->p_KiokuBan.empty());
    ASSERT_TRUE(waitFor([&] { return w.p_Reversi->p_Record.size() == 1; }, 60000));
    // The same table came back with the cell, entries and all.
    EXPECT_EQ(w.p_ReversiCPU->p_KiokuBan.table(), table);
    EXPECT_EQ(w.p_ReversiCPU->p_KiokuBan.size(), 100000u);
    std::int32_t score = 0;
    EXPECT_TRUE(w.p_ReversiCPU->p_KiokuBan.lookup(cpu::search::PositionKey{std::uint64_t{77} << 20, 77, 2, 2}, score));
    EXPECT_EQ(score, 77);
}

// A level leaves the active weight table and the search memory to the next
// move. Two computer moves searched on the worker, with an opponent's move
// between them, must come out exactly as the same two moves searched on one
// player directly: the same cells and the same log lines (the timing lines'
// seconds aside).
TEST_F(WindowTest, TwoMovesOnTheWorkerMatchTwoMovesOnOnePlayer)
{
    // Levels 10 and 26 load weight table 4 into the active table; level 21
    // searches with the active table as it finds it, and after the opening
    // this seed gives, it chooses differently under table 3 (the check below
    // keeps the fixture honest). Level 0 draws a level per move.
    const struct {
        int first, second;
        bool tableDecides;
    } cases[] = {{10, 21, true}, {26, 21, true}, {0, 0, false}};
    const auto withoutSeconds = [](QString log) {
        return log.replace(QRegularExpression(QStringLiteral("\\([0-9.]+秒\\)")), QStringLiteral("(秒)"));
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "levels " << c.first << ", " << c.second);
        constexpr std::uint64_t kSeed = 99;

        mainwindow::MainWindow &w = open();
        w.EditField4()->clear();
        startOwnGame(w);
        w.p_ReversiCPU->setRandom(std::make_shared<cpu::SeededCpuRandom>(kSeed));
        testing_support::session(w).p_CPUCheck = true;
        testing_support::session(w).p_CPULevel = c.first;
        w.CPUTimer_Action();
        ASSERT_TRUE(waitFor([&] { return w.p_Reversi->p_Record.size() == 1; }, 60000));
        // The opponent answers with its first legal cell; its move starts the
        // computer's next search by the window's own timer.
        ASSERT_TRUE(waitFor([&] { return !w.reversiCanvas1(0)->WaitCheck; }));
        cpu::MoveList replies;
        cpu::ReversiCPU::MP_hantei(replies, w.p_ReversiCPU->p_BanM, 1);
        ASSERT_FALSE(replies.empty());
        const int reply = replies.front();
        testing_support::session(w).p_CPULevel = c.second;
        ASSERT_TRUE(w.reversiCanvas1(reply)->MP_Action(true));
        ASSERT_TRUE(waitFor([&] { return w.p_Reversi->p_Record.size() == 3; }, 60000));
        const QVector<int> windowMoves = w.p_Reversi->p_Record;
        const QString windowLog = gameLog(w);

        cpu::ReversiCPU direct(std::make_shared<cpu::SeededCpuRandom>(kSeed));
        direct.p_8x8kaitenNasi = true;
        direct.MP_AllInitialize();
        QString directLog;
        cpu::CpuLevelHooks hooks;
        hooks.log = [&](const std::string &line) { directLog += QLatin1Char('\n') + QString::fromStdString(line); };
        const int first = cpu::CpuMover(direct, hooks).MP_CPU(2, c.first);
        direct.MP_Action(first, 2);
        direct.MP_Action(reply, 1);
        const cpu::ReversiCPU beforeSecond = direct;
        const int second = cpu::CpuMover(direct, hooks).MP_CPU(2, c.second);
        if (c.tableDecides) {
            // A player that kept nothing from the first move plays otherwise.
            cpu::ReversiCPU fresh;
            fresh.MP_AllInitialize();
            cpu::ReversiCPU forgetful = beforeSecond;
            forgetful.p_BanHyoka3 = fresh.p_BanHyoka3;
            forgetful.p_KiokuBan.clear();
            ASSERT_NE(cpu::CpuMover(forgetful, {}).MP_CPU(2, c.second), second);
        }

        EXPECT_EQ(windowMoves, (QVector<int>{first, reply, second}));
        EXPECT_EQ(withoutSeconds(windowLog).toStdString(), withoutSeconds(directLog).toStdString());
        delete &w;
    }
}

TEST_F(WindowTest, Level1000PlaysTheLevelOfTheOpponentsRatingForThisMoveOnly)
{
    mainwindow::MainWindow &w = open();
    startOwnGame(w);
    testing_support::session(w).p_CPUCheck = true;
    testing_support::session(w).p_CPULevel = 1000;
    MainWindowTestAccess::aiteRate(w) = 1610; // level 6
    w.CPUTimer_Action();
    ASSERT_TRUE(waitFor([&] { return w.p_Reversi->p_Record.size() == 1; }, 60000));
    EXPECT_TRUE(gameLog(w).startsWith(QStringLiteral("\n0Lv.6-2\n0("))) << gameLog(w).toStdString();
    EXPECT_EQ(w.session().p_CPULevel, 1000);
}

// ---------------------------------------------------------------- CPU log

TEST_F(WindowTest, CpuLogLinesFollowAnEmptyFirstLineAndScrollToTheEnd)
{
    mainwindow::MainWindow &w = open();
    w.MP_LogPrint(QStringLiteral("12Lv.10-5"));
    w.MP_LogPrint(QStringLiteral("12(0.3秒)"));
    EXPECT_EQ(gameLog(w), QStringLiteral("\n12Lv.10-5\n12(0.3秒)"));
    EXPECT_TRUE(w.EditField4()->textCursor().atEnd());

    // A selection elsewhere does not move where lines go.
    QTextCursor c(w.EditField4()->document());
    c.movePosition(QTextCursor::Start);
    w.EditField4()->setTextCursor(c);
    w.MP_LogPrint(QStringLiteral("x"));
    EXPECT_EQ(gameLog(w), QStringLiteral("\n12Lv.10-5\n12(0.3秒)\nx"));
    EXPECT_TRUE(w.EditField4()->textCursor().atEnd());
}

// ---------------------------------------------------------------- computer-mode switch

TEST_F(WindowTest, SwitchingOnTakesTheAccountOfTheLevel)
{
    struct Row {
        const char *command;
        qint32 level;
        bool random;
        const char *id;
        QString name;
        QString log;
    };
    const Row rows[] = {
        {"/autocpu12", 12, false, "R_COM_LEVEL_12", QStringLiteral("COM LV.12"), QStringLiteral("CPU Set Level = 12")},
        {"/autocpu5r", 5, true, "R_COM_LEVEL_05", QStringLiteral("COM LV.5"),
         QStringLiteral("CPU Set Level = 5 Random")},
        {"/autocpu", 0, false, "R_COM_LEVEL_00", QStringLiteral("COM LV.?"), QStringLiteral("CPU Set Level = 0")},
        {"/autocpuR", 0, true, "R_COM_LEVEL_00", QStringLiteral("COM LV.?"),
         QStringLiteral("CPU Set Level = 0 Random")},
        {"/autocpu1000", 1000, false, "R_COM_LV_JOKER", QStringLiteral("JOKER"),
         QStringLiteral("CPU Set Level = 1000")},
        {"/autocpu29", 29, false, "R_COM_ANDROMED", QStringLiteral("COM LV.アンドロメダ"),
         QStringLiteral("CPU Set Level = 29")},
        {"/autocpu30", 30, false, "R_COM_ANDROMED", QStringLiteral("COM LV.アンドロメダ"),
         QStringLiteral("CPU Set Level = 30")},
        {"/autocpu13", 13, false, "R_COM_KESTRAVO", QStringLiteral("COM LV.ケストラヴォ"),
         QStringLiteral("CPU Set Level = 13")},
    };
    mainwindow::MainWindow &w = open();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.command);
        w.EditField2()->setText(QStringLiteral("typed"));
        w.MP_CPU(QString::fromLatin1(r.command), true);
        EXPECT_TRUE(w.session().p_CPUCheck);
        EXPECT_EQ(w.session().p_CPULevel, r.level);
        EXPECT_EQ(MainWindowTestAccess::cpuRandamCheck(w), r.random);
        EXPECT_EQ(w.session().p_CPUrandam, r.level == 0);
        EXPECT_EQ(core::myGlobal::Pref().AppID, QString::fromLatin1(r.id));
        EXPECT_EQ(core::myGlobal::Pref().UserName, r.name);
        EXPECT_EQ(core::myGlobal::Pref().TrueID, QStringLiteral("CPU"));
        EXPECT_EQ(w.session().p_HandleName, r.name);
        EXPECT_EQ(w.EditField1()->toPlainText(), r.log);
        EXPECT_TRUE(w.EditField2()->text().isEmpty());
        EXPECT_EQ(w.CPUTaikiTimer()->Mode(), 2);
    }
    EXPECT_TRUE(cpu::book::g_JosekiCheck()) << "level 12 and above load the opening book";
    w.CPUTaikiTimer()->setMode(0);
}

TEST_F(WindowTest, SwitchingOnTwiceAndOffRestoresTheUsersOwnIdentity)
{
    mainwindow::MainWindow &w = open();
    mwtest::Lounge lounge;
    ASSERT_TRUE(lounge.login(w));
    core::Preference &p = core::myGlobal::Pref();
    p.AppID = QStringLiteral("R20261214A");
    p.TrueID = QStringLiteral("T20261214B");
    p.UserName = QStringLiteral("tester");
    p.KiokuUserName = QStringLiteral("tester");
    p.UserColor = QStringLiteral("255000000");

    w.MP_CPU(QStringLiteral("/autocpu3"), true);
    w.MP_CPU(QStringLiteral("/autocpu7r"), true);
    EXPECT_EQ(p.CPUID, QStringLiteral("R20261214A"));
    EXPECT_EQ(p.CPUTrueID, QStringLiteral("T20261214B"));
    EXPECT_EQ(p.AppID, QStringLiteral("R_COM_LEVEL_07"));

    w.MP_CPU(QStringLiteral("/stopautocpu"), false);
    EXPECT_FALSE(w.session().p_CPUCheck);
    EXPECT_EQ(w.session().p_CPULevel, -1);
    EXPECT_FALSE(MainWindowTestAccess::cpuRandamCheck(w));
    EXPECT_EQ(p.AppID, QStringLiteral("R20261214A"));
    EXPECT_EQ(p.TrueID, QStringLiteral("T20261214B"));
    EXPECT_EQ(p.UserName, QStringLiteral("tester"));
    EXPECT_EQ(w.EditField1()->toPlainText(), QStringLiteral("CPU Stop"));
    EXPECT_EQ(w.CPUTaikiTimer()->Mode(), 0);
    EXPECT_EQ(w.TOWPSocket1()->p_MemberName, QStringLiteral("tester"));

    // Each switch re-announced the member under its new name and IDs.
    ASSERT_TRUE(waitFor([&] { return lounge.server.receivedWith(0, "MCRN").size() == 3; }));
    const QList<QByteArray> renames = lounge.server.receivedWith(0, "MCRN");
    EXPECT_EQ(QString::fromUtf8(renames[1]), QStringLiteral("MCRNCOM LV.7") + kSTX + QStringLiteral("255000000") +
                                                 kSTX + QStringLiteral("CPU") + kSTX +
                                                 QStringLiteral("R_COM_LEVEL_07"));
    EXPECT_EQ(QString::fromUtf8(renames[2]), QStringLiteral("MCRNtester") + kSTX + QStringLiteral("255000000") + kSTX +
                                                 QStringLiteral("T20261214B") + kSTX + QStringLiteral("R20261214A"));
}

TEST_F(WindowTest, SwitchingOffWhenNeverOnKeepsTheIdsButSavesACopy)
{
    mainwindow::MainWindow &w = open();
    core::Preference &p = core::myGlobal::Pref();
    p.AppID = QStringLiteral("R20261214A");
    p.TrueID = QStringLiteral("T20261214B");
    w.MP_CPU(QStringLiteral("/stopautocpu"), false);
    EXPECT_EQ(p.AppID, QStringLiteral("R20261214A"));
    EXPECT_EQ(p.TrueID, QStringLiteral("T20261214B"));
    EXPECT_EQ(p.CPUID, QStringLiteral("R20261214A"));
    EXPECT_TRUE(p.CPUTrueID.isEmpty());
}

TEST_F(WindowTest, ALevelNoStrategyPlaysIsRefusedWithAMessage)
{
    mainwindow::MainWindow &w = open();
    core::Preference &p = core::myGlobal::Pref();
    p.AppID = QStringLiteral("R20261214A");
    p.TrueID = QStringLiteral("T20261214B");
    w.MP_CPU(QStringLiteral("/autocpu12"), true);
    for (const char *command : {"/autocpu33", "/autocpu-1", "/autocpu999", "/autocpu1001", "/autocpu99999999999r"}) {
        SCOPED_TRACE(command);
        fakes.presenter->shown.clear();
        w.MP_CPU(QString::fromLatin1(command), true);
        // Nothing changed: still level 12 under its account.
        EXPECT_TRUE(w.session().p_CPUCheck);
        EXPECT_EQ(w.session().p_CPULevel, 12);
        EXPECT_FALSE(MainWindowTestAccess::cpuRandamCheck(w));
        EXPECT_EQ(p.AppID, QStringLiteral("R_COM_LEVEL_12"));
        EXPECT_EQ(w.EditField1()->toPlainText(), QStringLiteral("CPU Set Level = 12"));
        ASSERT_NE(core::myGlobal::g_MsgTimer(), nullptr);
        core::myGlobal::g_MsgTimer()->Event_Action();
        ASSERT_EQ(fakes.presenter->shown.size(), 1u);
        EXPECT_TRUE(fakes.presenter->shown[0].box.message.startsWith(QStringLiteral("CPUレベル")));
    }
    // Refused from off as well: computer mode stays off.
    w.MP_CPU(QStringLiteral("/stopautocpu"), false);
    w.MP_CPU(QStringLiteral("/autocpu40"), true);
    EXPECT_FALSE(w.session().p_CPUCheck);
    EXPECT_EQ(w.session().p_CPULevel, -1);
    EXPECT_EQ(p.AppID, QStringLiteral("R20261214A"));
    EXPECT_EQ(w.CPUTaikiTimer()->Mode(), 0);
}

// ---------------------------------------------------------------- ratings

TEST_F(WindowTest, RatingToLevelTable)
{
    mainwindow::MainWindow &w = open();
    const std::pair<qint32, qint32> rows[] = {
        {-50, 1},   {999, 1},   {1000, 2},  {1199, 2},  {1200, 3},  {1349, 4},  {1350, 22}, {1379, 22}, {1380, 5},
        {1419, 5},  {1420, 24}, {1499, 24}, {1500, 23}, {1530, 13}, {1560, 25}, {1600, 6},  {1630, 17}, {1660, 21},
        {1690, 28}, {1719, 28}, {1720, 16}, {1734, 16}, {1735, 7},  {1749, 7},  {1750, 31}, {1779, 31}, {1780, 8},
        {1799, 8},  {1800, 9},  {1820, 14}, {1840, 20}, {1860, 10}, {1880, 19}, {1900, 18}, {1920, 15}, {1950, 26},
        {2000, 29}, {2050, 27}, {2099, 27}, {2100, 29}, {9999, 29},
    };
    for (const auto &[rating, level] : rows)
        EXPECT_EQ(MainWindowTestAccess::cpuLevelFor(w, rating), level) << rating;
    for (qint32 rating = 0; rating <= 2500; ++rating) {
        const qint32 level = MainWindowTestAccess::cpuLevelFor(w, rating);
        ASSERT_TRUE(level >= 1 && level <= 31) << rating;
    }
}

TEST_F(WindowTest, NameRatingOfTheOpponent)
{
    mainwindow::MainWindow &w = open();
    const std::pair<QString, qint32> rows[] = {
        {QStringLiteral("[1234]あきら"), 1234}, {QStringLiteral("[New]ben"), 1500},
        {QStringLiteral("[new]ben"), 1500},     {QStringLiteral("[]ben"), 1500},
        {QStringLiteral("[NEW1650]x"), 1650},   {QStringLiteral("ab"), 0},
        {QStringLiteral("[1800"), 1800},        {QStringLiteral("あ1234]"), 0},
    };
    w.p_Member.reset(1);
    w.p_Member.setCell(0, 0, QStringLiteral("7\b1"));
    for (const auto &[name, rating] : rows) {
        w.p_Member.setCell(0, 1, name);
        MainWindowTestAccess::aiteRateOf(w, QStringLiteral("7\b1"));
        EXPECT_EQ(MainWindowTestAccess::aiteRate(w), rating) << name.toStdString();
    }
    MainWindowTestAccess::aiteRateOf(w, QStringLiteral("9\b9"));
    EXPECT_EQ(MainWindowTestAccess::aiteRate(w), 1500) << "a member missing from the table";
}

// ---------------------------------------------------------------- waiting timer

TEST_F(WindowTest, WaitingTimerReopensTheRoomOnlyWhenIdleInTheLounge)
{
    mainwindow::MainWindow &w = open();
    // Not connected: nothing.
    w.MP_CPU(QStringLiteral("/autocpu5r"), true);
    w.CPUTaikiTimer_Action();
    EXPECT_FALSE(w.BevelButton1()->Value());

    mwtest::Lounge lounge;
    ASSERT_TRUE(lounge.login(w));
    // In the lounge with random levels: the third test of the odds wins (17).
    auto tests = std::make_unique<testing_support::ScriptedRandom>();
    tests->ints = {0, 0, 1};
    fakes.randoms.push_back(std::move(tests));
    fakes.randoms.push_back(std::make_unique<testing_support::ScriptedRandom>());
    testing_support::session(w).p_GamePlayCheck = 0;
    w.CPUTaikiTimer_Action();
    EXPECT_EQ(w.session().p_CPULevel, 17);
    EXPECT_TRUE(MainWindowTestAccess::cpuRandamCheck(w));
    EXPECT_EQ(core::myGlobal::Pref().AppID, QStringLiteral("R_COM_VOSSIMER"));
    EXPECT_TRUE(w.BevelButton1()->Value());

    // Own room open: the tick does nothing.
    testing_support::session(w).p_GamePlayCheck = 1;
    w.BevelButton1()->setValue(false);
    const std::size_t handedOut = fakes.handedOut.size();
    w.CPUTaikiTimer_Action();
    EXPECT_EQ(w.session().p_CPULevel, 17);
    EXPECT_FALSE(w.BevelButton1()->Value());
    EXPECT_EQ(fakes.handedOut.size(), handedOut) << "no level drawn";
    w.CPUTaikiTimer()->setMode(0);
}

TEST_F(WindowTest, RandomLevelOddsFallBackToTheLowLevels)
{
    mainwindow::MainWindow &w = open();
    // No test of the odds succeeds: a level from 0 to 10 (the script's 9,
    // then the range's low end once the script is spent).
    for (const int expected : {9, 0}) {
        fakes.randoms.push_back(std::make_unique<testing_support::ScriptedRandom>());
        auto levels = std::make_unique<testing_support::ScriptedRandom>();
        if (expected)
            levels->ints = {expected};
        fakes.randoms.push_back(std::move(levels));
        w.MP_CPUrandam();
        EXPECT_EQ(w.session().p_CPULevel, expected);
        EXPECT_TRUE(MainWindowTestAccess::cpuRandamCheck(w));
    }
    w.CPUTaikiTimer()->setMode(0);
}
