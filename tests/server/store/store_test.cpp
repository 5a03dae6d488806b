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

// Builds Queries at the minimum password cost so each registration hashes quickly. 1500 is the
// rating a new player starts at: a first win under plusMinus reads 1510. maxBoards bounds the
// boards in all and perPlayer the boards of one AppID, as the Boards test shows with 3 and 2.
Queries queriesOn(Database &db, std::size_t maxBoards = 500, std::size_t perPlayer = 20)
{
    return Queries(db, PasswordCost::minimum(), 1500, maxBoards, perPlayer);
}

qvl::wire::AccountRecord account(std::string appId, std::string mail, std::string password)
{
    // Fields go in the order AppID, install, address, password, name. Every account made here
    // shares the install "Ttrue00000000a", and the Results test sends a match from that install to
    // pass as the registration's own.
    return {std::move(appId), "Ttrue00000000a", std::move(mail), std::move(password), "たろう"};
}

RatingChange plusMinus(int first, int other, bool drawn)
{
    // Stands in for the rating rule that count applies. A draw leaves both ratings as they are.
    // Otherwise the first side gains 10 and the other loses 10, so 1500 against 1500 gives 1510
    // and 1490.
    return drawn ? RatingChange{first, other} : RatingChange{first + 10, other - 10};
}

Result result(std::string key, std::string winner, std::string loser, bool drawn = false)
{
    // The first side is always the winner. Its install and address fields are left at their
    // defaults, so a match from here names no install.
    Result r;
    r.matchKey = std::move(key);
    r.board = 1;
    r.firstAppId = winner;
    // Names are derived from the AppID so that ranking rows can be told apart, as in
    // "name-RWINNERAAAAAA".
    r.firstName = "name-" + winner;
    r.otherAppId = loser;
    r.otherName = "name-" + loser;
    r.drawn = drawn;
    r.ending = "board";
    return r;
}

// A result whose sides came from these installs.
Result fromInstalls(std::string key, std::string winner, std::string winnerInstall, std::string loser,
                    std::string loserInstall)
{
    // Same as result, but with the install each side came from filled in, which count compares
    // against registrations and earlier matches.
    Result r = result(std::move(key), std::move(winner), std::move(loser));
    r.firstTrueId = std::move(winnerInstall);
    r.otherTrueId = std::move(loserInstall);
    return r;
}

// What a file of the second version lacks of a new one.
constexpr const char *kBackToSecondVersion =
    "DROP TABLE sightings; ALTER TABLE players DROP COLUMN true_id; PRAGMA user_version=2";

} // namespace

TEST(Schema, MigratesANewFileOnceAndAnExistingFileNotAgain)
{
    // Each Schema test opens the file, closes it when the inner block ends, and opens it again.
    // The second open therefore reads only what reached the file.
    TempDir dir;
    {
        Database db(dir.file("ranking.db"));
        // A file SQLite has just created reads user_version 0, which is what tells migrate to run
        // every step.
        EXPECT_EQ(db.pragmaInt("user_version"), 0);
        migrate(db);
        EXPECT_EQ(db.pragmaInt("user_version"), schemaVersion());
        auto q = queriesOn(db);
        // One counted match creates two player rows, and the reopened file must still hold both.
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
    // synchronous is a per-connection setting in SQLite, so reading 2 on the reopened connection
    // shows it was set again on open or in migrate, not inherited from the file.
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
        db.exec("DROP TABLE sightings; ALTER TABLE players DROP COLUMN true_id; DROP TABLE newcomers; "
                "DROP INDEX accounts_by_app_id; PRAGMA user_version=1");
    }
    Database db(dir.file("ranking.db"));
    migrate(db);
    EXPECT_EQ(db.pragmaInt("user_version"), schemaVersion());
    auto q = queriesOn(db);
    // The players counted before the rollback are still ranked after the upgrade.
    EXPECT_EQ(q.ranking(10).size(), 2u);
    // A new count succeeding shows the tables and columns it writes to exist again.
    EXPECT_TRUE(q.count(result("m2", "RCCCCCCCCCCCC", "RDDDDDDDDDDDD"), plusMinus).counted);
}

