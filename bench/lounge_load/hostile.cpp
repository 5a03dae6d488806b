/*
 * Runs one kind of misbehaving client against the server on its own thread, alongside the measured
 * members, and describes what happened in summary(). Each kind overrides loop(), which checks
 * stopping() and returns once stop() has set stop_; stop() then joins the thread. Sockets come
 * from connectFrom, which binds to kHostileAddress and sets one-second send and receive timeouts.
 * logIn sends a login line and marks the client ID from MSOK in run_.leftByUs, so the honest
 * members do not count its leaving as a drop. makeHostile builds a kind by name and sets the pause
 * used before logging in again.
 */
#include "hostile.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>

namespace qvl::load {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::string_view kTerminator = "\n\n";
constexpr const char *kColor = "255000000";

// Closing resets fd to -1, so a second call, such as Slots' destructor after closed(), does
// nothing.
void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// EINTR is grouped with EAGAIN as "try again later" rather than a broken connection.
bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

// Writes what the socket takes now of pending; false when the connection
// is broken.
bool writeSome(int fd, std::string &pending, std::uint64_t &written)
{
    while (!pending.empty()) {
        // After a partial send only the bytes taken are erased, so pending keeps the rest for the
        // next call. A full socket returns true with bytes still pending.
        const ssize_t n = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0)
            return wouldBlock();
        written += static_cast<std::uint64_t>(n);
        pending.erase(0, static_cast<std::size_t>(n));
    }
    return true;
}

// Reads and drops what has come; false at the end of the connection.
bool readAway(int fd)
{
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0)
            continue;
        // A return of 0 is the peer's close and gives false. An empty socket gives true.
        return n < 0 && wouldBlock();
    }
}

std::string perSecond(std::uint64_t n, Clock::duration d)
{
    char s[32];
    const double secs = std::chrono::duration<double>(d).count();
    // The rate is rounded to a whole number. A zero duration gives 0/s instead of dividing by
    // zero.
    std::snprintf(s, sizeof s, "%.0f/s", secs > 0 ? static_cast<double>(n) / secs : 0.0);
    return s;
}

// Connections that are opened again when the server closes them; one that
// lived less than a second waits a second first, so that a refusal does not
// turn the kind into a connection storm it was not meant to be.
class Slots {
public:
    // Every fd starts at -1 and every reopen_ time at the clock's epoch, so the first fill opens
    // all the slots.
    explicit Slots(std::size_t n) : fds_(n, -1), opened_(n), reopen_(n), polls_(n) {}
    ~Slots()
    {
        for (auto &fd : fds_)
            closeFd(fd);
    }
    template <class Open>
    void fill(Open open)
    {
        const auto now = Clock::now();
        for (std::size_t i = 0; i < fds_.size(); ++i) {
            // Skips slots that are open and slots still inside their reopen wait.
            if (fds_[i] >= 0 || reopen_[i] > now)
                continue;
            fds_[i] = open(i);
            opened_[i] = now;
            // A failed open waits a second before the next try.
            if (fds_[i] >= 0)
                ++opens;
            else
                reopen_[i] = now + 1s;
        }
    }
    // Waits up to `wait` for the server to close some; POLLIN means the end
    // here (the server sends them nothing before a login).
    void watch(std::chrono::milliseconds wait)
    {
        for (std::size_t i = 0; i < fds_.size(); ++i)
            polls_[i] = pollfd{fds_[i], POLLIN, 0};
        // Slots with fd -1 are ignored by poll. A timeout or a poll error returns with nothing
        // done.
        if (::poll(polls_.data(), polls_.size(), static_cast<int>(wait.count())) <= 0)
            return;
        for (std::size_t i = 0; i < fds_.size(); ++i)
            if (fds_[i] >= 0 && polls_[i].revents != 0 && !readAway(fds_[i]))
                closed(i);
    }
    void closed(std::size_t i)
    {
        closeFd(fds_[i]);
        ++closes;
        const auto now = Clock::now();
        // A connection that lived under a second, such as one the server closed at once, waits a
        // second. One that lived longer reopens on the next fill.
        reopen_[i] = now - opened_[i] < 1s ? now + 1s : now;
    }
    int fd(std::size_t i) const { return fds_[i]; }
    std::size_t size() const { return fds_.size(); }
    std::uint64_t opens = 0;
    std::uint64_t closes = 0;

private:
    std::vector<int> fds_;
    std::vector<Clock::time_point> opened_;
    std::vector<Clock::time_point> reopen_;
    std::vector<pollfd> polls_;
};

