// Registrations of AppIDs that members of the lounge use, asked of the real
// program's ranking port while those members log in and play in its lounge.
// Every party connects to both ports from a loopback address of its own,
// with an install ID of its own: the player, a stranger who read the
// player's AppID off the member list, an opponent, a computer opponent as
// the client logs it in. Whether a registration was taken is its answer;
// whether a match counted is the ranking list asked after its report came
// back (the count is queued on the store before the list is).

#include "store/database.h"
#include "store/schema.h"
#include "support/lounge_program.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace qvl;
using namespace qvl::test;
namespace fs = std::filesystem;

namespace {

const std::string kRegistered = "TIDOKユーザー登録が完了しました" + kRankingEnd;
const std::string kUpdated = "TIDOK登録内容を更新しました" + kRankingEnd;
const std::string kRefused = "TIDNG登録内容が正しくありません" + kRankingEnd;

struct Party {
    std::string name; // in the lounge, in its registrations and in the ranking list
    Identity id;
    std::string mail; // its own account's
};

Party party(std::string name, std::string appId, std::string trueId, std::string address, std::string mail,
            std::string machine = "0123456789abcdef0123456789abcdef")
{
    return Party{std::move(name), Identity{std::move(appId), std::move(trueId), std::move(address), std::move(machine)},
                 std::move(mail)};
}

const Party kPlayer = party("player", "RPLAYERAAAAAA", "TPLAYERHOMEAA", "127.0.0.2", "player@example.jp");
// The player's client with computer mode on: the AppID and install ID every
// client logs the level in with, and the level as its machine ID.
const Party kPlayerInComputerMode = party("COM LV.2", "R_COM_LEVEL_02", "CPU", "127.0.0.2", "player@example.jp",
                                          "CPU2");
// The player's install made afresh on another machine, before and after it
// recovered the player's AppID.
const Party kPlayerFreshInstall = party("player", "RFRESHINSTALL", "TPLAYERNEWAAA", "127.0.0.4", "player@example.jp");
const Party kPlayerNewInstall = party("player", "RPLAYERAAAAAA", "TPLAYERNEWAAA", "127.0.0.4", "player@example.jp");
const Party kOpponent = party("opponent", "ROPPONENTAAAA", "TOPPONENTHOME", "127.0.0.3", "opponent@example.jp");
// A computer opponent as a client started for a level logs in.
const Party kComputer = party("COM LV.2", "R_COM_LEVEL_02", "CPU", "127.0.0.5", "computer@example.jp", "CPU2");
const Party kStranger = party("stranger", "RSTRANGERAAAA", "TSTRANGERAAAA", "127.0.0.9", "stranger@example.jp");
// The stranger logged in under AppIDs read off the member list.
const Party kStrangerAsPlayer = party("player", "RPLAYERAAAAAA", "TSTRANGERAAAA", "127.0.0.9", "stranger@example.jp");
const Party kStrangerAsComputer = party("COM LV.2", "R_COM_LEVEL_02", "TSTRANGERAAAA", "127.0.0.9",
                                        "stranger@example.jp");
// The stranger with an account not yet made.
const Party kStrangerNewAccount = party("stranger", "RSTRANGERAAAA", "TSTRANGERAAAA", "127.0.0.9", "new@example.jp");

struct Step {
    enum Kind { LogIn, LogOut, Rename, Restart, PreviousSchema, Register, Recover, Match };
    Step(Kind kind, const Party *who = nullptr, const Party *other = nullptr, std::string text = {},
         std::string answer = {}, bool counts = false)
        : kind(kind), who(who), other(other), text(std::move(text)), answer(std::move(answer)), counts(counts)
    {}

