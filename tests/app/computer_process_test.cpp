// The program started as a computer opponent, as a process of its own with
// no display at all, against the scripted lounge: it logs in and opens its
// room with no one at the screen, keeps the ID it made on its first start,
// and ends with status 0 on SIGTERM. Its command line refuses what cannot
// work before anything starts. Started as the desktop program with no
// display, it says so in one line and ends with status 1; with a platform
// named it starts as always.

#include "net/lounge_session.h"
#include "support/lounge_server.h"
#include "support/version_server.h"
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
    ComputerProcess()
    {
        EXPECT_TRUE(lounge.listen());
        version.pieces = {testing_support::VersionServer::httpReply("QVO2100\n" + lounge.entry().toUtf8() + "\n")};
    }
    ~ComputerProcess() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    void start(const QStringList &args, const QProcessEnvironment &env = withoutDisplay())
    {
        program.setProcessEnvironment(env);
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
    // The desktop program's: no display, every folder in the temporary one
    // and the start-up check at this side's scripted host.
    QProcessEnvironment desktopEnv() const
    {
        QProcessEnvironment env = withoutDisplay();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/data"));
        env.insert(QStringLiteral("QVO_DOCUMENTS_DIR"), home() + QStringLiteral("/documents"));
        env.insert(QStringLiteral("QVO_MAKER_HOST"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("QVO_MAKER_PORT"), QString::number(version.port()));
        env.remove(QStringLiteral("QVO_SERVERS"));
        return env;
    }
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
    testing_support::VersionServer version;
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

TEST_F(ComputerProcess, ADesktopStartWithoutADisplaySaysSoInOneLineAndEnds)
{
    start({}, desktopEnv());
    ASSERT_TRUE(ended());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no abort";
    EXPECT_EQ(program.exitCode(), 1);
    const QByteArray err = program.readAllStandardError();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("needs a display")) << err.toStdString();
    EXPECT_TRUE(err.contains("make lounge")) << err.toStdString();
    EXPECT_TRUE(err.contains("--computer LEVEL")) << err.toStdString();
    // Nothing started: no start-up check, no lounge.
    EXPECT_EQ(version.connections, 0);
    EXPECT_EQ(lounge.clientCount(), 0);
}

TEST_F(ComputerProcess, ADesktopStartWithAPlatformNamedNeedsNoDisplay)
{
    struct Way {
        const char *name;
        QStringList args;
        const char *platform; // QT_QPA_PLATFORM, or null
    };
    const Way ways[] = {
        {"QT_QPA_PLATFORM", {}, "offscreen"},
        {"-platform", {QStringLiteral("-platform"), QStringLiteral("offscreen")}, nullptr},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        QProcessEnvironment env = desktopEnv();
        if (way.platform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(way.platform));
        const int checksBefore = version.connections;
        start(way.args, env);
        // Its start-up check reached this side's host: the window's start ran.
        ASSERT_TRUE(waitFor(
            [&] { return version.connections > checksBefore || program.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
        EXPECT_FALSE(program.readAllStandardError().contains("needs a display"));
        program.kill();
        ASSERT_TRUE(ended());
    }
}
