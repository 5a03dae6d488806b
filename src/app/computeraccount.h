#pragma once
// The program as a computer account that serves a lounge with no one at the
// screen: started by --computer (options.h), it keeps everything it writes
// in a home folder of its own, makes its IDs on the first start as any first
// start does, logs in without a version check, and switches computer mode on
// as "/autocpu" does, so its room stands open for anyone to challenge. Every
// box goes to standard error and no sound plays. When the lounge drops it, it
// logs in again by itself, waiting longer after each failed try.

#include "app/options.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace mainwindow {
class MainWindow;
}

namespace app {

class App;

class ComputerAccount : public QObject {
public:
    ComputerAccount(App &application, options::Computer computer, QObject *parent = nullptr);

    // The folder a computer account of that level uses when none is named.
    static QString defaultHome(const QString &level);

    // Points the services at the account's home, silences the sound and
    // sends every box to standard error. Call once the application object
    // exists and before anything reads a folder. False (with the reason on
    // standard error) when the home cannot be made.
    bool prepare();

    // The start: the settings (a first start makes the IDs), the main
    // window, computer mode, the log-in. Returns false when the settings
    // cannot be used (the run should end).
    bool start();

    // How long the account waits before logging in again after the lounge
    // ended its connection: the first wait, doubled after each end that came
    // before a log-in was accepted, up to the last.
    void setRetryWaits(int firstMs, int lastMs);

    // Log-ins the lounge accepted so far.
    int logins() const { return logins_; }
    // The wait before the next try, while one is pending (ms), else -1.
    int pendingRetryMs() const { return retry_.isActive() ? retry_.interval() : -1; }

private:
    void logIn();
    void connectionEnded();
    void loggedIn();
    QString entry() const;

    App &application_;
    options::Computer computer_;
    QPointer<mainwindow::MainWindow> window_;
    QTimer retry_;
    int firstWaitMs_ = 2000;
    int lastWaitMs_ = 60000;
    int nextWaitMs_ = 2000;
    int logins_ = 0;
};

} // namespace app