// A ranked player of an older file keeps its registration's install, the
// one its counted matches came from; of an unregistered one nothing is known
// until its next counted match.
TEST(Schema, AFileOfTheSecondVersionGivesItsRegisteredPlayersTheirInstall)
{
    TempDir dir;
    {
        Database db(dir.file("ranking.db"));
        migrate(db);
        auto q = queriesOn(db);
        // Carol is registered from TCAROLHOMEAAA before her match. Bob plays without ever
        // registering.
        ASSERT_EQ(q.registerAccount({"RCAROLAAAAAAA", "TCAROLHOMEAAA", "carol@x.y", "pass1234", "carol"}),
                  Registration::Created);
        const Result r = fromInstalls("m1", "RCAROLAAAAAAA", "TCAROLHOMEAAA", "RBOBBBBBBBBBB", "TBOBHOMEAAAAA");
        ASSERT_TRUE(q.count(r, plusMinus).counted);
        db.exec(kBackToSecondVersion);
    }
    Database db(dir.file("ranking.db"));
    migrate(db);
    EXPECT_EQ(db.pragmaInt("user_version"), schemaVersion());
    // ifnull turns a NULL install into '-' so that an unknown install can be compared as text.
    Statement s = db.prepare("SELECT app_id, ifnull(true_id, '-') FROM players ORDER BY app_id");
    std::vector<std::pair<std::string, std::string>> rows;
    while (s.step())
        rows.emplace_back(s.text(0), s.text(1));
    // After the upgrade only Carol has an install, the one from her registration. Bob's stays
    // unknown.
    const std::vector<std::pair<std::string, std::string>> expected = {{"RBOBBBBBBBBBB", "-"},
                                                                       {"RCAROLAAAAAAA", "TCAROLHOMEAAA"}};
    EXPECT_EQ(rows, expected);
    // Carol's address leaves her AppID to her install; Bob's next counted
    // match gives his its install.
    auto q = queriesOn(db);
    // Carol's own address and password move her account to a new AppID from the same install.
    ASSERT_EQ(q.registerAccount({"RCAROL2AAAAAA", "TCAROLHOMEAAA", "carol@x.y", "pass1234", "carol"}),
              Registration::Updated);
    // Her old AppID stays bound to her install, so another address from another install gets
    // IdTaken.
    EXPECT_EQ(q.registerAccount({"RCAROLAAAAAAA", "TSTRANGERAAAA", "stranger@x.y", "pass1234", "s"}),
              Registration::IdTaken);
    // Bob's first counted match since the upgrade records TBOBHOMEAAAAA as his install.
    const Result r = fromInstalls("m2", "RBOBBBBBBBBBB", "TBOBHOMEAAAAA", "RCAROL2AAAAAA", "TCAROLHOMEAAA");
    ASSERT_TRUE(q.count(r, plusMinus).counted);
    EXPECT_EQ(q.registerAccount({"RBOBBBBBBBBBB", "TSTRANGERAAAA", "stranger@x.y", "pass1234", "s"}),
              Registration::IdTaken);
    // Only from the install recorded by that match can Bob's AppID be registered.
    EXPECT_EQ(q.registerAccount({"RBOBBBBBBBBBB", "TBOBHOMEAAAAA", "bob@x.y", "pass1234", "bob"}),
              Registration::Created);
}

// An unregistered ranked player of a file of the second version: its
// install is unknown, so nobody may register its AppID, the player included,
// until the lounge sees it log in; then only from that install. A sighting
// from an address past its bound is not kept, and waits for a later one.
TEST(Schema, AFileOfTheSecondVersionLeavesAnUnknownInstallToNobodyUntilItIsSeen)
{
    TempDir dir;
    {
        Database db(dir.file("ranking.db"));
        migrate(db);
        auto q = queriesOn(db);
        for (const char *key : {"m1", "m2"}) {
            // The same pair plays twice under different keys, so both count and Bob and Dave are
            // both ranked with an unknown install once the file is rolled back.
            const Result r = fromInstalls(key, "RBOBBBBBBBBBB", "TBOBHOMEAAAAA", "RDAVEAAAAAAAA", "TDAVEHOMEAAAA");
            ASSERT_TRUE(q.count(r, plusMinus).counted);
        }
        db.exec(kBackToSecondVersion);
    }
    Database db(dir.file("ranking.db"));
    migrate(db);
    // The sixth argument is left at its default, and SightingBound{1, 24 * 60 * 60} lets one
    // address bring one new AppID per day. The 196 shift by the same amount matches this window,
    // with seen counted in seconds.
    Queries q(db, PasswordCost::minimum(), 1500, 200, 20, {}, SightingBound{1, 24 * 60 * 60});
    auto bob = [](std::string trueId, std::string mail) {
        return qvl::wire::AccountRecord{"RBOBBBBBBBBBB", std::move(trueId), std::move(mail), "pass1234", "bob"};
    };
    // With Bob's install unknown, even his own install is turned away, not only a stranger's.
    EXPECT_EQ(q.registerAccount(bob("TSTRANGERAAAA", "stranger@x.y")), Registration::IdTaken);
    EXPECT_EQ(q.registerAccount(bob("TBOBHOMEAAAAA", "bob@x.y")), Registration::IdTaken);
    // The address's bound is taken by a newcomer; a ranked player needs none.
    q.recordSightings({{"RNEWCOMERAAAA", "TNEWCOMERAAAA", "192.0.2.1"},
                       {"RBOBBBBBBBBBB", "TBOBHOMEAAAAA", "192.0.2.1"},
                       {"RBOBBBBBBBBBB", "TSTRANGERAAAA", "192.0.2.9"},
                       {"RLATEAAAAAAAA", "TLATEAAAAAAAA", "192.0.2.1"}});
    // Bob's sighting from TSTRANGERAAAA came after the one from his home install, so the
    // first-seen install holds and the stranger is still refused.
    EXPECT_EQ(q.registerAccount(bob("TSTRANGERAAAA", "stranger@x.y")), Registration::IdTaken);
    EXPECT_EQ(q.registerAccount(bob("TBOBHOMEAAAAA", "bob@x.y")), Registration::Created);
    // The newcomer's sighting bound RNEWCOMERAAAA to TNEWCOMERAAAA, so another install is refused.
    EXPECT_EQ(q.registerAccount({"RNEWCOMERAAAA", "TSTRANGERAAAA", "s2@x.y", "pass1234", "s"}), Registration::IdTaken);
    // Past the bound: not kept, so still anyone's; once the window has
    // passed for the newcomer's sighting, the next one is kept.
    q.recordSightings({{"RLATE2AAAAAAA", "TLATEAAAAAAAA", "192.0.2.1"}});
    EXPECT_EQ(q.registerAccount({"RLATE2AAAAAAA", "TSTRANGERAAAA", "s3@x.y", "pass1234", "s"}), Registration::Created);
    // Moves every sighting back by one day, so the newcomer's sighting no longer counts against
    // the address's bound.
    db.exec("UPDATE sightings SET seen = seen - 24 * 60 * 60");
    q.recordSightings({{"RLATEAAAAAAAA", "TLATEAAAAAAAA", "192.0.2.1"}});
    // The new sighting of RLATE was kept this time, so only TLATEAAAAAAAA may register it.
    EXPECT_EQ(q.registerAccount({"RLATEAAAAAAAA", "TSTRANGERAAAA", "s4@x.y", "pass1234", "s"}), Registration::IdTaken);
    EXPECT_EQ(q.registerAccount({"RLATEAAAAAAAA", "TLATEAAAAAAAA", "late@x.y", "pass1234", "l"}),
              Registration::Created);
    // Dave's first counted match since makes his install known the same way.
    const Result r = fromInstalls("m3", "RDAVEAAAAAAAA", "TDAVEHOMEAAAA", "RBOBBBBBBBBBB", "TBOBHOMEAAAAA");
    // Dave was never seen. His counted match records his install just as a sighting would have.
    ASSERT_TRUE(q.count(r, plusMinus).counted);
    EXPECT_EQ(q.registerAccount({"RDAVEAAAAAAAA", "TSTRANGERAAAA", "s5@x.y", "pass1234", "s"}), Registration::IdTaken);
    EXPECT_EQ(q.registerAccount({"RDAVEAAAAAAAA", "TDAVEHOMEAAAA", "dave@x.y", "pass1234", "d"}),
              Registration::Created);
}

