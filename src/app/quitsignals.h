#pragma once
// SIGTERM and SIGHUP (a log-out or shut-down of the desktop) and SIGINT
// (Ctrl+C in the terminal) end the program as a quit does. The handler only
// writes a byte to a socket pair; the event loop reads it and runs the quit
// in ordinary code. The first signal also arms the last resort (an alarm):
// kLastResortSeconds after it, whatever the program is doing, a line on
// standard error says the quit did not finish and the process ends with
// kLastResortStatus.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace app {

// Under the 5 s a session manager gives before it kills.
inline constexpr unsigned kLastResortSeconds = 4;
// No clean quit ends with it.
inline constexpr int kLastResortStatus = 3;

// Sets the last resort's time, before the handlers are installed: a test of
// a quit that must end cleanly on a loaded machine gives it a long one, so
// the quit never races it.
void setLastResortSeconds(unsigned seconds);

class QuitSignals : public QObject {
public:
    // Installs the handlers; `quit` runs on the event loop after a signal
    // (once for signals that come together).
    explicit QuitSignals(std::function<void()> quit, QObject *parent = nullptr);
    // Puts the default handlers back.
    ~QuitSignals() override;

private:
    void readPipe();

    std::function<void()> quit_;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace app
