#pragma once
// The ranking service: its own port on the relay's io_context, the store on a
// thread of its own, password hashes on a few threads of their own, and the
// referee that decides which result reports count.

#include "lounge/relay_observer.h"
#include "store/database.h"
#include "store/password.h"

#include <asio/io_context.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qvl::ranking {

struct Settings {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;
    std::filesystem::path database;
    std::size_t maxRequestBytes = 64 * 1024;
    std::chrono::seconds requestTime{10};
    std::size_t maxConnections = 256;
    // Connections from one address (IPv6: one /64) at once; past it a
    // connection is closed at once, so one address cannot hold the port.
    std::size_t connectionsPerAddress = 16;
    // A client writes its request as soon as it connects: a connection
    // silent this long is closed.
    std::chrono::milliseconds firstByteTime{3000};

    // A lounge notice for every member (the data message "SPT" when the
    // special boards change, "LKG" when the ranking does); main hands it to
    // the lounge's relay. May be empty. Called on the relay thread.
    std::function<void(const std::string &data)> notify;
    // Rows of the ranking list.
    std::size_t rankingRows = 500;
    // Requests waiting for the store; past it a request is closed unanswered.
    std::size_t maxQueuedRequests = 64;
    // The cost of the password hashes made from now on (tests lower it).
    store::PasswordCost passwordCost = store::PasswordCost::interactive();
    // The ranking notice, and the special boards' notice, each go out at most
    // once per interval.
    std::chrono::milliseconds noticeInterval{2000};
    // Players one address (IPv6: one /64) may bring into the ranking a day
    // (0: no bound).
    std::size_t newPlayersPerAddress = 5;
    // AppIDs one address (IPv6: one /64) may have kept a day as first seen
    // from it in the lounge, for the rule that a registration comes from the
    // install an AppID was seen with (0: no bound).
    std::size_t sightingsPerAddress = 20;
    // Log lines a peer can cause are gathered and written once per sweep.
    std::chrono::milliseconds sweepInterval{1000};

    // Per address (IPv6: per /64), per hour, each with rateBurst at once:
    // user registrations (TID), ID recoveries (GID), wrong passwords given to
    // either, and board registrations (SPT). Past it the request gets its
    // refusal.
    double registrationsPerHour = 10;
    double recoveriesPerHour = 10;
    double passwordFailuresPerHour = 10;
    double boardsPerHour = 20;
    double rateBurst = 5;
    // Addresses each of these four tracks on its own; past them a newcomer
    // draws from its prefix's bucket (AddressRate). Tests lower it.
    std::size_t rateAddresses = 65536;

    // Threads that hash and check passwords, and hashes waiting for them;
    // past it a registration gets its failure text.
    std::size_t hashThreads = 2;
    std::size_t maxQueuedHashes = 32;
    // Runs on a hash thread before each hash or check. Empty in the program;
    // tests hold it to keep the threads busy.
    std::function<void()> beforeHash;
    // Results the database could not take (the disk was full, or another
    // writer held it past busyTimeout), kept in memory and stored again each
    // sweep until it takes them; past it a result is lost.
    std::size_t maxKeptResults = 1000;
    // How long a write waits for another connection that holds the database
    // (an operator's sqlite3 session in a transaction) before it is refused.
    std::chrono::milliseconds busyTimeout = store::Database::kDefaultBusyTimeout;
};

class Service {
public:
    // Opens (and migrates) the database and binds the port; throws
    // std::runtime_error with a text fit for the log when either fails.
    Service(asio::io_context &relay, Settings settings);
    ~Service();
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    std::uint16_t port() const;
    lounge::RelayObserver &observer();
    // Stops taking requests, lets the store finish what it holds, then calls
    // done on the relay thread.
    void stop(std::function<void()> done);

    // The rating of a player whose matches were counted, as the store held it
    // at start plus every count since; none for anyone else. Relay thread.
    std::optional<int> rating(std::string_view appId) const;

    // Sends the lounge notices that wait for their interval now. Relay
    // thread; for tests, whose interval is long so that no timer races them.
    void sendNoticesNow();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace qvl::ranking
