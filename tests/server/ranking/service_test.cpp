// The ranking service on 127.0.0.1, any free port, with its store on a real
// file in a temp folder and its relay io_context on a thread of the test.
// Requests go over real sockets; the referee is fed on the relay thread.

#include "match_script.h"
#include "ranking/service.h"
#include "store/database.h"
#include "support/captured_log.h"
#include "support/server_process.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using namespace qvl;

namespace {

using qvl::test::CapturedLog;
using qvl::test::TempDir;

constexpr std::chrono::seconds kCeiling{30};
const std::string kEnd = "\n\r\n\r";

// A loopback address of its own for a second peer, the hostile one.
constexpr const char *kOther = "127.0.0.2";

// A blocking TCP client: connect (from the loopback address `from`), write,
// read what comes until the server closes. Every wait has a ceiling that only
// fails a hung test.
class Client {
public:
    explicit Client(std::uint16_t port, const char *from = "127.0.0.1")
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &source.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr *>(&source), sizeof source) != 0)
            return;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    ~Client() { ::close(fd_); }
    bool connected() const { return connected_; }
    bool send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // Everything until the server closes; none when it stays open past the ceiling.
    std::optional<std::string> untilClosed()
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + kCeiling;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0)
                return got;
            got.append(buf, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

class RunningService {
public:
    // The notices go out a millisecond after a change unless the test sends
    // them itself (Service::sendNoticesNow) with a long interval.
    explicit RunningService(const fs::path &database, ranking::Settings settings = {},
                            std::chrono::milliseconds noticeInterval = std::chrono::milliseconds(1))
    {
        settings.address = "127.0.0.1";
        settings.port = 0;
        settings.database = database;
        settings.passwordCost = store::PasswordCost::minimum();
        settings.noticeInterval = noticeInterval;
        settings.notify = [this](const std::string &data) {
            std::lock_guard lock(mutex_);
            notices_.push_back(data);
            changed_.notify_all();
        };
        service_ = std::make_unique<ranking::Service>(io_, std::move(settings));
        thread_ = std::thread([this] { io_.run(); });
    }
    ~RunningService()
    {
        std::promise<void> stopped;
        asio::post(io_, [&] { service_->stop([&] { stopped.set_value(); }); });
        EXPECT_EQ(stopped.get_future().wait_for(kCeiling), std::future_status::ready);
        guard_.reset();
        io_.stop();
        thread_.join();
        service_.reset();
    }

    std::uint16_t port() const { return service_->port(); }

    // One request; the bytes until the service closes.
    std::optional<std::string> ask(std::string_view request, const char *from = "127.0.0.1")
    {
        Client c(port(), from);
        if (!c.connected() || !c.send(request))
            return std::nullopt;
        return c.untilClosed();
    }

    template <typename F>
    auto call(F f) -> decltype(f())
    {
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto result = task.get_future();
        asio::post(io_, [&task] { task(); });
        EXPECT_EQ(result.wait_for(kCeiling), std::future_status::ready);
        return result.get();
    }

    // The relay's call of the referee, on the relay thread.
    test::Relay relay()
    {
        return [this](const test::Member &from, const std::string &data) {
            call([&] { service_->observer().relayed(from.sender(), data); });
        };
    }

    bool waitNotice(const std::string &data)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kCeiling,
                                 [&] { return std::find(notices_.begin(), notices_.end(), data) != notices_.end(); });
    }

    std::size_t noticeCount(const std::string &data)
    {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count(notices_.begin(), notices_.end(), data));
    }

    ranking::Service &service() { return *service_; }

private:
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_ = asio::make_work_guard(io_);
    std::unique_ptr<ranking::Service> service_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> notices_;
};

std::string shape8x8()
{
    std::string s;
    for (int i = 0; i < 100; ++i)
        s += (i / 10 >= 1 && i / 10 <= 8 && i % 10 >= 1 && i % 10 <= 8) ? "1," : "0,";
    return s + " 144,245,254,155,";
}

std::string account(std::string_view code, std::string_view appId, std::string_view mail, std::string_view pass)
{
    return std::string(code) + std::string(appId) + "\tTTRUEAAAAAAAA\t" + std::string(mail) + "\t" + std::string(pass) +
           "\tたろう" + kEnd;
}

} // namespace

