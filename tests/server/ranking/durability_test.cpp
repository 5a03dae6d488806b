// The real program, killed with SIGKILL right after its answers: what it
// answered is there when it starts again on the same data folder.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

extern char **environ;

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::seconds kCeiling{30};
const std::string kEnd = "\n\r\n\r";

// One request to 127.0.0.1:port; what comes back until the service closes.
std::optional<std::string> ask(std::uint16_t port, const std::string &request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::optional<std::string> got;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + kCeiling;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                got = bytes;
                break;
            }
            bytes.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return got;
}

class Program {
public:
    explicit Program(const fs::path &data) : portFile_(data / "ports")
    {
        fs::remove(portFile_);
        const std::string binary = QVL_SERVER_BINARY;
        const std::string dataDir = data.string(), ports = portFile_.string(), log = (data / "log").string();
        std::vector<std::string> args = {binary, "--port", "0", "--data-dir", dataDir, "--port-file", ports};
        std::vector<char *> argv;
        for (auto &s : args)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        started_ = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program()
    {
        if (pid_ > 0)
            kill9();
    }

    // The ranking port, once the program has written its port file.
    std::optional<std::uint16_t> rankingPort()
    {
        const auto deadline = std::chrono::steady_clock::now() + kCeiling;
        while (started_ && std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(portFile_);
            unsigned lounge = 0, ranking = 0;
            std::string line;
            // The file is whole once it ends with its newline.
            if (std::getline(in, line) && in.good() && (std::istringstream(line) >> lounge >> ranking))
                return static_cast<std::uint16_t>(ranking);
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // polling the file, not racing it
        }
        return std::nullopt;
    }

    void kill9()
    {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    fs::path portFile_;
    pid_t pid_ = -1;
    bool started_ = false;
};

std::string shape8x8()
{
    std::string s;
    for (int i = 0; i < 100; ++i)
        s += (i / 10 >= 1 && i / 10 <= 8 && i % 10 >= 1 && i % 10 <= 8) ? "1," : "0,";
    return s + " 144,245,254,155,";
}

} // namespace

TEST(Durability, WhatWasAnsweredSurvivesSigkill)
{
    std::random_device rd;
    const fs::path data = fs::temp_directory_path() / ("qvl-durable-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(data);
    const std::string tid = "TIDRTAROAAAAAAAA\tTTRUEAAAAAAAA\ttaro@example.jp\tpass1234\tたろう" + kEnd;
    const std::string gid = "GIDRNEWAAAAAAAAA\tTTRUEAAAAAAAA\ttaro@example.jp\tpass1234\tたろう" + kEnd;
    const std::string board = "星\x04" + shape8x8();
    {
        Program first(data);
        const auto port = first.rankingPort();
        ASSERT_TRUE(port) << "the program did not start";
        ASSERT_EQ(ask(*port, tid), "TIDOKユーザー登録が完了しました" + kEnd);
        ASSERT_EQ(ask(*port, "SPTRTAROAAAAAAAA\x02" + board + kEnd), "SPT「星」を公式登録しました" + kEnd);
        first.kill9(); // no stop, no flush: only what was committed stays
    }
    Program second(data);
    const auto port = second.rankingPort();
    ASSERT_TRUE(port) << "the program did not start again";
    EXPECT_EQ(ask(*port, gid), "GIDRTAROAAAAAAAA" + kEnd);
    EXPECT_EQ(ask(*port, "SPC" + kEnd), "SPC\x02" + board + kEnd);
    second.kill9();
    std::error_code ec;
    fs::remove_all(data, ec);
}