TEST(Schema, RefusesAFileOfANewerVersionAndAFileThatIsNoDatabase)
{
    TempDir dir;
    {
        Database db(dir.file("newer.db"));
        // Writes a version above what this build knows without creating any tables.
        db.exec("PRAGMA user_version=" + std::to_string(schemaVersion() + 1));
    }
    Database newer(dir.file("newer.db"));
    // The newer file opens but migrate refuses it and throws Error.
    EXPECT_THROW(migrate(newer), Error);

    // 4096 bytes of 'x' carry no SQLite header, so the Database constructor itself throws, before
    // migrate runs.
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
        // The address is stored with mixed case to test case folding on lookup.
        EXPECT_EQ(q.registerAccount(account("RAPPIDAAAAAAA", "Taro@Example.jp", "secret12")), Registration::Created);
    }
    Database db(dir.file("ranking.db"));
    migrate(db);
    auto q = queriesOn(db);
    // Case differs in both the local part and the domain and the account is still found, so the
    // address key folds case across the whole address.
    const Recovery found = q.recover("taro@example.JP", "secret12");
    EXPECT_EQ(found.kind, Recovery::Found);
    EXPECT_EQ(found.appId, "RAPPIDAAAAAAA");
    EXPECT_EQ(q.recover("taro@example.jp", "secret13").kind, Recovery::WrongPassword);
    // An empty password for a known address is a wrong password, not an unknown address.
    EXPECT_EQ(q.recover("taro@example.jp", "").kind, Recovery::WrongPassword);
    EXPECT_EQ(q.recover("jiro@example.jp", "secret12").kind, Recovery::Unknown);
    EXPECT_EQ(q.recover("", "").kind, Recovery::Unknown);

    // Only an Argon2id hash is kept, never the password.
    Statement s = db.prepare("SELECT password_hash FROM accounts");
    ASSERT_TRUE(s.step());
    // rfind at position 0 returning 0 is a prefix test on the stored hash.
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
    // The same address in other case with the wrong password is refused and changes nothing, as
    // the next line checks.
    EXPECT_EQ(q.registerAccount(account("RTHIEFAAAAAAA", "A@B.C", "guess")), Registration::Refused);
    EXPECT_EQ(q.recover("a@b.c", "pass1").appId, "RFIRSTAAAAAAA");
    // With the right password, re-registering the address moves it to a new AppID.
    EXPECT_EQ(q.registerAccount(account("RSECONDAAAAAA", "a@b.c", "pass1")), Registration::Updated);
    EXPECT_EQ(q.recover("a@b.c", "pass1").appId, "RSECONDAAAAAA");
}

