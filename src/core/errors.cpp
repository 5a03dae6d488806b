/*
 * Names errors for the unhandled-error report, throws range errors, and sends escaping errors
 * either to an installable handler or to message boxes. showBox shows a box at once unless a
 * ReceivePath is open on the calling thread. In that case it queues the box on the application
 * object's event loop, once per distinct message. catchAll wraps a call and turns any error into
 * such a box.
 */
#include "core/errors.h"

#include "core/seams.h"

#include <QCoreApplication>
#include <QSet>

#include <cstdio>
#include <typeinfo>

namespace core::errors {

namespace {

template <class K>
bool is(const std::exception &e)
{
    return dynamic_cast<const K *>(&e) != nullptr;
}

// Number of ReceivePath objects alive on this thread; a counter, so nested paths keep boxes
// deferred until the outermost one ends.
thread_local int receivePathDepth = 0;

QSet<QString> &waitingBoxes()
{
    static QSet<QString> places;
    return places;
}

UnhandledHandler &handler()
{
    static UnhandledHandler h;
    return h;
}

} // namespace

QString reportText(const std::exception &e)
{
    // Table order matters: an error of two kinds is named by the first.
    struct Row {
        bool (*test)(const std::exception &);
        const char *text;
    };
    // IOException and a plain RuntimeException have no row and end at the unknown-error text.
    static const Row rows[] = {
        {is<EndException>, "EndException"},
        {is<FunctionNotFoundException>, "FunctionNotFoundException"},
        {is<IllegalCastException>, "IllegalCastException"},
        {is<InvalidParentException>, "InvalidParentException"},
        {is<KeyChainException>, "KeyChainException"},
        {is<KeyNotFoundException>, "KeyNotFoundException"},
        {is<NilObjectException>, "NilObjectException"},
        {is<OLEException>, "OLEException"},
        {is<OutOfBoundsException>, "OutOfBoundsException"},
        {is<OutOfMemoryException>, "OutOfMemoryException"},
        {is<ScriptEngineRunningException>, "ScriptEngineRunningException"},
        {is<RegExException>, "RegExException"},
        {is<RegistryAccessErrorException>, "RegistryAccessErrorException"},
        {is<ShellNotRunningException>, "ShellNotRunningException"},
        {is<SOAPException>, "SOAPException"},
        {is<SpotlightException>, "SpotlightException"},
        {is<StackOverflowException>, "StackOverflowException"},
        {is<ThreadAlreadyRunningException>, "ThreadAlreadyRunningException"},
        {is<TypeMismatchException>, "TypeMismatchException"},
        {is<UnsupportedFormatException>, "UnsupportedFormatException"},
        {is<XmlDomException>, "XmlDomException"},
        {is<XmlException>, "XmlException"},
        {is<XmlReaderException>, "XmlReaderException"},
    };
    for (const Row &r : rows)
        if (r.test(e))
            return QString::fromLatin1(r.text);
    // The standard library's own errors map onto the nearest kinds.
    if (is<std::out_of_range>(e))
        return QStringLiteral("OutOfBoundsException");
    if (is<std::bad_alloc>(e))
        return QStringLiteral("OutOfMemoryException");
    if (is<std::bad_cast>(e))
        return QStringLiteral("IllegalCastException");
    return QStringLiteral("不明なエラーです。作者に報告して下さい");
}

void checkIndex(long long i, long long size, const char *what)
{
    // Example: i = 100, size 100 and what "cell" throws "cell 100 outside 0..99"; a size of 0
    // rejects every index.
    if (i < 0 || i >= size)
        throw OutOfBoundsException(std::string(what) + " " + std::to_string(i) + " outside 0.." +
                                   std::to_string(size - 1));
}

void setUnhandledHandler(UnhandledHandler h) { handler() = std::move(h); }

void reportUnhandled(const std::exception &e)
{
    // If the installed handler throws, the catch below swallows it and the error is still written
    // to stderr.
    try {
        if (handler()) {
            handler()(e);
            return;
        }
    } catch (...) {
        // A failing report must not take the program down with it.
    }
    std::fprintf(stderr, "unhandled error: %s\n", qPrintable(reportText(e)));
}

void showBox(const core::seams::Box &box) noexcept
{
    try {
        // The box is shown at once outside any ReceivePath, when there is no application object to
        // queue on, or when core::seams::noOneAtScreen() holds.
        if (receivePathDepth == 0 || !QCoreApplication::instance() || core::seams::noOneAtScreen()) {
            core::seams::presenter().show(nullptr, box);
        } else if (!waitingBoxes().contains(box.message)) {
            waitingBoxes().insert(box.message);
            // The queued call runs after control returns to the event loop; box is captured by
            // value, so it outlives this call.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [box] {
                    // Removed before showing, so while this box is up the same message can be
                    // queued again.
                    waitingBoxes().remove(box.message);
                    try {
                        core::seams::presenter().show(nullptr, box);
                    } catch (...) {
                    }
                },
                Qt::QueuedConnection);
        }
    } catch (...) {
    }
}

bool catchAll(const QString &place, const std::function<void()> &fn) noexcept
{
    try {
        fn();
        return true;
    } catch (...) {
    }
    // Only the place is set, so the box never shows the caught error's own text.
    try {
        core::seams::Box box;
        box.message = place;
        showBox(box);
    } catch (...) {
    }
    return false;
}

ReceivePath::ReceivePath() { ++receivePathDepth; }
ReceivePath::~ReceivePath() { --receivePathDepth; }

} // namespace core::errors
