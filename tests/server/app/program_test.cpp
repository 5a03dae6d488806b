// The real program, started as a process: its port file, its stop on a
// signal, its refusal of a taken port, its version answer (with the servers
// it is given after its own), its config file.

#include "support/loopback_client.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qvl::test;

namespace {

// A socket that holds a port on 127.0.0.1 for the test's length.
class HeldPort {
public:
    // The address is zero-initialized, so sin_port stays 0 and the kernel picks a free loopback
    // port; getsockname then reads back which port it chose, and that port stays taken until the
    // destructor closes the socket.
    HeldPort()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // getsockname reads len as the buffer's size and writes back the size of the address it
        // filled in.
        socklen_t len = sizeof addr;
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(fd_, 4), 0);
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    // Closing the socket releases the port, so a test that needs the port taken must keep the
    // HeldPort alive for as long as the program runs.
    ~HeldPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Each Program has its own temporary folder, which holds the data folder, the port file and the
// stderr log. Members are destroyed in reverse order, so the process goes before the folder it
// writes into.
struct Program {
    TempDir dir;
    std::unique_ptr<ServerProcess> process;

    void start(std::vector<std::string> args)
    {
        // --data-dir is appended after the caller's arguments, so every run keeps its data inside
        // its own temporary folder.
        args.insert(args.end(), {"--data-dir", (dir.path() / "data").string()});
        // The program's stderr is sent to a file in the folder, which stderrText reads back for
        // the checks and failure messages.
        process = std::make_unique<ServerProcess>(QVL_SERVER_BINARY, args, dir.path() / "stderr.log");
    }
    std::filesystem::path portFile() const { return dir.path() / "ports"; }
};

// An upper bound on waiting for an exit; the tests assert that waitExit gave back a code before
// they read it.
constexpr std::chrono::seconds kExitCeiling{20};

} // namespace

// The test takes a signal number as its parameter and is instantiated below with SIGTERM and
// SIGINT, so the whole sequence runs once for each signal.
class StopSignal : public testing::TestWithParam<int> {};