// Login lines that never end, one byte a second on each connection.
class Dribble final : public Hostile {
public:
    using Hostile::Hostile;
    std::string summary() const override
    {
        return std::to_string(kConnections) + " at a time: " + std::to_string(opens_) + " opened, " +
               std::to_string(closes_) + " closed by the server, " + std::to_string(bytes_) + " bytes sent";
    }

private:
    static constexpr std::size_t kConnections = 50;
    void loop() override
    {
        const std::string full = loginLine("dribble", "Rdribble", kColor);
        // The login line without its terminator, so the server never sees it end.
        const std::string_view line(full.data(), full.size() - kTerminator.size());
        Slots slots(kConnections);
        // at[i] is the index of the next byte to send and is reset whenever its slot reopens.
        std::vector<std::size_t> at(kConnections, 0);
        auto nextByte = Clock::now();
        while (!stopping()) {
            slots.fill([&](std::size_t i) {
                at[i] = 0;
                return connectFrom();
            });
            if (Clock::now() >= nextByte) {
                // nextByte moves by whole seconds, so each connection gets one byte a second even
                // though watch wakes every 100 ms.
                nextByte += 1s;
                for (std::size_t i = 0; i < kConnections; ++i) {
                    if (slots.fd(i) < 0)
                        continue;
                    // The modulo wraps around the line, so a connection that lives longer than the
                    // line has bytes starts the line again.
                    const char byte = line[at[i]++ % line.size()];
                    // On a full socket the byte for this second is skipped. Any other failure
                    // closes the slot.
                    if (::send(slots.fd(i), &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
                        ++bytes_;
                    else if (!wouldBlock())
                        slots.closed(i);
                }
            }
            slots.watch(100ms);
        }
        // The counts are copied out of the local Slots once the loop ends.
        opens_ = slots.opens;
        closes_ = slots.closes;
    }
    std::uint64_t opens_ = 0, closes_ = 0, bytes_ = 0;
};

// A thousand connections a second, each closed as soon as it is made.
class ConnectStorm final : public Hostile {
public:
    using Hostile::Hostile;
    std::string summary() const override
    {
        return std::to_string(made_) + " connections made and closed (" + perSecond(made_, elapsed_) + "), " +
               std::to_string(failed_) + " failed";
    }

private:
    void loop() override
    {
        const auto start = Clock::now();
        auto next = start;
        while (!stopping()) {
            // A failed connect leaves fd at -1, so closeFd then does nothing.
            int fd = connectFrom();
            if (fd >= 0)
                ++made_;
            else
                ++failed_;
            closeFd(fd);
            // A fixed 1 ms schedule gives a thousand connections a second.
            next += 1ms;
            const auto now = Clock::now();
            if (next < now - 100ms)
                next = now; // fell behind (connects that waited): no catching up in a burst
            std::this_thread::sleep_until(next);
        }
        // elapsed_ is the span the rate in summary() is based on.
        elapsed_ = Clock::now() - start;
    }
    std::uint64_t made_ = 0, failed_ = 0;
    Clock::duration elapsed_{};
};

// A member that sends 100 MB of one message without its end; logs in again
// when the server has closed it.
class Huge final : public Hostile {
public:
    using Hostile::Hostile;
    std::string summary() const override
    {
        char s[256];
        std::snprintf(s, sizeof s,
                      "%llu logins (%s); %llu cut by the server, after %.1f MB at most (the rest in the system's "
                      "buffers), %llu took all 100 MB, %llu waits of 1 s on a full socket",
                      static_cast<unsigned long long>(logins_), perSecond(logins_, elapsed_).c_str(),
                      static_cast<unsigned long long>(cut_), static_cast<double>(mostSent_) / 1e6,
                      static_cast<unsigned long long>(whole_), static_cast<unsigned long long>(stalls_));
        return s;
    }

private:
    static constexpr std::size_t kHundredMegabytes = 100u * 1024u * 1024u;
    void loop() override
    {
        const auto start = Clock::now();
        const std::string chunk(64 * 1024, 'x');
        while (!stopping()) {
            // After a failed login it waits 100 ms and tries again.
            int fd = logIn("huge");
            if (fd < 0) {
                std::this_thread::sleep_for(100ms);
                continue;
            }
            ++logins_;
            // A fixed prefix is sent first, then 64 KiB chunks of 'x' over and over, with no
            // terminator ever.
            std::string_view pending = "MCDDffffCTR";
            std::size_t sent = 0;
            bool cut = false;
            while (sent < kHundredMegabytes && !stopping()) {
                // A blocking send, bounded by the one-second SO_SNDTIMEO from connectFrom. A send
                // that times out returns EAGAIN and counts as a stall; EINTR is retried without
                // counting.
                const ssize_t n = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
                if (n > 0) {
                    sent += static_cast<std::size_t>(n);
                    pending.remove_prefix(static_cast<std::size_t>(n));
                    if (pending.empty())
                        pending = chunk;
                } else if (n < 0 && wouldBlock()) {
                    stalls_ += errno != EINTR;
                } else {
                    // Any other failure means the server has cut the connection.
                    cut = true;
                    break;
                }
            }
            cut_ += cut;
            // whole_ counts logins that reached all 100 MiB. mostSent_ keeps the largest amount
            // sent, which summary() prints in MB.
            whole_ += sent >= kHundredMegabytes;
            mostSent_ = std::max<std::uint64_t>(mostSent_, sent);
            closeFd(fd);
            pauseBeforeAgain();
        }
        elapsed_ = Clock::now() - start;
    }
    std::uint64_t logins_ = 0, cut_ = 0, whole_ = 0, stalls_ = 0, mostSent_ = 0;
    Clock::duration elapsed_{};
};

// A member offering ten thousand data messages a second, of the form the
// honest members send but without their trailer, so that no honest member
// counts them as its own.
class Flood final : public Hostile {
public:
    using Hostile::Hostile;
    std::string summary() const override
    {
        // Messages the socket took are the bytes written divided by one message's length.
        const std::uint64_t taken = message_.empty() ? 0 : written_ / message_.size();
        return "offered " + std::to_string(offered_) + " (" + perSecond(offered_, elapsed_) + "), the socket took " +
               std::to_string(taken) + " (" + perSecond(taken, elapsed_) + "); " + std::to_string(logins_) +
               " logins, " + std::to_string(closes_) + " closed by the server";
    }

private:
    static constexpr int kPerSecond = 10'000;
    static constexpr std::size_t kPendingBound = 64 * 1024; // past it the socket takes no more
    void loop() override
    {
        std::string data = "CHT\x02"
                           "flood\x02"
                           "hello everyone\x02";
        data.append(64 - data.size(), 'f'); // the honest members' size
        // The message's last STX is followed by 'f' padding rather than '@', so arrived counts it
        // as foreign.
        message_ = "MCDDffff" + data + std::string(kTerminator);
        const auto start = Clock::now();
        // With 10,000 a second, the period is 100 microseconds.
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / kPerSecond;
        int fd = -1;
        std::string pending;
        auto next = start;
        while (!stopping()) {
            if (fd < 0) {
                fd = logIn("flood");
                if (fd < 0) {
                    std::this_thread::sleep_for(100ms);
                    continue;
                }
                ++logins_;
                pending.clear();
                // The schedule restarts at each login, so time spent logged out is not made up in
                // a burst.
                next = Clock::now();
            }
            const auto now = Clock::now();
            // Each elapsed period is one offered message. Once pending reaches kPendingBound,
            // offers are still counted but not queued, so offered_ can run ahead of what the
            // socket took.
            for (; next <= now; next += period) {
                ++offered_;
                if (pending.size() < kPendingBound)
                    pending += message_;
            }
            // The server's sends are read and dropped. A broken write or the end of the stream
            // closes the socket, and the next login comes after the pause.
            if (!writeSome(fd, pending, written_) || !readAway(fd)) {
                closeFd(fd);
                ++closes_;
                pauseBeforeAgain();
                continue;
            }
            std::this_thread::sleep_for(1ms);
        }
        closeFd(fd);
        elapsed_ = Clock::now() - start;
    }
    std::string message_;
    std::uint64_t offered_ = 0, written_ = 0, logins_ = 0, closes_ = 0;
    Clock::duration elapsed_{};
};

// Members that never read what the lounge sends them; they keep sending
// their keep-alives, and log in again when the server drops them.
class NoRead final : public Hostile {
public:
    using Hostile::Hostile;
    std::string summary() const override
    {
        return std::to_string(kMembers) + " at a time: " + std::to_string(logins_) + " logins, " +
               std::to_string(closes_) + " dropped by the server";
    }

private:
    static constexpr std::size_t kMembers = 4;
    void loop() override
    {
        std::vector<int> fds(kMembers, -1);
        std::vector<pollfd> polls(kMembers);
        auto nextPing = Clock::now() + 10s;
        while (!stopping()) {
            for (std::size_t i = 0; i < kMembers; ++i) {
                if (fds[i] >= 0)
                    continue;
                // A small receive buffer: what it does not read stays in
                // the server's queue, not in the system's buffers.
                fds[i] = logIn("noread" + std::to_string(i), 4096);
                // logins_ counts only successful logins.
                logins_ += fds[i] >= 0;
            }
            // Keep-alives go out every 10 seconds, the first one 10 seconds after the loop starts.
            const bool ping = Clock::now() >= nextPing;
            if (ping)
                nextPing += 10s;
            for (std::size_t i = 0; i < kMembers; ++i) {
                // A keep-alive that meets a full socket is skipped. Any other send error closes
                // that member.
                if (fds[i] >= 0 && ping && ::send(fds[i], "P\n\n", 3, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                    !wouldBlock()) {
                    closeFd(fds[i]);
                    ++closes_;
                }
                // Members with fd -1 are ignored by poll. Asking only for POLLRDHUP detects the
                // server's close without waking on data that is never read.
                polls[i] = pollfd{fds[i], POLLRDHUP, 0};
            }
            // The 100 ms poll paces the loop.
            if (::poll(polls.data(), polls.size(), 100) > 0)
                for (std::size_t i = 0; i < kMembers; ++i)
                    if (fds[i] >= 0 && (polls[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
                        closeFd(fds[i]);
                        ++closes_;
                    }
        }
        for (auto &fd : fds)
            closeFd(fd);
    }
    std::uint64_t logins_ = 0, closes_ = 0;
};

// Connections that never log in, opened again when the server closes them.
class Idle final : public Hostile {
public:
    using Hostile::Hostile;
    std::string summary() const override
    {
        return std::to_string(kConnections) + " at a time: " + std::to_string(opens_) + " opened, " +
               std::to_string(closes_) + " closed by the server";
    }

private:
    static constexpr std::size_t kConnections = 1000;
    void loop() override
    {
        Slots slots(kConnections);
        while (!stopping()) {
            // Once stopping, fill opens nothing more, because every open returns -1.
            slots.fill([&](std::size_t) { return stopping() ? -1 : connectFrom(); });
            slots.watch(100ms);
        }
        opens_ = slots.opens;
        closes_ = slots.closes;
    }
    std::uint64_t opens_ = 0, closes_ = 0;
};

// Each field is followed by SOH: soh({"12", "1"}) is "12", SOH, "1", SOH.
std::string soh(std::initializer_list<std::string_view> fields)
{
    std::string s;
    for (auto f : fields)
        s.append(f).push_back('\x01');
    return s;
}

// STX goes between fields only, none at either end: stx({"a", "b"}) is "a", STX, "b".
std::string stx(std::initializer_list<std::string_view> fields)
{
    std::string s;
    for (auto f : fields) {
        if (!s.empty())
            s.push_back('\x02');
        s.append(f);
    }
    return s;
}

// Status records and names the server must refuse: control characters,
// fields too long, too few or too many fields.
std::vector<std::string> malformedMessages()
{
    const std::string longName(65, 'n');
    const std::string longNumber(60'000, '9');
    const std::string nine = "000000000";
    // Each entry breaks one field, or the number of fields, of an MCPR status record or an MCRN
    // rename. A bare MCPR or MCRN carries no fields at all.
    std::vector<std::string> m = {
        "MCPR" + soh({"12", "1"}),
        "MCPR" + soh({"1", "1", "", "", "0", "300", "1", "9"}),
        "MCPR" + soh({"1", "1", "", "", "0", "3x0", "1"}),
        "MCPR" + soh({"1", "1", "Ev\ril", "", "0", "300", "1"}),
        "MCPR" + soh({"1", "1", longName, "", "0", "300", "1"}),
        "MCPR" + soh({"1", "1", "", "", "2", "300", "1"}),
        "MCPR" + soh({longNumber, "1", "", "", "0", "300", "1"}),
        "MCPR" + soh({"1", "1", "", "1\bx", "0", "300", "1"}),
        "MCPR",
        "MCRN" + stx({longName, nine}),
        "MCRN" + stx({"Ev\x7fil", nine}),
        "MCRN" + stx({"Ev\xc2\x85il", nine}),
        "MCRN" + stx({"Ev\xff\xfeil", nine}),
        "MCRN" + stx({"Ev\x01il", nine}),
        "MCRN" + stx({"Evil", std::string(17, '0')}),
        "MCRN" + stx({"a", "b", "c"}),
        "MCRN" + stx({"a", "b", "c", "d", "e"}),
        "MCRN",
    };
    // The terminator is added to each entry so the server sees complete messages.
    for (auto &s : m)
        s.append(kTerminator);
    return m;
}

// A member sending malformed status records and names, fifty a second.
class Malformed final : public Hostile {
public:
    using Hostile::Hostile;
    std::string summary() const override
    {
        return std::to_string(sent_) + " malformed records and names (" + perSecond(sent_, elapsed_) + "), " +
               std::to_string(logins_) + " logins, " + std::to_string(closes_) + " closed by the server";
    }

private:
    void loop() override
    {
        const std::vector<std::string> table = malformedMessages();
        const auto start = Clock::now();
        int fd = -1;
        std::string pending;
        std::uint64_t written = 0;
        auto next = start;
        while (!stopping()) {
            if (fd < 0) {
                fd = logIn("malformed");
                if (fd < 0) {
                    std::this_thread::sleep_for(100ms);
                    continue;
                }
                ++logins_;
                pending.clear();
                next = Clock::now();
            }
            // The next table entry is queued every 20 ms, which is fifty a second, cycling through
            // the table.
            for (const auto now = Clock::now(); next <= now; next += 20ms)
                pending += table[sent_++ % table.size()];
            if (!writeSome(fd, pending, written) || !readAway(fd)) {
                closeFd(fd);
                ++closes_;
                pauseBeforeAgain();
                continue;
            }
            // Sleeps until the next entry is due, but at most 5 ms, so the socket is written and
            // drained at least that often.
            std::this_thread::sleep_until(std::min(next, Clock::now() + 5ms));
        }
        closeFd(fd);
        elapsed_ = Clock::now() - start;
    }
    std::uint64_t sent_ = 0, logins_ = 0, closes_ = 0;
    Clock::duration elapsed_{};
};

// Nothing beside the members: the quiet run again, which shows how far the
// figures move from run to run by themselves.
class None final : public Hostile {
public:
    using Hostile::Hostile;
    std::string summary() const override { return "nothing"; }

private:
    // The loop returns at once, so the thread starts and ends with nothing sent.
    void loop() override {}
};
std::unique_ptr<Hostile> makeKind(std::string_view kind, Run &run, const tcp::endpoint &server)
{
    if (kind == "none")
        return std::unique_ptr<Hostile>(new None(run, server));
    if (kind == "dribble")
        return std::unique_ptr<Hostile>(new Dribble(run, server));
    if (kind == "connect")
        return std::unique_ptr<Hostile>(new ConnectStorm(run, server));
    if (kind == "huge")
        return std::unique_ptr<Hostile>(new Huge(run, server));
    if (kind == "flood")
        return std::unique_ptr<Hostile>(new Flood(run, server));
    if (kind == "noread")
        return std::unique_ptr<Hostile>(new NoRead(run, server));
    if (kind == "idle")
        return std::unique_ptr<Hostile>(new Idle(run, server));
    if (kind == "malformed")
        return std::unique_ptr<Hostile>(new Malformed(run, server));
    // Any name not matched above throws.
    throw std::invalid_argument("no hostile kind " + std::string(kind));
}

} // namespace

Hostile::~Hostile() { stop(); }

void Hostile::pauseBeforeAgain() const
{
    // Sleeps in steps of at most 100 ms, so a stop is noticed within that time even during a long
    // pause.
    const auto end = Clock::now() + reconnectPause_;
    while (!stopping() && Clock::now() < end)
        std::this_thread::sleep_for(std::min<Clock::duration>(end - Clock::now(), 100ms));
}

void Hostile::start()
{
    thread_ = std::thread([this] { loop(); });
}

void Hostile::stop()
{
    // stop_ is set before the join so that loop's stopping() checks can end it. The join is
    // skipped for a thread that was never started or is already joined.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

int Hostile::connectFrom(int receiveBuffer) const
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The port is picked at connect, where a loopback port still in
    // TIME_WAIT may be taken again: a thousand connections a second would
    // run out of ports otherwise.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
    // One-second timeouts bound blocking sends and receives, such as Huge's sends.
    const timeval second{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
    // The receive buffer is set before connect, while it can still shape the window the connection
    // offers.
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // Binding to kHostileAddress fixes the source address of every hostile connection.
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, kHostileAddress, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server_.port());
    // to_v4 throws for an address that is not IPv4, so the server endpoint must be IPv4.
    to.sin_addr.s_addr = htonl(server_.address().to_v4().to_uint());
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
        ::close(fd);
        // Any failure closes the socket and returns -1.
        return -1;
    }
    return fd;
}

int Hostile::logIn(std::string_view name, int receiveBuffer) const
{
    int fd = connectFrom(receiveBuffer);
    if (fd < 0)
        return -1;
    std::string line = loginLine(name, "Rhostile", kColor);
    std::uint64_t written = 0;
    // Gives up after ten seconds without an MSOK.
    const auto end = Clock::now() + 10s;
    std::string in;
    char buf[4096];
    while (!stopping() && Clock::now() < end) {
        // writeSome sends only what is still pending, so a slow socket finishes the line over
        // several rounds.
        if (!writeSome(fd, line, written))
            break;
        pollfd p{fd, POLLIN, 0};
        // Waits 100 ms at a time so stopping() is checked in between.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && !wouldBlock()))
            break;
        if (n > 0)
            in.append(buf, static_cast<std::size_t>(n));
        const std::size_t e = in.find(kTerminator);
        if (e == std::string::npos)
            continue;
        // Only the first complete message is examined: it must begin with "MSOK", and the client
        // ID comes from the payload after those four characters.
        const int id = in.rfind("MSOK", 0) == 0 ? clientIdOfMSOK(std::string_view(in).substr(4, e - 4)) : 0;
        // No ID, or an ID past the table, is a failed login.
        if (id <= 0 || static_cast<std::size_t>(id) >= Run::kMaxClientIds)
            break;
        // Marking the ID as left by us keeps this client's MSLO from counting as a drop at the
        // honest members.
        run_.leftByUs[static_cast<std::size_t>(id)] = true;
        return fd;
    }
    ::close(fd);
    return -1;
}

const std::vector<std::string> &hostileKinds()
{
    // The list leaves out "none", which makeKind still accepts.
    static const std::vector<std::string> kinds{"dribble", "connect", "huge", "flood", "noread", "idle", "malformed"};
    return kinds;
}

std::unique_ptr<Hostile> makeHostile(std::string_view kind, Run &run, const tcp::endpoint &server,
                                     std::chrono::milliseconds reconnectPause)
{
    auto h = makeKind(kind, run, server);
    // The pause is stored on the built object, and pauseBeforeAgain reads it.
    h->reconnectPause_ = reconnectPause;
    return h;
}

std::string hostileDescription(std::string_view kind)
{
    if (kind == "dribble")
        return "50 connections sending a login line one byte a second, never ending it";
    if (kind == "connect")
        return "1,000 connections a second, each closed at once";
    if (kind == "huge")
        return "a member sending a 100 MB message without a terminator, again when closed";
    if (kind == "flood")
        return "a member offering 10,000 data messages a second";
    if (kind == "noread")
        return "4 members that never read their sockets";
    if (kind == "idle")
        return "1,000 connections that never log in";
    if (kind == "malformed")
        return "a member sending malformed status records and names, 50 a second";
    if (kind == "none")
        return "nothing: the quiet run again, for the run-to-run noise";
    // A name with no description is returned as it is.
    return std::string(kind);
}

} // namespace qvl::load
