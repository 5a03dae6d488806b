#pragma once
// The waits of the tests. waitFor runs the event loop until a condition
// holds or the limit passes: loopback traffic under the sanitizers can take
// seconds, so the limit is generous, and a test that passes never waits it
// out. drainEvents proves that nothing more comes without a clock, from
// peers on the test's own thread: it runs the event loop until a whole pass
// delivers no event at all.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QTest>

#include <functional>

namespace testing_support {

inline bool waitFor(const std::function<bool()> &done, int limitMs = 15000)
{
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Delivers everything already on its way to this thread and what that
// brings in turn: posted events and queued calls (from any thread), timers
// that are due, and bytes already readable on a loopback socket, which the
// in-process scripted servers and the client under test both read here.
// Loopback bytes are readable as soon as the write that sent them returns,
// so once two passes in a row deliver nothing, nothing more is on its way.
// False only when events kept coming until the limit (a repeating timer that
// is due on every pass).
//
// That proof holds only for peers on this thread: a peer on another thread
// or in another process may not have written its answer yet when the passes
// come up empty (with an echo server over loopback, the echo was still in
// flight after a successful drain in about a quarter of the rounds with the
// server on a second thread, and in nearly half with it in another process).
// Against such a peer, wait for the thing itself (waitFor on the answer, the
// file, the exit) instead.
inline bool drainEvents(int limitMs = 15000)
{
    class Counter : public QObject {
    public:
        int delivered = 0;
        bool eventFilter(QObject *, QEvent *) override
        {
            ++delivered;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    QDeadlineTimer deadline(limitMs);
    bool quiet = false;
    for (int quietPasses = 0; quietPasses < 2 && !deadline.hasExpired();) {
        const int before = counter.delivered;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        quietPasses = counter.delivered == before ? quietPasses + 1 : 0;
        quiet = quietPasses == 2;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    return quiet;
}

} // namespace testing_support
