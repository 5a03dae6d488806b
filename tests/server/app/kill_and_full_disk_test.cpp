// The real program killed under load and started again, and the real
// program on a disk that fills up. Members, matches and registrations go
// through its sockets as clients send them; what a client saw answered is
// recorded and must be there afterwards.

#include "store/database.h"
#include "support/lounge_program.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using namespace qvl;
using namespace qvl::test;
namespace fs = std::filesystem;

namespace {

const std::string kEnd = "\n\r\n\r";
const std::string kRegistered = "OKユーザー登録が完了しました";
constexpr std::chrono::seconds kExitCeiling{20};

std::string account(const std::string &code, int i)
{
    return code + "RREG" + std::to_string(i) + "\tTTRUE" + std::to_string(i) + "\tuser" + std::to_string(i) +
           "@example.jp\tpass1234\tたろう" + kEnd;
}

std::string shape8x8()
{
    std::string s;
    for (int i = 0; i < 100; ++i)
        s += (i / 10 >= 1 && i / 10 <= 8 && i % 10 >= 1 && i % 10 <= 8) ? "1," : "0,";
    return s + " 144,245,254,155,";
}

// A board named b<i>, registered by an AppID of its own ten.
std::string boardRequest(int i)
{
    return "SPTRBOARD" + std::to_string(i / 10) + "\x02" + "b" + std::to_string(i) + "\x04" + shape8x8() + kEnd;
}

std::int64_t countedMatches(const fs::path &file)
{
    store::Database db(file);
    auto s = db.prepare("SELECT count(*) FROM matches");
    return s.step() ? s.integer(0) : -1;
}

std::size_t occurrences(const std::string &text, const std::string &part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

unsigned modeOf(const fs::path &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 01000;
}

std::string integrityCheck(const fs::path &file)
{
    store::Database db(file);
    auto check = db.prepare("PRAGMA integrity_check");
    return check.step() ? check.text(0) : "(no row)";
}

// Members chatting on their own thread until the lounge goes away: the load
// the program is killed under.
class ChatLoad {
public:
    ChatLoad(int port, int members)
    {
        for (int i = 0; i < members; ++i) {
            clients_.push_back(std::make_unique<LoopbackClient>(static_cast<std::uint16_t>(port)));
            clients_.back()->sendMessage(loginLine("load" + std::to_string(i), "Rload" + std::to_string(i)));
            clients_.back()->nextWith("MSOK");
        }
        thread_ = std::thread([this] { run(); });
    }
    ~ChatLoad() { thread_.join(); }
    std::size_t relayed() const { return relayed_; }

private:
    void run()
    {
        for (int round = 0;; ++round) {
            for (auto &c : clients_)
                if (!c->sendMessage("MCDDffffCTRload " + std::to_string(round)))
                    return;
            for (auto &c : clients_)
                for (std::size_t n = 0; n < clients_.size(); ++n) {
                    if (!c->nextWith("MSDDCTRload"))
                        return; // the lounge is gone
                    ++relayed_;
                }
        }
    }
    std::vector<std::unique_ptr<LoopbackClient>> clients_;
    std::atomic<std::size_t> relayed_{0};
    std::thread thread_;
};

} // namespace

TEST(KillAndRestart, WhatWasAnsweredSurvivesASigkillUnderLoad)
{
    TempDir dir;
    auto first = std::make_unique<Program>(dir.path(), "first");
    ASSERT_TRUE(first->listening()) << first->process->stderrText();

    std::vector<int> registrations, boards;
    std::map<std::string, Standing> counted; // as a client saw the ranking before the kill
    {
        ChatLoad load(first->lounge, 8);
        const int rankingPort = first->rankingPort;
        std::mutex mutex;
        std::atomic<bool> stop{false};
        // Registrations and boards asked one after another, each kept once
        // its answer came.
        std::thread registering([&] {
            for (int i = 0; !stop; ++i) {
                const auto reply = askRanking(rankingPort, account("TID", i));
                if (!reply)
                    return;
                if (*reply == "TID" + kRegistered + kEnd) {
                    std::lock_guard lock(mutex);
                    registrations.push_back(i);
                }
            }
        });
        std::thread registeringBoards([&] {
            for (int i = 0; !stop && i < 190; ++i) {
                const auto reply = askRanking(rankingPort, boardRequest(i));
                if (!reply)
                    return;
                if (*reply == "SPT「b" + std::to_string(i) + "」を公式登録しました" + kEnd) {
                    std::lock_guard lock(mutex);
                    boards.push_back(i);
                }
            }
        });

        // However the test ends, the program dies first and the threads
        // that talk to it end with it.
        struct AtEnd {
            std::function<void()> run;
            ~AtEnd() { run(); }
        } atEnd{[&] {
            first->process->signal(SIGKILL);
            first->process->waitExit(kExitCeiling);
            stop = true;
            registering.join();
            registeringBoards.join();
        }};

        Players players(first->lounge);
        std::map<std::string, Standing> expected;
        for (int i = 0; i < 4; ++i) {
            const auto [winner, loser] = players.match("a" + std::to_string(i), "b" + std::to_string(i));
            ASSERT_FALSE(HasFatalFailure());
            expected[winner].wins = 1;
            expected[loser].losses = 1;
        }
        // Counted once the ranking shows them.
        const auto deadline = std::chrono::steady_clock::now() + kCeiling;
        for (;;) {
            const auto list = rankingList(rankingPort);
            ASSERT_TRUE(list);
            if (*list == expected) {
                counted = *list;
                break;
            }
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the results were not counted";
        }
        // Some registrations answered before the kill, more in flight at it.
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (registrations.size() >= 3 && boards.size() >= 20)
                    break;
            }
            ASSERT_LT(std::chrono::steady_clock::now(), deadline + kCeiling) << "the registrations stalled";
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // polling the count, not timing it
        }
        // More matches, whose counts are in flight when the program dies.
        for (int i = 4; i < 8; ++i) {
            players.match("a" + std::to_string(i), "b" + std::to_string(i));
            ASSERT_FALSE(HasFatalFailure());
        }
        EXPECT_GT(load.relayed(), 0u);
        first->process->signal(SIGKILL);
        EXPECT_EQ(first->process->waitExit(kExitCeiling), -SIGKILL);
    }
    EXPECT_FALSE(registrations.empty());
    EXPECT_FALSE(boards.empty());

    EXPECT_EQ(integrityCheck(dir.path() / "data" / "lounge.sqlite3"), "ok");

    Program second(dir.path(), "second");
    ASSERT_TRUE(second.listening()) << second.process->stderrText();
    for (int i : registrations)
        EXPECT_EQ(askRanking(second.rankingPort, account("GID", i)), "GIDRREG" + std::to_string(i) + kEnd) << i;
    const auto boardList = askRanking(second.rankingPort, "SPC" + kEnd);
    ASSERT_TRUE(boardList);
    for (int i : boards)
        EXPECT_NE(boardList->find("b" + std::to_string(i) + "\x04"), std::string::npos) << i;
    const auto after = rankingList(second.rankingPort);
    ASSERT_TRUE(after);
    for (const auto &[name, standing] : counted) {
        ASSERT_TRUE(after->count(name)) << name;
        EXPECT_EQ(after->at(name), standing) << name;
    }
    // A match counts for both players or for neither.
    int wins = 0, losses = 0;
    for (const auto &[name, standing] : *after) {
        wins += standing.wins;
        losses += standing.losses;
    }
    EXPECT_EQ(wins, losses);
}

