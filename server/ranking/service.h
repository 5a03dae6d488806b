#pragma once
// The ranking service: its own port on the relay's io_context, the store on a
// thread of its own, and the referee that decides which result reports count.

#include "lounge/relay_observer.h"

#include <asio/io_context.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace qvl::ranking {

struct Settings {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;
    std::filesystem::path database;
    std::size_t maxRequestBytes = 64 * 1024;
    std::chrono::seconds requestTime{10};
    std::size_t maxConnections = 256;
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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace qvl::ranking
