// The twenty timers (periods, modes, which run), the turn clock's period
// switch, and the two threads: the search worker shim and the ranking fill.
#include "window_fixture.h"

#include "support/session_access.h"
#include "support/wait.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QThread>

#include <atomic>

using mwtest::waitFor;
using mwtest::WindowTest;

namespace {

// One expected row per timer control: the name it is looked up by, the value Period() must report,
// and its mode, where 0 is off, 1 fires once and returns to 0, and 2 repeats (as the single-fire
// test below shows).
struct TimerRow {
    const char *name;
    int period;
    int mode;
};

// Twenty rows, matching the count checked in the test; only Timer1 has a nonzero mode, so it is
// the only timer expected to be running once the window opens.
const TimerRow kTimers[] = {
    {"TurnSkipTimer", 50, 0},
    {"NextTurnTimer", 50, 0},
    {"ReplayTimer1", 500, 0},
    {"LankingRQTimer1", 0, 0},
    {"LankingListGetTimer1", 5000, 0},
    {"Timer1", 20, 2},
    {"Timer2", 5000, 0},
    {"ResCheckTimer", 30000, 0},
    {"GameEndCheckTimer", 8000, 0},
    {"Timer3", 5000, 0},
    {"BattleTurnResTimer", 5000, 0},
    {"TimeLimitTimer", 100, 0},
    {"AitekakuninTimeOutTimer", 30000, 0},
    {"TurnKakuninTimer", 1000, 0},
    {"PingTimer", 10000, 0},
    {"Timer4", 5000, 0},
    {"TaskCashTimer1", 1000, 0},
    {"CPUTimer", 1000, 0},
    {"CPUTaikiTimer", 5000, 0},
    {"TaisenTimeOutTimer", 60000, 0},
};

} // namespace

TEST_F(WindowTest, TimersHaveTheirPeriodsAndOnlyTheNewsLineTimerRuns)
{
    mainwindow::MainWindow &w = open();
    // Every directory entry that casts to WindowTimer is counted, so an extra timer missing from
    // the table fails here even when every row is found.
    int timers = 0;
    for (const auto &e : w.directory())
        if (qobject_cast<controls::WindowTimer *>(e.object))
            ++timers;
    EXPECT_EQ(timers, 20);
    for (const TimerRow &r : kTimers) {
        SCOPED_TRACE(r.name);
        // ASSERT_NE returns from the whole test body, so a missing name stops the remaining rows
        // from being checked.
        auto *t = qobject_cast<controls::WindowTimer *>(w.control(QString::fromLatin1(r.name)));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Period(), r.period);
        EXPECT_EQ(t->Mode(), r.mode);
        // A timer runs exactly when its mode is nonzero; for example, Timer1 has mode 2 and must
        // be active, while ResCheckTimer has mode 0 and must not be.
        EXPECT_EQ(t->isActive(), r.mode != 0);
    }
    // Mode 2 repeats, so the underlying timer must not be single-shot.
    EXPECT_FALSE(w.Timer1()->isSingleShot());
}

TEST_F(WindowTest, SingleTimersFireOnceAndReturnToOff)
{
    mainwindow::MainWindow &w = open();
    controls::WindowTimer *t = w.Timer3();
    QSignalSpy spy(t, &controls::WindowTimer::Action);
    // A period of 1 makes the single fire come almost at once.
    t->setPeriod(1);
    t->setMode(1);
    EXPECT_EQ(t->Mode(), 1);
    ASSERT_TRUE(waitFor([&] { return spy.count() >= 1; }));
    EXPECT_EQ(t->Mode(), 0);
    EXPECT_FALSE(t->isActive());
    // After the queue is drained the count must still be 1, proving that mode 1 fired only once.
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(spy.count(), 1);

    // Repeating keeps firing until switched off.
    t->setMode(2);
    // The count reaches 4 only after three more fires on top of the single one, which shows that
    // mode 2 keeps firing.
    ASSERT_TRUE(waitFor([&] { return spy.count() >= 4; }));
    EXPECT_EQ(t->Mode(), 2);
    t->setMode(0);
    EXPECT_EQ(t->Mode(), 0);
    EXPECT_FALSE(t->isActive());
}