TEST(ResultsThroughTheLounge, ForgedAndRepeatedReportsCountNothing)
{
    TempDir dir;
    Program program(dir.path(), "lounge");
    ASSERT_TRUE(program.listening()) << program.process->stderrText();
    Players players(program.lounge);
    const Member owner = players.join("own"), challenger = players.join("cha"), forger = players.join("forger");
    const Relay relay = players.relay();
    MatchScript m(relay, owner, challenger);
    m.setUp(2);
    m.play();
    const Member winner = m.reporter(), loser = m.other(winner);
    const auto lks = [](const Member &claimed, const Member &opponent) {
        return joined({"LKS", "1", "0", claimed.name, claimed.appId, opponent.name, opponent.appId, ""});
    };
    // The winner's report over another connection names another sender:
    // the lounge relays it to nobody, so the ranking never sees it either.
    EXPECT_FALSE(players.relayedBack(forger, lks(winner, loser)));
    relay(forger, lks(forger, loser)); // a match the forger never played
    m.report(loser, false);            // the loser claims the win
    m.report(winner, false);
    m.report(winner, false); // twice
    ASSERT_FALSE(HasFatalFailure());
    // Every report was decided when it was relayed; the counts are stored
    // in the order they were decided.
    const auto list = [&]() -> std::optional<std::map<std::string, Standing>> {
        const auto deadline = std::chrono::steady_clock::now() + kCeiling;
        while (std::chrono::steady_clock::now() < deadline) {
            auto l = rankingList(program.rankingPort);
            if (l && !l->empty())
                return l;
        }
        return std::nullopt;
    }();
    ASSERT_TRUE(list);
    const std::map<std::string, Standing> expected = {{winner.name, {1, 0, 0}}, {loser.name, {0, 1, 0}}};
    EXPECT_EQ(*list, expected);
    // Anything counted wrongly would be stored before the next match's count.
    players.match("late1", "late2");
    const auto deadline = std::chrono::steady_clock::now() + kCeiling;
    std::map<std::string, Standing> final;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto l = rankingList(program.rankingPort);
        ASSERT_TRUE(l);
        if (l->size() == 4) {
            final = *l;
            break;
        }
    }
    ASSERT_EQ(final.size(), 4u);
    EXPECT_EQ(final[winner.name], (Standing{1, 0, 0}));
    EXPECT_EQ(final[loser.name], (Standing{0, 1, 0}));
    EXPECT_FALSE(final.count(forger.name));
}

