#pragma once
// Hostile clients beside the honest members: each kind drives its own
// connections on a thread of its own, with plain sockets, from another
// loopback address than the members' so that the server counts it apart.
// They go on until stopped and then tell what they did.

#include "clients.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qvl::load {

// The address hostile clients connect from; the honest members use 127.0.0.1.
inline constexpr const char *kHostileAddress = "127.0.0.2";

class Hostile {
public:
    Hostile(Run &run, tcp::endpoint server) : run_(run), server_(std::move(server)) {}
    virtual ~Hostile();
    Hostile(const Hostile &) = delete;
    Hostile &operator=(const Hostile &) = delete;
    void start();
    // Ends the thread; its connections are closed.
    void stop();
    // One line: what it sent and how the server answered.
    virtual std::string summary() const = 0;

protected:
    virtual void loop() = 0;
    bool stopping() const { return stop_.load(std::memory_order_relaxed); }
    // After the server closed a member: the pause asked for, if any.
    void pauseBeforeAgain() const;
    // A connected socket from the hostile address, or -1. Blocking, with
    // one-second timeouts so that the loops see stop() soon.
    int connectFrom(int receiveBuffer = 0) const;
    // Connects and logs a member in; its socket, or -1. Its client ID goes
    // into the run's set of members whose leaving is no drop.
    int logIn(std::string_view name, int receiveBuffer = 0) const;

    Run &run_;
    tcp::endpoint server_;

private:
    friend std::unique_ptr<Hostile> makeHostile(std::string_view, Run &, const tcp::endpoint &,
                                                std::chrono::milliseconds);
    std::chrono::milliseconds reconnectPause_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The kinds by name, in the order the hostile mode runs them; "none", no
// hostile client, is one more.
const std::vector<std::string> &hostileKinds();
// reconnectPause: how long a member the server closed waits before logging
// in again (the ones that send; the non-readers are dropped too slowly to
// matter). A hostile client would not wait; a pause shows what the message
// itself costs, apart from the logins.
std::unique_ptr<Hostile> makeHostile(std::string_view kind, Run &run, const tcp::endpoint &server,
                                     std::chrono::milliseconds reconnectPause);
// What the kind does, for the report.
std::string hostileDescription(std::string_view kind);

} // namespace qvl::load
