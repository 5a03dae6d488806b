#pragma once
// Run-time error kinds. The unhandled-error report names an error by the
// first kind of its table that the error is of, so the kinds keep the names
// the report shows. The program throws them from checked accessors (a cell
// index out of range, a missing control, a bad cast) instead of running on.

#include <QString>

#include <exception>
#include <functional>
#include <string>

namespace core::seams {
struct Box;
}

namespace core::errors {

class RuntimeException : public std::exception {
public:
    explicit RuntimeException(std::string detail = {}) : detail_(std::move(detail)) {}
    const char *what() const noexcept override { return detail_.c_str(); }
    // The kind's own name, as the error report shows it.
    virtual const char *kind() const noexcept { return "RuntimeException"; }

private:
    std::string detail_;
};

#define QVO_ERROR_KIND(Name, Base)                                   \
    class Name : public Base {                                       \
    public:                                                          \
        using Base::Base;                                            \
        const char *kind() const noexcept override { return #Name; } \
    };

QVO_ERROR_KIND(EndException, RuntimeException)
QVO_ERROR_KIND(FunctionNotFoundException, RuntimeException)
QVO_ERROR_KIND(IllegalCastException, RuntimeException)
QVO_ERROR_KIND(InvalidParentException, RuntimeException)
QVO_ERROR_KIND(KeyChainException, RuntimeException)
QVO_ERROR_KIND(KeyNotFoundException, RuntimeException)
QVO_ERROR_KIND(NilObjectException, RuntimeException)
QVO_ERROR_KIND(OLEException, RuntimeException)
QVO_ERROR_KIND(OutOfBoundsException, RuntimeException)
QVO_ERROR_KIND(OutOfMemoryException, RuntimeException)
QVO_ERROR_KIND(ScriptEngineRunningException, RuntimeException)
QVO_ERROR_KIND(RegExException, RuntimeException)
QVO_ERROR_KIND(RegistryAccessErrorException, RuntimeException)
QVO_ERROR_KIND(ShellNotRunningException, RuntimeException)
QVO_ERROR_KIND(SOAPException, RuntimeException)
QVO_ERROR_KIND(SpotlightException, RuntimeException)
QVO_ERROR_KIND(StackOverflowException, RuntimeException)
QVO_ERROR_KIND(ThreadAlreadyRunningException, RuntimeException)
QVO_ERROR_KIND(TypeMismatchException, RuntimeException)
QVO_ERROR_KIND(UnsupportedFormatException, RuntimeException)
QVO_ERROR_KIND(XmlDomException, RuntimeException)
QVO_ERROR_KIND(XmlException, RuntimeException)
QVO_ERROR_KIND(XmlReaderException, RuntimeException)
// Not in the report's table: a file that cannot be created, read or written.
QVO_ERROR_KIND(IOException, RuntimeException)

#undef QVO_ERROR_KIND

// The text the unhandled-error report shows for an error: the first kind of
// the report's table that the error is of, else the "unknown error" text.
QString reportText(const std::exception &e);

// Throws OutOfBoundsException unless 0 <= i < size.
void checkIndex(long long i, long long size, const char *what = "index");
// A board cell index, 0..99.
inline int checkedCell(long long cell)
{
    checkIndex(cell, 100, "cell");
    return static_cast<int>(cell);
}

// Throws NilObjectException when p is null, else returns it.
template <class T>
T *checkedPtr(T *p, const char *what = "object")
{
    if (!p)
        throw NilObjectException(std::string("nil ") + what);
    return p;
}

// Where errors that escape every handler go (the application's report).
// The default handler writes to stderr; the application installs its own.
using UnhandledHandler = std::function<void(const std::exception &)>;
void setUnhandledHandler(UnhandledHandler h);
void reportUnhandled(const std::exception &e);

// Runs fn and hands any escaping error to the unhandled-error handler, so no
// exception ever unwinds through Qt's frames. Wrap every slot body with it.
template <class Fn>
void guard(Fn &&fn) noexcept
{
    try {
        fn();
    } catch (const std::exception &e) {
        reportUnhandled(e);
    } catch (...) {
        reportUnhandled(RuntimeException("unknown"));
    }
}

// Runs fn; an error becomes a fixed English message box naming the place
// ("MSMM List Error"), as the handlers that catch their own errors do.
// Returns false when an error was caught.
bool catchAll(const QString &place, const std::function<void()> &fn) noexcept;

// Shows the box at once, or, while received bytes are being handled, from
// the event loop once that is over (a box whose message is already waiting
// there is not queued twice).
void showBox(const core::seams::Box &box) noexcept;

// Marks the handling of received bytes on this thread. While one is open,
// catchAll's box is shown from the event loop once the handling is over,
// never from inside it (a box's own event loop would stall the connection);
// a place whose box is still waiting is not queued twice.
class ReceivePath {
public:
    ReceivePath();
    ~ReceivePath();
    ReceivePath(const ReceivePath &) = delete;
    ReceivePath &operator=(const ReceivePath &) = delete;
};

} // namespace core::errors