TEST(RankingService, AnswersEveryRequestInTheFormTheClientReads)
{
    TempDir dir;
    RunningService s(dir.file("ranking.db"));
    EXPECT_EQ(s.ask("LKG" + kEnd), "LKG" + kEnd);
    EXPECT_EQ(s.ask("SPC" + kEnd), "SPC\x02" + kEnd);

    // User registration and ID recovery.
    EXPECT_EQ(s.ask(account("TID", "RTAROAAAAAAAA", "taro@example.jp", "pass1234")),
              "TIDOKユーザー登録が完了しました" + kEnd);
    EXPECT_EQ(s.ask(account("TID", "RTHIEFAAAAAAA", "TARO@example.jp", "guess")),
              "TIDNGこのメールアドレスは既に登録されています" + kEnd);
    EXPECT_EQ(s.ask(account("GID", "RNEWAAAAAAAAA", "taro@example.jp", "pass1234")), "GIDRTAROAAAAAAAA" + kEnd);
    EXPECT_EQ(s.ask(account("GID", "RNEWAAAAAAAAA", "taro@example.jp", "pass9999")), "GID" + kEnd);
    EXPECT_EQ(s.ask(account("GID", "RNEWAAAAAAAAA", "jiro@example.jp", "pass1234")), "GIDNG" + kEnd);
    EXPECT_EQ(s.ask("GIDRNEWAAAAAAAAA\tTTRUEAAAAAAAA\t\t\tたろう" + kEnd), "GIDNG" + kEnd);
    EXPECT_EQ(s.ask(account("TID", "RTARO2AAAAAAA", "taro@example.jp", "pass1234")),
              "TIDOK登録内容を更新しました" + kEnd);
    EXPECT_EQ(s.ask(account("GID", "RNEWAAAAAAAAA", "taro@example.jp", "pass1234")), "GIDRTARO2AAAAAAA" + kEnd);

    // Board registration, then the special-board list holds it; the lounge
    // is told that the boards changed.
    const std::string board = "星\x04" + shape8x8();
    EXPECT_EQ(s.ask("SPTRTAROAAAAAAAA\x02" + board + kEnd), "SPT「星」を公式登録しました" + kEnd);
    EXPECT_TRUE(s.waitNotice("SPT"));
    EXPECT_EQ(s.ask("SPC" + kEnd), "SPC\x02" + board + kEnd);
    EXPECT_EQ(s.ask("SPTRJIROAAAAAAAA\x02" + board + kEnd), "SPT「星」は他の方が登録しています" + kEnd);
}

TEST(RankingService, RefusesFieldsOutOfFormAndClosesOnWhatIsNoRequest)
{
    TempDir dir;
    RunningService s(dir.file("ranking.db"));
    EXPECT_EQ(s.ask(account("TID", "RTAROAAAAAAAA", "no-at-sign", "pass1234")),
              "TIDNG登録内容が正しくありません" + kEnd);
    EXPECT_EQ(s.ask(account("TID", "RTAROAAAAAAAA", "a@b", "abc")), "TIDNG登録内容が正しくありません" + kEnd);
    EXPECT_EQ(s.ask("SPTRTAROAAAAAAAA\x02星\x04"
                    "1,0," +
                    kEnd),
              "SPT盤面データが正しくありません" + kEnd);
    EXPECT_EQ(s.ask("GIDR\x01\t\t\t\t" + kEnd), "GIDNG" + kEnd);
    // Nothing this service knows, or bytes where none belong: closed unanswered.
    EXPECT_EQ(s.ask("XYZ" + kEnd), "");
    EXPECT_EQ(s.ask("LKGjunk" + kEnd), "");
    // Nothing refused reached the store.
    EXPECT_EQ(s.ask("SPC" + kEnd), "SPC\x02" + kEnd);
    EXPECT_EQ(s.ask(account("GID", "RTAROAAAAAAAA", "a@b", "abc4")), "GIDNG" + kEnd);
}

TEST(RankingService, ReadsOnlyTheFirstRequestHoweverItArrives)
{
    TempDir dir;
    RunningService s(dir.file("ranking.db"));
    Client c(s.port());
    ASSERT_TRUE(c.connected());
    // In pieces, the terminator itself split, and more after it.
    ASSERT_TRUE(c.send("LK"));
    ASSERT_TRUE(c.send("G\n\r"));
    ASSERT_TRUE(c.send("\n\rSPC\n\r\n\r"));
    EXPECT_EQ(c.untilClosed(), "LKG" + kEnd);
}

TEST(RankingService, ClosesOversizeSlowAndSurplusConnections)
{
    TempDir dir;
    ranking::Settings settings;
    settings.maxRequestBytes = 1024;
    settings.requestTime = std::chrono::seconds(1); // expected to run out: nothing races it
    settings.maxConnections = 1;
    RunningService s(dir.file("ranking.db"), settings);
    {
        Client big(s.port());
        ASSERT_TRUE(big.connected());
        big.send(std::string(2000, 'x'));
        EXPECT_EQ(big.untilClosed(), "");
    }
    {
        Client slow(s.port());
        ASSERT_TRUE(slow.connected());
        ASSERT_TRUE(slow.send("LKG\n\r"));
        // The one open connection holds the only place: the next is closed at once.
        Client surplus(s.port());
        ASSERT_TRUE(surplus.connected());
        surplus.send("LKG" + kEnd);
        EXPECT_EQ(surplus.untilClosed(), "");
        EXPECT_EQ(slow.untilClosed(), "");
    }
}