// A database made and closed without a bound: its file, and an empty
// journal, are where a filling disk finds them.
namespace {
void makeDatabase(const fs::path &dir)
{
    Program maker(dir, "maker");
    ASSERT_TRUE(maker.listening()) << maker.process->stderrText();
    maker.process->signal(SIGTERM);
    ASSERT_EQ(maker.process->waitExit(kExitCeiling), 0) << maker.process->stderrText();
}
} // namespace

TEST(FullDisk, RelayingGoesOnRegistrationsAreRefusedAndNothingStoredIsLost)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(makeDatabase(dir.path()));
    const fs::path database = dir.path() / "data" / "lounge.sqlite3";
    const auto size = static_cast<long long>(fs::file_size(database));
    // Room for some registrations in the journal, then none.
    auto full = std::make_unique<Program>(dir.path(), "full", size + 96 * 1024);
    ASSERT_TRUE(full->listening()) << full->process->stderrText();
    Players players(full->lounge);
    const Member a = players.join("talkA"), b = players.join("talkB");
    const Relay relay = players.relay();

    std::vector<int> boards;
    int refusedAt = -1;
    for (int i = 0; i < 150 && refusedAt < 0; ++i) {
        const auto reply = askRanking(full->rankingPort, boardRequest(i));
        ASSERT_TRUE(reply) << i;
        if (*reply == "SPT「b" + std::to_string(i) + "」を公式登録しました" + kEnd)
            boards.push_back(i);
        else {
            EXPECT_EQ(*reply, "SPT盤面を登録できませんでした。しばらくしてからもう一度お試しください" + kEnd) << i;
            refusedAt = i;
        }
        relay(a, "CTRboard " + std::to_string(i));
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_GE(refusedAt, 0) << "the journal never filled";
    ASSERT_FALSE(boards.empty());
    EXPECT_TRUE(full->waitLog("failed in the store"));

    // The disk stays full: what still fits is stored (a smaller write may),
    // the rest is refused with the failure text; members go on talking.
    for (int i = refusedAt + 1; i < refusedAt + 4; ++i) {
        const auto reply = askRanking(full->rankingPort, boardRequest(i));
        ASSERT_TRUE(reply);
        if (*reply == "SPT「b" + std::to_string(i) + "」を公式登録しました" + kEnd)
            boards.push_back(i);
        else
            EXPECT_EQ(*reply, "SPT盤面を登録できませんでした。しばらくしてからもう一度お試しください" + kEnd);
        relay(b, "CTRstill " + std::to_string(i));
    }
    std::vector<int> accounts;
    bool accountRefused = false;
    for (int i = 0; i < 10 && !accountRefused; ++i) {
        const auto reply = askRanking(full->rankingPort, account("TID", i));
        ASSERT_TRUE(reply);
        if (*reply == "TID" + kRegistered + kEnd)
            accounts.push_back(i);
        else {
            EXPECT_EQ(*reply, "TIDNGサーバーで登録できませんでした。しばらくしてからもう一度お試しください" + kEnd);
            accountRefused = true;
        }
    }
    EXPECT_TRUE(accountRefused);
    // A result the disk cannot take is logged.
    players.match("fullA", "fullB");
    EXPECT_TRUE(full->waitLog("could not be stored"));
    relay(a, "CTRafter the result");
    relay(b, "CTRafter the result");

    full->process->signal(SIGTERM);
    EXPECT_EQ(full->process->waitExit(kExitCeiling), 0) << full->process->stderrText();
    full.reset();
    EXPECT_EQ(integrityCheck(database), "ok");
    Program again(dir.path(), "again");
    ASSERT_TRUE(again.listening()) << again.process->stderrText();
    const auto boardList = askRanking(again.rankingPort, "SPC" + kEnd);
    ASSERT_TRUE(boardList);
    for (int i : boards)
        EXPECT_NE(boardList->find("b" + std::to_string(i) + "\x04"), std::string::npos) << i;
    for (int i : accounts)
        EXPECT_EQ(askRanking(again.rankingPort, account("GID", i)), "GIDRREG" + std::to_string(i) + kEnd) << i;
    // With room again, it registers.
    EXPECT_EQ(askRanking(again.rankingPort, account("TID", 100)), "TID" + kRegistered + kEnd);
}