TEST_F(WindowTest, ATimerReachesItsHandler)
{
    mainwindow::MainWindow &w = open();
    // The button starts disabled, so its becoming enabled can only come from Timer3's handler
    // running after the single fire.
    w.BevelButton6()->setEnabled(false);
    w.Timer3()->setPeriod(1);
    w.Timer3()->setMode(1);
    ASSERT_TRUE(waitFor([&] { return w.BevelButton6()->isEnabled(); }));
}

TEST_F(WindowTest, PointerSwitchesTheTurnClocksPeriodWithoutStartingIt)
{
    mainwindow::MainWindow &w = open();
    // The pointer leaving the window sets the period to 30 and entering restores the table's 100,
    // but neither changes the mode, so a stopped clock stays stopped.
    w.Event_MouseExit();
    EXPECT_EQ(w.TimeLimitTimer()->Period(), 30);
    EXPECT_EQ(w.TimeLimitTimer()->Mode(), 0);
    w.Event_MouseEnter();
    EXPECT_EQ(w.TimeLimitTimer()->Period(), 100);

    // While running it keeps running at the new period.
    w.TimeLimitTimer()->setMode(2);
    // While the clock runs in mode 2, the period switch keeps mode 2 instead of resetting it.
    w.Event_MouseExit();
    EXPECT_EQ(w.TimeLimitTimer()->Mode(), 2);
    EXPECT_EQ(w.TimeLimitTimer()->Period(), 30);
    w.TimeLimitTimer()->setMode(0);
}

TEST_F(WindowTest, MatchCheckTimerSwitchesItselfOffOutsideAMatch)
{
    mainwindow::MainWindow &w = open();
    // The timer is set running first, so a mode of 0 afterwards can only come from the handler
    // switching itself off.
    w.TaisenTimeOutTimer()->setMode(2);
    // session() from testing_support gives writable access to the session; p_GamePlayCheck 0
    // stands for being outside a match.
    testing_support::session(w).p_GamePlayCheck = 0;
    w.TaisenTimeOutTimer_Action();
    EXPECT_EQ(w.TaisenTimeOutTimer()->Mode(), 0);
    EXPECT_EQ(w.AitekakuninTimeOutTimer()->Mode(), 0);
    EXPECT_FALSE(w.session().p_PingSendCheck);
}

TEST_F(WindowTest, MatchCheckTimerProbesTheOpponentDuringAMatch)
{
    mainwindow::MainWindow &w = open();
    mwtest::Lounge lounge;
    // The login gives the handler's data message a server to reach and record.
    ASSERT_TRUE(lounge.login(w));
    // With p_GamePlayCheck 2 the handler keeps itself repeating, arms AitekakuninTimeOutTimer for
    // one fire and sets p_PingSendCheck.
    testing_support::session(w).p_GamePlayCheck = 2;
    testing_support::session(w).p_SessionID = QStringLiteral("1\b2\x03"
                                                             "3\b4");
    testing_support::session(w).p_JibunID = QStringLiteral("1\b2");
    w.TaisenTimeOutTimer()->setMode(2);
    w.TaisenTimeOutTimer_Action();
    EXPECT_EQ(w.TaisenTimeOutTimer()->Mode(), 2);
    EXPECT_EQ(w.AitekakuninTimeOutTimer()->Mode(), 1);
    EXPECT_TRUE(w.session().p_PingSendCheck);
    ASSERT_TRUE(waitFor([&] { return !lounge.data().isEmpty(); }));
    // The message is the tag TSI followed by p_SessionID and p_JibunID, each ended by the \x02
    // character, and expected() prefixes it with MCDDffff.
    EXPECT_EQ(lounge.data().first(), mwtest::Lounge::expected(QStringLiteral("TSI\x02"
                                                                             "1\b2\x03"
                                                                             "3\b4\x02"
                                                                             "1\b2\x02")));
    // Both timers are switched off so neither fires on after the checks.
    w.AitekakuninTimeOutTimer()->setMode(0);
    w.TaisenTimeOutTimer()->setMode(0);
}

