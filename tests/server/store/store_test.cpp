// The store on a real SQLite file in a temp folder: migrations, durability
// across reopening, the account rules, counting once, the special boards, a
// failing write, and the store's own thread.

#include "store/database.h"
#include "store/hash_pool.h"
#include "store/password.h"
#include "store/queries.h"
#include "store/schema.h"
#include "store/worker.h"
#include "support/server_process.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using namespace qvl::store;

namespace {

using qvl::test::TempDir;

Queries queriesOn(Database &db, std::size_t maxBoards = 500, std::size_t perPlayer = 20)
{
    return Queries(db, PasswordCost::minimum(), 1500, maxBoards, perPlayer);
}

qvl::wire::AccountRecord account(std::string appId, std::string mail, std::string password)
{
    return {std::move(appId), "Ttrue00000000a", std::move(mail), std::move(password), "たろう"};
}

RatingChange plusMinus(int first, int other, bool drawn)
{
    return drawn ? RatingChange{first, other} : RatingChange{first + 10, other - 10};
}

Result result(std::string key, std::string winner, std::string loser, bool drawn = false)
{
    Result r;
    r.matchKey = std::move(key);
    r.board = 1;
    r.firstAppId = winner;
    r.firstName = "name-" + winner;
    r.otherAppId = loser;
    r.otherName = "name-" + loser;
    r.drawn = drawn;
    r.ending = "board";
    return r;
}

} // namespace

TEST(Schema, MigratesANewFileOnceAndAnExistingFileNotAgain)
{
    TempDir dir;
    {
        Database db(dir.file("ranking.db"));
        EXPECT_EQ(db.pragmaInt("user_version"), 0);
        migrate(db);
        EXPECT_EQ(db.pragmaInt("user_version"), schemaVersion());
        auto q = queriesOn(db);
        EXPECT_EQ(q.count(result("m1", "RAAAAAAAAAAAA", "RBBBBBBBBBBBB"), plusMinus).counted, true);
    }
    Database db(dir.file("ranking.db"));
    EXPECT_EQ(db.pragmaInt("user_version"), schemaVersion());
    migrate(db); // nothing left to run: the tables stand and keep their rows
    EXPECT_EQ(db.pragmaInt("user_version"), schemaVersion());
    EXPECT_EQ(queriesOn(db).ranking(10).size(), 2u);
    Statement mode = db.prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.text(0), "wal");
    EXPECT_EQ(db.pragmaInt("synchronous"), 2); // FULL
}

TEST(Schema, AFileOfTheFirstVersionGainsTheNewTablesAndKeepsItsRows)
{
    TempDir dir;
    {
        Database db(dir.file("ranking.db"));
        migrate(db);
        ASSERT_TRUE(queriesOn(db).count(result("m1", "RAAAAAAAAAAAA", "RBBBBBBBBBBBB"), plusMinus).counted);
        // Back to the first version's tables, as a server of that version left them.
        db.exec("DROP TABLE newcomers; DROP INDEX accounts_by_app_id; PRAGMA user_version=1");
    }
    Database db(dir.file("ranking.db"));
    migrate(db);
    EXPECT_EQ(db.pragmaInt("user_version"), schemaVersion());
    auto q = queriesOn(db);
    EXPECT_EQ(q.ranking(10).size(), 2u);
    EXPECT_TRUE(q.count(result("m2", "RCCCCCCCCCCCC", "RDDDDDDDDDDDD"), plusMinus).counted);
}

TEST(Schema, RefusesAFileOfANewerVersionAndAFileThatIsNoDatabase)
{
    TempDir dir;
    {
        Database db(dir.file("newer.db"));
        db.exec("PRAGMA user_version=" + std::to_string(schemaVersion() + 1));
    }
    Database newer(dir.file("newer.db"));
    EXPECT_THROW(migrate(newer), Error);

    std::ofstream(dir.file("junk.db")) << std::string(4096, 'x');
    EXPECT_THROW(Database junk(dir.file("junk.db")), Error);
}

