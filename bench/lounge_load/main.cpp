// qvl-lounge-load: drives quelvar-lounge with simulated members on loopback
// and, side by side, Redis's pub/sub with the same fan-out, and prints what
// each delivered, how fast, and what it cost the server. See README.md,
// "Performance of the lounge server".

#include "clients.h"
#include "hostile.h"
#include "processes.h"

#include <CLI/CLI.hpp>
#include <asio/connect.hpp>
#include <asio/post.hpp>
#include <asio/read_until.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>

#ifndef QVL_LOUNGE_BINARY
#define QVL_LOUNGE_BINARY "quelvar-lounge"
#endif

namespace qvl::load {
namespace {

using Seconds = std::chrono::duration<double>;
using SteadyTime = std::chrono::steady_clock::time_point;

// Options holds every knob of a run, filled by main from the command line; Harness keeps only a
// reference to it, so it must outlive every Harness built from it.
struct Options {
    std::string mode = "latency"; // latency, throughput, storm, hostile
    std::string target = "both";  // lounge, redis, both
    int members = 2000;
    double rate = 50;    // data messages a second (latency mode)
    double seconds = 20; // measured time
    double warmup = 3;   // driven but not measured
    // In throughput mode drive keeps the number sent minus the number completed below this, so at
    // most this many messages are in flight at once.
    int window = 64;     // messages not yet delivered to all (throughput mode)
    // In throughput mode send takes members[seq % min(senders, members)]: with 3 senders, seq 7
    // goes from member 1.
    int senders = 1;     // lounge members that send in throughput mode (Redis has one publisher)
    double stormSeconds = 10;
    std::size_t payload = 64;
    int threads = 3;
    int core = -1; // the servers' core; -1: the last one
    // The chance that a latency-mode message is a move; together with rate and moveSeconds it also
    // sets how many pairs play.
    double matchShare = 0.5;
    double moveSeconds = 3;
    double statusPerSecond = 2;
    double churnPerSecond = 1;
    std::string lounge = QVL_LOUNGE_BINARY;
    std::string redis = "redis-server";
    // When nonzero, startLounge spawns nothing and the Redis run is skipped; attachPid then only
    // feeds the CPU and RSS samples.
    int attachPort = 0;
    int attachPid = 0;
    std::vector<std::string> loungeArgs;
    std::vector<std::string> hostile; // kinds of the hostile mode; empty: all
    // Passed to makeHostile as the pause before a closed hostile member logs in again; 0 means no
    // pause.
    int hostilePauseMs = 0;
};

// A run's figures: plain values, so that a run in a child process can hand
// them back as bytes.
struct Figures {
    int members = 0;
    double seconds = 0;
    std::uint64_t sent = 0;
    std::uint64_t deliveries = 0;
    // The sum over stable members of how many measured messages each one fell short.
    std::uint64_t lost = 0;
    // Members that were still members at the end and had joined before the measured time began.
    std::uint64_t stableMembers = 0;
    Histogram latency;
    Histogram login;
    // 1.0 means one whole core over the measured seconds; 0.2 is a fifth of one.
    double cpuShare = 0; // of one core, over the measured time
    std::uint64_t rss = 0;
    std::uint64_t peakRss = 0;
    std::uint64_t bytes = 0;
    std::uint64_t lists = 0;
    std::uint64_t listBytes = 0;
    std::uint64_t drops = 0;
    int closedByServer = 0;
    std::uint64_t refusals = 0;
    std::uint64_t foreign = 0; // deliveries of the hostile clients' data messages
    // Zero when no time was measured, so the ratios in print and main never divide by zero here.
    double deliveriesPerSecond() const { return seconds > 0 ? static_cast<double>(deliveries) / seconds : 0; }
};
// runApart copies Figures through a pipe as raw bytes with memcpy. A member that owns memory, such
// as a string or a vector, would make this fail to compile rather than send a pointer across
// processes; Histogram has to stay trivially copyable for the same reason.
static_assert(std::is_trivially_copyable_v<Figures>);

// The strings that Figures cannot hold; runApart sends them after the Figures bytes, each one
// prefixed by its length.
struct Result : Figures {
    std::string target;
    std::vector<std::string> boundLines;
    // Empty for the quiet run and "none" for the control run; hostileMode tells the two apart by
    // this field.
    std::string hostile; // the kind beside the members, and what it did
    std::string hostileSummary;
};

// Bytes to mebibytes with one decimal: 1572864 gives "1.5 MiB".
std::string mib(std::uint64_t b)
{
    char s[32];
    std::snprintf(s, sizeof s, "%.1f MiB", static_cast<double>(b) / (1024.0 * 1024.0));
    return s;
}

// Nanoseconds to milliseconds with two decimals: 2500000 gives "2.50 ms".
std::string msText(std::uint64_t ns)
{
    char s[32];
    std::snprintf(s, sizeof s, "%.2f ms", static_cast<double>(ns) / 1e6);
    return s;
}

// The first three fields of /proc/loadavg (1, 5 and 15 minutes). If the file can't be read, the
// three strings stay empty and the result is just two spaces.
std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// The first "model name" line of /proc/cpuinfo; substr at find(':') + 2 skips the colon and the
// space after it. "unknown" when no line starts that way.
std::string cpuModel()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown";
}

// The workers and the connections of one run against one server.
class Harness {
public:
    // Clears the arrival ring and the left-by-us flags before any worker thread exists, so no
    // worker sees values from an earlier run; then it starts one worker for each client thread.
    Harness(const Options &o, tcp::endpoint server) : o_(o)
    {
        run.server = server;
        run.payloadBytes = o.payload;
        for (std::size_t i = 0; i < Run::kRing; ++i)
            run.arrivals[i] = 0;
        for (std::size_t i = 0; i < Run::kMaxClientIds; ++i)
            run.leftByUs[i] = false;
        for (int i = 0; i < o.threads; ++i)
            workers.push_back(std::make_unique<Worker>());
        for (auto &w : workers)
            w->start();
    }
    ~Harness() { stopWorkers(); }

    // Connections are spread round-robin: with 3 workers, index 5 goes to worker 2.
    Worker &workerFor(std::size_t i) { return *workers[i % workers.size()]; }

