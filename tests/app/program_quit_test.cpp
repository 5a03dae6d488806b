// The program as its own process, with the scripted lounge and version host
// on 127.0.0.1: after sounds have played through the real sound player it
// quits through the menu, through closing its last window and through each
// signal that ends it from outside (SIGTERM, SIGHUP, SIGINT), and every way
// ends the process with status 0, the close's files written. A result
// recorded and a board applied just before a SIGKILL are in their files. A
// signal before the main window names what the start could not write, a quit
// while a sound is still loading ends too, and a quit that hangs meets the
// last resort. A program that does not end in time has where each of its
// threads stands put on standard error. QVO_QUIT_RUNS sets the runs per way
// (default 2).

#include "app/quitsignals.h"
#include "core/resources.h"
#include "records/boards_file.h"
#include "records/data_files.h"
#include "settings/preffile.h"
#include "support/fakes.h"
#include "support/lounge_server.h"
#include "support/test_files.h"
#include "support/version_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

int quitRuns()
{
    const int n = qEnvironmentVariableIntValue("QVO_QUIT_RUNS");
    return n > 0 ? n : 2;
}

QByteArray readProc(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

// Where every thread of a program that did not end stands, for the report
// of a hang: each thread's name, state and kernel wait from /proc, and its
// stack from gdb when the machine has it and may attach (a program already
// traced, under strace say, refuses it; /proc still answers).
std::string threadsOf(qint64 pid)
{
    QByteArray out = "threads of the program (pid " + QByteArray::number(pid) + "):\n";
    const QString proc = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &tid : QDir(proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = proc + u'/' + tid;
        const QByteArray stat = readProc(task + QStringLiteral("/stat"));
        // The state is the first field after the name, which ends in ')'.
        const qsizetype close = stat.lastIndexOf(')');
        out += "  " + tid.toLatin1() + ' ' + readProc(task + QStringLiteral("/comm")) + " state " +
               (close >= 0 ? stat.mid(close + 2, 1) : QByteArray("?")) + " wchan " +
               readProc(task + QStringLiteral("/wchan")) + " syscall " + readProc(task + QStringLiteral("/syscall")) +
               '\n';
    }
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty())
        return (out + "(no gdb on this machine: no stacks)\n").toStdString();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(gdb, {QStringLiteral("-nx"), QStringLiteral("-batch"), QStringLiteral("-p"), QString::number(pid),
                  QStringLiteral("-ex"), QStringLiteral("set pagination off"), QStringLiteral("-ex"),
                  QStringLiteral("thread apply all bt")});
    // Symbols of a whole toolkit take a while to load on a loaded machine.
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished(5000);
        out += "(gdb did not finish in 180 s)\n";
    }
    return (out + p.readAll()).toStdString();
}

class ProgramRun {
public:
    ProgramRun()
    {
        EXPECT_TRUE(lounge.listen());
        version.pieces = {VersionServer::httpReply("QVO2101\n" + lounge.entry().toUtf8() + "\n")};
    }

