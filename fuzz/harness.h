#pragma once
// What every fuzz target shares: one core application and the seams' fakes
// over a temp folder for the life of the process, so a parser that shows a
// box, reads the clock or looks for its folders never reaches the real home.

#include "support/fakes.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Sets up the application and the fakes once; later calls only return them.
testing_support::FakeServices &services();

// Runs the posted events (deferred deletes, queued end reports) so nothing
// one input left behind grows into the next.
void drainEvents();

// Writes bytes to a file, replacing it; aborts on failure, which would be a
// fault of the harness and not of the parser.
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// Stops the run with a message when an invariant of the parser does not hold.
[[noreturn]] void fail(const char *what);
inline void check(bool ok, const char *what)
{
    if (!ok)
        fail(what);
}

} // namespace fuzz