TEST(Accounts, ARegistrationSurvivesReopeningAndOnlyItsPasswordRecoversIt)
{
    TempDir dir;
    {
        Database db(dir.file("ranking.db"));
        migrate(db);
        auto q = queriesOn(db);
        EXPECT_EQ(q.registerAccount(account("RAPPIDAAAAAAA", "Taro@Example.jp", "secret12")), Registration::Created);
    }
    Database db(dir.file("ranking.db"));
    migrate(db);
    auto q = queriesOn(db);
    const Recovery found = q.recover("taro@example.JP", "secret12");
    EXPECT_EQ(found.kind, Recovery::Found);
    EXPECT_EQ(found.appId, "RAPPIDAAAAAAA");
    EXPECT_EQ(q.recover("taro@example.jp", "secret13").kind, Recovery::WrongPassword);
    EXPECT_EQ(q.recover("taro@example.jp", "").kind, Recovery::WrongPassword);
    EXPECT_EQ(q.recover("jiro@example.jp", "secret12").kind, Recovery::Unknown);
    EXPECT_EQ(q.recover("", "").kind, Recovery::Unknown);

    // Only an Argon2id hash is kept, never the password.
    Statement s = db.prepare("SELECT password_hash FROM accounts");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(0).rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(s.text(0).find("secret12"), std::string::npos);
}

TEST(Accounts, ReRegisteringAnAddressNeedsItsPassword)
{
    TempDir dir;
    Database db(dir.file("ranking.db"));
    migrate(db);
    auto q = queriesOn(db);
    ASSERT_EQ(q.registerAccount(account("RFIRSTAAAAAAA", "a@b.c", "pass1")), Registration::Created);
    EXPECT_EQ(q.registerAccount(account("RTHIEFAAAAAAA", "A@B.C", "guess")), Registration::Refused);
    EXPECT_EQ(q.recover("a@b.c", "pass1").appId, "RFIRSTAAAAAAA");
    EXPECT_EQ(q.registerAccount(account("RSECONDAAAAAA", "a@b.c", "pass1")), Registration::Updated);
    EXPECT_EQ(q.recover("a@b.c", "pass1").appId, "RSECONDAAAAAA");
}

TEST(Accounts, AnAppIdRegisteredFromOneInstallIsNotTakenFromAnother)
{
    TempDir dir;
    Database db(dir.file("ranking.db"));
    migrate(db);
    auto q = queriesOn(db);
    auto reg = [&](std::string appId, std::string trueId, std::string mail, std::string pass) {
        return q.registerAccount({std::move(appId), std::move(trueId), std::move(mail), std::move(pass), "n"});
    };
    ASSERT_EQ(reg("ROWNERAAAAAAA", "TOWNERHOMEAAA", "owner@x.y", "pass1"), Registration::Created);
    // Anyone may read the AppID; another install may not register it.
    EXPECT_EQ(reg("ROWNERAAAAAAA", "TTHIEFAAAAAAA", "thief@x.y", "pass2"), Registration::IdTaken);
    ASSERT_EQ(reg("RTHIEFAAAAAAA", "TTHIEFAAAAAAA", "thief@x.y", "pass2"), Registration::Created);
    EXPECT_EQ(reg("ROWNERAAAAAAA", "TTHIEFAAAAAAA", "thief@x.y", "pass2"), Registration::IdTaken);
    EXPECT_EQ(q.recover("thief@x.y", "pass2").appId, "RTHIEFAAAAAAA");
    // The owner's own install may add an address for it.
    EXPECT_EQ(reg("ROWNERAAAAAAA", "TOWNERHOMEAAA", "owner2@x.y", "pass3"), Registration::Created);
    // After an ID recovery on a new install, the owner's address moves the
    // AppID there, with every registration of it.
    EXPECT_EQ(reg("ROWNERAAAAAAA", "TOWNERNEWAAAA", "owner@x.y", "pass1"), Registration::Updated);
    Statement s = db.prepare("SELECT DISTINCT true_id FROM accounts WHERE app_id = 'ROWNERAAAAAAA'");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(0), "TOWNERNEWAAAA");
    EXPECT_FALSE(s.step());
    EXPECT_EQ(reg("ROWNERAAAAAAA", "TOWNERHOMEAAA", "owner3@x.y", "pass4"), Registration::IdTaken);
}