namespace {

// A player as a match or a registration names it: the public AppID and the
// install it came from.
struct Player {
    // The public AppID that ranking and registration key on.
    std::string appId;
    // The install the player came from. Registration and counting check it against the install
    // already bound to the AppID.
    std::string trueId;
};

// One step of a sequence on one store: a registration of an address (new, or
// known with its password), a match counted between two players, a player
// seen in the lounge (logged in, from its address), or a row as an older
// server could leave it (a second address for an AppID from the same
// install; a computer opponent's AppID registered by an address).
struct Step {
    // OldRow and OldComputerRow write directly with SQL, bypassing Queries, to build rows the
    // current rules would refuse.
    enum Kind { Register, Play, OldRow, Seen, OldComputerRow } kind;
    // For a Seen step this field holds the network address, not a mail address; see seen below.
    std::string mail;
    Player player; // registered, or the winner
    Player loser;
    // The answer the step expects from registerAccount. Only Register steps check it.
    Registration registration = Registration::Created;
    // The refusal the step expects from count. Only Play steps check it, and None means the match
    // counts.
    Counted::Refusal refusal = Counted::None;
};

Step reg(std::string mail, Player p, Registration expected)
{
    // The loser stays empty and the expected refusal is unused.
    return {Step::Register, std::move(mail), std::move(p), {}, expected, Counted::None};
}
Step play(Player winner, Player loser, Counted::Refusal expected)
{
    // No address is needed. The registration field is filled only to complete the aggregate and is
    // not checked.
    return {Step::Play, {}, std::move(winner), std::move(loser), Registration::Created, expected};
}
// The Player names the AppID whose existing row is copied under the new address.
Step oldRow(std::string mail, Player p) { return {Step::OldRow, std::move(mail), std::move(p), {}}; }
Step seen(Player p, std::string address = "127.0.0.1") { return {Step::Seen, std::move(address), std::move(p), {}}; }
// Writes a row for a computer AppID that registerAccount would refuse.
Step oldComputerRow(std::string mail, Player p) { return {Step::OldComputerRow, std::move(mail), std::move(p), {}}; }

// Every other address's row, whole, in key order.
std::vector<std::string> accountsBut(Database &db, const std::string &mail)
{
    // Joins every column, updated included, into one string per row. Comparing the lists before
    // and after then catches any change to any field, including a rewrite that only moves the
    // timestamp.
    Statement s = db.prepare("SELECT mail_key || '|' || app_id || '|' || true_id || '|' || name || '|' || "
                             "password_hash || '|' || updated FROM accounts WHERE mail_key <> ?1 ORDER BY mail_key");
    // The excluded row is matched through mailKey, so the address is compared in the same folded
    // form the store keeps.
    s.bind(1, mailKey(mail));
    std::vector<std::string> rows;
    while (s.step())
        rows.push_back(s.text(0));
    return rows;
}

std::vector<std::string> players(Database &db)
{
    // Rating, wins, losses and install of every player. The install is written as '-' when NULL so
    // that rows compare as plain text.
    Statement s = db.prepare("SELECT app_id || '|' || name || '|' || rating || '|' || wins || '|' || losses || '|' || "
                             "ifnull(true_id, '-') FROM players ORDER BY app_id");
    std::vector<std::string> rows;
    while (s.step())
        rows.push_back(s.text(0));
    return rows;
}

} // namespace