    Kind kind;
    const Party *who = nullptr;
    // Rename: the identity it announces; Match: the challenger of who,
    // the room's owner.
    const Party *other = nullptr;
    // Register: the AppID the request names; PreviousSchema: what the
    // older server stored besides (SQL).
    std::string text;
    std::string answer;
    bool counts = false;
};

Step logIn(const Party &p) { return {Step::LogIn, &p}; }
Step logOut(const Party &p) { return {Step::LogOut, &p}; }
// A logged-in member announces another identity over its connection.
Step rename(const Party &from, const Party &to) { return {Step::Rename, &from, &to}; }
// SIGTERM, and the program started again on the same data folder.
Step restart() { return {Step::Restart}; }
// The program stopped, its database taken back to the schema before the
// installs were kept (what an older server left), and started on it.
Step previousSchema(std::string olderServerStored = {})
{
    return {Step::PreviousSchema, nullptr, nullptr, std::move(olderServerStored)};
}
// A registration by from of its own install and account, for appId (empty:
// its own).
Step tid(const Party &from, std::string answer, std::string appId = {})
{
    return {Step::Register, &from, nullptr, std::move(appId), std::move(answer)};
}
// An ID recovery of from's account, from its install (and its AppID).
Step gid(const Party &from, std::string answer) { return {Step::Recover, &from, nullptr, {}, std::move(answer)}; }
// A whole match through the lounge. A party logged in by a step plays on
// that connection; another logs in for the match and leaves after it.
Step match(const Party &owner, const Party &challenger, bool counts)
{
    return {Step::Match, &owner, &challenger, {}, {}, counts};
}

// For a failure's message.
std::string describe(const Step &s)
{
    const auto who = [](const Party *p) {
        return p->name + " (" + p->id.appId + ", install " + p->id.trueId + ", from " + p->id.address + ")";
    };
    const auto named = [&s] { return s.text.empty() ? s.who->id.appId : s.text; };
    switch (s.kind) {
    case Step::LogIn: return who(s.who) + " logs in";
    case Step::LogOut: return who(s.who) + " logs out";
    case Step::Rename: return who(s.who) + " renames to " + who(s.other);
    case Step::Restart: return "the program is stopped and started again";
    case Step::PreviousSchema: return "the database goes back to the previous schema " + s.text;
    case Step::Register: return who(s.who) + " registers " + named() + " with " + s.who->mail;
    case Step::Recover: return who(s.who) + " recovers the ID of " + s.who->mail;
    case Step::Match: return who(s.who) + " plays " + who(s.other) + (s.counts ? ", counted" : ", not counted");
    }
    return {};
}

struct Case {
    const char *name;
    std::vector<Step> steps;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

std::vector<Case> cases()
{
    const std::string player = kPlayer.id.appId;
    // The level kPlayerInComputerMode and kComputer log in as, and another.
    const std::string level = kComputer.id.appId, otherLevel = "R_COM_KESTRAVO";
    return {
        // A stranger who read the AppID of a player in the lounge.
        {"APlayerLoggedInWhoHasNotCounted",
         {tid(kStranger, kRegistered), logIn(kPlayer),
          // The login was answered before the registrations were asked: it
          // is recorded before they are checked. The stranger's own
          // account, then a new one.
          tid(kStranger, kRefused, player), tid(kStrangerNewAccount, kRefused, player), tid(kPlayer, kRegistered),
          match(kPlayer, kOpponent, true), match(kStrangerAsPlayer, kOpponent, false)}},
        {"APlayerWhoLoggedOutBeforeARestart",
         {logIn(kPlayer), logOut(kPlayer), restart(), tid(kStranger, kRefused, player), tid(kPlayer, kRegistered),
          match(kPlayer, kOpponent, true)}},
        {"APlayerFirstAnnouncedLeavingComputerMode",
         {logIn(kPlayerInComputerMode), match(kPlayerInComputerMode, kOpponent, true), tid(kStranger, kRefused, level),
          rename(kPlayerInComputerMode, kPlayer), tid(kStranger, kRefused, player), tid(kPlayer, kRegistered),
          match(kPlayer, kOpponent, true)}},
        {"ARankedPlayerAfterAnUpgrade",
         {match(kPlayer, kOpponent, true), previousSchema(),
          // Its install is not known until it is seen again.
          tid(kStranger, kRefused, player), tid(kPlayer, kRefused), logIn(kPlayer), tid(kStranger, kRefused, player),
          tid(kPlayer, kRegistered), match(kPlayer, kOpponent, true), match(kStrangerAsPlayer, kOpponent, false)}},
        // The computer opponents' fixed AppIDs.
        {"ComputerLevelsOnAFreshServer",
         {logIn(kStrangerAsComputer), tid(kStranger, kRefused, level), tid(kStranger, kRefused, otherLevel),
          logOut(kStrangerAsComputer), logIn(kComputer), match(kComputer, kPlayer, true),
          tid(kStranger, kRefused, level), tid(kComputer, kRefused), match(kComputer, kPlayer, true)}},
        {"AComputerLevelAnOlderServerRegisteredToAStranger",
         {tid(kStranger, kRegistered),
          previousSchema("UPDATE accounts SET app_id = '" + level + "' WHERE app_id = '" + kStranger.id.appId + "'"),
          logIn(kComputer), match(kComputer, kPlayer, true), tid(kStranger, kRefused, level),
          match(kComputer, kOpponent, true)}},
        // What players do themselves.
        {"RegisterBeforeTheFirstLogin",
         {tid(kPlayer, kRegistered), match(kPlayer, kOpponent, true), tid(kStranger, kRefused, player),
          match(kStrangerAsPlayer, kOpponent, false), match(kPlayer, kOpponent, true)}},
        {"RegisterAfterPlaying",
         {match(kPlayer, kOpponent, true), restart(), tid(kStranger, kRefused, player), tid(kPlayer, kRegistered),
          match(kPlayer, kOpponent, true)}},
        {"AnIdRecoveryMovesThePlayerToANewInstall",
         {tid(kPlayer, kRegistered), match(kPlayer, kOpponent, true), logIn(kPlayerFreshInstall),
          gid(kPlayerFreshInstall, "GID" + player + kRankingEnd), logOut(kPlayerFreshInstall),
          tid(kPlayerNewInstall, kUpdated), match(kPlayerNewInstall, kOpponent, true), match(kPlayer, kOpponent, false),
          tid(kStranger, kRefused, player), match(kOpponent, kPlayerNewInstall, true)}},
    };
}

// The program on a folder of the test, started again as a step asks, and
// the members the steps logged in.
class Lounge {
public:
    explicit Lounge(const fs::path &dir) : dir_(dir) {}