TEST(RankingService, AWholeRelayedMatchCountsOnceAndShowsInTheRankingList)
{
    TempDir dir;
    RunningService s(dir.file("ranking.db"));
    test::Member alice{1, 1, 5, "RALICEAAAAAAA", "alice"};
    test::Member bob{2, 1, 6, "RBOBBBBBBBBBB", "bob"};
    test::MatchScript m(s.relay(), alice, bob);
    m.setUp(2);
    m.play();
    ASSERT_NE(m.outcome(), ranking::Replay::Outcome::Draw); // the scripted game has a winner
    const test::Member winner = m.reporter();
    const test::Member loser = m.other(winner);
    m.report(winner, false);
    m.report(winner, false); // repeated: counts nothing
    EXPECT_TRUE(s.waitNotice("LKG"));
    EXPECT_EQ(s.ask("LKG" + kEnd),
              "LKG1516\tC\t" + winner.name + "\t1\t0\t0\r1484\tC\t" + loser.name + "\t0\t1\t0" + kEnd);
    EXPECT_EQ(s.call([&] { return s.service().rating(winner.appId); }), 1516);
    EXPECT_EQ(s.call([&] { return s.service().rating("RNOBODYAAAAAA"); }), std::nullopt);
}

TEST(RankingService, WhatWasAnsweredIsThereAfterARestart)
{
    TempDir dir;
    {
        RunningService s(dir.file("ranking.db"));
        ASSERT_EQ(s.ask(account("TID", "RTAROAAAAAAAA", "taro@example.jp", "pass1234")),
                  "TIDOKユーザー登録が完了しました" + kEnd);
    }
    RunningService again(dir.file("ranking.db"));
    EXPECT_EQ(again.ask(account("GID", "RNEWAAAAAAAAA", "taro@example.jp", "pass1234")), "GIDRTAROAAAAAAAA" + kEnd);
}

TEST(RankingService, AFileThatIsNoDatabaseOrAPortTakenStopsItWithAClearText)
{
    TempDir dir;
    {
        std::ofstream junk(dir.file("junk.db"));
        junk << std::string(4096, 'x');
    }
    asio::io_context io;
    ranking::Settings settings;
    settings.database = dir.file("junk.db");
    try {
        ranking::Service bad(io, settings);
        ADD_FAILURE() << "a junk file was opened";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("ranking service"), std::string::npos) << e.what();
    }
    RunningService first(dir.file("ranking.db"));
    settings.database = dir.file("other.db");
    settings.port = first.port();
    try {
        ranking::Service taken(io, settings);
        ADD_FAILURE() << "a taken port was bound";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("cannot listen"), std::string::npos) << e.what();
    }
}

TEST(RankingService, AMatchUnderARegisteredAppIdFromAnotherInstallCountsNothing)
{
    TempDir dir;
    RunningService s(dir.file("ranking.db"));
    ASSERT_EQ(s.ask(account("TID", "RALICEAAAAAAA", "alice@example.jp", "pass1234")),
              "TIDOKユーザー登録が完了しました" + kEnd);
    // Someone else logs in under alice's AppID and loses to a friend.
    const test::Member impostor{1, 1, 5, "RALICEAAAAAAA", "alice", "TIMPOSTORAAAA"};
    const test::Member friendOf{2, 1, 6, "RFRIENDAAAAAA", "friend"};
    test::MatchScript m(s.relay(), impostor, friendOf);
    m.setUp(2);
    m.play(2);
    m.resign(impostor);
    m.report(friendOf, false);
    // An honest match after it: its count is stored after the refused one.
    const test::Member carol{3, 1, 7, "RCAROLAAAAAAA", "carol"};
    const test::Member dave{4, 1, 8, "RDAVEAAAAAAAA", "dave"};
    test::MatchScript h(s.relay(), carol, dave);
    h.setUp(2);
    h.play(2);
    h.resign(dave);
    h.report(carol, false);
    EXPECT_TRUE(s.waitNotice("LKG"));
    EXPECT_EQ(s.ask("LKG" + kEnd), "LKG1516\tC\tcarol\t1\t0\t0\r1484\tC\tdave\t0\t1\t0" + kEnd);
    EXPECT_EQ(s.call([&] { return s.service().rating(impostor.appId); }), std::nullopt);
}

TEST(RankingService, HashesPasswordsAtLibsodiumsInteractiveCostUnlessTold)
{
    const ranking::Settings defaults;
    EXPECT_EQ(defaults.passwordCost.ops, store::PasswordCost::interactive().ops);
    EXPECT_EQ(defaults.passwordCost.memory, store::PasswordCost::interactive().memory);
}

// Bounds that are not under test stay out of the way: nothing times out and
// the log is written only when the service stops.
ranking::Settings patient()
{
    ranking::Settings settings;
    settings.requestTime = std::chrono::seconds(3600);
    settings.firstByteTime = std::chrono::hours(1);
    settings.sweepInterval = std::chrono::hours(1);
    return settings;
}

TEST(RankingService, OneAddressHoldingConnectionsLeavesTheOthersAnswered)
{
    TempDir dir;
    CapturedLog log;
    {
        ranking::Settings settings = patient();
        settings.maxConnections = 8;
        settings.connectionsPerAddress = 3;
        RunningService s(dir.file("ranking.db"), settings);
        std::vector<std::unique_ptr<Client>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(std::make_unique<Client>(s.port(), kOther));
            ASSERT_TRUE(held.back()->connected());
        }
        // Past its bound the address's connections are closed at once, and
        // that can only happen once the three before them are counted.
        for (int i = 0; i < 6; ++i) {
            Client surplus(s.port(), kOther);
            ASSERT_TRUE(surplus.connected());
            EXPECT_EQ(surplus.untilClosed(), "") << i;
        }
        EXPECT_EQ(s.ask("LKG" + kEnd), "LKG" + kEnd);
        EXPECT_EQ(s.ask(account("GID", "RNEWAAAAAAAAA", "taro@example.jp", "pass1234")), "GIDNG" + kEnd);
        EXPECT_EQ(s.ask(account("TID", "RTAROAAAAAAAA", "taro@example.jp", "pass1234")),
                  "TIDOKユーザー登録が完了しました" + kEnd);
    }
    // One line for the address, with its count, however many it closed.
    EXPECT_EQ(log.count("127.0.0.2: ranking connections past the bound for one address closed (6 times)"), 1u)
        << log.all();
    EXPECT_EQ(log.count("past the bound for one address closed"), 1u) << log.all();
}

