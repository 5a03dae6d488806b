/*
 * Runs the lounge server as a child process in a temp folder and learns its two ports. start
 * passes port 0 and a port-file path, polls until that file holds a full line or the process
 * exits, then parses the lounge and ranking ports from it. stop sends SIGTERM and waits for a
 * clean exit, while the destructor kills whatever still runs. error joins the stored reason with
 * the merged output read so far.
 */
#include "support/real_lounge.h"

#include "support/wait.h"

#include <QFile>

#include <csignal>

namespace testing_support {

RealLounge::RealLounge(const QString &program) : program_(program)
{
    // Merged so that error() reads stdout and stderr as one log.
    process_.setProcessChannelMode(QProcess::MergedChannels);
}

RealLounge::~RealLounge()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool RealLounge::start()
{
    const QString portFile = dir_.path() + QStringLiteral("/ports");
    // Port 0 lets the server take free ports, which it reports only through the port file.
    process_.start(program_, {QStringLiteral("--address"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                              QStringLiteral("0"), QStringLiteral("--data-dir"), dir_.path() + QStringLiteral("/data"),
                              QStringLiteral("--port-file"), portFile});
    QByteArray ports;
    const bool up = waitFor(
        [&] {
            // An exited server also ends the wait early; the check after the wait tells this case
            // from success.
            if (process_.state() == QProcess::NotRunning)
                return true;
            QFile f(portFile);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            ports = f.readAll();
            // Written whole with its line end once both ports listen.
            return ports.endsWith('\n');
        },
        60000);
    if (!up || process_.state() == QProcess::NotRunning) {
        error_ = up ? QStringLiteral("the server ended") : QStringLiteral("no port file within 60 s");
        return false;
    }
    // For "40123 40124\n" this gives lounge 40123 and ranking 40124; a field that is not a number
    // becomes 0, so start returns false.
    const QList<QByteArray> fields = ports.trimmed().split(' ');
    if (fields.size() < 2) {
        error_ = QStringLiteral("port file: ") + QString::fromUtf8(ports);
        return false;
    }
    loungePort_ = static_cast<quint16>(fields[0].toUInt());
    rankingPort_ = static_cast<quint16>(fields[1].toUInt());
    return loungePort_ != 0 && rankingPort_ != 0;
}

bool RealLounge::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return false;
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    if (!waitFor([&] { return process_.state() == QProcess::NotRunning; }, 30000))
        return false;
    // A crash or an end by signal fails here even if the code reads 0.
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

QString RealLounge::entry(const QString &label) const
{
    return label + QStringLiteral(":127.0.0.1:") + QString::number(loungePort_);
}

QString RealLounge::error() const
{
    // readAll is not const on QProcess, and it consumes the output, so a later call shows only
    // what came after.
    auto *self = const_cast<RealLounge *>(this);
    return error_ + QStringLiteral("\n") + QString::fromUtf8(self->process_.readAll());
}

} // namespace testing_support
