// The real program, started as a process: its port file, its stop on a
// signal, its refusal of a taken port, its version answer (with the servers
// it is given after its own), its config file.

#include "support/loopback_client.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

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
    HeldPort()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(fd_, 4), 0);
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~HeldPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

struct Program {
    TempDir dir;
    std::unique_ptr<ServerProcess> process;

    void start(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--data-dir", (dir.path() / "data").string()});
        process = std::make_unique<ServerProcess>(QVL_SERVER_BINARY, args, dir.path() / "stderr.log");
    }
    std::filesystem::path portFile() const { return dir.path() / "ports"; }
};

constexpr std::chrono::seconds kExitCeiling{20};

} // namespace

class StopSignal : public testing::TestWithParam<int> {};

TEST_P(StopSignal, PortFileThenLoginThenACleanStop)
{
    Program p;
    p.start({"--port", "0", "--port-file", p.portFile().string()});
    const auto ports = waitForPorts(p.portFile(), kCeiling);
    ASSERT_TRUE(ports) << p.process->stderrText();
    EXPECT_NE(ports->first, ports->second);
    EXPECT_TRUE(std::filesystem::is_directory(p.dir.path() / "data"));

    LoopbackClient member(static_cast<std::uint16_t>(ports->first));
    ASSERT_TRUE(member.sendMessage(loginLine("Hana")));
    const auto ok = member.next();
    ASSERT_TRUE(ok);
    const auto f = splitAt(ok->substr(4), '\t');
    ASSERT_GE(f.size(), 3u);
    EXPECT_EQ(f[2], std::to_string(ports->second)); // MSOK names the ranking port

    p.process->signal(GetParam());
    EXPECT_TRUE(member.waitClosed());
    EXPECT_EQ(p.process->waitExit(kExitCeiling), 0) << p.process->stderrText();
    EXPECT_NE(p.process->stderrText().find("stopping"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, StopSignal, testing::Values(SIGTERM, SIGINT));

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
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), body);

    LoopbackClient other(static_cast<std::uint16_t>(versionPort), "\r\n\r\n");
    ASSERT_TRUE(other.send("GET /secret HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(other.readToEnd().substr(0, 22), "HTTP/1.0 404 Not Found");

    p.process->signal(SIGTERM);
    EXPECT_EQ(p.process->waitExit(kExitCeiling), 0) << p.process->stderrText();
}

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
    const char *says;
};

TEST(Program, OptionsThatCannotWorkAreRefusedWithOneClearLine)
{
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
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        Program p;
        std::vector<std::string> args = r.args;
        if (r.config) {
            const auto config = p.dir.path() / "lounge.conf";
            std::ofstream(config) << r.config;
            args.insert(args.end(), {"--config", config.string()});
        }
        args.insert(args.end(), {"--port-file", p.portFile().string()});
        p.start(args);
        const auto code = p.process->waitExit(kExitCeiling);
        ASSERT_TRUE(code);
        EXPECT_GT(*code, 0);
        const std::string err = p.process->stderrText();
        EXPECT_NE(err.find(r.says), std::string::npos) << err;
        EXPECT_EQ(err.find("listening"), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(p.portFile()));
    }
}

TEST(Program, TheShippedConfigFileIsReadWhole)
{
    // Every key in it must be an option, now that an unknown key is refused.
    const auto shipped = std::filesystem::path(__FILE__).parent_path() / "../../../server/quelvar-lounge.conf";
    ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
    Program p;
    p.start({"--config", shipped.string(), "--port", "0", "--port-file", p.portFile().string()});
    const auto ports = waitForPorts(p.portFile(), kCeiling);
    ASSERT_TRUE(ports) << p.process->stderrText();
    p.process->signal(SIGTERM);
    EXPECT_EQ(p.process->waitExit(kExitCeiling), 0) << p.process->stderrText();
}
