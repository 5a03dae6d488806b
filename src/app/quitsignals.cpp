#include "app/quitsignals.h"

#include "core/errors.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace app {

namespace {

// [0] is read by the event loop, [1] written by the handler.
int g_pipe[2] = {-1, -1};
// The first quit signal has come: the last resort is armed.
volatile sig_atomic_t g_signalled = 0;
unsigned g_lastResortSeconds = kLastResortSeconds;

void onQuitSignal(int)
{
    const int saved = errno;
    // The last resort counts from the signal itself, not from the moment the
    // event loop gets to it: a window thread that hangs never gets there.
    if (!g_signalled) {
        g_signalled = 1;
        ::alarm(g_lastResortSeconds);
    }
    const char byte = 1;
    // Nothing else is safe here; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// The quit did not end in time: say so, and end with a status that no clean
// quit has, so a hang never passes for one.
void onLastResort(int)
{
    static const char line[] = "quelvar-online: the quit did not finish in time after the signal; ending now "
                               "(what it had not written yet is lost)\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line, sizeof line - 1);
    ::_exit(kLastResortStatus);
}

// The signals that end the program from outside: a log-out or shut-down of
// the desktop (SIGTERM, SIGHUP) and Ctrl+C in the terminal it runs in
// (SIGINT).
constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

void setHandler(int sig, void (*handler)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
}

} // namespace

void setLastResortSeconds(unsigned seconds) { g_lastResortSeconds = seconds; }

QuitSignals::QuitSignals(std::function<void()> quit, QObject *parent) : QObject(parent), quit_(std::move(quit))
{
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    // Neither end may block: the handler must return, and a wake-up that
    // another pass of the loop already took (a box's loop, say, opened in
    // the same pass that saw the byte) must not hold the window's thread
    // waiting for a signal that never comes.
    for (int fd : g_pipe)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readPipe(); });
    for (int sig : kQuitSignals)
        setHandler(sig, onQuitSignal);
    // Stays installed after the handlers go: the end of the run after the
    // event loop is part of the quit, and is bounded by it too.
    setHandler(SIGALRM, onLastResort);
}

QuitSignals::~QuitSignals()
{
    if (!notifier_)
        return;
    for (int sig : kQuitSignals)
        setHandler(sig, SIG_DFL);
    delete notifier_;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignals::readPipe()
{
    char bytes[16];
    // One quit however many signals came; nothing to read is a wake-up
    // already taken, not a signal.
    bool signalled = false;
    for (ssize_t n; (n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0 || (n < 0 && errno == EINTR);)
        signalled = signalled || n > 0;
    if (!signalled)
        return;
    if (quit_)
        core::errors::guard([this] { quit_(); });
}

} // namespace app
