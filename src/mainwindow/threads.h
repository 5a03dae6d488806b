#pragma once
// The window's two threads.
//
// CPUThread runs the computer player's search on a worker QThread. The search
// works on its own copy of the computer player's state and reads only two
// atomic flags of the window: stop (set by kill) and time-out (set by the
// one-second timer on the GUI thread). Every run carries a generation
// number; whatever a run posts back to the GUI thread is dropped once a newer
// run has started or the run was killed, so a late result can never be
// played.
//
// myThread fills the ranking list. It runs on the GUI thread, started as a
// 0 ms step of the event loop, so it touches widgets safely and is never
// re-entered.

#include "cpu/reversi_cpu.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace mainwindow {

class CPUThread;

// What a run of the search sees; passed by value to the work function.
class SearchRun {
public:
    quint64 generation() const { return generation_; }
    // Every search loop polls this where it may stop.
    // The flag is the computer player's own kind, so the searches can poll
    // it directly.
    bool stopRequested() const { return stop_->load(); }
    const cpu::AtomicFlag &stopFlag() const { return *stop_; }
    // Set by the GUI thread's one-second timer when the search time is up.
    bool timedOut() const { return timeout_->load(); }
    // Runs fn on the GUI thread later, unless this run is no longer current
    // by then (killed, or a newer run started).
    void toGui(std::function<void()> fn) const;

private:
    friend class CPUThread;
    CPUThread *thread_ = nullptr;
    quint64 generation_ = 0;
    const cpu::AtomicFlag *stop_ = nullptr;
    const cpu::AtomicFlag *timeout_ = nullptr;
};

class CPUThread : public QObject {
    Q_OBJECT
public:
    // The framework's thread states; only these two ever show here.
    enum State { Running = 0, NotRunning = 4 };
    using Work = std::function<void(const SearchRun &)>;

    explicit CPUThread(QObject *parent = nullptr);
    ~CPUThread() override; // kills a running search first

    // Starts work on the worker thread and returns the new generation.
    // Throws ThreadAlreadyRunningException while a run is still going.
    quint64 start(Work work);
    int state() const;
    bool isRunning() const { return state() == Running; }
    // Requests stop, waits for the worker to finish, then retires the run's
    // generation so nothing it posted is delivered. No-op when idle.
    void kill();
    quint64 generation() const { return generation_.load(); }

    void setTimedOut(bool on) { timeout_.store(on); }
    bool timedOut() const { return timeout_.load(); }

    // Used by SearchRun::toGui; safe from any thread.
    void postToGui(quint64 generation, std::function<void()> fn);

Q_SIGNALS:
    // On the GUI thread, after a run's work has returned (not after kill).
    void finished(quint64 generation);

private:
    std::unique_ptr<QThread> worker_;
    cpu::AtomicFlag stop_;
    cpu::AtomicFlag timeout_;
    std::atomic<quint64> generation_{0};
};

// The ranking-list thread: Run() schedules its handler as one step of the
// GUI thread's event loop.
class myThread : public QObject {
    Q_OBJECT
public:
    enum State { Running = 0, NotRunning = 4 };
    explicit myThread(QObject *parent = nullptr);
    // The ranking list to show, handed over by the ranking reply.
    QString LankingData;
    // Throws ThreadAlreadyRunningException while a run is pending.
    void Run();
    int state() const { return pending_ ? Running : NotRunning; }
    std::function<void()> onRun;

private:
    bool pending_ = false;
};

} // namespace mainwindow
