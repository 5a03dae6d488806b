/*
 * CPUThread::start hands the work a SearchRun that points at the thread's stop and time-out flags
 * and carries a fresh generation. It then runs the work on a new QThread. Exceptions and the
 * finished signal reach the GUI thread only while that generation is still current. kill raises
 * the generation, so anything the killed run had queued is dropped. myThread::Run defers onRun to
 * a zero-delay single shot and stays pending until the handler has returned.
 */
#include "mainwindow/threads.h"

#include "core/errors.h"

#include <QMetaObject>
#include <QTimer>

#include <exception>

namespace mainwindow {

void SearchRun::toGui(std::function<void()> fn) const
{
    // A SearchRun that was default-built has no thread, so its toGui posts nothing.
    if (thread_)
        thread_->postToGui(generation_, std::move(fn));
}

CPUThread::CPUThread(QObject *parent) : QObject(parent) {}

CPUThread::~CPUThread() { kill(); }

quint64 CPUThread::start(Work work)
{
    if (isRunning())
        throw core::errors::ThreadAlreadyRunningException("search thread already running");
    // The worker of an earlier run that has finished but was never reset is joined and deleted
    // here, before a new one replaces it.
    if (worker_) {
        worker_->wait();
        worker_.reset();
    }
    // This clears any earlier stop request, so the new run does not start out already stopped.
    stop_.store(false);
    // fetch_add returns the old value. For example, a counter at 3 becomes 4, and gen is 4.
    const quint64 gen = generation_.fetch_add(1) + 1;

    SearchRun run;
    run.thread_ = this;
    run.generation_ = gen;
    run.stop_ = &stop_;
    run.timeout_ = &timeout_;

    worker_.reset(QThread::create([work = std::move(work), run] {
        // Nothing may unwind out of the worker; the report goes to the GUI thread.
        try {
            work(run);
        } catch (...) {
            // The exception is carried to the GUI thread and reported there. Anything not derived
            // from std::exception is reported as a RuntimeException. A report from a stale run is
            // dropped like any other post.
            const std::exception_ptr error = std::current_exception();
            run.toGui([error] {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception &e) {
                    core::errors::reportUnhandled(e);
                } catch (...) {
                    core::errors::reportUnhandled(core::errors::RuntimeException("search failed"));
                }
            });
        }
    }));
    worker_->setObjectName(QStringLiteral("CPUThread1"));
    // finished is emitted only for the current generation, so a killed or superseded run signals
    // nothing.
    connect(worker_.get(), &QThread::finished, this, [this, gen] {
        if (gen == generation_.load())
            Q_EMIT finished(gen);
    });
    worker_->start();
    return gen;
}

int CPUThread::state() const { return worker_ && worker_->isRunning() ? Running : NotRunning; }

void CPUThread::kill()
{
    if (!worker_)
        return;
    stop_.store(true);
    worker_->wait();
    worker_.reset();
    // Retire the killed run: whatever it queued for the GUI thread is dropped.
    generation_.fetch_add(1);
    stop_.store(false);
}

void CPUThread::postToGui(quint64 generation, std::function<void()> fn)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation, fn = std::move(fn)] {
            if (generation == generation_.load())
                core::errors::guard(fn);
        },
        Qt::QueuedConnection);
}

myThread::myThread(QObject *parent) : QObject(parent) {}

void myThread::Run()
{
    if (pending_)
        throw core::errors::ThreadAlreadyRunningException("ranking thread already running");
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        core::errors::guard([this] {
            if (onRun)
                onRun();
        });
        // pending_ is cleared only after the handler returns, so a Run() called from inside onRun
        // still throws.
        pending_ = false;
    });
}

} // namespace mainwindow