TEST(Results, ARefusedCountLeavesNothingAndTheRightOneStillCounts)
{
    TempDir dir;
    Database db(dir.file("ranking.db"));
    migrate(db);
    auto q = Queries(db, PasswordCost::minimum(), 1500, 200, 20, NewPlayerBound{1, 24 * 60 * 60});
    ASSERT_EQ(q.registerAccount(account("RREGAAAAAAAAA", "reg@x.y", "pass1")), Registration::Created);
    auto r = result("key-1", "RREGAAAAAAAAA", "ROTHERAAAAAAA");
    r.firstTrueId = "TSOMEONEELSEA";
    r.otherTrueId = "TOTHERAAAAAAA";
    r.firstAddress = "10.0.0.1";
    r.otherAddress = "10.0.0.2";
    EXPECT_EQ(q.count(r, plusMinus).refusal, Counted::NotRegisteredInstall);
    r.firstTrueId = "Ttrue00000000a"; // the registration's
    const Counted c = q.count(r, plusMinus);
    EXPECT_TRUE(c.counted);
    EXPECT_EQ(c.refusal, Counted::None);
    EXPECT_EQ(q.count(r, plusMinus).refusal, Counted::Repeated);
    // Each address has brought its one new player: a third is refused, and
    // neither its match nor any rating changed.
    auto third = result("key-2", "RTHIRDAAAAAAA", "RREGAAAAAAAAA");
    third.firstAddress = "10.0.0.2";
    third.otherTrueId = "Ttrue00000000a";
    EXPECT_EQ(q.count(third, plusMinus).refusal, Counted::TooManyNewPlayers);
    Statement matches = db.prepare("SELECT count(*) FROM matches");
    ASSERT_TRUE(matches.step());
    EXPECT_EQ(matches.integer(0), 1);
    EXPECT_EQ(q.rating("RREGAAAAAAAAA"), 1510);
    EXPECT_EQ(q.rating("RTHIRDAAAAAAA"), std::nullopt);
}

TEST(Passwords, TheServersCostIsArgon2idAtLibsodiumsInteractiveLimits)
{
    // One hash at the real cost: its text carries the parameters it was made
    // with (64 MiB, two passes), which a lowered cost would change.
    const std::string hash = hashPassword("pass1234", PasswordCost::interactive());
    EXPECT_EQ(hash.rfind("$argon2id$v=19$m=65536,t=2,p=1$", 0), 0u) << hash;
    EXPECT_TRUE(verifyPassword(hash, "pass1234"));
    const Worker::Limits limits;
    EXPECT_EQ(limits.cost.ops, PasswordCost::interactive().ops);
    EXPECT_EQ(limits.cost.memory, PasswordCost::interactive().memory);
}

// The steps of a registration whose hashes are made elsewhere: what changed
// between the read and the write is refused, and nothing of it is written.
TEST(Accounts, TheStepsOfARegistrationRefuseWhatChangedBetweenReadAndWrite)
{
    TempDir dir;
    Database db(dir.file("ranking.db"));
    migrate(db);
    auto q = queriesOn(db);
    EXPECT_EQ(q.storedAccount("a@b.c"), std::nullopt);
    const std::string first = hashPassword("pass1", PasswordCost::minimum());
    ASSERT_EQ(q.insertAccount(account("RFIRSTAAAAAAA", "a@b.c", "pass1"), first), Registration::Created);
    // Another registration of the address got there first.
    EXPECT_EQ(
        q.insertAccount(account("RLATEAAAAAAAA", "A@B.C", "pass2"), hashPassword("pass2", PasswordCost::minimum())),
        Registration::Refused);
    const auto stored = q.storedAccount("A@b.C");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->passwordHash, first);
    EXPECT_EQ(stored->appId, "RFIRSTAAAAAAA");
    // An update holds only with the hash its password was checked against.
    EXPECT_EQ(q.updateAccount(account("RTHIEFAAAAAAA", "a@b.c", "pass2"), "$argon2id$other"), Registration::Refused);
    EXPECT_EQ(q.updateAccount(account("RSECONDAAAAAA", "a@b.c", "pass1"), first), Registration::Updated);
    EXPECT_EQ(q.recover("a@b.c", "pass1").appId, "RSECONDAAAAAA");
}