// Sequences of registrations and counted matches as strangers and players
// make them. After each registration every other address's row and every
// player's row are as before: a registration changes its own address's row
// and nothing else.
TEST(Accounts, NoStrangerTakesMovesOrProbesAnotherPlayersAppId)
{
    const Player alice{"RALICEAAAAAAA", "TALICEHOMEAAA"};
    const Player bob{"RBOBBBBBBBBBB", "TBOBHOMEAAAAA"};
    const Player carol{"RCAROLAAAAAAA", "TCAROLHOMEAAA"};
    const Player carolNew{"RCAROLAAAAAAA", "TCAROLNEWAAAA"}; // her ID recovered on a new install
    // The same AppID claimed from another install.
    auto as = [](const Player &p, std::string trueId) { return Player{p.appId, std::move(trueId)}; };
    // A fresh AppID from the stranger's own install.
    auto own = [](std::string appId) { return Player{std::move(appId), "TSTRANGERAAAA"}; };
    // A computer-mode opponent. In every case below, registering such an AppID gets IdTaken while
    // its matches still count.
    const Player computer{"R_COM_LV_5", "CPU"};
    const std::string stranger = "stranger@x.y";
    // Short names so the case table below stays readable.
    constexpr auto Created = Registration::Created, Updated = Registration::Updated, IdTaken = Registration::IdTaken;
    // Elsewhere is the refusal for a side whose install is not the one bound to its AppID.
    constexpr auto Counts = Counted::None, Elsewhere = Counted::NotRegisteredInstall;

    // A named sequence of steps, all run in order on one fresh file.
    struct Case {
        // Passed to SCOPED_TRACE so a failure names the case.
        const char *what;
        std::vector<Step> steps;
    };
    // In the install-guessing case, the right install and a wrong one both get IdTaken from a
    // stranger's address, so the answer shows nothing about which install is bound.
    const Case cases[] = {
        {"a stranger registers the AppID of a player who has played",
         {play(alice, bob, Counts), reg(stranger, as(bob, "TSTRANGERAAAA"), IdTaken),
          reg(stranger, own("RSTRANGERAAAA"), Created), reg(stranger, as(bob, "TSTRANGERAAAA"), IdTaken),
          play(alice, bob, Counts), reg("bob@x.y", bob, Created), play(bob, alice, Counts),
          play(bob, as(alice, "TSTRANGERAAAA"), Counts), reg(stranger, as(alice, "TSTRANGERAAAA"), IdTaken),
          reg("alice@x.y", alice, Created)}},
        {"a stranger tries install IDs for a registered AppID: one answer for the right and the wrong one",
         {reg("carol@x.y", carol, Created), reg(stranger, as(carol, "TGUESSAAAAAAA"), IdTaken),
          reg(stranger, carol, IdTaken), reg(stranger, own("RSTRANGERAAAA"), Created),
          reg(stranger, as(carol, "TGUESSAAAAAAA"), IdTaken), reg(stranger, carol, IdTaken),
          reg(stranger, as(carol, "TSTRANGERAAAA"), IdTaken), play(carol, alice, Counts),
          play(alice, as(carol, "TSTRANGERAAAA"), Elsewhere)}},
        {"one address per AppID, whatever install a second one names",
         {reg("carol@x.y", carol, Created), reg("carol2@x.y", carol, IdTaken),
          reg("carol2@x.y", as(carol, "TOTHERAAAAAAA"), IdTaken)}},
        {"an address that held an AppID with another before moves only its own row",
         {reg("carol@x.y", carol, Created), oldRow(stranger, carol), reg(stranger, as(carol, "TSTRANGERAAAA"), Updated),
          play(carol, alice, Counts), play(alice, carol, Counts), reg("carol@x.y", carolNew, Updated),
          play(carolNew, alice, Counts)}},
        {"an ID recovery moves the AppID to the new install with its password only",
         {reg("carol@x.y", carol, Created), play(carol, alice, Counts), play(carolNew, alice, Elsewhere),
          reg(stranger, carolNew, IdTaken), reg("carol@x.y", carolNew, Updated), play(carolNew, alice, Counts),
          play(carol, alice, Elsewhere), reg(stranger, carol, IdTaken), reg(stranger, carolNew, IdTaken),
          reg("carol@x.y", carolNew, Updated), play(alice, carolNew, Counts)}},
        {"an address that leaves its AppID for another leaves it to its install",
         {reg("carol@x.y", carol, Created), play(carol, alice, Counts),
          reg("carol@x.y", as(bob, carol.trueId), Updated), reg(stranger, as(carol, "TSTRANGERAAAA"), IdTaken),
          reg("carol2@x.y", carol, Created)}},
        {"an unregistered player's install is that of its first counted match",
         {play(bob, alice, Counts), play(as(bob, "TSTRANGERAAAA"), alice, Counts),
          reg(stranger, as(bob, "TSTRANGERAAAA"), IdTaken), reg("bob@x.y", bob, Created),
          play(as(bob, "TSTRANGERAAAA"), alice, Elsewhere)}},
        {"computer mode's TrueID is no install to register from",
         {play(computer, alice, Counts), reg(stranger, computer, IdTaken),
          reg(stranger, as(computer, "TSTRANGERAAAA"), IdTaken), play(alice, computer, Counts),
          reg(stranger, {"R_COM_LV_7", "CPU"}, IdTaken), reg(stranger, own("RSTRANGERAAAA"), Created),
          reg(stranger, as(own("RSTRANGERAAAA"), "CPU"), IdTaken)}},
        // Left open: nothing tells a player from a stranger before the lounge saw either.
        {"an AppID never seen goes to whoever registers it first",
         {reg(stranger, as(bob, "TSTRANGERAAAA"), Created), reg("bob@x.y", bob, IdTaken), play(bob, alice, Elsewhere)}},
        {"an AppID seen in the lounge goes only to the install it was first seen with",
         {seen(bob), reg(stranger, as(bob, "TSTRANGERAAAA"), IdTaken), seen(as(bob, "TSTRANGERAAAA"), "127.0.0.9"),
          reg(stranger, as(bob, "TSTRANGERAAAA"), IdTaken), play(as(bob, "TSTRANGERAAAA"), alice, Counts),
          reg(stranger, as(bob, "TSTRANGERAAAA"), IdTaken), reg("bob@x.y", bob, Created),
          play(as(bob, "TSTRANGERAAAA"), alice, Elsewhere), play(bob, alice, Counts)}},
        {"a player who registers before the first login",
         {reg("carol@x.y", carol, Created), seen(carol), seen(as(carol, "TSTRANGERAAAA"), "127.0.0.9"),
          reg(stranger, as(carol, "TSTRANGERAAAA"), IdTaken), play(carol, alice, Counts),
          play(as(carol, "TSTRANGERAAAA"), alice, Elsewhere)}},
        {"a player seen in the lounge registers after playing, then moves to a new install",
         {seen(carol), play(carol, alice, Counts), reg(stranger, as(carol, "TSTRANGERAAAA"), IdTaken),
          reg("carol@x.y", carol, Created), seen(carolNew), reg(stranger, carolNew, IdTaken),
          reg("carol@x.y", carolNew, Updated), play(carolNew, alice, Counts), play(carol, alice, Elsewhere)}},
        {"a computer opponent's AppID takes no registration, seen or not, and its matches count",
         {reg(stranger, {"R_COM_LEVEL_02", "TSTRANGERAAAA"}, IdTaken), seen({"R_COM_LEVEL_02", "CPU"}),
          reg(stranger, {"R_COM_LEVEL_02", "TSTRANGERAAAA"}, IdTaken), seen({"R_COM_KESTRAVO", "TSTRANGERAAAA"}),
          reg(stranger, {"R_COM_KESTRAVO", "TSTRANGERAAAA"}, IdTaken), play({"R_COM_LEVEL_02", "CPU"}, alice, Counts),
          play(alice, {"R_COM_KESTRAVO", "CPU"}, Counts), reg(stranger, {"R_COM_LEVEL_02", "TSTRANGERAAAA"}, IdTaken)}},
        {"a computer opponent's AppID an older version let a stranger register counts all the same",
         {oldComputerRow(stranger, {"R_COM_LEVEL_02", "TSTRANGERAAAA"}), play({"R_COM_LEVEL_02", "CPU"}, alice, Counts),
          play(alice, {"R_COM_LEVEL_02", "CPU"}, Counts), reg(stranger, {"R_COM_LEVEL_02", "TSTRANGERAAAA"}, IdTaken)}},
    };
    // Each case gets its own temp folder and database, so no rows carry over between cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Database db(dir.file("ranking.db"));
        migrate(db);
        auto q = queriesOn(db);
        int n = 0;
        for (const Step &step : c.steps) {
            // n also builds the match key key-n, so no two Play steps share a key and none is
            // refused as Repeated.
            SCOPED_TRACE("step " + std::to_string(++n));
            switch (step.kind) {
            case Step::Register: {
                // Snapshots are taken before the registration so that its effect on other rows can
                // be compared afterwards.
                const auto others = accountsBut(db, step.mail);
                const auto all = accountsBut(db, "");
                const auto ranked = players(db);
                EXPECT_EQ(q.registerAccount({step.player.appId, step.player.trueId, step.mail, "pass1234", "n"}),
                          step.registration);
                // Whatever the answer, no other address's row changed.
                EXPECT_EQ(accountsBut(db, step.mail), others);
                // A registration never touches the players table, whatever the answer.
                EXPECT_EQ(players(db), ranked);
                if (step.registration == Registration::IdTaken) {
                    // An IdTaken answer writes nothing at all, not even to the registering
                    // address's own row.
                    EXPECT_EQ(accountsBut(db, ""), all);
                }
                break;
            }
            case Step::Play: {
                Result r = result("key-" + std::to_string(n), step.player.appId, step.loser.appId);
                r.firstTrueId = step.player.trueId;
                r.otherTrueId = step.loser.trueId;
                // Only the refusal is checked, and None means counted.
                EXPECT_EQ(q.count(r, plusMinus).refusal, step.refusal);
                break;
            }
            case Step::OldRow: {
                // Copies the existing row of that AppID under a second address, with updated one
                // past the original, as an older server allowed. mail_key takes the raw address,
                // so these cases use lower-case addresses only.
                Statement s = db.prepare("INSERT INTO accounts (mail_key, mail, app_id, true_id, name, password_hash, "
                                         "created, updated) SELECT ?1, ?1, app_id, true_id, 'n', ?2, updated + 1, "
                                         "updated + 1 FROM accounts WHERE app_id = ?3");
                s.bind(1, step.mail).bind(2, hashPassword("pass1234", PasswordCost::minimum()));
                s.bind(3, step.player.appId).run();
                // Exactly one row must have been copied. Otherwise the AppID had no account and
                // the case is built wrong.
                ASSERT_EQ(db.changes(), 1);
                break;
            }
            // step.mail carries the lounge address here, as seen() stored it.
            case Step::Seen: q.recordSightings({{step.player.appId, step.player.trueId, step.mail}}); break;
            case Step::OldComputerRow: {
                Statement s = db.prepare("INSERT INTO accounts (mail_key, mail, app_id, true_id, name, password_hash, "
                                         "created, updated) VALUES (?1, ?1, ?2, ?3, 'n', ?4, 1, 1)");
                s.bind(1, step.mail).bind(2, step.player.appId).bind(3, step.player.trueId);
                s.bind(4, hashPassword("pass1234", PasswordCost::minimum())).run();
                break;
            }
            }
        }
    }
}

