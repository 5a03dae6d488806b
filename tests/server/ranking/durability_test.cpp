// The real program, killed with SIGKILL right after its answers: what it
// answered is there when it starts again on the same data folder.

#include "support/loopback_client.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

using qvl::test::askRanking;

using qvl::test::kCeiling;
const std::string kEnd = "\n\r\n\r";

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
        ASSERT_EQ(askRanking(*port, tid), "TIDOKユーザー登録が完了しました" + kEnd);
        ASSERT_EQ(askRanking(*port, "SPTRTAROAAAAAAAA\x02" + board + kEnd), "SPT「星」を公式登録しました" + kEnd);
        first.kill9(); // no stop, no flush: only what was committed stays
    }
    Program second(data);
    const auto port = second.rankingPort();
    ASSERT_TRUE(port) << "the program did not start again";
    EXPECT_EQ(askRanking(*port, gid), "GIDRTAROAAAAAAAA" + kEnd);
    EXPECT_EQ(askRanking(*port, "SPC" + kEnd), "SPC\x02" + board + kEnd);
    second.kill9();
}