TEST(RankingService, ClosesAConnectionThatSendsNothingAtTheFirstByteBound)
{
    TempDir dir;
    CapturedLog log;
    {
        ranking::Settings settings = patient();
        settings.firstByteTime = std::chrono::milliseconds(100); // expected to run out: nothing races it
        RunningService s(dir.file("ranking.db"), settings);
        Client silent(s.port());
        ASSERT_TRUE(silent.connected());
        EXPECT_EQ(silent.untilClosed(), "");
    }
    EXPECT_EQ(log.count("127.0.0.1: ranking connections closed: nothing sent in time"), 1u) << log.all();
}

// Each costly request, three times from one address with room for two: the
// third gets the refusal the client shows, while another address is served.
TEST(RankingService, RequestsPastTheBoundForOneAddressAreRefusedWhileAnotherAddressGoesOn)
{
    const std::string board = "\x04" + shape8x8();
    struct Case {
        std::string what;
        std::function<std::string(int)> request; // the i-th request, each of its own
        std::string served;                      // the answer to each of the first two
        std::string refused;                     // to the third
    };
    const std::vector<Case> cases = {
        {"user registration",
         [](int i) {
             return account("TID", "RTARO" + std::to_string(i) + "AAAAAAA", "taro" + std::to_string(i) + "@example.jp",
                            "pass1234");
         },
         "TIDOKユーザー登録が完了しました" + kEnd,
         "TIDNGこの接続元からの登録が多すぎます。しばらくしてからもう一度お試しください" + kEnd},
        // No word for "later" in this answer: the wrong-password one.
        {"ID recovery",
         [](int i) {
             return account("GID", "RTAROAAAAAAAA", "nobody" + std::to_string(i) + "@example.jp", "pass1234");
         },
         "GIDNG" + kEnd, "GID" + kEnd},
        {"board registration",
         [board](int i) { return "SPTRTAROAAAAAAAA\x02" + std::to_string(i) + "番" + board + kEnd; }, "SPT「",
         "SPTこの接続元からの盤面登録が多すぎます。しばらくしてからもう一度お試しください" + kEnd},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ranking::Settings settings = patient();
        settings.registrationsPerHour = settings.recoveriesPerHour = settings.boardsPerHour = 1;
        settings.rateBurst = 2;
        RunningService s(dir.file("ranking.db"), settings);
        for (int i = 0; i < 2; ++i) {
            const auto answer = s.ask(c.request(i), kOther);
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->substr(0, c.served.size()), c.served);
        }
        EXPECT_EQ(s.ask(c.request(2), kOther), c.refused);
        const auto other = s.ask(c.request(3));
        ASSERT_TRUE(other);
        EXPECT_EQ(other->substr(0, c.served.size()), c.served);
    }
}

TEST(RankingService, WrongPasswordsPastTheBoundAreRefusedWithoutACheck)
{
    TempDir dir;
    ranking::Settings settings = patient();
    settings.passwordFailuresPerHour = 1;
    settings.rateBurst = 2; // also two registrations and two recoveries from that address
    RunningService s(dir.file("ranking.db"), settings);
    ASSERT_EQ(s.ask(account("TID", "RTAROAAAAAAAA", "taro@example.jp", "pass1234")),
              "TIDOKユーザー登録が完了しました" + kEnd);
    EXPECT_EQ(s.ask(account("GID", "RNEWAAAAAAAAA", "taro@example.jp", "guess1"), kOther), "GID" + kEnd);
    EXPECT_EQ(s.ask(account("TID", "RNEWAAAAAAAAA", "taro@example.jp", "guess2"), kOther),
              "TIDNGこのメールアドレスは既に登録されています" + kEnd);
    // Two wrong: from now on even the right password tells that address nothing.
    EXPECT_EQ(s.ask(account("GID", "RNEWAAAAAAAAA", "taro@example.jp", "pass1234"), kOther), "GID" + kEnd);
    EXPECT_EQ(s.ask(account("TID", "RNEWAAAAAAAAA", "taro@example.jp", "pass1234"), kOther),
              "TIDNGこの接続元からの登録が多すぎます。しばらくしてからもう一度お試しください" + kEnd);
    // The owner's address is served.
    EXPECT_EQ(s.ask(account("GID", "RNEWAAAAAAAAA", "taro@example.jp", "pass1234")), "GIDRTAROAAAAAAAA" + kEnd);
    EXPECT_EQ(s.ask(account("TID", "RTARO2AAAAAAA", "taro@example.jp", "pass1234")),
              "TIDOK登録内容を更新しました" + kEnd);
}

