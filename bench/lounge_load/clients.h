#pragma once
// The simulated clients: lounge members speaking the lounge's protocol, and
// Redis subscribers and a publisher speaking RESP, all over Asio on a few
// worker threads. Each connection lives on one worker and is touched only
// there; the driver reaches it by posting to that worker.

#include "histogram.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qvl::load {

using asio::ip::tcp;

inline std::uint64_t nowNs()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// What one worker counted; only its own thread writes it. The counters the
// driver watches while the run goes are atomics.
struct alignas(64) Stats {
    Histogram latency; // send to arrival of each relayed message
    Histogram login;   // connection to MSOK (or to the subscription)
    std::atomic<std::uint64_t> deliveries{0};
    std::atomic<std::uint64_t> bytes{0};
    std::uint64_t lists = 0;
    std::uint64_t listBytes = 0;
    std::uint64_t joins = 0;    // MSLI
    std::uint64_t leaves = 0;   // MSLO
    std::uint64_t dropped = 0;  // MSLO of a member this program did not log out
    std::uint64_t refusals = 0; // MSN0, MSN1, Redis errors
    std::uint64_t foreign = 0;  // relayed data messages without this program's trailer: another client's
    void reset()
    {
        latency.clear();
        login.clear();
        deliveries = 0;
        bytes = 0;
        lists = listBytes = joins = leaves = dropped = refusals = foreign = 0;
    }
};

// Shared by every connection of a run.
struct Run {
    std::atomic<std::uint64_t> measureFrom{~0ull}; // messages from this sequence on are counted
    std::atomic<int> loggedIn{0};
    std::atomic<int> closedByServer{0};
    std::atomic<std::uint64_t> lastLoginNs{0};
    // Sequence ring: how many receivers got each message; a message that
    // reached them all is complete (the throughput mode's window).
    static constexpr std::size_t kRing = 1 << 16;
    std::unique_ptr<std::atomic<std::uint32_t>[]> arrivals { new std::atomic<std::uint32_t>[ kRing ] };
    std::atomic<std::uint32_t> receivers{0};
    std::atomic<std::uint64_t> completed{0};
    // Client IDs this program logged out, and those of its hostile clients
    // (their leaving is what they are there for); an MSLO for any other is a
    // drop.
    static constexpr std::size_t kMaxClientIds = 1 << 20;
    std::unique_ptr<std::atomic<bool>[]> leftByUs { new std::atomic<bool>[ kMaxClientIds ] };
    bool keepLists = false;
    tcp::endpoint server;
    std::size_t payloadBytes = 64;
};

class Worker {
public:
    Worker() : guard_(asio::make_work_guard(io)) {}
    void start()
    {
        thread_ = std::thread([this] { io.run(); });
    }
    void stop()
    {
        guard_.reset();
        io.stop();
        if (thread_.joinable())
            thread_.join();
    }
    asio::io_context io;
    Stats stats;

private:
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::thread thread_;
};

// A data message's text: tag and fields at STX, padding, then "@seq.ns" in
// the last field, so the receiver finds its send time at the end.
std::string dataMessage(std::string_view tagAndFields, std::uint64_t seq, std::size_t size);
// Reads the trailer; counts the arrival in the worker's stats and the ring.
// True when the message is one of the measured ones.
bool arrived(Run &run, Stats &stats, std::string_view data);

enum class State { Connecting, LoggingIn, Member, Gone };

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(Run &run, Worker &worker) : run_(run), worker_(worker), socket_(worker.io) {}
    virtual ~Connection() = default;
    // On the worker's thread: connect and log in.
    void open();
    // On the worker's thread: close as a client leaving does.
    void leave();
    State state() const { return state_.load(); }
    std::uint64_t counted = 0; // data messages counted since measureFrom
    std::uint64_t joinedNs = 0;
    Worker &worker() { return worker_; }

protected:
    virtual std::string greeting() = 0;
    // Handles whole messages in the buffer from `from`; returns the bytes used.
    virtual std::size_t consume(std::string_view bytes) = 0;
    virtual void onLeave() {}
    void send(std::string bytes);
    void becameMember();

    Run &run_;
    Worker &worker_;
    tcp::socket socket_;
    std::atomic<State> state_{State::Connecting};
    std::uint64_t openedNs_ = 0;

private:
    void read();
    void write();
    std::string in_;
    std::vector<char> chunk_ = std::vector<char>(64 * 1024);
    std::deque<std::string> out_;
    std::vector<asio::const_buffer> gather_;
    std::size_t inFlight_ = 0;
    bool writing_ = false;
};

// One lounge member with its name, colour and status record.
class LoungeMember final : public Connection {
public:
    LoungeMember(Run &run, Worker &worker, int index);
    // On the worker's thread.
    void sendData(std::string_view tagAndFields, std::uint64_t seq);
    void sendStatus(std::string status);
    void sendKeepAlive() { send("P\n\n"); }
    // Compares the last member list it got with the expected one.
    bool hasList(const std::string &expected) const { return lastList_ == expected; }
    int clientId() const { return clientId_.load(); }
    int serverId() const { return serverId_; }
    const std::string &name() const { return name_; }
    const std::string &color() const { return color_; }
    const std::string &status() const { return status_; } // the last one sent
    std::uint64_t listsSeen() const { return lists_; }

private:
    std::string greeting() override;
    std::size_t consume(std::string_view bytes) override;
    void onLeave() override;
    void handle(std::string_view message);

    std::string name_;
    std::string color_;
    std::string status_;
    std::atomic<int> clientId_{0};
    int serverId_ = 0;
    std::string lastList_;
    std::uint64_t lists_ = 0;
};

// A Redis subscriber on the one channel.
class RedisSubscriber final : public Connection {
public:
    using Connection::Connection;

private:
    std::string greeting() override;
    std::size_t consume(std::string_view bytes) override;
};

// The Redis publisher: PUBLISH on the channel, replies read and dropped.
class RedisPublisher final : public Connection {
public:
    using Connection::Connection;
    void publish(std::uint64_t seq);
    bool ready() const { return state() == State::Member; }

private:
    std::string greeting() override;
    std::size_t consume(std::string_view bytes) override;
};

// A login line with its terminator.
std::string loginLine(std::string_view name, std::string_view appId, std::string_view color);
// The client ID in MSOK's payload (after the code), or 0.
int clientIdOfMSOK(std::string_view payload);

// Status records: the lounge's seven fields, each ending in SOH.
std::string statusRecord(int board, int state, std::string_view opponent, std::string_view session);

} // namespace qvl::load