    // Starts the driver in a home of its own; false when it did not get to
    // the line it prints once the main window is up.
    bool start(const char *mode, const char *line)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = fakes.folders->root + QStringLiteral("/home");
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), fakes.folders->prefs);
        env.insert(QStringLiteral("QVO_DOCUMENTS_DIR"), fakes.folders->docs);
        env.insert(QStringLiteral("QVO_MAKER_HOST"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("QVO_MAKER_PORT"), QString::number(version.port()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("QVO_SERVERS"));
        if (!resources.isEmpty())
            env.insert(QStringLiteral("QVO_RESOURCES_DIR"), resources);
        // Only the last resort's own test meets it: every other quit would
        // race it on a loaded machine, where a clean quit can take seconds.
        if (!realLastResort)
            env.insert(QStringLiteral("QVO_DRIVER_LAST_RESORT_S"), QStringLiteral("600"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(fileLimit < 0 && !readErrors ? QProcess::ForwardedErrorChannel
                                                                   : QProcess::SeparateChannels);
        const long long limit = fileLimit;
        program.setChildProcessModifier([limit] {
#if defined(__linux__)
            // gdb may look at a hung program even where only a process's
            // own ancestors may trace it.
            ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
#endif
            if (limit >= 0) {
                // A full disk: no file may grow past the limit, and a write
                // past it fails (EFBIG) instead of ending the program.
                ::signal(SIGXFSZ, SIG_IGN);
                rlimit lim{};
                ::getrlimit(RLIMIT_FSIZE, &lim);
                lim.rlim_cur = static_cast<rlim_t>(limit);
                ::setrlimit(RLIMIT_FSIZE, &lim);
            }
        });
        program.start(QStringLiteral(QVO_PROGRAM_DRIVER), {QString::fromLatin1(mode)});
        if (!waitFor([&] { return program.state() == QProcess::Running; }, 20000))
            return false;
        // The servers live in this process: run its loop while waiting.
        return waitFor([&] { return program.canReadLine() || program.state() == QProcess::NotRunning; }, 60000) &&
               program.readLine().trimmed() == line;
    }

    // Waits for the end; the milliseconds it took, or -1 when it did not end
    // (where each of its threads stands is then on standard error).
    qint64 waitForEnd(qint64 limitMs)
    {
        QElapsedTimer t;
        t.start();
        if (!waitFor([&] { return program.state() == QProcess::NotRunning; }, int(limitMs))) {
            std::fprintf(stderr, "%s\n", threadsOf(program.processId()).c_str());
            if (program.processChannelMode() == QProcess::SeparateChannels) {
                program.setReadChannel(QProcess::StandardError);
                std::fprintf(stderr, "its standard error so far:\n%s\n", program.peek(1 << 20).constData());
                program.setReadChannel(QProcess::StandardOutput);
            }
            return -1;
        }
        return t.elapsed();
    }

    ~ProgramRun()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    long long fileLimit = -1;    // set before start(): the size no file may grow past
    bool readErrors = false;     // set before start(): standard error is read here (always with a limit)
    bool realLastResort = false; // set before start(): the quit's last resort at its 4 s
    QString resources;           // set before start(): the pictures and sounds' folder, when not the built-in one
    FakeServices fakes;          // the temp home, and this side's view of its files
    LoungeServer lounge;
    VersionServer version;
    QProcess program;
};

// One way of quitting: the driver's mode, and the signal the test sends
// (0 for none: the driver quits by itself).
struct QuitWay {
    const char *name;
    const char *mode;
    int signal;
};

void PrintTo(const QuitWay &way, std::ostream *os) { *os << way.name; }

class ProgramQuit : public ::testing::TestWithParam<QuitWay> {};

} // namespace

TEST_P(ProgramQuit, EndsWithStatusZeroAndWritesWhatACloseWrites)
{
    const QuitWay way = GetParam();
    for (int run = 0; run < quitRuns(); ++run) {
        SCOPED_TRACE(std::string(way.name) + " run " + std::to_string(run));
        ProgramRun p;
        ASSERT_TRUE(p.start(way.mode, "ready"));
        // Logged in to the scripted lounge. The program is another process:
        // its line can come before this side has taken its connection in.
        EXPECT_TRUE(waitFor([&] { return p.lounge.clientCount() == 1; }));
        if (way.signal)
            ::kill(static_cast<pid_t>(p.program.processId()), way.signal);
        // A limit for a hang, not a speed check: a loaded machine is slow.
        const qint64 took = p.waitForEnd(60000);
        ASSERT_GE(took, 0) << "still running 60 s after the quit";
        EXPECT_EQ(p.program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.program.exitCode(), 0);

        // The close wrote the settings (a first run has none before), and
        // the board and the result that lived only in memory.
        EXPECT_EQ(readFile(settings::prefs::preferencesFile()).count('\n'), 16);
        records::BoardDictionary boards;
        records::parseBoardsFile(readFile(records::DataFiles::boardsFilePath()), boards);
        EXPECT_TRUE(boards.contains(QStringLiteral("quit-board")));
        const QByteArray results = readFile(records::DataFiles::resultsFilePath());
        EXPECT_TRUE(isResultsFormat(results));
        EXPECT_TRUE(results.contains("RQUITABCDEFGH,quitter,1,1,0,0,\n"));
        if (::testing::Test::HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWay, ProgramQuit,
                         ::testing::Values(QuitWay{"menu", "menu", 0}, QuitWay{"close", "close", 0},
                                           QuitWay{"SIGTERM", "signal", SIGTERM}, QuitWay{"SIGHUP", "signal", SIGHUP},
                                           QuitWay{"SIGINT", "signal", SIGINT}),
                         [](const auto &info) { return std::string(info.param.name); });

// What lives only on disk must be there the moment it changes: a second
// game against a known opponent once it is recorded, a board once it is
// applied in the editor. A kill right after it loses nothing.
struct KillCase {
    const char *mode;
    const char *line; // the driver's line once the change is made
    bool (*onDisk)();
};

void PrintTo(const KillCase &change, std::ostream *os) { *os << change.mode; }

class ProgramKill : public ::testing::TestWithParam<KillCase> {};

TEST_P(ProgramKill, WhatChangedSurvivesSigkill)
{
    ProgramRun p;
    ASSERT_TRUE(p.start(GetParam().mode, GetParam().line));
    p.program.kill(); // SIGKILL
    ASSERT_GE(p.waitForEnd(60000), 0);
    EXPECT_EQ(p.program.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(GetParam().onDisk());
}

INSTANTIATE_TEST_SUITE_P(EveryChange, ProgramKill,
                         ::testing::Values(KillCase{"record", "recorded",
                                                    [] {
                                                        const QByteArray results = readFile(
                                                            records::DataFiles::resultsFilePath());
                                                        return isResultsFormat(results) &&
                                                               results.contains("RKILLABCDEFGH,killed,2,1,1,0,\n");
                                                    }},
                                           KillCase{"apply", "applied",
                                                    [] {
                                                        records::BoardDictionary boards;
                                                        records::parseBoardsFile(
                                                            readFile(records::DataFiles::boardsFilePath()), boards);
                                                        return boards.contains(QStringLiteral("kill-board"));
                                                    }}),
                         [](const auto &info) { return std::string(info.param.mode); });

// A quit by signal on a full disk waits for no one: the program ends with
// status 0 and writes what it could not save to standard error, which the
// close does only once no box holds it. With nothing writable at all, the
// start's notice about the install ID is up when the signal comes. How soon
// it ends is its own last resort's business (it ends the program 4 s after
// the signal whatever is left, and is given far longer here so that a busy
// machine's slow quit never races it); the limit here only catches a hang.
struct FullDiskQuit {
    const char *name;
    long long fileLimit;
    int signal;
    bool installIdLost;
};

void PrintTo(const FullDiskQuit &c, std::ostream *os) { *os << c.name; }

class ProgramQuitOnFullDisk : public ::testing::TestWithParam<FullDiskQuit> {};

TEST_P(ProgramQuitOnFullDisk, EndsInTimeAndSaysWhatWasNotWritten)
{
    const FullDiskQuit c = GetParam();
    ProgramRun p;
    p.fileLimit = c.fileLimit;
    ASSERT_TRUE(p.start("signal", "ready"));
    ::kill(static_cast<pid_t>(p.program.processId()), c.signal);
    ASSERT_GE(p.waitForEnd(60000), 0) << "still running 60 s after the signal";
    EXPECT_EQ(p.program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.program.exitCode(), 0);
    const QString err = QString::fromUtf8(p.program.readAllStandardError());
    SCOPED_TRACE(err.toStdString());
    for (const QString &file : {settings::prefs::preferencesFile(), records::DataFiles::boardsFilePath(),
                                records::DataFiles::resultsFilePath()})
        EXPECT_TRUE(err.contains(QStringLiteral("保存されません: ")) && err.contains(file)) << file.toStdString();
    EXPECT_EQ(err.contains(QStringLiteral("このパソコンのID")), c.installIdLost);
    EXPECT_EQ(readFile(settings::prefs::preferencesFile()), QByteArray("<missing>"));
}

INSTANTIATE_TEST_SUITE_P(EverySignal, ProgramQuitOnFullDisk,
                         ::testing::Values(FullDiskQuit{"SIGTERM", 20, SIGTERM, false},
                                           FullDiskQuit{"SIGINT", 20, SIGINT, false},
                                           FullDiskQuit{"SIGHUP_over_a_box", 0, SIGHUP, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A sound still loading when the run ends. The toolkit's sample cache, when
// the process ends, waits for its loading thread, which here never finishes:
// one sound file is a pipe that gives the program's own check its header
// and then nothing, so the thread that loads it waits in its open for good
// (as it would on a stalled disk; a load that needs the cache's lock at
// that moment holds it the same way). Every quit still ends with status 0
// and what a close writes, through the menu (which has no last resort) as
// after a signal.
class ProgramQuitWhileASoundLoads : public ::testing::TestWithParam<QuitWay> {};

TEST_P(ProgramQuitWhileASoundLoads, EndsWithStatusZero)
{
    const QuitWay way = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir builtIn(QStringLiteral(QVO_SOURCE_RESOURCES_DIR));
    for (const QString &name : builtIn.entryList(QDir::Files))
        ASSERT_TRUE(QFile::link(builtIn.filePath(name), folder.filePath(name))) << name.toStdString();
    const QString stalled = folder.filePath(core::resources::soundFiles().first());
    ASSERT_TRUE(QFile::remove(stalled));
    const QByteArray pipePath = QFile::encodeName(stalled);
    ASSERT_EQ(::mkfifo(pipePath.constData(), 0600), 0);
    // The program's check of the file opens it first: a writer can open the
    // pipe (without waiting) only once that reader is there. The header is
    // all it gets; the loading thread's open later finds no writer.
    std::thread feeder([pipePath] {
        QDeadlineTimer deadline(60000);
        int fd = -1;
        while ((fd = ::open(pipePath.constData(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
               !deadline.hasExpired())
            ::usleep(5000);
        if (fd < 0)
            return;
        static const char header[] = "RIFF\x24\x00\x00\x00WAVE";
        [[maybe_unused]] const ssize_t n = ::write(fd, header, sizeof header - 1);
        ::close(fd);
    });
    ProgramRun p;
    p.resources = folder.path();
    const bool started = p.start(way.mode, "ready");
    feeder.join();
    ASSERT_TRUE(started);
    if (way.signal)
        ::kill(static_cast<pid_t>(p.program.processId()), way.signal);
    ASSERT_GE(p.waitForEnd(60000), 0) << "still running 60 s after the quit";
    EXPECT_EQ(p.program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.program.exitCode(), 0);
    const QByteArray results = readFile(records::DataFiles::resultsFilePath());
    EXPECT_TRUE(isResultsFormat(results));
    EXPECT_TRUE(results.contains("RQUITABCDEFGH,quitter,1,1,0,0,\n"));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, ProgramQuitWhileASoundLoads,
                         ::testing::Values(QuitWay{"menu", "menu", 0}, QuitWay{"SIGTERM", "signal", SIGTERM}),
                         [](const auto &info) { return std::string(info.param.name); });

// A quit signal while the start's notice is up, before the main window (a
// first start on a full disk: the install ID and the settings cannot be
// written). There is no close to write them: the quit writes them once
// more, names on standard error what it still could not save, and ends.
TEST(ProgramQuitBeforeTheMainWindow, SaysWhatTheStartCouldNotWrite)
{
    ProgramRun p;
    p.fileLimit = 0;
    ASSERT_TRUE(p.start("notice", "notice"));
    ::kill(static_cast<pid_t>(p.program.processId()), SIGTERM);
    ASSERT_GE(p.waitForEnd(60000), 0) << "still running 60 s after the signal";
    EXPECT_EQ(p.program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.program.exitCode(), 0);
    const QString err = QString::fromUtf8(p.program.readAllStandardError());
    SCOPED_TRACE(err.toStdString());
    for (const QString &file : {settings::prefs::installIdFile(), settings::prefs::preferencesFile()})
        EXPECT_TRUE(err.contains(QStringLiteral("保存されません: ")) && err.contains(file)) << file.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("このパソコンのID")));
}

// The last resort: a window thread that never gets back to its event loop
// never runs the quit. Counted from the signal itself, the program still
// ends, says so on standard error, and with a status no clean quit has.
TEST(ProgramQuitLastResort, EndsAStuckQuitWithAStatusThatIsNotZero)
{
    ProgramRun p;
    p.readErrors = true;
    p.realLastResort = true;
    ASSERT_TRUE(p.start("stuck", "ready"));
    ASSERT_TRUE(waitFor([&] { return p.program.canReadLine(); }, 60000));
    ASSERT_EQ(p.program.readLine().trimmed(), "stuck");
    ::kill(static_cast<pid_t>(p.program.processId()), SIGTERM);
    ASSERT_GE(p.waitForEnd(60000), 0) << "still running 60 s after the signal";
    EXPECT_EQ(p.program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.program.exitCode(), app::kLastResortStatus);
    EXPECT_NE(app::kLastResortStatus, 0);
    const QByteArray err = p.program.readAllStandardError();
    EXPECT_TRUE(err.contains("the quit did not finish in time after the signal")) << err.toStdString();
}
