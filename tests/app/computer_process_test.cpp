// The program started as a computer opponent, as a process of its own with
// no display at all, against the scripted lounge: it logs in and opens its
// room with no one at the screen, keeps the ID it made on its first start,
// and ends with status 0 on SIGTERM. Its command line refuses what cannot
// work before anything starts.

#include "net/lounge_session.h"
#include "support/lounge_server.h"
#include "support/wait.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

using testing_support::LoungeServer;
using testing_support::waitFor;

namespace {

QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

class ComputerProcess : public ::testing::Test {
protected:
    ComputerProcess() { EXPECT_TRUE(lounge.listen()); }
    ~ComputerProcess() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    void start(const QStringList &args)
    {
        program.setProcessEnvironment(withoutDisplay());
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(QStringLiteral(QVO_PROGRAM), args);
    }
    QStringList accountArgs() const
    {
        return {QStringLiteral("--computer"), QStringLiteral("1"),
                QStringLiteral("--lounge"),   QStringLiteral("127.0.0.1:%1").arg(lounge.port()),
                QStringLiteral("--home"),     home()};
    }
    QString home() const { return dir.path() + QStringLiteral("/home"); }
    // The lounge's client i is logged in with its room open.
    bool roomOpen(int i) const
    {
        return lounge.clientCount() > i && lounge.client(i).loggedIn &&
               lounge.client(i).status.section(QChar(net::kSoh), 1, 1) == QLatin1String("1");
    }
    bool ended(int limitMs = 30000)
    {
        // The scripted lounge lives in this process: its loop runs meanwhile.
        return waitFor([&] { return program.state() == QProcess::NotRunning; }, limitMs);
    }
    QByteArray installId() const
    {
        QFile f(home() + QStringLiteral("/config/QVO"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    LoungeServer lounge;
    QProcess program;
};

} // namespace

TEST_F(ComputerProcess, ServesTheLoungeWithoutADisplayAndEndsOnSigterm)
{
    for (int run = 0; run < 2; ++run) {
        const QByteArray idBefore = installId();
        start(accountArgs());
        ASSERT_TRUE(waitFor([&] { return roomOpen(run); }, 60000)) << "run " << run;
        if (run == 0)
            EXPECT_FALSE(installId().trimmed().isEmpty());
        else
            EXPECT_EQ(installId(), idBefore) << "the ID of the first start is kept";

        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        ASSERT_TRUE(ended()) << "run " << run;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        const QByteArray err = program.readAllStandardError();
        EXPECT_FALSE(err.contains("did not finish in time")) << err.toStdString();
        // It left the lounge.
        EXPECT_TRUE(waitFor([&] { return !lounge.client(run).loggedIn; }));
        EXPECT_TRUE(QFile::exists(home() + QStringLiteral("/config/QuelvarOnline/pref/QuelvarOnline.pref")));
    }
}

TEST_F(ComputerProcess, HelpAndRefusalsNeedNoDisplayAndStartNothing)
{
    start({QStringLiteral("--help")});
    ASSERT_TRUE(ended());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().contains("--computer LEVEL"));

    start({QStringLiteral("--computer"), QStringLiteral("77"), QStringLiteral("--lounge"),
           QStringLiteral("127.0.0.1:%1").arg(lounge.port())});
    ASSERT_TRUE(ended());
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(program.readAllStandardError().contains("--computer 77"));
    EXPECT_EQ(lounge.clientCount(), 0);
}