TEST(Results, ARefusedCountLeavesNothingAndTheRightOneStillCounts)
{
    TempDir dir;
    Database db(dir.file("ranking.db"));
    migrate(db);
    // NewPlayerBound{1, 24 * 60 * 60} lets each address bring one new player per day.
    auto q = Queries(db, PasswordCost::minimum(), 1500, 200, 20, NewPlayerBound{1, 24 * 60 * 60});
    ASSERT_EQ(q.registerAccount(account("RREGAAAAAAAAA", "reg@x.y", "pass1")), Registration::Created);
    // The winner's AppID is registered, but this match names another install.
    Result r = fromInstalls("key-1", "RREGAAAAAAAAA", "TSOMEONEELSEA", "ROTHERAAAAAAA", "TOTHERAAAAAAA");
    r.firstAddress = "10.0.0.1";
    r.otherAddress = "10.0.0.2";
    // Refused because the first side's install is not its registration's.
    EXPECT_EQ(q.count(r, plusMinus).refusal, Counted::NotRegisteredInstall);
    r.firstTrueId = "Ttrue00000000a"; // the registration's
    const Counted c = q.count(r, plusMinus);
    EXPECT_TRUE(c.counted);
    EXPECT_EQ(c.refusal, Counted::None);
    // Counting the same match key a second time is refused as Repeated.
    EXPECT_EQ(q.count(r, plusMinus).refusal, Counted::Repeated);
    // Each address has brought its one new player: a third is refused, and
    // neither its match nor any rating changed.
    auto third = result("key-2", "RTHIRDAAAAAAA", "RREGAAAAAAAAA");
    third.firstAddress = "10.0.0.2";
    third.otherTrueId = "Ttrue00000000a";
    EXPECT_EQ(q.count(third, plusMinus).refusal, Counted::TooManyNewPlayers);
    Statement matches = db.prepare("SELECT count(*) FROM matches");
    ASSERT_TRUE(matches.step());
    // The refused attempts wrote no matches: only key-1 is stored.
    EXPECT_EQ(matches.integer(0), 1);
    // RREGAAAAAAAAA moved only once: 1500 + 10 from its single counted win.
    EXPECT_EQ(q.rating("RREGAAAAAAAAA"), 1510);
    // A refused newcomer gets no player row.
    EXPECT_EQ(q.rating("RTHIRDAAAAAAA"), std::nullopt);
}

