// The real program, killed with SIGKILL right after its answers: what it
// answered is there when it starts again on the same data folder.

#include "support/server_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>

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

// The real program on the data folder, as the tests' child process.
class Program {
public:
    explicit Program(const qvl::test::TempDir &data)
        : ports_(removed(data.file("ports"))),
          process_(QVL_SERVER_BINARY,
                   {"--port", "0", "--data-dir", data.path().string(), "--port-file", ports_.string()},
                   data.file("log"))
    {}
    // The ranking port, once the program has written its port file.
    std::optional<std::uint16_t> rankingPort()
    {
        const auto ports = qvl::test::waitForPorts(ports_, kCeiling);
        return ports ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(ports->second)) : std::nullopt;
    }
    // No stop, no flush: only what was committed stays.
    void kill9()
    {
        process_.signal(SIGKILL);
        process_.waitExit(kCeiling);
    }

private:
    // The last run's port file would name its ports.
    static fs::path removed(const fs::path &file)
    {
        fs::remove(file);
        return file;
    }
    fs::path ports_;
    qvl::test::ServerProcess process_;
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
    const qvl::test::TempDir data;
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
}