// A flood of addresses past the table of the per-address bounds, swept all
// the while: a fresh address recovers its ID, in the flood's /24 as outside
// it, and an address that spent its shares before the flood gets none back.
TEST(RankingService, AFloodOfAddressesGetsNoOtherAddressRefusedNorAnyFreshShares)
{
    TempDir dir;
    ranking::Settings settings = patient();
    settings.recoveriesPerHour = 1;
    settings.rateBurst = 2;
    settings.rateAddresses = 8;
    // Sweeps forget buckets that are full again; none is in this test.
    settings.sweepInterval = std::chrono::milliseconds(10);
    RunningService s(dir.file("ranking.db"), settings);
    ASSERT_EQ(s.ask(account("TID", "RTAROAAAAAAAA", "taro@example.jp", "pass1234")),
              "TIDOKユーザー登録が完了しました" + kEnd);
    const std::string recovery = account("GID", "RNEWAAAAAAAAA", "taro@example.jp", "pass1234");
    const std::string recovered = "GIDRTAROAAAAAAAA" + kEnd;
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(s.ask(recovery, kOther), recovered);
    ASSERT_EQ(s.ask(recovery, kOther), "GID" + kEnd);

    const std::string empty = "GIDRNEWAAAAAAAAA\tTTRUEAAAAAAAA\t\t\tたろう" + kEnd;
    for (int i = 1; i <= 40; ++i) {
        const std::string from = "127.0.1." + std::to_string(i);
        for (int j = 0; j < 2; ++j)
            ASSERT_EQ(s.ask(empty, from.c_str()), "GIDNG" + kEnd) << from;
        ASSERT_EQ(s.ask(empty, from.c_str()), "GID" + kEnd) << from;
    }
    EXPECT_EQ(s.ask(recovery, kOther), "GID" + kEnd);
    for (const char *from : {"127.0.2.1", "127.0.1.200", "127.0.0.1"}) {
        SCOPED_TRACE(from);
        EXPECT_EQ(s.ask(recovery, from), recovered);
    }
}

// Holds every password hash and check at its start until released.
class HeldHashes {
public:
    void hold()
    {
        std::unique_lock lock(mutex_);
        ++entered_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
    }
    bool waitEntered()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kCeiling, [&] { return entered_ > 0; });
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    bool released_ = false;
};

TEST(RankingService, AnswersListsAndCountsResultsWhileThePasswordHashesAreBusy)
{
    TempDir dir;
    HeldHashes held;
    ranking::Settings settings;
    settings.hashThreads = 1;
    settings.beforeHash = [&held] { held.hold(); };
    RunningService s(dir.file("ranking.db"), settings);
    std::promise<std::optional<std::string>> registered;
    std::jthread registering(
        [&] { registered.set_value(s.ask(account("TID", "RTAROAAAAAAAA", "taro@example.jp", "pass1234"))); });
    struct Release {
        HeldHashes &held;
        ~Release() { held.release(); }
    } releaseAtEnd{held};
    ASSERT_TRUE(held.waitEntered());

    // The one hash thread is held: reads and results go on.
    EXPECT_EQ(s.ask("LKG" + kEnd), "LKG" + kEnd);
    EXPECT_EQ(s.ask("SPC" + kEnd), "SPC\x02" + kEnd);
    EXPECT_EQ(s.ask(account("GID", "RNEWAAAAAAAAA", "jiro@example.jp", "pass1234")), "GIDNG" + kEnd);
    test::Member alice{1, 1, 5, "RALICEAAAAAAA", "alice"};
    test::Member bob{2, 1, 6, "RBOBBBBBBBBBB", "bob"};
    test::MatchScript m(s.relay(), alice, bob);
    m.setUp(2);
    m.play();
    m.report(m.reporter(), false);
    EXPECT_TRUE(s.waitNotice("LKG"));
    const auto list = s.ask("LKG" + kEnd);
    ASSERT_TRUE(list);
    EXPECT_NE(list->find(m.reporter().name + "\t1\t0\t0"), std::string::npos) << *list;

    held.release();
    auto answer = registered.get_future();
    ASSERT_EQ(answer.wait_for(kCeiling), std::future_status::ready);
    EXPECT_EQ(answer.get(), "TIDOKユーザー登録が完了しました" + kEnd);
}

TEST(RankingService, ABurstOfBoardRegistrationsIsOneNotice)
{
    TempDir dir;
    ranking::Settings settings;
    settings.rateBurst = 1000;
    RunningService s(dir.file("ranking.db"), settings, std::chrono::hours(1));
    const std::string board = "星\x04" + shape8x8();
    ASSERT_EQ(s.ask("SPTRTAROAAAAAAAA\x02" + board + kEnd), "SPT「星」を公式登録しました" + kEnd);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(s.ask("SPTRTAROAAAAAAAA\x02" + board + kEnd), "SPT「星」を更新しました" + kEnd);
    s.call([&] { s.service().sendNoticesNow(); });
    EXPECT_EQ(s.noticeCount("SPT"), 1u);
    // The next change is a notice of its own.
    ASSERT_EQ(s.ask("SPTRTAROAAAAAAAA\x02" + board + kEnd), "SPT「星」を更新しました" + kEnd);
    s.call([&] { s.service().sendNoticesNow(); });
    EXPECT_EQ(s.noticeCount("SPT"), 2u);
    EXPECT_EQ(s.noticeCount("LKG"), 0u);
}