    // Runs f on each worker's own io thread and blocks until all have finished, so f can touch a
    // worker's state without racing its handlers. Calling it from a worker thread would wait on a
    // handler queued behind the caller and never return.
    template <class F>
    void onEachWorker(F f)
    {
        std::vector<std::future<void>> done;
        for (auto &w : workers) {
            // The promise is shared so the posted handler and this loop both reach it; the loop
            // below keeps each future.
            auto p = std::make_shared<std::promise<void>>();
            done.push_back(p->get_future());
            asio::post(w->io, [p, f, wp = w.get()] {
                f(*wp);
                p->set_value();
            });
        }
        for (auto &d : done)
            d.wait();
    }

    void open(const std::shared_ptr<Connection> &c)
    {
        // The connection opens on its own worker thread, like all its later handlers.
        asio::post(c->worker().io, [c] { c->open(); });
    }

    // Waits until `count` connections are members; false at the ceiling.
    bool waitLoggedIn(int count, Seconds ceiling, const std::function<void()> &tick = {})
    {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::nanoseconds>(ceiling);
        // Polls every 20 ms; tick lets the caller send keep-alives to members that are already in
        // while the rest still log in.
        while (run.loggedIn.load() < count) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (tick)
                tick();
        }
        return true;
    }

    // Relaxed reads across all workers give a snapshot that is only roughly current. That is
    // enough to see whether anything still arrives, but not an exact count while workers run.
    std::uint64_t deliveries()
    {
        std::uint64_t n = 0;
        for (auto &w : workers)
            n += w->stats.deliveries.load(std::memory_order_relaxed);
        return n;
    }

    // Waits until nothing more arrives for a while (or the ceiling).
    // tick: called as it waits (the lounge's keep-alives).
    void drain(Seconds quiet, Seconds ceiling, const std::function<void()> &tick)
    {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::nanoseconds>(ceiling);
        std::uint64_t last = deliveries();
        auto since = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (tick)
                tick();
            const std::uint64_t now = deliveries();
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > quiet) {
                return;
            }
        }
    }

    void resetStats()
    {
        // The reset runs on the worker threads, so it can't interleave with a handler that is
        // counting.
        onEachWorker([](Worker &w) { w.stats.reset(); });
    }

    void stopWorkers()
    {
        for (auto &w : workers)
            w->stop();
    }

    // Reads the workers' stats directly and adds them to r's fields with +=. Call it only after
    // stopWorkers, and on a Result whose counters start at zero.
    void collect(Result &r)
    {
        for (auto &w : workers) {
            r.latency.merge(w->stats.latency);
            r.login.merge(w->stats.login);
            r.deliveries += w->stats.deliveries;
            r.bytes += w->stats.bytes;
            r.lists += w->stats.lists;
            r.listBytes += w->stats.listBytes;
            r.drops += w->stats.dropped;
            r.refusals += w->stats.refusals;
            r.foreign += w->stats.foreign;
        }
        r.closedByServer = run.closedByServer.load();
    }

    Run run;
    std::vector<std::unique_ptr<Worker>> workers;

private:
    const Options &o_;
};

// Sleeps until t, or returns at once when it is past.
void sleepUntil(SteadyTime t) { std::this_thread::sleep_until(t); }

// For an attached lounge, child stays null and log stays empty, so the callers neither stop it nor
// scan a log.
struct Server {
    std::unique_ptr<Child> child;
    pid_t pid = 0;
    tcp::endpoint endpoint;
    std::filesystem::path log;
};

// Either points at an already running lounge, or spawns one pinned to o.core with taskset. Port 0
// lets the lounge choose a port and write it to the port file; this waits up to 30 s for that file
// and reads the port from it.
Server startLounge(const Options &o, TempDir &tmp, const std::vector<std::string> &bounds)
{
    Server s;
    // Attached: no child process, and the pid comes from --attach-pid (0 means no samples).
    if (o.attachPort != 0) {
        s.endpoint = tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(o.attachPort));
        s.pid = o.attachPid;
        return s;
    }
    const auto portFile = tmp.path() / "ports";
    s.log = tmp.path() / "lounge.log";
    std::vector<std::string> argv{
        "taskset",         "-c",         std::to_string(o.core),         o.lounge,      "--port", "0", "--port-file",
        portFile.string(), "--data-dir", (tmp.path() / "data").string(), "--log-level", "info"};
    // The run's bounds come first and the user's --lounge-arg values after them.
    argv.insert(argv.end(), bounds.begin(), bounds.end());
    argv.insert(argv.end(), o.loungeArgs.begin(), o.loungeArgs.end());
    s.child = std::make_unique<Child>(argv, s.log);
    s.pid = s.child->pid();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Fails early if the child has already exited, instead of waiting the full 30 s.
    while (!std::filesystem::exists(portFile)) {
        if (!s.child->running() || std::chrono::steady_clock::now() > end)
            throw std::runtime_error("the lounge did not start; see " + s.log.string());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(portFile);
    int port = 0;
    in >> port;
    s.endpoint = tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port));
    return s;
}