TEST(Passwords, TheServersCostIsArgon2idAtLibsodiumsInteractiveLimits)
{
    // One hash at the real cost: its text carries the parameters it was made
    // with (64 MiB, two passes), which a lowered cost would change.
    const std::string hash = hashPassword("pass1234", PasswordCost::interactive());
    // The prefix encodes Argon2id version 19 with 65536 KiB of memory, two passes and one lane.
    // Streaming the hash on failure shows what was produced instead.
    EXPECT_EQ(hash.rfind("$argon2id$v=19$m=65536,t=2,p=1$", 0), 0u) << hash;
    EXPECT_TRUE(verifyPassword(hash, "pass1234"));
    // A default Limits uses the interactive cost, so the server hashes at that cost unless a
    // caller lowers it, as the other tests here do.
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
    // An unknown address yields nullopt, which is what leads a caller to insert rather than
    // update.
    EXPECT_EQ(q.storedAccount("a@b.c"), std::nullopt);
    // The hash is made outside Queries, as a caller that hashes off the store's thread would do.
    const std::string first = hashPassword("pass1", PasswordCost::minimum());
    ASSERT_EQ(q.insertAccount(account("RFIRSTAAAAAAA", "a@b.c", "pass1"), first), Registration::Created);
    // Another registration of the address got there first.
    EXPECT_EQ(
        q.insertAccount(account("RLATEAAAAAAAA", "A@B.C", "pass2"), hashPassword("pass2", PasswordCost::minimum())),
        Registration::Refused);
    // The lookup folds case, and the first registration's hash and AppID are untouched.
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
    // Both players start at 1500, so plusMinus moves them to 1510 and 1490.
    const Counted first = q.count(result("key-1", "RWINNERAAAAAA", "RLOSERAAAAAAA"), plusMinus);
    EXPECT_TRUE(first.counted);
    EXPECT_EQ(first.firstRating, 1510);
    EXPECT_EQ(first.otherRating, 1490);
    // The same key again does not count, even with identical players.
    EXPECT_FALSE(q.count(result("key-1", "RWINNERAAAAAA", "RLOSERAAAAAAA"), plusMinus).counted);
    // A drawn match with the roles swapped counts, and under plusMinus it leaves both ratings
    // where they were.
    EXPECT_TRUE(q.count(result("key-2", "RLOSERAAAAAAA", "RWINNERAAAAAA", true), plusMinus).counted);

    const auto list = q.ranking(10);
    ASSERT_EQ(list.size(), 2u);
    // The higher rating comes first in the list.
    EXPECT_EQ(list[0].name, "name-RWINNERAAAAAA");
    EXPECT_EQ(list[0].rating, 1510);
    EXPECT_EQ(list[0].wins, 1);
    EXPECT_EQ(list[0].losses, 0);
    // A draw is counted for both players.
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
    // Three boards in all and two per player.
    auto q = queriesOn(db, 3, 2);
    EXPECT_EQ(q.registerBoard("RALICEAAAAAAA", {"星", "shape-1"}), BoardRegistration::Registered);
    // The owner re-registering a name replaces its shape and does not add a board.
    EXPECT_EQ(q.registerBoard("RALICEAAAAAAA", {"星", "shape-2"}), BoardRegistration::Replaced);
    // The name belongs to Alice, so Bob cannot take it.
    EXPECT_EQ(q.registerBoard("RBOBAAAAAAAAA", {"星", "shape-3"}), BoardRegistration::NameTaken);
    EXPECT_EQ(q.registerBoard("RALICEAAAAAAA", {"月", "shape-4"}), BoardRegistration::Registered);
    EXPECT_EQ(q.registerBoard("RALICEAAAAAAA", {"花", "shape-5"}), BoardRegistration::TooMany); // two per player
    // A name Alice was refused is still free to Bob, and his board is the third in all.
    EXPECT_EQ(q.registerBoard("RBOBAAAAAAAAA", {"花", "shape-5"}), BoardRegistration::Registered);
    EXPECT_EQ(q.registerBoard("RCAROLAAAAAAA", {"雪", "shape-6"}), BoardRegistration::TooMany); // three in all
    const auto boards = q.boards();
    ASSERT_EQ(boards.size(), 3u);
    EXPECT_EQ(boards[0].name, "星");
    // The replaced board kept its name and holds the second shape.
    EXPECT_EQ(boards[0].shape, "shape-2");
}

TEST(Failures, AWriteTheDiskRefusesLosesNothingStoredAndSaysSo)
{
    TempDir dir;
    Database db(dir.file("ranking.db"));
    migrate(db);
    // Board bounds high enough that only the page limit can stop the inserts.
    auto q = queriesOn(db, 1000, 1000);
    ASSERT_EQ(q.registerAccount(account("RKEPTAAAAAAAA", "kept@x.y", "pass1")), Registration::Created);
    // The file may not grow past its present pages: the next write that
    // needs a page fails as on a full disk.
    const auto pages = db.pragmaInt("page_count");
    // Caps the file at its present number of pages.
    db.exec("PRAGMA max_page_count=" + std::to_string(pages));
    bool failed = false;
    try {
        // Two hundred boards of 900 bytes each cannot all fit in a file that may not grow, so one
        // insert must fail.
        for (int i = 0; i < 200; ++i)
            q.registerBoard("RKEPTAAAAAAAA", {"board-" + std::to_string(i), std::string(900, 'x')});
    } catch (const Error &e) {
        failed = true;
        // The Error says the failure was a full disk. The message is shown if it does not.
        EXPECT_TRUE(e.diskFull()) << e.what();
    }
    EXPECT_TRUE(failed);
    // The account written before the cap is still there.
    EXPECT_EQ(q.recover("kept@x.y", "pass1").appId, "RKEPTAAAAAAAA");
    // Nothing half-written: every board there is whole, and the file works on.
    for (const auto &b : q.boards())
        EXPECT_EQ(b.shape.size(), 900u);
    // Lifts the cap so the file can grow again.
    db.exec("PRAGMA max_page_count=1073741823");
    // The same connection keeps working after the failed write.
    EXPECT_EQ(q.registerAccount(account("RNEXTAAAAAAAA", "next@x.y", "pass2")), Registration::Created);
}

