/*
 * Holds the database's schema as an ordered list of numbered SQL scripts and applies the ones a
 * file lacks. migrate reads the file's user_version and refuses a file newer than the last script.
 * It then runs each later script in its own transaction together with the version bump, so the
 * stored version always names the last script fully applied. The schema changes only by appending
 * an entry with the next number.
 */
#include "store/schema.h"

#include <sqlite3.h>

#include <string>

namespace qvl::store {

namespace {

// One schema step: version is the user_version the file holds once sql has run; sql may hold
// several statements, run by one exec.
struct Migration {
    int version;
    const char *sql;
};

// Never edit a migration that has shipped: add the next one.
const Migration kMigrations[] = {
    {1, R"sql(
CREATE TABLE accounts (
    mail_key      TEXT PRIMARY KEY,      -- the address in lower case: one account per address
    mail          TEXT NOT NULL,         -- as registered, for ID recovery only
    app_id        TEXT NOT NULL,
    true_id       TEXT NOT NULL,
    name          TEXT NOT NULL,
    password_hash TEXT NOT NULL,         -- crypto_pwhash_str (Argon2id)
    created       INTEGER NOT NULL,
    updated       INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE players (
    app_id  TEXT PRIMARY KEY,
    name    TEXT NOT NULL,               -- the name of the last counted match
    rating  INTEGER NOT NULL,
    wins    INTEGER NOT NULL DEFAULT 0,
    losses  INTEGER NOT NULL DEFAULT 0,
    draws   INTEGER NOT NULL DEFAULT 0,
    updated INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX players_by_rating ON players (rating DESC);
CREATE TABLE matches (
    match_key    TEXT PRIMARY KEY,       -- one row per counted match: a match counts once
    board        INTEGER NOT NULL,
    first_app_id TEXT NOT NULL,          -- the winner, or the room owner of a draw
    other_app_id TEXT NOT NULL,
    drawn        INTEGER NOT NULL,
    ending       TEXT NOT NULL,          -- "board" or "resignation"
    counted      INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE special_boards (
    name       TEXT PRIMARY KEY,
    shape      TEXT NOT NULL,
    app_id     TEXT NOT NULL,            -- who registered it; only they replace it
    registered INTEGER NOT NULL
) WITHOUT ROWID;
)sql"},
    {2, R"sql(
-- A registered AppID counts only from its registration's TrueID: found by AppID.
CREATE INDEX accounts_by_app_id ON accounts (app_id);
-- Players an address brought into the ranking, for the bound per address;
-- rows older than the window are dropped as results are counted.
CREATE TABLE newcomers (
    app_id   TEXT PRIMARY KEY,
    address  TEXT NOT NULL,
    admitted INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX newcomers_by_address ON newcomers (address, admitted);
)sql"},
    {3, R"sql(
-- The install a player's counted matches come from: a registration of the
-- AppID must come from it. Set by the first counted match; while the AppID is
-- registered it follows the registration. Every match counted since a
-- registration came from that registration's install, so a registered
-- player starts with it; of the others nothing is known until they count.
ALTER TABLE players ADD COLUMN true_id TEXT;
UPDATE players SET true_id = (SELECT a.true_id FROM accounts a WHERE a.app_id = players.app_id
                              ORDER BY a.updated DESC LIMIT 1);
)sql"},
    {4, R"sql(
-- The install each AppID was first seen with in the lounge (its login, or a
-- rename that announced it) while it has counted no match: a registration of
-- the AppID must come from it. The first counted match moves it to the
-- player's row. A ranked player whose true_id is still NULL (unknown to an
-- older version) takes no registration until a login or a counted match
-- makes its install known.
CREATE TABLE sightings (
    app_id  TEXT PRIMARY KEY,
    true_id TEXT NOT NULL,
    address TEXT NOT NULL,               -- the address key it came over, for the bound per address
    seen    INTEGER NOT NULL             -- when it was first seen
) WITHOUT ROWID;
CREATE INDEX sightings_by_address ON sightings (address, seen);
)sql"},
};

} // namespace

// The last entry's number, so entries must stay in ascending order with the newest last: with the
// four shown this is 4.
int schemaVersion() { return kMigrations[std::size(kMigrations) - 1].version; }

void migrate(Database &db)
{
    // SQLite starts a new file at user_version 0, so on an empty file every migration runs, from 1
    // up.
    const auto current = db.pragmaInt("user_version");
    if (current > schemaVersion())
        throw Error(SQLITE_ERROR, "the database has schema version " + std::to_string(current) +
                                      ", newer than this server knows (" + std::to_string(schemaVersion()) + ")");
    // Entries at or below the file's version were applied before: a file at 2 runs only 3 and then
    // 4, each committed before the next starts.
    for (const Migration &m : kMigrations) {
        if (m.version <= current)
            continue;
        Transaction t(db);
        db.exec(m.sql);
        // The version is written inside the same transaction as the script. Were it written after
        // the commit, a stop in between would leave the script applied under the old number, and
        // the next start would run it again, where the ALTER TABLE of version 3 fails on its
        // existing column.
        db.exec("PRAGMA user_version=" + std::to_string(m.version));
        t.commit();
    }
}

} // namespace qvl::store
