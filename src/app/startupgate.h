#pragma once
// The start-up gate: a repeating 2000 ms timer that waits for the version
// check's answer, then opens the main window or ends the run. Its seventh
// tick opens the main window whatever the check has found by then.

#include <QTimer>

#include <functional>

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
};
