#pragma once
// The real lounge server, quelvar-lounge, as a process of its own on
// 127.0.0.1 with free ports and a data folder in a temp folder, for the tests
// that run the program's own connections against it.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

class RealLounge {
public:
    // program: the server's path (the tests get it as QVO_LOUNGE_BINARY).
    explicit RealLounge(const QString &program);
    // Ends the server if it still runs.
    ~RealLounge();
    RealLounge(const RealLounge &) = delete;
    RealLounge &operator=(const RealLounge &) = delete;

    // Starts the server and waits until both ports listen (it writes them to
    // its port file then). False, with the reason in error(), when it ended
    // instead or did not get there within the generous limit.
    bool start();
    // SIGTERM, then waits for the end; true when it ended with status 0.
    bool stop();

    quint16 loungePort() const { return loungePort_; }
    quint16 rankingPort() const { return rankingPort_; }
    // A server-list entry for it.
    QString entry(const QString &label = QStringLiteral("e2e")) const;
    // What went wrong, and the server's log so far.
    QString error() const;

private:
    QString program_;
    QTemporaryDir dir_;
    QProcess process_;
    quint16 loungePort_ = 0;
    quint16 rankingPort_ = 0;
    QString error_;
};

} // namespace testing_support
