#pragma once

#include <QApplication>

namespace app {

// The framework's application with the last backstop for errors: one that
// escapes an event handler is reported instead of unwinding through Qt.
class QvoApplication : public QApplication {
public:
    QvoApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Starts the program: the application object, its start-up and event loop.
// Once the application is torn down the process ends in here, with the
// run's exit status; only a start that never makes the application object
// (help, a refused option, no display) returns its status.
int run(int argc, char *argv[]);

} // namespace app
