#include "store/queries.h"

#include <chrono>

namespace qvl::store {

namespace {

std::int64_t now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Computer mode's stand-in for the TrueID: every client in computer mode
// sends it, so it names no install and a registration never binds to it.
constexpr std::string_view kComputerTrueId = "CPU";

// How an AppID stands for counting a side's match from trueId.
struct Binding {
    bool registered = false; // some address holds the AppID
    bool fromIt = false;     // and one of them registered it from trueId
};

// Since schema version 3 an AppID has one address at most; rows made before
// may share one, and then any of their installs counts: none of them can
// lock the others out by moving its own.
Binding bindingOf(Database &db, std::string_view appId, std::string_view trueId)
{
    // A registration of a computer opponent's AppID (an older version took
    // them) binds nothing: every player's matches against it count.
    if (isComputerAppId(appId))
        return {};
    Statement s = db.prepare("SELECT count(*), coalesce(sum(true_id = ?2), 0) FROM accounts WHERE app_id = ?1");
    s.bind(1, appId).bind(2, trueId);
    s.step();
    return {s.integer(0) > 0, s.integer(1) > 0};
}

} // namespace

bool isComputerAppId(std::string_view appId) { return appId.starts_with("R_COM_"); }

const char *refusalText(Counted::Refusal refusal)
{
    switch (refusal) {
    case Counted::Repeated: return "the match was counted before";
    case Counted::NotRegisteredInstall: return "a registered AppID played from another install than its registration's";
    case Counted::TooManyNewPlayers: return "an address brought more new players into the ranking than it may";
    case Counted::None: break;
    }
    return "";
}

std::string mailKey(std::string_view mail)
{
    std::string key(mail);
    for (char &c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

Registration Queries::registerAccount(const wire::AccountRecord &a)
{
    const std::optional<StoredAccount> stored = storedAccount(a.mail);
    if (stored) {
        if (!verifyPassword(stored->passwordHash, a.password))
            return Registration::Refused;
        return updateAccount(a, stored->passwordHash);
    }
    return insertAccount(a, hashPassword(a.password, cost_));
}

Recovery Queries::recover(std::string_view mail, std::string_view password)
{
    Recovery r;
    if (mail.empty())
        return r;
    const std::optional<StoredAccount> stored = storedAccount(mail);
    if (!stored)
        return r;
    if (password.empty() || !verifyPassword(stored->passwordHash, password)) {
        r.kind = Recovery::WrongPassword;
        return r;
    }
    r.kind = Recovery::Found;
    r.appId = stored->appId;
    return r;
}

std::optional<StoredAccount> Queries::storedAccount(std::string_view mail)
{
    Statement s = db_.prepare("SELECT password_hash, app_id FROM accounts WHERE mail_key = ?1");
    s.bind(1, mailKey(mail));
    if (!s.step())
        return std::nullopt;
    return StoredAccount{s.text(0), s.text(1)};
}

// An AppID is public, so naming it proves nothing. An address may take one
// that no other address holds, and that the server has seen only with the
// install it registers from, in the lounge or in a counted match: the
// install is all that tells a player from a stranger who read the AppID off
// the member list. A ranked player whose install is not known (an older
// version's row) can be taken by nobody until a login or a counted match
// makes it known; an AppID never seen goes to the first install that
// registers it. The answer for an AppID another address holds is the same
// whatever install the request names, so it cannot be used to try install
// IDs one by one.
bool Queries::mayTake(const wire::AccountRecord &a)
{
    if (a.trueId == kComputerTrueId || isComputerAppId(a.appId))
        return false;
    {
        Statement s = db_.prepare("SELECT 1 FROM accounts WHERE app_id = ?1 AND mail_key <> ?2");
        s.bind(1, a.appId).bind(2, mailKey(a.mail));
        if (s.step())
            return false;
    }
    {
        Statement s = db_.prepare("SELECT coalesce(true_id = ?2, 0) FROM players WHERE app_id = ?1");
        s.bind(1, a.appId).bind(2, a.trueId);
        if (s.step())
            return s.integer(0) != 0;
    }
    Statement s = db_.prepare("SELECT true_id FROM sightings WHERE app_id = ?1");
    s.bind(1, a.appId);
    return !s.step() || s.text(0) == a.trueId;
}

Registration Queries::insertAccount(const wire::AccountRecord &a, std::string_view passwordHash)
{
    Transaction t(db_);
    if (!mayTake(a))
        return Registration::IdTaken;
    Statement s = db_.prepare("INSERT INTO accounts (mail_key, mail, app_id, true_id, name, password_hash, "
                              "created, updated) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7) "
                              "ON CONFLICT (mail_key) DO NOTHING");
    s.bind(1, mailKey(a.mail)).bind(2, a.mail).bind(3, a.appId).bind(4, a.trueId).bind(5, a.name);
    s.bind(6, passwordHash).bind(7, now()).run();
    if (db_.changes() == 0)
        return Registration::Refused;
    t.commit();
    return Registration::Created;
}

Registration Queries::updateAccount(const wire::AccountRecord &a, std::string_view checkedHash)
{
    Transaction t(db_);
    std::string heldAppId;
    {
        Statement s = db_.prepare("SELECT app_id FROM accounts WHERE mail_key = ?1 AND password_hash = ?2");
        s.bind(1, mailKey(a.mail)).bind(2, checkedHash);
        if (!s.step())
            return Registration::Refused;
        heldAppId = s.text(0);
    }
    // The address's own AppID moves to the install it names: its password
    // was just proven, as after an ID recovery on a new install. Another
    // AppID is taken under the rules of a new registration.
    if (a.trueId == kComputerTrueId || isComputerAppId(a.appId) || (heldAppId != a.appId && !mayTake(a)))
        return Registration::IdTaken;
    Statement s = db_.prepare("UPDATE accounts SET app_id = ?2, true_id = ?3, name = ?4, updated = ?5 "
                              "WHERE mail_key = ?1 AND password_hash = ?6");
    s.bind(1, mailKey(a.mail)).bind(2, a.appId).bind(3, a.trueId).bind(4, a.name).bind(5, now());
    s.bind(6, checkedHash).run();
    t.commit();
    return Registration::Updated;
}

std::vector<wire::RankingLine> Queries::ranking(std::size_t limit)
{
    std::vector<wire::RankingLine> lines;
    Statement s = db_.prepare("SELECT rating, name, wins, losses, draws FROM players "
                              "ORDER BY rating DESC, wins + losses + draws DESC, app_id LIMIT ?1");
    s.bind(1, static_cast<std::int64_t>(limit));
    while (s.step())
        lines.push_back({static_cast<int>(s.integer(0)), s.text(1), s.integer(2), s.integer(3), s.integer(4)});
    return lines;
}

std::vector<wire::BoardRecord> Queries::boards()
{
    std::vector<wire::BoardRecord> out;
    Statement s = db_.prepare("SELECT name, shape FROM special_boards ORDER BY registered, name");
    while (s.step())
        out.push_back({s.text(0), s.text(1)});
    return out;
}

BoardRegistration Queries::registerBoard(std::string_view appId, const wire::BoardRecord &board)
{
    Transaction t(db_);
    std::optional<std::string> owner;
    {
        Statement s = db_.prepare("SELECT app_id FROM special_boards WHERE name = ?1");
        s.bind(1, board.name);
        if (s.step())
            owner = s.text(0);
    }
    if (owner && *owner != appId)
        return BoardRegistration::NameTaken;
    if (!owner) {
        Statement all = db_.prepare("SELECT count(*), sum(app_id = ?1) FROM special_boards");
        all.bind(1, appId);
        all.step();
        if (static_cast<std::size_t>(all.integer(0)) >= maxBoards_ ||
            static_cast<std::size_t>(all.integer(1)) >= maxBoardsPerPlayer_)
            return BoardRegistration::TooMany;
    }
    Statement s = db_.prepare(
        "INSERT INTO special_boards (name, shape, app_id, registered) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (name) DO UPDATE SET shape = excluded.shape, registered = excluded.registered");
    s.bind(1, board.name).bind(2, board.shape).bind(3, appId).bind(4, now()).run();
    t.commit();
    return owner ? BoardRegistration::Replaced : BoardRegistration::Registered;
}

Counted Queries::count(const Result &r, const RatingRule &rule)
{
    Transaction t(db_);
    {
        Statement s = db_.prepare("INSERT INTO matches (match_key, board, first_app_id, other_app_id, drawn, ending, "
                                  "counted) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (match_key) DO NOTHING");
        s.bind(1, r.matchKey).bind(2, static_cast<std::int64_t>(r.board)).bind(3, r.firstAppId).bind(4, r.otherAppId);
        s.bind(5, static_cast<std::int64_t>(r.drawn ? 1 : 0)).bind(6, r.ending).bind(7, now()).run();
    }
    if (db_.changes() == 0)
        return Counted{false, Counted::Repeated};
    // Nothing below is committed when a check refuses: the transaction
    // rolls back, the match's row with it.
    const Binding first = bindingOf(db_, r.firstAppId, r.firstTrueId);
    const Binding other = bindingOf(db_, r.otherAppId, r.otherTrueId);
    if ((first.registered && !first.fromIt) || (other.registered && !other.fromIt))
        return Counted{false, Counted::NotRegisteredInstall};
    if (newPlayers_.perAddress > 0) {
        const std::int64_t at = now();
        const std::int64_t since = at - newPlayers_.windowSeconds;
        {
            Statement s = db_.prepare("DELETE FROM newcomers WHERE admitted <= ?1");
            s.bind(1, since).run();
        }
        for (const auto &[appId, address] : {std::pair{&r.firstAppId, &r.firstAddress}, {&r.otherAppId, &r.otherAddress}}) {
            Statement known = db_.prepare("SELECT 1 FROM players WHERE app_id = ?1");
            known.bind(1, *appId);
            if (known.step())
                continue;
            Statement n = db_.prepare("SELECT count(*) FROM newcomers WHERE address = ?1 AND admitted > ?2");
            n.bind(1, *address).bind(2, since);
            n.step();
            if (static_cast<std::size_t>(n.integer(0)) >= newPlayers_.perAddress)
                return Counted{false, Counted::TooManyNewPlayers};
            Statement add = db_.prepare("INSERT INTO newcomers (app_id, address, admitted) VALUES (?1, ?2, ?3) "
                                        "ON CONFLICT (app_id) DO UPDATE SET address = excluded.address, "
                                        "admitted = excluded.admitted");
            add.bind(1, *appId).bind(2, *address).bind(3, at).run();
        }
    }
    auto ratingOf = [&](const std::string &appId) {
        Statement s = db_.prepare("SELECT rating FROM players WHERE app_id = ?1");
        s.bind(1, appId);
        return s.step() ? static_cast<int>(s.integer(0)) : startRating_;
    };
    const RatingChange next = rule(ratingOf(r.firstAppId), ratingOf(r.otherAppId), r.drawn);
    // A player's install is the one its AppID was first seen with in the
    // lounge, or else that of its first counted match: anyone who logs in
    // under the AppID later cannot move it. A registered AppID counts only
    // from its registration's install, so there it follows the registration
    // (to a new install after an ID recovery).
    auto installOf = [&](const std::string &appId, const std::string &trueId, bool registered) {
        if (registered)
            return trueId;
        Statement s = db_.prepare("SELECT true_id FROM sightings WHERE app_id = ?1");
        s.bind(1, appId);
        return s.step() ? s.text(0) : trueId;
    };
    const std::string firstInstall = installOf(r.firstAppId, r.firstTrueId, first.registered);
    const std::string otherInstall = installOf(r.otherAppId, r.otherTrueId, other.registered);
    auto update = [&](const std::string &appId, const std::string &name, const std::string &trueId,
                      bool registered, int rating, int win, int loss, int draw) {
        Statement s = db_.prepare(
            "INSERT INTO players (app_id, name, rating, wins, losses, draws, updated, true_id) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
            "ON CONFLICT (app_id) DO UPDATE SET name = excluded.name, rating = excluded.rating, "
            "wins = wins + excluded.wins, losses = losses + excluded.losses, draws = draws + excluded.draws, "
            "updated = excluded.updated, "
            "true_id = CASE WHEN ?9 OR true_id IS NULL THEN excluded.true_id ELSE true_id END");
        s.bind(1, appId)
            .bind(2, name)
            .bind(3, static_cast<std::int64_t>(rating))
            .bind(4, static_cast<std::int64_t>(win));
        s.bind(5, static_cast<std::int64_t>(loss)).bind(6, static_cast<std::int64_t>(draw)).bind(7, now());
        s.bind(8, trueId).bind(9, static_cast<std::int64_t>(registered ? 1 : 0)).run();
    };
    const int d = r.drawn ? 1 : 0;
    update(r.firstAppId, r.firstName, firstInstall, first.registered, next.first, 1 - d, 0, d);
    update(r.otherAppId, r.otherName, otherInstall, other.registered, next.other, 0, 1 - d, d);
    {
        // The players' rows keep the installs from here on.
        Statement s = db_.prepare("DELETE FROM sightings WHERE app_id IN (?1, ?2)");
        s.bind(1, r.firstAppId).bind(2, r.otherAppId).run();
    }
    t.commit();
    return Counted{true, Counted::None, next.first, next.other};
}

void Queries::recordSightings(const std::vector<Sighting> &seen)
{
    Transaction t(db_);
    const std::int64_t at = now();
    const std::int64_t since = at - sightings_.windowSeconds;
    for (const Sighting &v : seen) {
        if (isComputerAppId(v.appId))
            continue;
        {
            // A ranked player an older version knew no install of: its
            // registration's if it has one, else the one it logs in with.
            Statement s = db_.prepare("UPDATE players SET true_id = coalesce((SELECT true_id FROM accounts WHERE "
                                      "app_id = ?1 ORDER BY updated DESC LIMIT 1), ?2) "
                                      "WHERE app_id = ?1 AND true_id IS NULL");
            s.bind(1, v.appId).bind(2, v.trueId).run();
        }
        // The first sighting stays; a ranked player's row needs none.
        Statement s = db_.prepare("INSERT INTO sightings (app_id, true_id, address, seen) SELECT ?1, ?2, ?3, ?4 "
                                  "WHERE NOT EXISTS (SELECT 1 FROM players WHERE app_id = ?1) "
                                  "AND (?5 = 0 OR (SELECT count(*) FROM sightings WHERE address = ?3 AND seen > ?6) "
                                  "< ?5) ON CONFLICT (app_id) DO NOTHING");
        s.bind(1, v.appId).bind(2, v.trueId).bind(3, v.address).bind(4, at);
        s.bind(5, static_cast<std::int64_t>(sightings_.perAddress)).bind(6, since).run();
    }
    t.commit();
}

std::optional<int> Queries::rating(std::string_view appId)
{
    Statement s = db_.prepare("SELECT rating FROM players WHERE app_id = ?1");
    s.bind(1, appId);
    if (!s.step())
        return std::nullopt;
    return static_cast<int>(s.integer(0));
}

} // namespace qvl::store