TEST(RankingService, AFloodOfRefusedRequestsIsOneLogLineForEachAddressAndKind)
{
    TempDir dir;
    CapturedLog log;
    {
        RunningService s(dir.file("ranking.db"), patient());
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(s.ask("XYZ" + kEnd, kOther), "");
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(s.ask("QQQ" + kEnd), "");
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(s.ask(account("TID", "RTAROAAAAAAAA", "no-at-sign", "pass1234"), kOther),
                      "TIDNG登録内容が正しくありません" + kEnd);
    }
    EXPECT_EQ(log.count("127.0.0.2: ranking requests refused: no request code this service knows (40 times)"), 1u)
        << log.all();
    EXPECT_EQ(log.count("127.0.0.1: ranking requests refused: no request code this service knows (5 times)"), 1u)
        << log.all();
    EXPECT_EQ(log.count("127.0.0.2: ranking requests refused: an e-mail address out of form (3 times)"), 1u)
        << log.all();
    EXPECT_EQ(log.count("ranking requests refused"), 3u) << log.all();
}

namespace {

// Wins, losses and draws of a name in a ranking list answer; -1 when absent.
int gamesOf(const std::string &list, const std::string &name)
{
    const std::string payload = list.substr(3, list.size() - 3 - kEnd.size());
    std::size_t start = 0;
    while (start < payload.size()) {
        std::size_t end = payload.find('\r', start);
        if (end == std::string::npos)
            end = payload.size();
        std::vector<std::string> fields;
        std::size_t at = start;
        for (;;) {
            const std::size_t tab = payload.find('\t', at);
            if (tab == std::string::npos || tab > end) {
                fields.push_back(payload.substr(at, end - at));
                break;
            }
            fields.push_back(payload.substr(at, tab - at));
            at = tab + 1;
        }
        if (fields.size() == 6 && fields[2] == name)
            return std::stoi(fields[3]) + std::stoi(fields[4]) + std::stoi(fields[5]);
        start = end + 1;
    }
    return -1;
}

// Waits until a line containing part was logged; false at the ceiling.
bool waitLogged(const CapturedLog &log, std::string_view part)
{
    for (const auto deadline = std::chrono::steady_clock::now() + kCeiling; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(10)))
        if (log.count(part) > 0)
            return true;
    return false;
}

} // namespace