TEST(Worker, RunsJobsOffTheCallingThreadAndHandsAnswersBack)
{
    TempDir dir;
    Database db(dir.file("ranking.db"));
    migrate(db);
    // The relay context stands for the thread that owns connections, where answers must come back.
    asio::io_context relay;
    // The work guard keeps run() from returning while nothing is queued yet.
    auto guard = asio::make_work_guard(relay);
    std::thread relayThread([&] { relay.run(); });
    const auto relayId = relayThread.get_id();

    Worker::Limits limits;
    limits.cost = PasswordCost::minimum();
    // The Worker takes the database by move and runs every job on its own thread.
    Worker worker(std::move(db), limits);
    std::promise<std::pair<bool, bool>> answered;
    // request returns true when the job was queued.
    ASSERT_TRUE(worker.request([&](Queries &q) {
        // Checked on the thread that runs the job, which must not be the relay's.
        const bool offRelay = std::this_thread::get_id() != relayId;
        const bool created = q.registerAccount(account("RJOBAAAAAAAAA", "job@x.y", "pass1")) == Registration::Created;
        // The answer is posted back to the relay. The two results are captured by value because
        // the job's locals end when it returns.
        asio::post(relay, [&, offRelay, created] {
            EXPECT_EQ(std::this_thread::get_id(), relayId);
            answered.set_value({offRelay, created});
        });
    }));
    auto f = answered.get_future();
    // A bounded wait makes a hung worker fail the test rather than block it.
    ASSERT_EQ(f.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(f.get(), std::make_pair(true, true));

    std::promise<void> done;
    // finish takes a callback to run once the worker is done. From then on request and essential
    // both return false.
    worker.finish([&] { asio::post(relay, [&] { done.set_value(); }); });
    EXPECT_FALSE(worker.request([](Queries &) {}));
    EXPECT_FALSE(worker.essential([](Queries &) {}));
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Dropping the guard lets run() return once the posted answer has run, so join completes.
    guard.reset();
    relayThread.join();
}

TEST(Worker, TurnsRequestsAwayPastItsQueueButKeepsEssentialJobs)
{
    TempDir dir;
    Database db(dir.file("ranking.db"));
    migrate(db);
    Worker::Limits limits;
    // At most two requests may wait behind the running job.
    limits.maxQueued = 2;
    Worker worker(std::move(db), limits);
    // Hold the store's thread so that the queue fills behind it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> holding;
    // The first job takes the store's thread and blocks until released.
    ASSERT_TRUE(worker.request([&](Queries &) {
        holding.set_value();
        released.wait();
    }));
    // Waiting until the worker is inside the held job ensures the next requests wait in the queue
    // rather than being picked up.
    holding.get_future().wait();
    std::atomic<int> ran{0};
    EXPECT_TRUE(worker.request([&](Queries &) { ++ran; }));
    EXPECT_TRUE(worker.request([&](Queries &) { ++ran; }));
    // A third waiting request is over maxQueued and is turned away.
    EXPECT_FALSE(worker.request([&](Queries &) { ++ran; }));
    // An essential job is accepted past the queue limit.
    EXPECT_TRUE(worker.essential([&](Queries &) { ran += 10; }));
    std::promise<void> done;
    // finish is called before the release, so the two requests are still queued when finishing
    // begins.
    worker.finish([&] { done.set_value(); });
    release.set_value();
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Finishing drops the requests still queued (their connections are
    // closed) but runs the essential job.
    EXPECT_EQ(ran.load(), 10);
}

TEST(HashPool, RunsJobsOnItsThreadsAndRefusesPastItsQueue)
{
    // The promises are declared outside the pool's block so they outlive any job its thread can
    // still run while the pool is destroyed.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<std::thread::id> holding;
    std::promise<void> queuedRan;
    std::promise<void> again;
    {
        // One thread and room for one queued job.
        HashPool pool(1, 1);
        // Hold the one thread so that the queue fills behind it.
        ASSERT_TRUE(pool.submit([&] {
            holding.set_value(std::this_thread::get_id());
            released.wait();
        }));
        auto held = holding.get_future();
        ASSERT_EQ(held.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        // The held job ran on the pool's thread, not the test's.
        EXPECT_NE(held.get(), std::this_thread::get_id());
        // Takes the single queue slot behind the held job.
        EXPECT_TRUE(pool.submit([&] { queuedRan.set_value(); }));
        // Refused past the queue. The ADD_FAILURE inside would fail the test if the job ever ran
        // anyway.
        EXPECT_FALSE(pool.submit([] { ADD_FAILURE() << "a job past the queue ran"; }));
        release.set_value();
        auto ran = queuedRan.get_future();
        EXPECT_EQ(ran.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        // The queue has room again.
        EXPECT_TRUE(pool.submit([&] { again.set_value(); }));
        EXPECT_EQ(again.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }
}