// However the test ends, the program dies first and the threads that talk to
// it end with it.
struct KillAtEnd {
    std::function<void()> run;
    ~KillAtEnd() { run(); }
};

TEST(KillAndRestart, AResultReportAMemberReceivedIsOnDiskAfterASigkill)
{
    TempDir dir;
    const fs::path database = dir.path() / "data" / "lounge.sqlite3";
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        Program program(dir.path(), "round" + std::to_string(round));
        ASSERT_TRUE(program.listening()) << program.process->stderrText();
        // Two clients registering keep the store busy beside the result.
        std::atomic<bool> stop{false};
        std::vector<std::thread> registering;
        for (int t = 0; t < 2; ++t)
            registering.emplace_back([&, t] {
                for (int i = 0; !stop; ++i)
                    if (!askRanking(program.rankingPort, account("TID", (round * 2 + t) * 10000 + i)))
                        return;
            });
        KillAtEnd atEnd{[&] {
            program.process->signal(SIGKILL);
            program.process->waitExit(kExitCeiling);
            stop = true;
            for (auto &t : registering)
                t.join();
        }};
        Players players(program.lounge);
        // Returns once the winner has received its own report relayed.
        players.match("k" + std::to_string(round) + "a", "k" + std::to_string(round) + "b");
        ASSERT_FALSE(HasFatalFailure());
        program.process->signal(SIGKILL);
        ASSERT_EQ(program.process->waitExit(kExitCeiling), -SIGKILL);
        EXPECT_EQ(countedMatches(database), round + 1);
    }
    EXPECT_EQ(integrityCheck(database), "ok");
}

TEST(FullDisk, AResultTheDiskRefusedIsStoredOnceItHasRoomAgain)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(makeDatabase(dir.path()));
    const fs::path database = dir.path() / "data" / "lounge.sqlite3";
    const auto size = static_cast<long long>(fs::file_size(database));
    Program full(dir.path(), "full", size + 96 * 1024, {"--log-level", "debug"});
    ASSERT_TRUE(full.listening()) << full.process->stderrText();
    // Boards, then accounts, until the disk refuses both.
    bool refused = false;
    for (int i = 0; i < 150 && !refused; ++i) {
        const auto reply = askRanking(full.rankingPort, boardRequest(i));
        ASSERT_TRUE(reply) << i;
        refused = reply->find("できませんでした") != std::string::npos;
    }
    ASSERT_TRUE(refused) << "the journal never filled";
    refused = false;
    for (int i = 0; i < 10 && !refused; ++i) {
        const auto reply = askRanking(full.rankingPort, account("TID", i));
        ASSERT_TRUE(reply) << i;
        refused = *reply != "TID" + kRegistered + kEnd;
    }
    ASSERT_TRUE(refused);

    Players players(full.lounge);
    const auto [winner, loser] = players.match("keptA", "keptB");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(full.waitLog("could not be stored"));
    // At least one attempt more failed while the disk stayed full.
    ASSERT_TRUE(full.waitLog("still no room"));
    full.process->setFileSizeLimit(std::nullopt);
    ASSERT_TRUE(full.waitLog("every kept result is stored"));

    const std::map<std::string, Standing> expected = {{winner, {1, 0, 0}}, {loser, {0, 1, 0}}};
    EXPECT_EQ(rankingList(full.rankingPort), expected);
    full.process->signal(SIGTERM);
    EXPECT_EQ(full.process->waitExit(kExitCeiling), 0);
    const std::string log = full.process->stderrText();
    // The state is one line, however often it was tried again.
    EXPECT_EQ(occurrences(log, "could not be stored"), 1u) << log;
    EXPECT_EQ(countedMatches(database), 1);
    EXPECT_EQ(integrityCheck(database), "ok");
}