// The sequences as they were tried from outside: each party asks from a
// loopback address of its own, logins and matches go through the service's
// observer as the lounge relays them, and the ranking list shows whether a
// match counted. A registration of an AppID that another address holds gets
// one answer whatever install it names; one of an AppID the lounge has seen
// is taken only from the install it was seen with, also after a restart;
// a computer opponent's AppID is taken by nobody.
TEST(RankingService, NoStrangerLocksAPlayerOutOfTheRanking)
{
    const test::Member alice{1, 1, 5, "RALICEAAAAAAA", "alice", "TALICEHOMEAAA", "127.0.0.1"};
    const test::Member bob{2, 1, 6, "RBOBBBBBBBBBB", "bob", "TBOBHOMEAAAAA", "127.0.0.2"};
    const test::Member carol{3, 1, 7, "RCAROLAAAAAAA", "carol", "TCAROLHOMEAAA", "127.0.0.3"};
    // Carol after an ID recovery on a new install, and a stranger logged in
    // under her AppID.
    const test::Member carolNew{4, 1, 8, "RCAROLAAAAAAA", "carol", "TCAROLNEWAAAA", "127.0.0.4"};
    const test::Member strangerAsCarol{5, 1, 9, "RCAROLAAAAAAA", "carol", "TSTRANGERAAAA", "127.0.0.9"};
    const test::Member computer{6, 1, 10, "R_COM_LEVEL_02", "COM LV.2", "CPU", "127.0.0.6"};
    const char *strangerAddress = "127.0.0.9";
    const std::string registered = "TIDOKユーザー登録が完了しました" + kEnd;
    const std::string updated = "TIDOK登録内容を更新しました" + kEnd;
    const std::string bad = "TIDNG登録内容が正しくありません" + kEnd;

    struct Step {
        enum Kind { Tid, Gid, Match, Login, Restart } kind;
        const char *from = "127.0.0.1";
        std::string record; // TID or GID: AppID TAB TrueID TAB e-mail
        std::string answer;
        test::Member winner{}, loser{};
        bool counts = false;
    };
    auto tid = [](const char *from, const std::string &appId, const std::string &trueId, const std::string &mail,
                  std::string answer) {
        return Step{Step::Tid, from, appId + "\t" + trueId + "\t" + mail, std::move(answer)};
    };
    auto gid = [](const char *from, const std::string &mail, std::string answer) {
        return Step{Step::Gid, from, "RNEWINSTALLAA\tTNEWINSTALLAA\t" + mail, std::move(answer)};
    };
    auto match = [](const test::Member &winner, const test::Member &loser, bool counts) {
        return Step{Step::Match, "", "", "", winner, loser, counts};
    };
    auto login = [](const test::Member &who) { return Step{Step::Login, "", "", "", who}; };
    const Step restart{Step::Restart, "", "", ""};
    struct Case {
        const char *what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a stranger registers the AppID of a player who has played",
         {match(alice, bob, true), tid(strangerAddress, bob.appId, "TSTRANGERAAAA", "stranger@x.y", bad),
          tid(bob.address.c_str(), bob.appId, bob.trueId, "bob@x.y", registered), match(alice, bob, true),
          match(bob, alice, true)}},
        {"a stranger tries install IDs for a registered AppID",
         {tid(carol.address.c_str(), carol.appId, carol.trueId, "carol@x.y", registered),
          tid(strangerAddress, carol.appId, "TGUESSAAAAAAA", "stranger@x.y", bad),
          tid(strangerAddress, carol.appId, carol.trueId, "stranger@x.y", bad),
          tid(strangerAddress, carol.appId, "TSTRANGERAAAA", "stranger@x.y", bad), match(carol, alice, true),
          match(alice, strangerAsCarol, false), match(alice, carol, true)}},
        {"a stranger's own registration never moves another's",
         {tid(carol.address.c_str(), carol.appId, carol.trueId, "carol@x.y", registered),
          tid(strangerAddress, "RSTRANGERAAAA", "TSTRANGERAAAA", "stranger@x.y", registered),
          tid(strangerAddress, carol.appId, "TGUESSAAAAAAA", "stranger@x.y", bad),
          tid(strangerAddress, carol.appId, carol.trueId, "stranger@x.y", bad),
          tid(strangerAddress, "RSTRANGERAAAA", "TOTHERAAAAAAA", "stranger@x.y", updated), match(carol, alice, true),
          match(strangerAsCarol, alice, false)}},
        {"an ID recovery moves the player to the new install",
         {tid(carol.address.c_str(), carol.appId, carol.trueId, "carol@x.y", registered), match(carol, alice, true),
          gid(carolNew.address.c_str(), "carol@x.y", "GID" + carol.appId + kEnd), match(carolNew, alice, false),
          tid(strangerAddress, carol.appId, carolNew.trueId, "stranger@x.y", bad),
          tid(carolNew.address.c_str(), carol.appId, carolNew.trueId, "carol@x.y", updated),
          match(carolNew, alice, true), match(carol, alice, false), match(alice, carolNew, true)}},
        {"a stranger registers the AppID of a player seen in the lounge, before and after a restart",
         {login(bob), tid(strangerAddress, bob.appId, "TSTRANGERAAAA", "stranger@x.y", bad), restart,
          login(test::Member{9, 1, 11, bob.appId, "bob", "TSTRANGERAAAA", strangerAddress}),
          tid(strangerAddress, bob.appId, "TSTRANGERAAAA", "stranger@x.y", bad),
          tid(bob.address.c_str(), bob.appId, bob.trueId, "bob@x.y", registered), match(bob, alice, true)}},
        {"a player registers before the first login and after it plays",
         {tid(carol.address.c_str(), carol.appId, carol.trueId, "carol@x.y", registered), login(carol),
          match(carol, alice, true), login(alice), match(alice, carol, true),
          tid(strangerAddress, alice.appId, "TSTRANGERAAAA", "stranger@x.y", bad),
          tid(alice.address.c_str(), alice.appId, alice.trueId, "alice@x.y", registered), match(alice, carol, true)}},
        {"a computer opponent's AppID is nobody's to register",
         {tid(strangerAddress, computer.appId, "TSTRANGERAAAA", "stranger@x.y", bad),
          tid(strangerAddress, "R_COM_KESTRAVO", "TSTRANGERAAAA", "stranger@x.y", bad), login(computer),
          match(alice, computer, true), restart, match(computer, alice, true),
          tid(strangerAddress, computer.appId, "TSTRANGERAAAA", "stranger@x.y", bad)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ranking::Settings settings = patient();
        settings.rateBurst = 100; // the bounds are not under test
        std::optional<RunningService> s(std::in_place, dir.file("ranking.db"), settings);
        std::map<std::string, int> games;
        int n = 0;
        for (const Step &step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(++n));
            switch (step.kind) {
            case Step::Tid:
                EXPECT_EQ(s->ask("TID" + step.record + "\tpass1234\tname" + kEnd, step.from), step.answer);
                break;
            case Step::Gid:
                EXPECT_EQ(s->ask("GID" + step.record + "\tpass1234\tname" + kEnd, step.from), step.answer);
                break;
            case Step::Login: s->call([&] { s->service().observer().announced(step.winner.sender()); }); break;
            case Step::Restart:
                s.reset();
                s.emplace(dir.file("ranking.db"), settings);
                break;
            case Step::Match: {
                test::MatchScript m(s->relay(), step.winner, step.loser);
                m.setUp(2);
                m.play(2);
                m.resign(step.loser);
                m.report(step.winner, false);
                m.end(step.winner);
                m.end(step.loser);
                // The count is queued on the store before the list is asked.
                const auto list = s->ask("LKG" + kEnd);
                ASSERT_TRUE(list);
                for (const test::Member *p : {&step.winner, &step.loser}) {
                    if (step.counts)
                        ++games[p->name];
                    EXPECT_EQ(gamesOf(*list, p->name), games.count(p->name) ? games[p->name] : -1)
                        << p->name << " in " << *list;
                }
                break;
            }
            }
        }
    }
}