    // Check each with ASSERT_NO_FATAL_FAILURE.
    void start()
    {
        program_ = std::make_unique<Program>(dir_, "run" + std::to_string(++runs_));
        ASSERT_TRUE(program_->listening()) << program_->process->stderrText();
        players_ = std::make_unique<Players>(program_->lounge);
    }
    void stop()
    {
        loggedIn_.clear();
        players_.reset();
        ASSERT_TRUE(program_->stop()) << program_->process->stderrText();
        const std::string log = program_->process->stderrText();
        EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
        EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    }
    void run(const Step &step);
    fs::path database() const { return dir_ / "data" / "lounge.sqlite3"; }
    // The games of every player the ranking lists, by name.
    std::map<std::string, int> games()
    {
        const auto list = rankingList(program_->rankingPort);
        EXPECT_TRUE(list);
        std::map<std::string, int> out;
        for (const auto &[name, standing] : list.value_or(std::map<std::string, Standing>{}))
            out[name] = standing.games();
        return out;
    }
    const std::map<std::string, int> &expectedGames() const { return expected_; }

private:
    std::string ask(const Party &from, const std::string &code, const std::string &appId)
    {
        const std::string request =
            code +
            joinAt({appId.empty() ? from.id.appId : appId, from.id.trueId, from.mail, "pass1234", from.name}, '\t') +
            kRankingEnd;
        return askRanking(program_->rankingPort, request, from.id.address).value_or("(no answer)");
    }

    fs::path dir_;
    int runs_ = 0;
    std::unique_ptr<Program> program_;
    std::unique_ptr<Players> players_;
    std::map<const Party *, Member> loggedIn_;
    std::map<std::string, int> expected_;
};

void Lounge::run(const Step &step)
{
    switch (step.kind) {
    case Step::LogIn: loggedIn_[step.who] = players_->join(step.who->name, step.who->id); break;
    case Step::LogOut:
        players_->leave(loggedIn_.at(step.who));
        loggedIn_.erase(step.who);
        break;
    case Step::Rename: {
        ASSERT_EQ(step.who->id.address, step.other->id.address) << "a rename goes over the same connection";
        Member m = loggedIn_.at(step.who);
        players_->rename(m, step.other->name, step.other->id.trueId, step.other->id.appId);
        loggedIn_.erase(step.who);
        loggedIn_[step.other] = m;
        break;
    }
    case Step::Restart:
        ASSERT_NO_FATAL_FAILURE(stop());
        ASSERT_NO_FATAL_FAILURE(start());
        break;
    case Step::PreviousSchema: {
        ASSERT_NO_FATAL_FAILURE(stop());
        {
            store::Database db(database());
            db.exec("DROP TABLE sightings; ALTER TABLE players DROP COLUMN true_id; PRAGMA user_version=2");
            if (!step.text.empty()) {
                db.exec(step.text);
                EXPECT_EQ(db.changes(), 1) << step.text;
            }
        }
        ASSERT_NO_FATAL_FAILURE(start());
        break;
    }
    case Step::Register: EXPECT_EQ(ask(*step.who, "TID", step.text), step.answer); break;
    case Step::Recover: EXPECT_EQ(ask(*step.who, "GID", step.text), step.answer); break;
    case Step::Match: {
        const Party *sides[] = {step.who, step.other};
        std::vector<Member> members, joined;
        for (const Party *p : sides) {
            const auto at = loggedIn_.find(p);
            if (at != loggedIn_.end()) {
                members.push_back(at->second);
                continue;
            }
            members.push_back(players_->join(p->name, p->id));
            ASSERT_FALSE(members.back().appId.empty());
            joined.push_back(members.back());
        }
        players_->play(members[0], members[1]);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        for (const Member &m : joined)
            players_->leave(m);
        if (step.counts)
            for (const Party *p : sides)
                ++expected_[p->name];
        EXPECT_EQ(games(), expected_);
        break;
    }
    }
}

} // namespace

class RegistrationThroughTheProgram : public testing::TestWithParam<Case> {};

// Each step's answer as the table says; each match counted or not, and the
// ranking list holding exactly the games counted, after each match and at
// the end.
TEST_P(RegistrationThroughTheProgram, EachPartyFromItsOwnAddress)
{
    TempDir dir;
    Lounge lounge(dir.path());
    ASSERT_NO_FATAL_FAILURE(lounge.start());
    bool upgraded = false;
    int n = 0;
    for (const Step &step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++n) + ": " + describe(step));
        ASSERT_NO_FATAL_FAILURE(lounge.run(step));
        upgraded = upgraded || step.kind == Step::PreviousSchema;
    }
    EXPECT_EQ(lounge.games(), lounge.expectedGames());
    ASSERT_NO_FATAL_FAILURE(lounge.stop());
    // The file of the previous schema was taken up to this one.
    if (upgraded) {
        store::Database db(lounge.database());
        EXPECT_EQ(db.pragmaInt("user_version"), store::schemaVersion());
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, RegistrationThroughTheProgram, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });
