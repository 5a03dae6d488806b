#pragma once
// SIGTERM and SIGHUP (a log-out or shut-down of the desktop) and SIGINT
// (Ctrl+C in the terminal) end the program as a quit does. The handler only
// writes a byte to a socket pair; the event loop reads it and runs the quit
// in ordinary code.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace app {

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
