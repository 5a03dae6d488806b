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
int run(int argc, char *argv[]);

} // namespace app
