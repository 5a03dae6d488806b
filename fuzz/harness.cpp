/*
 * Builds one QCoreApplication and one set of fakes on the first call to services and never deletes
 * them, so they outlast every input; the file helpers write and read whole files, and fail ends
 * the process.
 */
#include "harness.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

testing_support::FakeServices &services()
{
    // Static because QCoreApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "qvo-fuzz";
    static char *argv[] = {name, nullptr};
    static auto *app = new QCoreApplication(argc, argv);
    static auto *fakes = new testing_support::FakeServices;
    (void)app;
    return *fakes;
}

void drainEvents()
{
    // Event type 0 is DeferredDelete, which processEvents alone does not deliver, so deleteLater
    // objects are freed here first.
    QCoreApplication::sendPostedEvents(nullptr, 0);
    QCoreApplication::processEvents();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fail("the harness could not write its input file");
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file comes back empty, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace fuzz
