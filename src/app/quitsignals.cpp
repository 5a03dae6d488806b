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

void onQuitSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // Nothing else is safe here; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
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

QuitSignals::QuitSignals(std::function<void()> quit, QObject *parent) : QObject(parent), quit_(std::move(quit))
{
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    ::fcntl(g_pipe[1], F_SETFL, ::fcntl(g_pipe[1], F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readPipe(); });
    for (int sig : kQuitSignals)
        setHandler(sig, onQuitSignal);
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
    // One quit however many signals came.
    if (::read(g_pipe[0], bytes, sizeof bytes) <= 0)
        return;
    if (quit_)
        core::errors::guard([this] { quit_(); });
}

} // namespace app