TEST_P(StopSignal, PortFileThenLoginThenACleanStop)
{
    Program p;
    // With --port 0 the program chooses its own ports, and the port file is the only way the test
    // learns them: first is the lounge port, second is the ranking port.
    p.start({"--port", "0", "--port-file", p.portFile().string()});
    const auto ports = waitForPorts(p.portFile(), kCeiling);
    ASSERT_TRUE(ports) << p.process->stderrText();
    EXPECT_NE(ports->first, ports->second);
    EXPECT_TRUE(std::filesystem::is_directory(p.dir.path() / "data"));

    LoopbackClient member(static_cast<std::uint16_t>(ports->first));
    ASSERT_TRUE(member.sendMessage(loginLine("Hana")));
    const auto ok = member.next();
    ASSERT_TRUE(ok);
    // substr(4) drops the four-character reply code; the third tab-separated field must then be
    // the ranking port written to the port file.
    const auto f = splitAt(ok->substr(4), '\t');
    ASSERT_GE(f.size(), 3u);
    EXPECT_EQ(f[2], std::to_string(ports->second)); // MSOK names the ranking port

    p.process->signal(GetParam());
    // The member's connection must be closed by the program before the exit code is checked.
    EXPECT_TRUE(member.waitClosed());
    EXPECT_EQ(p.process->waitExit(kExitCeiling), 0) << p.process->stderrText();
    EXPECT_NE(p.process->stderrText().find("stopping"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, StopSignal, testing::Values(SIGTERM, SIGINT));

// held outlives both blocks, and each block makes a fresh Program with its own folder. The first
// block takes the lounge port, and its error must name that port; the second block moves the
// lounge to port 0 and points only the ranking port at the held one.
TEST(Program, ATakenPortIsAClearErrorAndANonZeroExit)
{
    HeldPort held;
    {
        Program p;
        p.start({"--port", std::to_string(held.port())});
        const auto code = p.process->waitExit(kExitCeiling);
        ASSERT_TRUE(code);
        EXPECT_NE(*code, 0);
        const std::string err = p.process->stderrText();
        EXPECT_NE(err.find("cannot listen"), std::string::npos) << err;
        EXPECT_NE(err.find(std::to_string(held.port())), std::string::npos) << err;
    }
    {
        Program p; // the ranking port
        p.start({"--port", "0", "--ranking-port", std::to_string(held.port())});
        const auto code = p.process->waitExit(kExitCeiling);
        ASSERT_TRUE(code);
        EXPECT_NE(*code, 0);
        EXPECT_NE(p.process->stderrText().find("ranking"), std::string::npos) << p.process->stderrText();
    }
}

// Any unknown option must end the run with a non-zero code; the refusal table below also checks
// its message.
TEST(Program, BadOptionsExitNonZero)
{
    Program p;
    p.start({"--no-such-option"});
    const auto code = p.process->waitExit(kExitCeiling);
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0);
}

TEST(Program, AConfigFileAndTheVersionAnswer)
{
    Program p;
    const int versionPort = freePort();
    const auto config = p.dir.path() / "lounge.conf";
    {
        std::ofstream out(config);
        // Keys use the option names without their dashes, and string values are quoted.
        out << "port = 0\n"
            << "port-file = \"" << p.portFile().string() << "\"\n"
            << "version-port = " << versionPort << "\n"
            << "label = \"テスト\"\n"
            << "max-members = 50\n";
    }
    p.start({"--config", config.string()});
    const auto ports = waitForPorts(p.portFile(), kCeiling);
    ASSERT_TRUE(ports) << p.process->stderrText();

    LoopbackClient http(static_cast<std::uint16_t>(versionPort), "\r\n\r\n");
    ASSERT_TRUE(http.send("GET /qvover.txt HTTP/1.0\r\nHost: example\r\n\r\n"));
    const std::string answer = http.readToEnd();
    const std::string body = "QVO2100\nテスト:127.0.0.1:" + std::to_string(ports->first) + "\n";
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.0 200 OK");
    EXPECT_NE(answer.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos) << answer;
    // The body is everything after the blank line that ends the headers.
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), body);

    LoopbackClient other(static_cast<std::uint16_t>(versionPort), "\r\n\r\n");
    ASSERT_TRUE(other.send("GET /secret HTTP/1.0\r\n\r\n"));
    // 22 is the length of "HTTP/1.0 404 Not Found": any path other than /qvover.txt must get that
    // status line.
    EXPECT_EQ(other.readToEnd().substr(0, 22), "HTTP/1.0 404 Not Found");

    p.process->signal(SIGTERM);
    EXPECT_EQ(p.process->waitExit(kExitCeiling), 0) << p.process->stderrText();
}

// Entries are separated by ';'. The line here is labelled ローカル because no label is given, and the
// valid entries keep their order after it. The log must report the entries that were left out.
TEST(Program, TheVersionAnswerListsTheGivenServersAfterThisLounge)
{
    Program p;
    const int versionPort = freePort();
    // An empty entry and one that would break its line are left out.
    p.start({"--port", "0", "--port-file", p.portFile().string(), "--version-port", std::to_string(versionPort),
             "--version-servers", "Mine:lounge.example.org:8200;;Two\nlines:h:1;Other:10.0.0.2:8300"});
    const auto ports = waitForPorts(p.portFile(), kCeiling);
    ASSERT_TRUE(ports) << p.process->stderrText();

    LoopbackClient http(static_cast<std::uint16_t>(versionPort), "\r\n\r\n");
    ASSERT_TRUE(http.send("GET /qvover.txt HTTP/1.0\r\nHost: example\r\n\r\n"));
    const std::string answer = http.readToEnd();
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4),
              "QVO2100\nローカル:127.0.0.1:" + std::to_string(ports->first) +
                  "\nMine:lounge.example.org:8200\nOther:10.0.0.2:8300\n");

    p.process->signal(SIGTERM);
    EXPECT_EQ(p.process->waitExit(kExitCeiling), 0) << p.process->stderrText();
    EXPECT_NE(p.process->stderrText().find("left out"), std::string::npos) << p.process->stderrText();
}