// ---------------------------------------------------------------- search worker shim

TEST(CPUThreadShim, RunsWorkOffTheGuiThreadAndDeliversTheResultOnIt)
{
    mainwindow::CPUThread thread;
    EXPECT_EQ(thread.state(), mainwindow::CPUThread::NotRunning);
    QThread *gui = QThread::currentThread();
    // workerThread is atomic because the worker thread writes it and the GUI thread reads it;
    // deliveredOn and result are touched only by the posted callable.
    std::atomic<QThread *> workerThread{nullptr};
    QThread *deliveredOn = nullptr;
    int result = -1;
    // start returns the run's generation, which must equal generation() right afterwards.
    const quint64 gen = thread.start([&](const mainwindow::SearchRun &run) {
        workerThread = QThread::currentThread();
        run.toGui([&] {
            deliveredOn = QThread::currentThread();
            result = 44;
        });
    });
    EXPECT_EQ(gen, thread.generation());
    // waitFor lets queued events run, and that is what delivers the callable posted by toGui.
    ASSERT_TRUE(waitFor([&] { return result == 44; }));
    EXPECT_NE(workerThread.load(), gui);
    EXPECT_EQ(deliveredOn, gui);
    // The state can stay Running briefly after delivery, so the test waits for NotRunning instead
    // of checking it at once.
    ASSERT_TRUE(waitFor([&] { return thread.state() == mainwindow::CPUThread::NotRunning; }));
}

TEST(CPUThreadShim, KillStopsWaitsAndDropsWhatTheRunPosted)
{
    mainwindow::CPUThread thread;
    std::atomic<bool> sawStop{false};
    std::atomic<bool> started{false};
    bool delivered = false;
    const quint64 gen = thread.start([&](const mainwindow::SearchRun &run) {
        started = true;
        // The run only ends when stopRequested turns true, so only kill can finish it.
        while (!run.stopRequested())
            QThread::usleep(100);
        sawStop = true;
        run.toGui([&] { delivered = true; });
    });
    ASSERT_TRUE(waitFor([&] { return started.load(); }));
    EXPECT_TRUE(thread.isRunning());
    // A second start while a run is active throws instead of queuing another run.
    EXPECT_THROW(thread.start([](const mainwindow::SearchRun &) {}), core::errors::ThreadAlreadyRunningException);
    thread.kill();
    // sawStop is already true when kill returns, so kill both requests the stop and waits for the
    // worker to finish.
    EXPECT_TRUE(sawStop.load());
    EXPECT_EQ(thread.state(), mainwindow::CPUThread::NotRunning);
    // kill advances the generation, which is why the callable posted under the old generation is
    // dropped once the queue is drained.
    EXPECT_GT(thread.generation(), gen);
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_FALSE(delivered) << "a killed run's result is never played";
    thread.kill(); // idle: nothing happens
}

TEST(CPUThreadShim, AResultOfAnOlderGenerationIsDropped)
{
    mainwindow::CPUThread thread;
    std::vector<int> delivered;
    thread.start([&](const mainwindow::SearchRun &run) { run.toGui([&] { delivered.push_back(1); }); });
    // Wait without running the event loop, so the first result is still queued
    // when the newer run starts.
    QDeadlineTimer deadline(10000);
    // Sleeping instead of calling waitFor keeps the event loop from running, so the first run's
    // callable stays queued.
    while (thread.isRunning() && !deadline.hasExpired())
        QThread::msleep(1);
    ASSERT_FALSE(thread.isRunning());
    ASSERT_TRUE(delivered.empty());
    // A newer run starts before the older result reached the GUI thread.
    thread.start([&](const mainwindow::SearchRun &run) { run.toGui([&] { delivered.push_back(2); }); });
    ASSERT_TRUE(waitFor([&] { return !delivered.empty() && !thread.isRunning(); }));
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(delivered, std::vector<int>{2});
}