TEST(Results, AMatchCountsOnceAndMovesBothPlayers)
{
    TempDir dir;
    Database db(dir.file("ranking.db"));
    migrate(db);
    auto q = queriesOn(db);
    const Counted first = q.count(result("key-1", "RWINNERAAAAAA", "RLOSERAAAAAAA"), plusMinus);
    EXPECT_TRUE(first.counted);
    EXPECT_EQ(first.firstRating, 1510);
    EXPECT_EQ(first.otherRating, 1490);
    EXPECT_FALSE(q.count(result("key-1", "RWINNERAAAAAA", "RLOSERAAAAAAA"), plusMinus).counted);
    EXPECT_TRUE(q.count(result("key-2", "RLOSERAAAAAAA", "RWINNERAAAAAA", true), plusMinus).counted);

    const auto list = q.ranking(10);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "name-RWINNERAAAAAA");
    EXPECT_EQ(list[0].rating, 1510);
    EXPECT_EQ(list[0].wins, 1);
    EXPECT_EQ(list[0].losses, 0);
    EXPECT_EQ(list[0].draws, 1);
    EXPECT_EQ(list[1].rating, 1490);
    EXPECT_EQ(list[1].losses, 1);
    EXPECT_EQ(list[1].draws, 1);
    EXPECT_EQ(q.rating("RWINNERAAAAAA"), 1510);
    EXPECT_EQ(q.rating("RNOBODYAAAAAA"), std::nullopt);
}

TEST(Boards, OnlyTheirOwnerReplacesThemAndTheirNumberIsBounded)
{
    TempDir dir;
    Database db(dir.file("ranking.db"));
    migrate(db);
    auto q = queriesOn(db, 3, 2);
    EXPECT_EQ(q.registerBoard("RALICEAAAAAAA", {"星", "shape-1"}), BoardRegistration::Registered);
    EXPECT_EQ(q.registerBoard("RALICEAAAAAAA", {"星", "shape-2"}), BoardRegistration::Replaced);
    EXPECT_EQ(q.registerBoard("RBOBAAAAAAAAA", {"星", "shape-3"}), BoardRegistration::NameTaken);
    EXPECT_EQ(q.registerBoard("RALICEAAAAAAA", {"月", "shape-4"}), BoardRegistration::Registered);
    EXPECT_EQ(q.registerBoard("RALICEAAAAAAA", {"花", "shape-5"}), BoardRegistration::TooMany); // two per player
    EXPECT_EQ(q.registerBoard("RBOBAAAAAAAAA", {"花", "shape-5"}), BoardRegistration::Registered);
    EXPECT_EQ(q.registerBoard("RCAROLAAAAAAA", {"雪", "shape-6"}), BoardRegistration::TooMany); // three in all
    const auto boards = q.boards();
    ASSERT_EQ(boards.size(), 3u);
    EXPECT_EQ(boards[0].name, "星");
    EXPECT_EQ(boards[0].shape, "shape-2");
}