// Picks a free loopback port itself, turns persistence off, and allows members + 64 clients, which
// leaves room for the publisher. The server counts as up once a connection answers PING with
// +PONG, tried every 50 ms for up to 30 s.
Server startRedis(const Options &o, TempDir &tmp)
{
    Server s;
    const std::uint16_t port = freeLoopbackPort();
    s.log = tmp.path() / "redis.log";
    std::vector<std::string> argv{"taskset",
                                  "-c",
                                  std::to_string(o.core),
                                  o.redis,
                                  "--port",
                                  std::to_string(port),
                                  "--bind",
                                  "127.0.0.1",
                                  "--save",
                                  "",
                                  "--appendonly",
                                  "no",
                                  "--dir",
                                  tmp.path().string(),
                                  "--maxclients",
                                  std::to_string(o.members + 64),
                                  "--daemonize",
                                  "no"};
    s.child = std::make_unique<Child>(argv, s.log);
    s.pid = s.child->pid();
    s.endpoint = tcp::endpoint(asio::ip::make_address("127.0.0.1"), port);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    asio::io_context io;
    for (;;) {
        if (!s.child->running() || std::chrono::steady_clock::now() > end)
            throw std::runtime_error("redis-server did not start; see " + s.log.string());
        tcp::socket sock(io);
        asio::error_code ec;
        sock.connect(s.endpoint, ec);
        if (!ec) {
            // PING in Redis's request form: an array of one bulk string.
            asio::write(sock, asio::buffer(std::string("*1\r\n$4\r\nPING\r\n")), ec);
            asio::streambuf buf;
            if (!ec && asio::read_until(sock, buf, "\r\n", ec) > 0 && !ec) {
                std::string line((std::istreambuf_iterator<char>(&buf)), std::istreambuf_iterator<char>());
                // Only the prefix is checked, so any line that begins "+PONG" counts.
                if (line.rfind("+PONG", 0) == 0)
                    return s;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Lines of the server's log that tell of a bound that tripped.
std::vector<std::string> boundLines(const std::filesystem::path &log)
{
    std::vector<std::string> out;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
        if (line.find("dropped") != std::string::npos || line.find("full") != std::string::npos ||
            line.find("refusing") != std::string::npos || line.find("more slowly") != std::string::npos ||
            line.find("over ") != std::string::npos || line.find("a malformed") != std::string::npos ||
            line.find("no login line") != std::string::npos)
            out.push_back(line);
    return out;
}

// Runs the measured part: warm-up, reset, drive, drain. `step` is called at
// each data message's time with its sequence number; `extra` with the time
// for the lounge's other traffic.
struct Timing {
    SteadyTime measureStart;
    SteadyTime measureEnd;
    std::uint64_t firstMeasured = 0;
    std::uint64_t sent = 0; // measured ones
    ProcSample before, after;
};

// One loop on the calling thread. Until warmEnd it drives without measuring; at warmEnd it resets
// the stats once and records the first measured sequence number; it stops sending at end. Latency
// mode sends on a fixed schedule; throughput mode refills a window. Then it samples the server and
// drains, with extra still called so keep-alives go on.
Timing drive(const Options &o, Harness &h, pid_t pid, const std::function<void(std::uint64_t)> &send,
             const std::function<void(SteadyTime, bool)> &extra, bool throughput)
{
    Timing t;
    std::uint64_t seq = 1;
    const auto start = std::chrono::steady_clock::now();
    const auto warmEnd = start + std::chrono::duration_cast<std::chrono::nanoseconds>(Seconds(o.warmup));
    const auto end = warmEnd + std::chrono::duration_cast<std::chrono::nanoseconds>(Seconds(o.seconds));
    bool measuring = false;
    // At rate 50 the period is 20 ms.
    const auto period = std::chrono::duration_cast<std::chrono::nanoseconds>(Seconds(1.0 / o.rate));
    auto next = start;
    std::uint64_t sentAll = 0;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // Happens once. Stats reset on the workers first, so only messages from firstMeasured on
        // are counted; measureFrom hands that number to the clients through the shared run.
        if (!measuring && now >= warmEnd) {
            h.resetStats();
            measuring = true;
            t.firstMeasured = seq;
            h.run.measureFrom = seq;
            // A pid of 0 (attached with no --attach-pid) takes no sample at all.
            t.before = pid ? sampleProcess(pid) : ProcSample{};
            t.measureStart = std::chrono::steady_clock::now();
        }
        if (now >= end)
            break;
        if (extra)
            extra(now, false);
        if (throughput) {
            int burst = 0;
            // With window 64, completed 100 and sentAll 150, the while sends 14 more. burst caps a
            // single pass at window messages even if completions keep coming.
            while (sentAll - h.run.completed.load(std::memory_order_relaxed) < static_cast<std::uint64_t>(o.window) &&
                   burst++ < o.window) {
                // Clears the ring slot the new sequence number will use. The mask only wraps
                // correctly if kRing is a power of two.
                h.run.arrivals[seq & (Run::kRing - 1)].store(0, std::memory_order_relaxed);
                send(seq++);
                ++sentAll;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        } else {
            // If the loop woke late, it catches up: three periods late sends three messages back
            // to back.
            while (next <= now) {
                send(seq++);
                next += period;
            }
            // Sleeps at most 20 ms, so extra runs often enough to keep its own schedules even when
            // rate is low.
            sleepUntil(std::min(next, now + std::chrono::milliseconds(20)));
        }
    }
    t.measureEnd = std::chrono::steady_clock::now();
    t.after = pid ? sampleProcess(pid) : ProcSample{};
    // Counts the messages sent from firstMeasured up to the end of the measured time; those sent
    // during warm-up are not included.
    t.sent = seq - t.firstMeasured;
    // Draining ends after 1 s with no new delivery, or after 15 s; extra gets draining = true so
    // only keep-alives go out.
    h.drain(Seconds(1.0), Seconds(15), [&] {
        if (extra)
            extra(std::chrono::steady_clock::now(), true);
    });
    return t;
}

void finish(Result &r, const Timing &t, Harness &h)
{
    r.seconds = Seconds(t.measureEnd - t.measureStart).count();
    r.sent = t.sent;
    // 4 CPU seconds over 20 measured seconds gives 0.2.
    r.cpuShare = r.seconds > 0 ? (t.after.cpuSeconds - t.before.cpuSeconds) / r.seconds : 0;
    r.rss = t.after.rssBytes;
    r.peakRss = t.after.peakRssBytes;
    h.collect(r);
}

// hostile: a kind of hostile client that runs beside the members from
// before the warm-up to the end of the measured time (and its drain).
Result runLounge(const Options &o, bool throughput, const std::string &hostile = {})
{
    // The bounds are set well above the member count, so that the honest members with their churn
    // stay under them and only hostile traffic can trip them.
    TempDir tmp;
    std::vector<std::string> bounds{"--max-members", std::to_string(o.members * 2 + 16), "--connections-per-address",
                                    std::to_string(o.members * 4 + 64)};
    // Throughput mode raises the message rate and burst limits to 1000000, so the limiter doesn't
    // cap what is measured.
    if (throughput)
        for (const char *b : {"--messages-per-second", "1000000", "--message-burst", "1000000"})
            bounds.emplace_back(b);
    Server server = startLounge(o, tmp, bounds);
    Result r;
    r.target = "quelvar-lounge";
    r.members = o.members;
    r.hostile = hostile;
    {
        // The harness lives in this inner scope, so it is destroyed (workers stopped) before the
        // lounge process is stopped and its log is read.
        Harness h(o, server.endpoint);
        std::vector<std::shared_ptr<LoungeMember>> members;
        int nextIndex = 0;
        // nextIndex only grows, so each new member, churned ones included, gets a fresh index and
        // the next worker in turn. slot either replaces a member or appends one.
        auto add = [&](std::size_t slot) {
            auto m = std::make_shared<LoungeMember>(h.run, h.workerFor(static_cast<std::size_t>(nextIndex)), nextIndex);
            ++nextIndex;
            if (slot < members.size())
                members[slot] = m;
            else
                members.push_back(m);
            h.open(m);
        };
        for (int i = 0; i < o.members; ++i)
            add(static_cast<std::size_t>(i));
        // Members logged in early stay heard while the rest come.
        auto pingAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Once the first 10 s have passed, every member gets a keep-alive each 10 s while waiting
        // for the rest to log in.
        auto pingAll = [&] {
            if (std::chrono::steady_clock::now() < pingAt)
                return;
            pingAt += std::chrono::seconds(10);
            for (auto &m : members)
                asio::post(m->worker().io, [m] { m->sendKeepAlive(); });
        };
        if (!h.waitLoggedIn(o.members, Seconds(120), pingAll))
            throw std::runtime_error("the lounge logged in " + std::to_string(h.run.loggedIn.load()) + " of " +
                                     std::to_string(o.members) + " members");
        // Set only in throughput mode, where completion counts depend on the number of receivers.
        if (throughput)
            h.run.receivers = static_cast<std::uint32_t>(o.members);

        // Matches: pairs at the front of the table exchange moves; chat and
        // status changes come from anyone; churn from the members not playing.
        const int pairs = throughput ? 0
                                     : std::clamp(static_cast<int>(std::lround(o.matchShare * o.rate * o.moveSeconds)),
                                                  o.matchShare > 0 ? 1 : 0, o.members / 2);
        // A fixed seed, so each run picks the same senders, statuses and churn slots in the same
        // order.
        std::mt19937 rng(12345);
        // Counts moves across all pairs. With share 0.5, rate 50 and 3 s, pairs is lround(75) = 75
        // and moves come at about 25 a second, so each pair moves once every 75 moves, about every
        // 3 s. pairs is clamped to at least 1 when share > 0, and at most members / 2.
        std::uint64_t moves = 0;
        // Built from the two players' client IDs, so it must be called after both have logged in.
        auto sessionOf = [&](int pair) {
            const int a = members[static_cast<std::size_t>(2 * pair)]->clientId();
            const int b = members[static_cast<std::size_t>(2 * pair + 1)]->clientId();
            return "1\x08" + std::to_string(a) + "\x03" + "1\x08" + std::to_string(b);
        };
        // Runs on the driving thread. It chooses the sender and builds the fields here, then posts
        // the send to the sender's own worker with seq, which arrivals are timed against.
        auto send = [&](std::uint64_t seq) {
            std::shared_ptr<LoungeMember> from;
            std::string fields;
            if (throughput) {
                from = members[seq % std::min<std::size_t>(static_cast<std::size_t>(o.senders), members.size())];
                fields = "CHT\x02" + from->name();
            } else if (pairs > 0 && std::uniform_real_distribution<>(0, 1)(rng) < o.matchShare) {
                // moves 77 with 75 pairs gives pair 2 and turn 1, so members[5] moves; the turns
                // alternate between members 4 and 5.
                const int pair = static_cast<int>(moves % static_cast<std::uint64_t>(pairs));
                const int turn = static_cast<int>(moves / static_cast<std::uint64_t>(pairs));
                ++moves;
                from = members[static_cast<std::size_t>(2 * pair + turn % 2)];
                fields = "TST\x02" + sessionOf(pair) + "\x02" + "1\x08" + std::to_string(from->clientId()) + "\x02" +
                         std::to_string(turn % 60 + 19) + "\x02" + std::to_string(turn % 60);
            } else {
                // Any member may chat, players included; only churn keeps away from the players'
                // slots.
                from = members[std::uniform_int_distribution<std::size_t>(0, members.size() - 1)(rng)];
                fields = "CHT\x02" + from->name() + "\x02hello everyone";
            }
            asio::post(from->worker().io, [from, fields, seq] { from->sendData(fields, seq); });
        };
        // A rate of zero or less gives the largest duration; the loops below also test the rate
        // before using a schedule.
        auto period = [](double perSecond) {
            return perSecond > 0 ? std::chrono::duration_cast<std::chrono::nanoseconds>(Seconds(1.0 / perSecond))
                                 : std::chrono::nanoseconds::max();
        };
        auto now0 = std::chrono::steady_clock::now();
        auto nextStatus = now0 + period(o.statusPerSecond);
        auto nextChurn = now0 + period(o.churnPerSecond);
        auto nextPing = now0 + std::chrono::seconds(10);
        // While draining only the keep-alives go on.
        auto extra = [&](SteadyTime now, bool draining) {
            if (nextPing <= now) {
                nextPing += std::chrono::seconds(10);
                for (auto &m : members)
                    asio::post(m->worker().io, [m] { m->sendKeepAlive(); });
            }
            if (throughput || draining)
                return;
            while (o.statusPerSecond > 0 && nextStatus <= now) {
                nextStatus += period(o.statusPerSecond);
                // A random member sends a random status record; the record is built here and sent
                // on that member's worker.
                auto m = members[std::uniform_int_distribution<std::size_t>(0, members.size() - 1)(rng)];
                std::string s = statusRecord(std::uniform_int_distribution<int>(0, 40)(rng),
                                             std::uniform_int_distribution<int>(0, 3)(rng), "", "");
                asio::post(m->worker().io, [m, s] { m->sendStatus(s); });
            }
            // Slots below 2 * pairs hold the players, so churn never removes a player; the size
            // test keeps the range of slots non-empty.
            while (o.churnPerSecond > 0 && nextChurn <= now && members.size() > static_cast<std::size_t>(2 * pairs)) {
                nextChurn += period(o.churnPerSecond);
                const std::size_t slot = std::uniform_int_distribution<std::size_t>(static_cast<std::size_t>(2 * pairs),
                                                                                    members.size() - 1)(rng);
                // The old member's shared_ptr stays alive in the posted handler after add puts a
                // fresh member in its slot, so the old one can still leave cleanly.
                auto old = members[slot];
                asio::post(old->worker().io, [old] { old->leave(); });
                add(slot);
            }
        };
        // Started before drive, so the hostile client runs through the warm-up, the measured time
        // and the drain; it is stopped and summarised only after drive returns.
        std::unique_ptr<Hostile> attacker;
        if (!hostile.empty()) {
            attacker = makeHostile(hostile, h.run, server.endpoint, std::chrono::milliseconds(o.hostilePauseMs));
            attacker->start();
        }
        const Timing t = drive(o, h, server.pid, send, extra, throughput);
        if (attacker) {
            attacker->stop();
            r.hostileSummary = attacker->summary();
        }
        // Workers stop before finish reads their stats, which collect requires.
        h.stopWorkers();
        finish(r, t, h);
        // Members there for the whole measured time got every message.
        const std::uint64_t startNs = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(t.measureStart.time_since_epoch()).count());
        // Stable means still a member, with a join time before the measured time began; joinedNs
        // is compared against steady-clock nanoseconds. A member with 1000 sent and 997 counted
        // adds 3 to lost.
        for (auto &m : members) {
            if (m->state() != State::Member || m->joinedNs == 0 || m->joinedNs >= startNs)
                continue;
            ++r.stableMembers;
            if (m->counted < t.sent)
                r.lost += t.sent - m->counted;
        }
    }
    // Only a spawned lounge is stopped and its log scanned; an attached one keeps running and
    // reports no bound lines.
    if (server.child) {
        server.child->stop();
        r.boundLines = boundLines(server.log);
    }
    return r;
}

// One subscriber per member, then a single publisher on worker 0. The publisher gets up to 5 s
// (500 × 10 ms) to be ready, and the run goes on after that either way. No extra traffic and no
// keep-alives are sent.
Result runRedis(const Options &o, bool throughput)
{
    TempDir tmp;
    Server server = startRedis(o, tmp);
    Result r;
    r.target = "redis-server";
    r.members = o.members;
    {
        Harness h(o, server.endpoint);
        std::vector<std::shared_ptr<RedisSubscriber>> subs;
        for (int i = 0; i < o.members; ++i) {
            subs.push_back(std::make_shared<RedisSubscriber>(h.run, h.workerFor(static_cast<std::size_t>(i))));
            h.open(subs.back());
        }
        if (!h.waitLoggedIn(o.members, Seconds(120)))
            throw std::runtime_error("redis subscribed " + std::to_string(h.run.loggedIn.load()) + " of " +
                                     std::to_string(o.members));
        auto pub = std::make_shared<RedisPublisher>(h.run, h.workerFor(0));
        h.open(pub);
        for (int i = 0; i < 500 && !pub->ready(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (throughput)
            h.run.receivers = static_cast<std::uint32_t>(o.members);
        auto send = [&](std::uint64_t seq) { asio::post(pub->worker().io, [pub, seq] { pub->publish(seq); }); };
        const Timing t = drive(o, h, server.pid, send, {}, throughput);
        h.stopWorkers();
        finish(r, t, h);
        const std::uint64_t startNs = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(t.measureStart.time_since_epoch()).count());
        for (auto &s : subs) {
            if (s->state() != State::Member || s->joinedNs >= startNs)
                continue;
            ++r.stableMembers;
            if (s->counted < t.sent)
                r.lost += t.sent - s->counted;
        }
    }
    // startRedis always spawns a process, so child is set here.
    server.child->stop();
    return r;
}

void print(const Result &r, const Options &o)
{
    // The rates below divide by seconds and members, so they are meaningless when no time was
    // measured.
    std::printf("%s: %d members, %.1f s measured\n", r.target.c_str(), r.members, r.seconds);
    // Deliveries per second over members is the rate of messages reaching all members: 100000
    // deliveries/s to 2000 members is 50 messages/s.
    std::printf("  data messages sent %llu (%.1f/s); deliveries %llu (%.0f/s, %.1f messages/s to all)\n",
                static_cast<unsigned long long>(r.sent), static_cast<double>(r.sent) / r.seconds,
                static_cast<unsigned long long>(r.deliveries), r.deliveriesPerSecond(),
                r.deliveriesPerSecond() / r.members);
    std::printf("  latency send to arrival: p50 %s, p99 %s, max %s (%llu samples)\n",
                msText(r.latency.quantile(0.5)).c_str(), msText(r.latency.quantile(0.99)).c_str(),
                msText(r.latency.max()).c_str(), static_cast<unsigned long long>(r.latency.total()));
    if (r.login.total() > 0)
        std::printf("  login (connect to answer) in the measured time: p50 %s, p99 %s, max %s\n",
                    msText(r.login.quantile(0.5)).c_str(), msText(r.login.quantile(0.99)).c_str(),
                    msText(r.login.max()).c_str());
    std::printf("  server: CPU %.0f %% of one core, RSS %s (peak %s); bytes sent %s (%s/s)\n", r.cpuShare * 100,
                mib(r.rss).c_str(), mib(r.peakRss).c_str(), mib(r.bytes).c_str(),
                mib(static_cast<std::uint64_t>(static_cast<double>(r.bytes) / r.seconds)).c_str());
    if (r.lists > 0)
        std::printf("  member lists received %llu (%s)\n", static_cast<unsigned long long>(r.lists),
                    mib(r.listBytes).c_str());
    // Loss is not reported in throughput mode; there the window, not a schedule, paces the sender.
    if (o.mode != "throughput")
        std::printf("  members there throughout %llu; messages they missed %llu; dropped by the server %llu\n",
                    static_cast<unsigned long long>(r.stableMembers), static_cast<unsigned long long>(r.lost),
                    static_cast<unsigned long long>(r.drops + static_cast<std::uint64_t>(r.closedByServer)));
    if (r.refusals > 0)
        std::printf("  refusals or errors: %llu\n", static_cast<unsigned long long>(r.refusals));
    if (!r.boundLines.empty()) {
        std::printf("  server log lines of a bound that tripped: %zu\n", r.boundLines.size());
        // Only the first five lines are printed; the count above covers them all.
        for (std::size_t i = 0; i < r.boundLines.size() && i < 5; ++i)
            std::printf("    %s\n", r.boundLines[i].c_str());
    }
}

// Members connect evenly over stormSeconds; after all have logged in (or 60 s have passed), it
// polls every 100 ms, for up to 60 s, until every member holds the expected list. It returns 0
// only if all logged in, all hold the list, none was dropped or closed, and no bound line
// appeared.
int stormMode(const Options &o)
{
    TempDir tmp;
    // Lower bounds than runLounge's, since there is no churn here.
    const std::vector<std::string> bounds{"--max-members", std::to_string(o.members + 16), "--connections-per-address",
                                          std::to_string(o.members * 2 + 64)};
    Server server = startLounge(o, tmp, bounds);
    const ProcSample before = server.pid ? sampleProcess(server.pid) : ProcSample{};
    Harness h(o, server.endpoint);
    // Clients keep the lists they receive, so hasList can compare each member's latest list.
    h.run.keepLists = true;
    std::vector<std::shared_ptr<LoungeMember>> members;
    const auto start = std::chrono::steady_clock::now();
    // 10 s over 2000 members gives a 5 ms gap; the loop below sleeps until start + gap * i, so a
    // slow pass doesn't shift the later connections.
    const auto gap = std::chrono::duration_cast<std::chrono::nanoseconds>(Seconds(o.stormSeconds / o.members));
    for (int i = 0; i < o.members; ++i) {
        sleepUntil(start + gap * i);
        members.push_back(std::make_shared<LoungeMember>(h.run, h.workerFor(static_cast<std::size_t>(i)), i));
        h.open(members.back());
    }
    // If not all log in within 60 s, the storm goes on, and the result fails through all.
    const bool all = h.waitLoggedIn(o.members, Seconds(60));
    const auto loggedIn = std::chrono::steady_clock::now();
    // The list every member should end with: all of them, in the order they
    // came, each with the status and name it sent.
    auto expected = std::make_shared<std::string>();
    {
        // std::map orders by client ID, so the expected list lists members in ID order, with '\r'
        // between entries and tabs between fields.
        std::map<int, LoungeMember *> byId;
        for (auto &m : members)
            byId[m->clientId()] = m.get();
        *expected = "MSMM";
        bool first = true;
        for (auto &[id, m] : byId) {
            if (!first)
                expected->push_back('\r');
            first = false;
            expected->append(std::to_string(m->serverId())).append("\t").append(std::to_string(id)).append("\t");
            expected->append(m->status()).append("\t").append(m->name()).append("\t").append(m->color());
        }
    }
    // Atomic because the lambda below adds to it from each worker thread.
    std::atomic<int> current{0};
    SteadyTime settled{};
    const auto ceiling = loggedIn + std::chrono::seconds(60);
    auto nextPing = start + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < ceiling) {
        if (std::chrono::steady_clock::now() >= nextPing) {
            nextPing += std::chrono::seconds(10);
            for (auto &m : members)
                asio::post(m->worker().io, [m] { m->sendKeepAlive(); });
        }
        current = 0;
        // Each worker counts only its own members, so hasList reads a member's list on the thread
        // that writes it.
        h.onEachWorker([&](Worker &w) {
            int n = 0;
            for (auto &m : members)
                if (&m->worker() == &w && m->hasList(*expected))
                    ++n;
            current += n;
        });
        if (current.load() == o.members) {
            settled = std::chrono::steady_clock::now();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const ProcSample after = server.pid ? sampleProcess(server.pid) : ProcSample{};
    h.stopWorkers();
    Result r;
    r.target = "quelvar-lounge";
    h.collect(r);
    // Both lastLoginNs and startNs are steady-clock nanoseconds, so their difference is the time
    // from the first connection to the last login.
    const std::uint64_t lastLogin = h.run.lastLoginNs.load();
    const std::uint64_t startNs = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count());
    std::printf("quelvar-lounge login storm: %d members connecting over %.1f s\n", o.members, o.stormSeconds);
    std::printf("  logged in: %d of %d, the last %.2f s after the first connection\n", h.run.loggedIn.load(), o.members,
                static_cast<double>(lastLogin - startNs) / 1e9);
    std::printf("  login (connect to MSOK): p50 %s, p99 %s, max %s\n", msText(r.login.quantile(0.5)).c_str(),
                msText(r.login.quantile(0.99)).c_str(), msText(r.login.max()).c_str());
    std::printf("  members whose last list is the full, current one: %d of %d", current.load(), o.members);
    if (settled != SteadyTime{})
        std::printf(" (%.2f s after the last login)\n", Seconds(settled - loggedIn).count());
    else
        std::printf(" (still not all after 60 s)\n");
    std::printf("  member lists received %llu (%s, %.1f per member); bytes received in all %s\n",
                static_cast<unsigned long long>(r.lists), mib(r.listBytes).c_str(),
                static_cast<double>(r.lists) / o.members, mib(r.bytes).c_str());
    std::printf("  server: CPU %.1f s in all, RSS %s (peak %s)\n", after.cpuSeconds - before.cpuSeconds,
                mib(after.rssBytes).c_str(), mib(after.peakRssBytes).c_str());
    std::printf("  members dropped (MSLO not asked for, or closed by the server): %llu\n",
                static_cast<unsigned long long>(r.drops + static_cast<std::uint64_t>(r.closedByServer)));
    std::vector<std::string> lines;
    if (server.child) {
        server.child->stop();
        lines = boundLines(server.log);
        std::printf("  server log lines of a bound that tripped: %zu\n", lines.size());
        for (std::size_t i = 0; i < lines.size() && i < 5; ++i)
            std::printf("    %s\n", lines[i].c_str());
    }
    // Every condition must hold; a single bound line in the log fails the goal.
    const bool ok = all && current.load() == o.members && r.drops == 0 && r.closedByServer == 0 && lines.empty();
    std::printf("goal: every member ends with the full, current list and none passes its bound: %s\n",
                ok ? "held" : "FAILED");
    return ok ? 0 : 1;
}

// An 8-byte length in host byte order, then the bytes; getString in this same program reads it
// back in the same order.
void putString(std::string &out, const std::string &s)
{
    const std::uint64_t n = s.size();
    out.append(reinterpret_cast<const char *>(&n), sizeof n).append(s);
}

// Throws if fewer bytes remain than the length, or than the length prefix itself, and consumes
// what it reads from in.
std::string getString(std::string_view &in)
{
    std::uint64_t n = 0;
    if (in.size() < sizeof n)
        throw std::runtime_error("a run's result came back cut short");
    std::memcpy(&n, in.data(), sizeof n);
    in.remove_prefix(sizeof n);
    if (in.size() < n)
        throw std::runtime_error("a run's result came back cut short");
    std::string s(in.substr(0, n));
    in.remove_prefix(n);
    return s;
}

// Runs f in a child process, so that each run of a series starts from the
// same state of this program: a fresh heap and nothing of the run before.
// In one process, runs after the first measured 2.4 to 2.6 times the first's
// latency with nothing else changed. Only call it with no other thread of
// this program running.
Result runApart(const std::function<Result()> &f)
{
    // Flushes before fork, so text still buffered in stdout isn't written by both processes.
    std::fflush(stdout);
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    // The child runs f and writes, in order, the raw Figures bytes, three strings, the count of
    // bound lines as decimal text, and the lines. _exit skips static destructors and atexit
    // handlers, which is why stdout is flushed by hand first.
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        int rc = 0;
        try {
            const Result r = f();
            out.append(reinterpret_cast<const char *>(static_cast<const Figures *>(&r)), sizeof(Figures));
            // The parent reads these back in the same order: target, hostile, then hostileSummary.
            for (const std::string *s : {&r.target, &r.hostile, &r.hostileSummary})
                putString(out, *s);
            putString(out, std::to_string(r.boundLines.size()));
            for (const auto &line : r.boundLines)
                putString(out, line);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "qvl-lounge-load: %s\n", e.what());
            // After an exception nothing is written, and exit code 2 makes the parent throw "a run
            // failed".
            rc = 2;
        }
        std::fflush(stdout);
        // write may take only part of the buffer, so the loop resumes at the offset; it stops on
        // an error.
        for (std::size_t at = 0; at < out.size();) {
            const ssize_t n = ::write(fds[1], out.data() + at, out.size() - at);
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
        ::_exit(rc);
    }
    ::close(fds[1]);
    // The parent has closed its write end, so read returns 0 once the child's end closes, which
    // ends the loop.
    std::string bytes;
    char buf[64 * 1024];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        // A read interrupted by a signal is retried; any other error ends the loop with what was
        // read so far.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal, a nonzero exit, or fewer bytes than Figures all count as a failed run.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.size() < sizeof(Figures))
        throw std::runtime_error("a run failed");
    Result r;
    // The Figures part of r is filled straight from the bytes, as the child wrote them from the
    // same type.
    std::memcpy(static_cast<Figures *>(&r), bytes.data(), sizeof(Figures));
    std::string_view in(bytes);
    in.remove_prefix(sizeof(Figures));
    r.target = getString(in);
    r.hostile = getString(in);
    r.hostileSummary = getString(in);
    const std::size_t lines = std::stoul(getString(in));
    for (std::size_t i = 0; i < lines; ++i)
        r.boundLines.push_back(getString(in));
    return r;
}

// The latency mix once quiet, then once beside each hostile kind, each
// with a fresh server: the honest members' latency against the quiet run's.
int hostileMode(const Options &o)
{
    // With no --hostile given, every kind runs, followed by "none", a second quiet run that
    // measures the noise between runs.
    std::vector<std::string> kinds = o.hostile;
    if (kinds.empty()) {
        kinds = hostileKinds();
        kinds.emplace_back("none");
    }
    std::printf("hostile clients connect from %s; the honest members from 127.0.0.1\n", kHostileAddress);
    if (o.hostilePauseMs > 0)
        std::printf("a hostile member closed by the server logs in again after %d ms\n", o.hostilePauseMs);
    std::printf("--- quiet: the members alone\n");
    // The quiet run is always first, so results.front() is the baseline every ratio uses.
    std::vector<Result> results{runApart([&] { return runLounge(o, false); })};
    print(results.back(), o);
    // At least 1 ns, so ratio never divides by zero.
    const std::uint64_t quietP99 = std::max<std::uint64_t>(1, results.front().latency.quantile(0.99));
    auto ratio = [&](const Result &r) {
        return static_cast<double>(r.latency.quantile(0.99)) / static_cast<double>(quietP99);
    };
    // A quiet p99 of 4 ms and a hostile p99 of 7 ms give 1.75, which holds if nothing was missed;
    // 9 ms gives 2.25, which fails.
    auto held = [&](const Result &r) { return ratio(r) <= 2.0 && r.lost == 0; };
    // "none" is the quiet mix again: no goal, its ratio is the noise.
    auto control = [](const Result &r) { return r.hostile.empty() || r.hostile == "none"; };
    for (const auto &kind : kinds) {
        std::printf("--- hostile %s: %s\n", kind.c_str(), hostileDescription(kind).c_str());
        results.push_back(runApart([&] { return runLounge(o, false, kind); }));
        const Result &r = results.back();
        print(r, o);
        std::printf("  hostile side: %s\n", r.hostileSummary.c_str());
        // foreign divided by members and seconds: 40000 over 2000 members in 20 s gives 1.0/s.
        if (r.foreign > 0 && r.stableMembers > 0)
            std::printf("  its data messages relayed to each honest member: %.1f/s\n",
                        static_cast<double>(r.foreign) / static_cast<double>(o.members) / r.seconds);
        if (control(r))
            std::printf("run-to-run noise: p99 %.2f x the first quiet run's\n", ratio(r));
        else
            std::printf("goal: p99 within 2x of the quiet run (%.2f x): %s; no message missed: %s\n", ratio(r),
                        ratio(r) <= 2.0 ? "held" : "FAILED", r.lost == 0 ? "held" : "FAILED");
    }
    std::printf("\nload average after: %s\n", loadAverage().c_str());
    std::printf("%-11s %9s %9s %9s %8s %7s %6s %10s %7s  %s\n", "kind", "p50", "p99", "max", "x quiet", "missed", "CPU",
                "peak RSS", "bounds", "goal");
    bool ok = true;
    for (const Result &r : results) {
        const bool quiet = control(r);
        // Control runs print a ratio but never fail the mode.
        ok = ok && (quiet || held(r));
        std::printf("%-11s %9s %9s %9s %8.2f %7llu %5.0f%% %10s %7zu  %s\n",
                    r.hostile.empty()     ? "quiet"
                    : r.hostile == "none" ? "quiet again"
                                          : r.hostile.c_str(),
                    msText(r.latency.quantile(0.5)).c_str(), msText(r.latency.quantile(0.99)).c_str(),
                    msText(r.latency.max()).c_str(), ratio(r), static_cast<unsigned long long>(r.lost),
                    r.cpuShare * 100, mib(r.peakRss).c_str(), r.boundLines.size(),
                    quiet     ? ""
                    : held(r) ? "held"
                              : "FAILED");
    }
    return ok ? 0 : 1;
}

} // namespace
} // namespace qvl::load

int main(int argc, char **argv)
{
    using namespace qvl::load;
    Options o;
    CLI::App app{"qvl-lounge-load: quelvar-lounge under load, side by side with Redis"};
    app.add_option("--mode", o.mode,
                   "latency: a set relay rate; throughput: as fast as delivered; storm: logins; hostile: the latency "
                   "mix quiet and beside each hostile client (lounge only)")
        ->check(CLI::IsMember({"latency", "throughput", "storm", "hostile"}));
    app.add_option("--target", o.target, "lounge, redis or both")->check(CLI::IsMember({"lounge", "redis", "both"}));
    app.add_option("--members", o.members, "Simulated members (subscribers)")->check(CLI::Range(2, 100000));
    app.add_option("--rate", o.rate, "Data messages a second to all (latency mode)")->check(CLI::Range(0.1, 1e7));
    app.add_option("--seconds", o.seconds, "Measured time")->check(CLI::Range(0.5, 3600.0));
    app.add_option("--warmup", o.warmup, "Time driven before measuring")->check(CLI::Range(0.0, 600.0));
    app.add_option("--window", o.window, "Messages not yet delivered to every member (throughput mode)")
        ->check(CLI::Range(1, 30000));
    app.add_option("--senders", o.senders, "Lounge members that send in throughput mode")->check(CLI::Range(1, 100000));
    app.add_option("--storm-seconds", o.stormSeconds, "The login storm's length")->check(CLI::Range(0.0, 600.0));
    app.add_option("--payload", o.payload, "Bytes of each data message")->check(CLI::Range(32, 60000));
    app.add_option("--threads", o.threads, "Client threads")->check(CLI::Range(1, 64));
    app.add_option("--cpu", o.core, "The core the server runs on (-1: the last one)");
    app.add_option("--match-share", o.matchShare, "Share of data messages that are moves")->check(CLI::Range(0.0, 1.0));
    app.add_option("--move-seconds", o.moveSeconds, "Seconds between moves of one match");
    app.add_option("--status-per-second", o.statusPerSecond, "Status changes a second (lounge)");
    app.add_option("--churn-per-second", o.churnPerSecond, "Members leaving and joining a second (lounge)");
    app.add_option("--lounge", o.lounge, "The quelvar-lounge program");
    app.add_option("--redis-server", o.redis, "The redis-server program");
    app.add_option("--attach", o.attachPort, "Drive a lounge already running on this loopback port");
    app.add_option("--attach-pid", o.attachPid, "Its process ID, for CPU and RSS");
    app.add_option("--lounge-arg", o.loungeArgs, "An argument more for quelvar-lounge (repeat)")
        ->allow_extra_args(false);
    std::vector<std::string> kinds = hostileKinds();
    kinds.emplace_back("none");
    app.add_option("--hostile", o.hostile,
                   "Hostile kinds of the hostile mode, comma-separated: dribble, connect, huge, flood, noread, idle, "
                   "malformed, none (the quiet mix again); default all")
        ->delimiter(',')
        ->check(CLI::IsMember(kinds));
    app.add_option("--hostile-pause", o.hostilePauseMs,
                   "Milliseconds a hostile member closed by the server waits before logging in again (default 0)")
        ->check(CLI::Range(0, 600000));
    CLI11_PARSE(app, argc, argv);

    // -1 means the last core, as hardware_concurrency minus one.
    if (o.core < 0)
        o.core = static_cast<int>(std::thread::hardware_concurrency()) - 1;
    const std::uint64_t files = raiseOpenFileLimit();
    // Warns below twice the member count plus 64: for 2000 members that is 4064.
    if (files < static_cast<std::uint64_t>(o.members) * 2 + 64)
        std::fprintf(stderr, "warning: open-file limit %llu is low for %d members\n",
                     static_cast<unsigned long long>(files), o.members);
    avoidCore(o.core);
    // Ignoring SIGPIPE turns a write to a socket the peer has closed into an error on that write,
    // instead of a signal that ends the process.
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("machine: %u cores, %s; load average %s; servers on core %d, %d client threads\n",
                std::thread::hardware_concurrency(), cpuModel().c_str(), loadAverage().c_str(), o.core, o.threads);
    try {
        if (o.mode == "storm")
            return stormMode(o);
        if (o.mode == "hostile")
            return hostileMode(o);
        const bool throughput = o.mode == "throughput";
        std::vector<Result> results;
        // The lounge runs unless the target is redis only; Redis runs unless the target is lounge
        // only or a lounge was attached.
        if (o.target != "redis") {
            results.push_back(runLounge(o, throughput));
            print(results.back(), o);
        }
        if (o.target != "lounge" && o.attachPort == 0) {
            results.push_back(runRedis(o, throughput));
            print(results.back(), o);
        }
        std::printf("load average after: %s\n", loadAverage().c_str());
        int rc = 0;
        const Result &first = results.front();
        // The absolute goals apply only when the lounge ran first and the mode is not throughput.
        if (first.target == "quelvar-lounge" && !throughput) {
            // 50 ms in nanoseconds, the histogram's unit.
            const bool p99 = first.latency.quantile(0.99) <= 50'000'000;
            // 150 MiB in bytes.
            const bool rss = first.peakRss <= 150ull * 1024 * 1024;
            const bool none = first.lost == 0;
            std::printf("goal: p99 <= 50 ms: %s; peak RSS <= 150 MB: %s; no message missed: %s\n",
                        p99 ? "held" : "FAILED", rss ? "held" : "FAILED", none ? "held" : "FAILED");
            rc = p99 && rss && none ? 0 : 1;
        }
        if (results.size() == 2) {
            // Lounge over Redis: 90000 deliveries/s against 100000 gives 0.90, which meets the 0.8
            // goal in throughput mode.
            const double rate = results[0].deliveriesPerSecond() / results[1].deliveriesPerSecond();
            const double p99 = static_cast<double>(results[0].latency.quantile(0.99)) /
                               static_cast<double>(std::max<std::uint64_t>(1, results[1].latency.quantile(0.99)));
            std::printf("lounge / redis: deliveries a second %.2f x, p99 latency %.2f x\n", rate, p99);
            if (throughput) {
                std::printf("goal: fan-out throughput >= 0.8 x Redis's: %s\n", rate >= 0.8 ? "held" : "FAILED");
                // In throughput mode this is the only goal, so rc comes from it alone.
                rc = rate >= 0.8 ? 0 : 1;
            }
        }
        return rc;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qvl-lounge-load: %s\n", e.what());
        return 2;
    }
}
