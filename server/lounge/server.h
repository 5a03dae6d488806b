#pragma once
// The lounge: accepts connections, logs members in, keeps the member table,
// relays data messages to every member and sends the coalesced member list.
// Everything runs on the one thread that runs the io_context; nothing here
// locks.

#include "lounge/relay_observer.h"
#include "lounge/settings.h"

#include <asio/io_context.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace qvl::lounge {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

class Server {
public:
    // clock: the time the bounds are measured by (tests pass a fake one).
    Server(asio::io_context &io, Settings settings, Clock clock = {});
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Binds the lounge address; throws std::runtime_error with a text fit
    // for the log when it cannot (the port taken among others).
    void listen();
    // Takes connections. Call once, after listen and the setters below.
    void start();
    std::uint16_t port() const;

    void setRankingPort(std::uint16_t port);
    // Told about every relayed data message and every member that goes; may
    // be null. Must outlive the server's relaying. It may hold a message
    // (see RelayObserver) for at most Settings::holdTime.
    void setObserver(RelayObserver *observer);

    // Stops taking connections and closes every one; members are reported
    // to the observer as gone. Runs on the io_context's thread.
    void stop();

    // Relays a data message of the lounge's own (the ranking side's notices)
    // to every member, as members' data messages go; the observer is not
    // told, since no member sent it. On the io_context's thread.
    void relayNotice(std::string_view data);

    // Sends the member list now if it changed since it last went out; the
    // list timer does the same on its own. On the io_context's thread.
    void sendListNow();
    // Runs the periodic sweep now: the time bounds, and the log lines
    // gathered since the last sweep go out. The sweep timer does the same
    // every sweep interval. On the io_context's thread.
    void sweepNow();

    // For tests and logs; on the io_context's thread.
    std::size_t memberCount() const;
    std::size_t connectionCount() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace qvl::lounge