TEST(Failures, AWriteTheDiskRefusesLosesNothingStoredAndSaysSo)
{
    TempDir dir;
    Database db(dir.file("ranking.db"));
    migrate(db);
    auto q = queriesOn(db, 1000, 1000);
    ASSERT_EQ(q.registerAccount(account("RKEPTAAAAAAAA", "kept@x.y", "pass1")), Registration::Created);
    // The file may not grow past its present pages: the next write that
    // needs a page fails as on a full disk.
    const auto pages = db.pragmaInt("page_count");
    db.exec("PRAGMA max_page_count=" + std::to_string(pages));
    bool failed = false;
    try {
        for (int i = 0; i < 200; ++i)
            q.registerBoard("RKEPTAAAAAAAA", {"board-" + std::to_string(i), std::string(900, 'x')});
    } catch (const Error &e) {
        failed = true;
        EXPECT_TRUE(e.diskFull()) << e.what();
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(q.recover("kept@x.y", "pass1").appId, "RKEPTAAAAAAAA");
    // Nothing half-written: every board there is whole, and the file works on.
    for (const auto &b : q.boards())
        EXPECT_EQ(b.shape.size(), 900u);
    db.exec("PRAGMA max_page_count=1073741823");
    EXPECT_EQ(q.registerAccount(account("RNEXTAAAAAAAA", "next@x.y", "pass2")), Registration::Created);
}

TEST(Worker, RunsJobsOffTheCallingThreadAndHandsAnswersBack)
{
    TempDir dir;
    Database db(dir.file("ranking.db"));
    migrate(db);
    asio::io_context relay;
    auto guard = asio::make_work_guard(relay);
    std::thread relayThread([&] { relay.run(); });
    const auto relayId = relayThread.get_id();

    Worker::Limits limits;
    limits.cost = PasswordCost::minimum();
    Worker worker(std::move(db), limits);
    std::promise<std::pair<bool, bool>> answered;
    ASSERT_TRUE(worker.request([&](Queries &q) {
        const bool offRelay = std::this_thread::get_id() != relayId;
        const bool created = q.registerAccount(account("RJOBAAAAAAAAA", "job@x.y", "pass1")) == Registration::Created;
        asio::post(relay, [&, offRelay, created] {
            EXPECT_EQ(std::this_thread::get_id(), relayId);
            answered.set_value({offRelay, created});
        });
    }));
    auto f = answered.get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(f.get(), std::make_pair(true, true));

    std::promise<void> done;
    worker.finish([&] { asio::post(relay, [&] { done.set_value(); }); });
    EXPECT_FALSE(worker.request([](Queries &) {}));
    EXPECT_FALSE(worker.essential([](Queries &) {}));
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    guard.reset();
    relayThread.join();
}

TEST(Worker, TurnsRequestsAwayPastItsQueueButKeepsEssentialJobs)
{
    TempDir dir;
    Database db(dir.file("ranking.db"));
    migrate(db);
    Worker::Limits limits;
    limits.maxQueued = 2;
    Worker worker(std::move(db), limits);
    // Hold the store's thread so that the queue fills behind it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> holding;
    ASSERT_TRUE(worker.request([&](Queries &) {
        holding.set_value();
        released.wait();
    }));
    holding.get_future().wait();
    std::atomic<int> ran{0};
    EXPECT_TRUE(worker.request([&](Queries &) { ++ran; }));
    EXPECT_TRUE(worker.request([&](Queries &) { ++ran; }));
    EXPECT_FALSE(worker.request([&](Queries &) { ++ran; }));
    EXPECT_TRUE(worker.essential([&](Queries &) { ran += 10; }));
    std::promise<void> done;
    worker.finish([&] { done.set_value(); });
    release.set_value();
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Finishing drops the requests still queued (their connections are
    // closed) but runs the essential job.
    EXPECT_EQ(ran.load(), 10);
}

TEST(HashPool, RunsJobsOnItsThreadsAndRefusesPastItsQueue)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<std::thread::id> holding;
    std::promise<void> queuedRan;
    std::promise<void> again;
    {
        HashPool pool(1, 1);
        // Hold the one thread so that the queue fills behind it.
        ASSERT_TRUE(pool.submit([&] {
            holding.set_value(std::this_thread::get_id());
            released.wait();
        }));
        auto held = holding.get_future();
        ASSERT_EQ(held.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_NE(held.get(), std::this_thread::get_id());
        EXPECT_TRUE(pool.submit([&] { queuedRan.set_value(); }));
        EXPECT_FALSE(pool.submit([] { ADD_FAILURE() << "a job past the queue ran"; }));
        release.set_value();
        auto ran = queuedRan.get_future();
        EXPECT_EQ(ran.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        // The queue has room again.
        EXPECT_TRUE(pool.submit([&] { again.set_value(); }));
        EXPECT_EQ(again.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }
}
