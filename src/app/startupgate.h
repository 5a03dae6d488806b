#pragma once
// The start-up gate: a repeating 2000 ms timer that waits for the version
// check's answer, then opens the main window or ends the run. Its seventh
// tick opens the main window whatever the check has found by then.

#include <QEventLoopLocker>
#include <QTimer>

#include <functional>
#include <optional>

namespace app {

class StartupTimer : public QTimer {
    Q_OBJECT
public:
    // Period 2000 ms, repeating; not started.
    explicit StartupTimer(QObject *parent = nullptr);

    // Ticks on which the answer was not complete yet.
    qint32 p_Count = 0;

    // One tick. Tests call it directly instead of waiting for the timer.
    void Event_Action();

    // Fetches the main window (creating it) and shows it.
    std::function<void()> openMainWindow;
    // Ends the run with an exit status.
    std::function<void(int)> quit;

private:
    // Until the gate has decided, no window closing may end the run: a notice
    // or any other parentless box closed during the start-up screen would
    // otherwise be the last counted window (the About window is not counted).
    std::optional<QEventLoopLocker> keepRunning_;
};

} // namespace app