// Each refused before it listens, with one line that names the option.
struct Refusal {
    const char *what;
    std::vector<std::string> args;
    const char *config; // a config file's text, or none
    // Text that the single stderr line must contain.
    const char *says;
};

TEST(Program, OptionsThatCannotWorkAreRefusedWithOneClearLine)
{
    // The messages show the defaults the program compares against: a keep-alive of 30000 ms and a
    // report hold of 10000 ms.
    const Refusal refusals[] = {
        {"no room for a member's output", {"--max-queued-bytes", "0"}, nullptr, "--max-queued-bytes"},
        {"no soft bound", {"--soft-queued-bytes", "0"}, nullptr, "--soft-queued-bytes"},
        {"a queue smaller than one message",
         {"--max-message-bytes", "1048576", "--max-queued-bytes", "65536"},
         nullptr,
         "65536 cannot hold one message of --max-message-bytes 1048576"},
        {"the ranking port past the last", {"--port", "65535"}, nullptr, "leaves no port for the ranking service"},
        {"a misspelt key", {}, "port = 0\nadress = \"0.0.0.0\"\n", "names no option \"adress\""},
        {"a key with a section", {}, "port = 0\n[lounge]\nmax-members = 5\n", "a section [lounge]"},
        {"an option it does not know", {"--no-such-option"}, nullptr, "--no-such-option"},
        // A member is not read while its report is held: held that long, it
        // would be dropped though it pinged on time.
        {"a report hold as long as the keep-alive",
         {"--report-hold-ms", "30000", "--keepalive-ms", "30000"},
         nullptr,
         "--report-hold-ms: 30000 must be below --keepalive-ms 30000"},
        {"the default report hold past a shorter keep-alive",
         {"--keepalive-ms", "5000"},
         nullptr,
         "--report-hold-ms: 10000 must be below --keepalive-ms 5000"},
        {"a report hold past the keep-alive in the config file",
         {},
         "report-hold-ms = 40000\n",
         "--report-hold-ms: 40000 must be below --keepalive-ms 30000"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        Program p;
        std::vector<std::string> args = r.args;
        // The config file is written into the run's folder and --config is appended after the
        // row's own arguments.
        if (r.config) {
            const auto config = p.dir.path() / "lounge.conf";
            std::ofstream(config) << r.config;
            args.insert(args.end(), {"--config", config.string()});
        }
        // The port file is always requested, so its absence at the end shows the program never got
        // as far as writing it.
        args.insert(args.end(), {"--port-file", p.portFile().string()});
        p.start(args);
        const auto code = p.process->waitExit(kExitCeiling);
        ASSERT_TRUE(code);
        EXPECT_GT(*code, 0);
        const std::string err = p.process->stderrText();
        EXPECT_NE(err.find(r.says), std::string::npos) << err;
        // Exactly one newline means exactly one line, ending in its newline.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err; // one line, its end included
        EXPECT_NE(err.find("--help"), std::string::npos) << err;
        // No "listening" in the log shows the refusal came before any port was opened.
        EXPECT_EQ(err.find("listening"), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(p.portFile()));
    }
}

namespace {

// A run of the program and what its log must and must not say.
struct OwnLines {
    const char *what;
    // Chooses which start-up the loop below performs for this case.
    enum { LoungePortTaken, RankingPortTaken, StartedAndStopped } run;
    std::vector<std::string> says;  // after "{port}" and "{data}" are filled in
    std::vector<std::string> never; // likewise
};

// Each key is searched from the start again after every replacement, so all of its occurrences are
// filled in. For example, "port {port}" with port "5000" becomes "port 5000".
std::string filled(std::string text, const std::string &port, const std::string &data)
{
    for (const auto &[key, value] : {std::pair{std::string("{port}"), port}, {std::string("{data}"), data}})
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    return text;
}

} // namespace

// The program's own lines say what happened and nothing that did not: a
// program that never listened reports no stop of the lounge, and the start
// line names the data folder it opened, so an operator sees where the
// ranking is kept.
TEST(Program, ItsOwnLinesSayWhatHappenedAndNothingElse)
{
    const OwnLines cases[] = {
        {"the lounge port taken",
         OwnLines::LoungePortTaken,
         {"critical lounge: cannot listen on 127.0.0.1 port {port}: "},
         {"listening", "lounge stopped", "stopped"}},
        {"the ranking port taken",
         OwnLines::RankingPortTaken,
         {"critical ranking service: cannot listen on 127.0.0.1 port {port}: "},
         {"listening", "lounge stopped", "stopped"}},
        {"started and stopped",
         OwnLines::StartedAndStopped,
         {"info lounge listening on 127.0.0.1 port {port}; ranking port ", "; data folder {data}\n",
          "info SIGTERM: stopping", "info lounge stopped; 0 connections closed"},
         {"critical", "error"}},
    };
    for (const OwnLines &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh HeldPort for every case. In the started-and-stopped case it is not used, and
        // port is replaced by the lounge port read from the port file.
        HeldPort held;
        Program p;
        const std::string data = (p.dir.path() / "data").string();
        std::string port = std::to_string(held.port());
        switch (c.run) {
        case OwnLines::LoungePortTaken: p.start({"--port", port}); break;
        case OwnLines::RankingPortTaken: p.start({"--port", "0", "--ranking-port", port}); break;
        case OwnLines::StartedAndStopped: {
            p.start({"--port", "0", "--port-file", p.portFile().string()});
            const auto ports = waitForPorts(p.portFile(), kCeiling);
            ASSERT_TRUE(ports) << p.process->stderrText();
            port = std::to_string(ports->first);
            p.process->signal(SIGTERM);
            break;
        }
        }
        const auto code = p.process->waitExit(kExitCeiling);
        ASSERT_TRUE(code);
        // A failure to listen must exit with exactly 2, while a clean stop on SIGTERM must exit
        // with 0.
        EXPECT_EQ(*code, c.run == OwnLines::StartedAndStopped ? 0 : 2);
        const std::string err = p.process->stderrText();
        for (const std::string &line : c.says)
            EXPECT_NE(err.find(filled(line, port, data)), std::string::npos) << line << "\n" << err;
        for (const std::string &line : c.never)
            EXPECT_EQ(err.find(filled(line, port, data)), std::string::npos) << line << "\n" << err;
        if (c.run == OwnLines::StartedAndStopped) {
            const std::string last = "info stopped\n";
            // std::min keeps substr in range if the log is shorter than the expected last line;
            // the log must end with "info stopped\n".
            EXPECT_EQ(err.substr(err.size() - std::min(err.size(), last.size())), last) << err;
        } else {
            // A run that never listened must write only its one critical line, and nothing about
            // stopping.
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
    }
}

TEST(Program, TheShippedConfigFileIsReadWhole)
{
    // Every key in it must be an option, now that an unknown key is refused.
    const auto shipped = std::filesystem::path(__FILE__).parent_path() / "../../../server/quelvar-lounge.conf";
    ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
    Program p;
    // --port 0 and --port-file come after --config. A successful start and a clean exit mean that
    // every key in the shipped file was accepted.
    p.start({"--config", shipped.string(), "--port", "0", "--port-file", p.portFile().string()});
    const auto ports = waitForPorts(p.portFile(), kCeiling);
    ASSERT_TRUE(ports) << p.process->stderrText();
    p.process->signal(SIGTERM);
    EXPECT_EQ(p.process->waitExit(kExitCeiling), 0) << p.process->stderrText();
}