TEST(CPUThreadShim, TheSearchReadsTheTimeOutFlagSetOnTheGuiThread)
{
    mainwindow::CPUThread thread;
    std::atomic<bool> started{false};
    std::atomic<bool> sawTimeout{false};
    thread.start([&](const mainwindow::SearchRun &run) {
        started = true;
        // The loop also checks stopRequested, so the run can still be stopped if the flag is never
        // set.
        while (!run.timedOut() && !run.stopRequested())
            QThread::usleep(100);
        sawTimeout = run.timedOut();
    });
    ASSERT_TRUE(waitFor([&] { return started.load(); }));
    // The flag is set on the GUI thread and read by the run through timedOut().
    thread.setTimedOut(true);
    ASSERT_TRUE(waitFor([&] { return !thread.isRunning(); }));
    EXPECT_TRUE(sawTimeout.load());
    thread.setTimedOut(false);
    EXPECT_FALSE(thread.timedOut());
}

TEST(CPUThreadShim, AnErrorInTheSearchReachesTheErrorReportOnTheGuiThread)
{
    QThread *reportedOn = nullptr;
    QString kind;
    // The handler records the thread it runs on and the report text, so the test can show that the
    // exception thrown on the worker is reported on the GUI thread.
    core::errors::setUnhandledHandler([&](const std::exception &e) {
        reportedOn = QThread::currentThread();
        kind = core::errors::reportText(e);
    });
    mainwindow::CPUThread thread;
    thread.start([](const mainwindow::SearchRun &) { throw core::errors::OutOfBoundsException("cell 120"); });
    ASSERT_TRUE(waitFor([&] { return reportedOn != nullptr; }));
    EXPECT_EQ(reportedOn, QThread::currentThread());
    // The report names the exception type, not its message text.
    EXPECT_EQ(kind, QStringLiteral("OutOfBoundsException"));
    // The handler is cleared because it captures this test's locals by reference, and those locals
    // end with the test.
    core::errors::setUnhandledHandler(nullptr);
}

TEST_F(WindowTest, SessionEndStopsARunningSearch)
{
    mainwindow::MainWindow &w = open();
    std::atomic<bool> started{false};
    w.CPUThread1()->start([&](const mainwindow::SearchRun &run) {
        started = true;
        while (!run.stopRequested())
            QThread::usleep(100);
    });
    ASSERT_TRUE(waitFor([&] { return started.load(); }));
    w.MP_SessionEnd();
    // The state is NotRunning as soon as MP_SessionEnd returns, so it stops the run and waits for
    // it.
    EXPECT_EQ(w.CPUThread1()->state(), mainwindow::CPUThread::NotRunning);
}

TEST(RankingThread, RunsItsHandlerOnceOnTheGuiThreadLater)
{
    mainwindow::myThread thread;
    int runs = 0;
    QThread *ranOn = nullptr;
    thread.onRun = [&] {
        ++runs;
        ranOn = QThread::currentThread();
    };
    thread.LankingData = QStringLiteral("1\t...");
    // Run only schedules onRun; the handler runs later on the GUI thread, and the state reads
    // Running until it has run once.
    thread.Run();
    EXPECT_EQ(runs, 0) << "the fill runs as a later step, not inside Run()";
    EXPECT_EQ(thread.state(), mainwindow::myThread::Running);
    EXPECT_THROW(thread.Run(), core::errors::ThreadAlreadyRunningException);
    ASSERT_TRUE(waitFor([&] { return thread.state() == mainwindow::myThread::NotRunning; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, QThread::currentThread());
}
