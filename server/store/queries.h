#pragma once
// Every question the ranking service asks of its database, each one answer
// in one transaction. Runs on the store's thread only. SQL parameters are
// always bound, never pasted into the text.

#include "store/database.h"
#include "store/password.h"
#include "wire/ranking_wire.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qvl::store {

enum class Registration {
    Created, // a new address
    Updated, // a known address with its password: the IDs and name it keeps are replaced
    Refused, // a known address with another password
    IdTaken  // an AppID another address holds, seen with or counted from another install, or not to be taken
};

struct Recovery {
    enum Kind { Unknown, WrongPassword, Found } kind = Unknown;
    std::string appId; // with Found
};

// What an address holds: its password hash and AppID.
struct StoredAccount {
    std::string passwordHash;
    std::string appId;
};

enum class BoardRegistration { Registered, Replaced, NameTaken, TooMany };

// A result the referee has checked, ready to count.
struct Result {
    std::string matchKey; // unique for the life of the database
    int board = 0;
    // The winner, or the room owner for a draw; then the other player.
    std::string firstAppId, firstName;
    std::string otherAppId, otherName;
    bool drawn = false;
    std::string ending; // "board" or "resignation"
    // Each side's TrueID and peer address as the lounge knew them when the
    // result was reported (the address as the bounds count it: IPv6 by its
    // /64): who may count for a registered AppID, and whose address brings
    // a new player into the ranking.
    std::string firstTrueId, otherTrueId;
    std::string firstAddress, otherAddress;
};

// How many players one address may bring into the ranking (players with no
// row yet) within the window; 0 is no bound.
struct NewPlayerBound {
    std::size_t perAddress = 5;
    std::int64_t windowSeconds = 24 * 60 * 60;
};

// How many AppIDs one address may have recorded as first seen from it
// (Queries::recordSightings) within the window; 0 is no bound.
struct SightingBound {
    std::size_t perAddress = 20;
    std::int64_t windowSeconds = 24 * 60 * 60;
};

// An AppID as a member announced it in the lounge (its login, or a rename
// naming another), with the install it came from and the address key it
// came over.
struct Sighting {
    std::string appId;
    std::string trueId;
    std::string address;
};

// The computer opponents' accounts: fixed AppIDs that every client in
// computer mode logs in under, public and the same in every lounge. Players'
// own AppIDs are "R" and upper-case letters only, so none starts so.
bool isComputerAppId(std::string_view appId);

struct RatingChange {
    int first = 0;
    int other = 0;
};
// New ratings from the old ones, for the result's first and other player.
using RatingRule = std::function<RatingChange(int first, int other, bool drawn)>;

struct Counted {
    enum Refusal {
        None,
        Repeated,           // the match was counted before
        NotRegisteredInstall, // a registered AppID played from another TrueID
        TooManyNewPlayers   // an address past its bound of new players
    };
    bool counted = false;
    Refusal refusal = None; // why not, when not counted
    int firstRating = 0;
    int otherRating = 0;
};
// The refusal as a log line says it.
const char *refusalText(Counted::Refusal refusal);

class Queries {
public:
    Queries(Database &db, PasswordCost cost, int startRating, std::size_t maxBoards, std::size_t maxBoardsPerPlayer,
            NewPlayerBound newPlayers = {}, SightingBound sightings = {})
        : db_(db), cost_(cost), startRating_(startRating), maxBoards_(maxBoards),
          maxBoardsPerPlayer_(maxBoardsPerPlayer), newPlayers_(newPlayers), sightings_(sightings)
    {}

    // Both in one call, hashing here: for callers without a hash thread.
    Registration registerAccount(const wire::AccountRecord &account);
    Recovery recover(std::string_view mail, std::string_view password);
    // The steps of both, for a caller that hashes and checks passwords on
    // threads of its own so that this one only reads and writes rows.
    std::optional<StoredAccount> storedAccount(std::string_view mail);
    // A new address with its hash made beforehand: Refused when the address
    // was registered in the meantime; IdTaken when it may not take the AppID
    // (mayTake).
    Registration insertAccount(const wire::AccountRecord &account, std::string_view passwordHash);
    // A known address whose stored hash the password was checked against:
    // Refused when that hash is no longer the one stored. Its own AppID moves
    // to the install named; another is taken as by a new address. Only the
    // address's own row changes.
    Registration updateAccount(const wire::AccountRecord &account, std::string_view checkedHash);
    std::vector<wire::RankingLine> ranking(std::size_t limit);
    std::vector<wire::BoardRecord> boards();
    BoardRegistration registerBoard(std::string_view appId, const wire::BoardRecord &board);
    // Counts a checked result once, unless a side holds a registered AppID
    // from another install than the registration's, or a side's address has
    // brought its bound of new players into the ranking already. A player's
    // row keeps the install the AppID was first seen with (its sighting, or
    // else its first counted match; its registration's while registered),
    // which a registration of the AppID must come from. A computer
    // opponent's AppID counts as never registered.
    Counted count(const Result &result, const RatingRule &rule);
    // Keeps, in one transaction, the install each AppID was first seen with
    // in the lounge, for AppIDs that have not counted a match (a ranked
    // player's row holds it; one an older version left without it gets it
    // here). One address key has at most the bound's AppIDs recorded within
    // its window; past it an AppID is recorded at a later sighting. Computer
    // opponents' AppIDs are not recorded: they take no registration at all.
    void recordSightings(const std::vector<Sighting> &seen);
    // The rating of a player, or none when no match of theirs was counted.
    std::optional<int> rating(std::string_view appId);

    Database &database() { return db_; }

private:
    bool mayTake(const wire::AccountRecord &account);

    Database &db_;
    PasswordCost cost_;
    int startRating_;
    std::size_t maxBoards_;
    std::size_t maxBoardsPerPlayer_;
    NewPlayerBound newPlayers_;
    SightingBound sightings_;
};

// The key an address is found by: ASCII letters in lower case.
std::string mailKey(std::string_view mail);

} // namespace qvl::store