// Another writer (an operator's sqlite3 session in a transaction) holds the
// database past the busy timeout while results come: each is kept, not
// lost, and stored exactly once when the writer lets go, whether it wrote or
// not.
TEST(RankingService, AResultRefusedWhileAnotherWriterHoldsTheDatabaseIsStoredOnceItLetsGo)
{
    for (const char *end : {"COMMIT", "ROLLBACK"}) {
        SCOPED_TRACE(end);
        TempDir dir;
        CapturedLog log;
        ranking::Settings settings;
        // Fires while the test holds the database, with nothing to beat it.
        settings.busyTimeout = std::chrono::milliseconds(50);
        settings.sweepInterval = std::chrono::milliseconds(20); // the retries
        RunningService s(dir.file("ranking.db"), settings);
        store::Database writer(dir.file("ranking.db"));
        writer.exec("BEGIN IMMEDIATE");
        writer.exec(
            "INSERT INTO special_boards (name, shape, app_id, registered) VALUES ('op', 'shape', 'ROPERATORAAAA', 0)");

        const test::Member alice{1, 1, 5, "RALICEAAAAAAA", "alice"};
        const test::Member bob{2, 1, 6, "RBOBBBBBBBBBB", "bob"};
        const test::Member carol{3, 1, 7, "RCAROLAAAAAAA", "carol"};
        const test::Member dave{4, 1, 8, "RDAVEAAAAAAAA", "dave"};
        for (const auto &[winner, loser] : {std::pair{alice, bob}, std::pair{carol, dave}}) {
            test::MatchScript m(s.relay(), winner, loser);
            m.setUp(2);
            m.play(2);
            m.resign(loser);
            m.report(winner, false);
        }
        ASSERT_TRUE(waitLogged(log, "could not be stored")) << log.all();
        EXPECT_EQ(s.call([&] { return s.service().rating(alice.appId); }), std::nullopt);

        writer.exec(end);
        ASSERT_TRUE(waitLogged(log, "every kept result is stored")) << log.all();
        EXPECT_EQ(s.ask("LKG" + kEnd), "LKG1516\tC\talice\t1\t0\t0\r1516\tC\tcarol\t1\t0\t0\r1484\tC\tbob\t0\t1\t0\r"
                                       "1484\tC\tdave\t0\t1\t0" +
                                           kEnd);
        store::Statement matches = writer.prepare("SELECT count(*) FROM matches");
        ASSERT_TRUE(matches.step());
        EXPECT_EQ(matches.integer(0), 2);
        EXPECT_EQ(s.call([&] { return s.service().rating(alice.appId); }), 1516);
        EXPECT_EQ(log.count("could not be stored"), 1u) << log.all(); // one line for the state
        EXPECT_EQ(log.count("lost"), 0u) << log.all();
    }
}

// Every result the stop drops is in its one line, also one whose count the
// database refused only after the stop was asked for: the stop's last
// attempt comes after it.
TEST(RankingService, TheStopSaysEveryResultItDrops)
{
    TempDir dir;
    CapturedLog log;
    ranking::Settings settings;
    // Fires while the test holds the database, with nothing to beat it.
    settings.busyTimeout = std::chrono::milliseconds(50);
    RunningService s(dir.file("ranking.db"), settings);
    store::Database writer(dir.file("ranking.db"));
    writer.exec("BEGIN IMMEDIATE");

    const test::Member alice{1, 1, 5, "RALICEAAAAAAA", "alice"};
    const test::Member bob{2, 1, 6, "RBOBBBBBBBBBB", "bob"};
    const test::Member carol{3, 1, 7, "RCAROLAAAAAAA", "carol"};
    const test::Member dave{4, 1, 8, "RDAVEAAAAAAAA", "dave"};
    auto played = [](test::MatchScript m) {
        m.setUp(2);
        m.play(2);
        m.resign(m.challenger);
        m.report(m.owner, false);
    };
    played(test::MatchScript(s.relay(), alice, bob));
    ASSERT_TRUE(waitLogged(log, "could not be stored")) << log.all();
    // The next result is reported in the same turn of the relay as the stop.
    std::promise<void> stopped;
    s.call([&] {
        const test::Relay direct = [&](const test::Member &from, const std::string &data) {
            s.service().observer().relayed(from.sender(), data);
        };
        played(test::MatchScript(direct, carol, dave));
        s.service().stop([&] { stopped.set_value(); });
    });
    ASSERT_EQ(stopped.get_future().wait_for(kCeiling), std::future_status::ready);
    writer.exec("ROLLBACK");
    EXPECT_EQ(log.count("lost at the stop"), 1u) << log.all();
    EXPECT_EQ(log.count("2 kept result(s) the database still refuses are lost at the stop"), 1u) << log.all();
}
