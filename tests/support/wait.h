#pragma once
// The one wait of the tests: runs the event loop until a condition holds or
// the limit passes. Loopback traffic under the sanitizers can take seconds,
// so the limit is generous; a test that passes never waits it out.

#include <QDeadlineTimer>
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

} // namespace testing_support