TEST(DataFiles, TheDatabaseAndAFolderTheProgramMakesAreItsOwnersOnly)
{
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const fs::path database = data / "lounge.sqlite3";
    const mode_t before = ::umask(022);
    {
        Program program(dir.path(), "made");
        ASSERT_TRUE(program.listening()) << program.process->stderrText();
        ASSERT_EQ(askRanking(program.rankingPort, account("TID", 1)), "TID" + kRegistered + kEnd);
        // The journal files exist while it runs.
        for (const char *file : {"lounge.sqlite3", "lounge.sqlite3-wal", "lounge.sqlite3-shm"})
            EXPECT_EQ(modeOf(data / file), 0600u) << file;
        EXPECT_EQ(modeOf(data), 0700u);
        program.process->signal(SIGTERM);
        ASSERT_EQ(program.process->waitExit(kExitCeiling), 0);
    }
    // A database an older run left readable is made private; a folder the
    // host made is left as the host made it.
    fs::permissions(data, fs::perms(0755), fs::perm_options::replace);
    fs::permissions(database, fs::perms(0644), fs::perm_options::replace);
    {
        Program program(dir.path(), "again");
        ASSERT_TRUE(program.listening()) << program.process->stderrText();
        ASSERT_EQ(askRanking(program.rankingPort, account("TID", 2)), "TID" + kRegistered + kEnd);
        for (const char *file : {"lounge.sqlite3", "lounge.sqlite3-wal", "lounge.sqlite3-shm"})
            EXPECT_EQ(modeOf(data / file), 0600u) << file;
        EXPECT_EQ(modeOf(data), 0755u);
        program.process->signal(SIGTERM);
        ASSERT_EQ(program.process->waitExit(kExitCeiling), 0);
    }
    ::umask(before);
}

TEST(Stop, WithAReaderOnTheDatabaseTheProgramEndsAndStoppedIsTheLastLine)
{
    TempDir dir;
    Program program(dir.path(), "reader");
    ASSERT_TRUE(program.listening()) << program.process->stderrText();
    ASSERT_EQ(askRanking(program.rankingPort, account("TID", 1)), "TID" + kRegistered + kEnd);
    // A read transaction that stands through the stop, as a backup's does.
    store::Database reader(dir.path() / "data" / "lounge.sqlite3");
    reader.exec("BEGIN");
    {
        auto s = reader.prepare("SELECT count(*) FROM accounts");
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.integer(0), 1);
    }
    program.process->signal(SIGTERM);
    ASSERT_EQ(program.process->waitExit(kExitCeiling), 0);
    reader.exec("COMMIT");
    std::string log = program.process->stderrText();
    while (!log.empty() && log.back() == '\n')
        log.pop_back();
    const std::string last = log.substr(log.rfind('\n') + 1);
    EXPECT_TRUE(last.ends_with(" stopped")) << log;
}

// Results counted and ranking requests answered on the store's thread while
// the relay relays: run under the thread sanitizer, a race between the two
// ends the program with a report and a non-zero exit.
TEST(RelayAndStore, BusyAtOnceTheProgramStopsCleanly)
{
    TempDir dir;
    Program program(dir.path(), "busy");
    ASSERT_TRUE(program.listening()) << program.process->stderrText();
    std::map<std::string, Standing> expected;
    {
        ChatLoad load(program.lounge, 6);
        std::atomic<bool> stop{false};
        std::atomic<int> answered{0};
        std::vector<std::thread> asking;
        asking.emplace_back([&] {
            for (int i = 0; !stop; ++i)
                if (askRanking(program.rankingPort, account("TID", i)))
                    ++answered;
        });
        asking.emplace_back([&] {
            while (!stop)
                if (askRanking(program.rankingPort, "LKG" + kEnd))
                    ++answered;
        });
        KillAtEnd atEnd{[&] {
            program.process->signal(SIGTERM);
            program.process->waitExit(kExitCeiling);
            stop = true;
            for (auto &t : asking)
                t.join();
        }};
        Players players(program.lounge);
        for (int i = 0; i < 6; ++i) {
            const auto [winner, loser] = players.match("busy" + std::to_string(i), "idle" + std::to_string(i));
            ASSERT_FALSE(HasFatalFailure());
            expected[winner].wins = 1;
            expected[loser].losses = 1;
        }
        // Every report was relayed after its count was stored.
        EXPECT_EQ(rankingList(program.rankingPort), expected);
        // Both sides did work beside the matches before the stop.
        const auto deadline = std::chrono::steady_clock::now() + kCeiling;
        while ((load.relayed() == 0 || answered < 2) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // polling the counts, not timing them
        EXPECT_GT(load.relayed(), 0u);
        EXPECT_GE(answered.load(), 2);
        program.process->signal(SIGTERM);
        EXPECT_EQ(program.process->waitExit(kExitCeiling), 0) << program.process->stderrText();
    }
    EXPECT_EQ(program.process->stderrText().find("Sanitizer"), std::string::npos);
}
