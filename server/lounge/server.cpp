#include "lounge/server.h"

#include "lounge/delivery.h"
#include "lounge/log_tally.h"
#include "wire/data_sender.h"
#include "wire/lounge_wire.h"
#include "wire/match_wire.h"

#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace qvl::lounge {

namespace {

using asio::ip::tcp;
using TimePoint = std::chrono::steady_clock::time_point;

// Queued buffers written in one gathered write at most (well under IOV_MAX).
constexpr std::size_t kGatherLimit = 256;
// Gathered writes to one member in one flush; what is left waits for the
// next flush, so one member with much queued cannot hold up the others.
constexpr int kWritesPerFlush = 4;
// Entries a member's output queue keeps room for when it has drained.
constexpr std::size_t kKeptQueueCapacity = 1024;
// Members handed the member list in one turn of the loop: a full lounge's
// list is megabytes to write, and the relay goes on between the slices.
constexpr std::size_t kListSlice = 128;
constexpr std::size_t kReadChunk = 8 * 1024;
// Names a member keeps for the sender check: its login handle and its
// newest renames.
constexpr std::size_t kHeldNames = 8;
// Log-in and log-out notices wait this long for a write that carries them:
// in a storm of logins each would otherwise cost a write to every member.
constexpr std::chrono::milliseconds kNoticeDelay{50};

long long ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

std::string addressText(const tcp::endpoint &endpoint)
{
    asio::ip::address a = endpoint.address();
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
    return a.to_string();
}

} // namespace

struct Connection;

struct Server::Impl final : Delivery, std::enable_shared_from_this<Server::Impl> {
    Impl(asio::io_context &io, Settings s, Clock c)
        : io(io), settings(std::move(s)), clock(std::move(c)), acceptor(io), listTimer(io), sweepTimer(io),
          acceptRetry(io), noticeTimer(io)
    {
        if (!clock)
            clock = [] { return std::chrono::steady_clock::now(); };
    }

    asio::io_context &io;
    Settings settings;
    Clock clock;
    tcp::acceptor acceptor;
    asio::steady_timer listTimer;
    asio::steady_timer sweepTimer;
    asio::steady_timer acceptRetry;
    asio::steady_timer noticeTimer;
    bool noticeArmed = false;
    RelayObserver *observer = nullptr;
    bool started = false; // start() ran: the lounge took connections
    bool stopped = false;
    bool listDirty = false;
    Buffer lastList; // the newest list built, the answer to MCMM
    bool listArmed = false;
    std::chrono::steady_clock::duration listPause{}; // what the last list's bytes earn
    Buffer listGoing;                                // the list being handed out, slice by slice
    int listNextClient = 0;                          // the first member of the next slice

    std::uint64_t nextConnectionId = 1;
    std::uint64_t nextMessage = 1; // Sender::message of the next relayed message
    int nextClientId = 1;
    std::unordered_map<std::uint64_t, std::shared_ptr<Connection>> connections;
    // Logged-in members in the order they came: the member list's order.
    std::map<int, Connection *> members;
    // Members with output queued since the last flush. Writes wait for the
    // end of the loop's turn, so each write carries whatever the turn's reads
    // relayed instead of one message each.
    std::vector<std::shared_ptr<Connection>> toFlush;
    bool flushPosted = false;
    std::unordered_map<std::string, std::size_t> perAddress;
    std::unordered_map<std::string, bool> addressWarned;
    // Messages the observer holds, by their number (Sender::message): each
    // goes to every member once released, even when its sender has gone
    // since. A member holds one at a time, but a release that comes after
    // its hold passed the bound must not free the member's next one.
    struct Hold {
        Buffer message;
        TimePoint since;
        std::weak_ptr<Connection> sender;
    };
    std::unordered_map<std::uint64_t, Hold> holds;
    bool totalWarned = false;
    bool fullWarned = false;
    // Lines a peer can cause at will, one per subject and kind a sweep.
    LogTally tally;
    // Lines of each address this sweep that are news when they are few
    // (log-ins, departures, a member's first refusal of a kind); past a few
    // an address that logs in and out in a loop is counted, not logged.
    static constexpr unsigned kLinesPerAddress = 8;
    std::unordered_map<std::string, unsigned> linesThisSweep;
    bool lineFor(const std::string &address)
    {
        if (++linesThisSweep[address] <= kLinesPerAddress)
            return true;
        tally.note(address, "further log-ins, departures and refusals not logged one by one", spdlog::level::info);
        return false;
    }

    TimePoint now() const { return clock(); }

    void accept();
    void onAccepted(tcp::socket socket);
    void armSweep();
    void sweep();
    void markListDirty();
    Buffer buildList() const;
    void sendList();
    void sendListSlice();
    void toEveryMember(const Buffer &message, std::uint64_t except = 0) override;
    void announceToEveryMember(const Buffer &notice, std::uint64_t except = 0) override;
    void wantFlush(Connection &c);
    void flush();
    void drop(const std::shared_ptr<Connection> &c, const std::string &reason, bool quiet = false);
    void release(std::uint64_t message);
    void stop();
};

struct Connection : std::enable_shared_from_this<Connection> {
    enum class State { LoggingIn, Member, Closing, Closed };

    Connection(Server::Impl &server, tcp::socket s, std::uint64_t id, std::string address)
        : server(server), socket(std::move(s)), id(id), address(std::move(address)),
          framer(server.settings.maxMessageBytes), rateTimer(socket.get_executor())
    {
        accepted = server.now();
        tokens = server.settings.messageBurst;
        lastRefill = accepted;
    }

    Server::Impl &server;
    tcp::socket socket;
    std::uint64_t id;
    std::string address;
    wire::Framer framer;
    std::array<char, kReadChunk> readBuffer{};
    std::optional<std::string> held; // a message waiting for a token
    State state = State::LoggingIn;
    TimePoint accepted;
    TimePoint lastHeard;
    TimePoint closingSince;
    bool reading = false;
    bool paused = false;
    bool holding = false; // the observer holds its last message: nothing more is read
    bool doomed = false;  // dropped on the next turn of the loop

    // What the member table knows.
    int clientId = 0;
    std::string memberId; // server ID, BS, client ID
    std::vector<std::string> names; // the login handle, then its renames (kHeldNames at most)
    int renames = 0;                // since the last sweep
    std::string creatorCode;
    std::string name;
    std::string color;
    std::string appId;
    std::string trueId;
    std::string status = wire::defaultStatusRecord();

    // Output: shared buffers, written front first in gathered writes. The
    // member list waits apart and goes after whatever else is queued: it is
    // large, and a relay behind it would wait for its bytes.
    std::vector<Buffer> queue;
    std::size_t head = 0;                    // queue[head] is written next; what is before it is gone
    std::size_t frontWritten = 0;            // bytes of the front buffer already written
    std::size_t queuedBytes = 0;             // not yet written, the waiting list included
    Buffer unsentList;                       // the newest list, no byte of it written yet
    std::optional<TimePoint> listAnsweredAt; // the last MCMM answered
    bool flushQueued = false;
    bool awaitingWritable = false;
    std::optional<TimePoint> overSoftSince;
    std::vector<asio::const_buffer> gather;

    // Rate.
    double tokens;
    TimePoint lastRefill;
    asio::steady_timer rateTimer;

    // One line per member per kind of refusal.
    bool rateLogged = false;
    bool statusLogged = false;
    bool renameLogged = false;
    bool creatorLogged = false;

    Sender sender(std::uint64_t message = 0) const
    {
        return Sender{id, server.settings.serverId, clientId, appId, trueId, name, address, message};
    }
    std::string who() const
    {
        if (state == State::Member || clientId != 0)
            return "member " + std::to_string(clientId) + " (" + address + ")";
        return "connection " + std::to_string(id) + " (" + address + ")";
    }

    void startRead()
    {
        if (reading || paused || holding || doomed || state == State::Closing || state == State::Closed)
            return;
        reading = true;
        socket.async_read_some(asio::buffer(readBuffer),
                               [self = shared_from_this()](asio::error_code ec, std::size_t n) {
                                   self->reading = false;
                                   if (self->state == State::Closed)
                                       return;
                                   if (ec) {
                                       const std::string why = ec == asio::error::eof ? "closed the connection"
                                                                                      : "read failed: " + ec.message();
                                       // One that never logged in and goes is no news: a
                                       // stream of such connections must not flood the log.
                                       if (self->state == State::Member) {
                                           self->server.drop(self, why);
                                       } else {
                                           spdlog::debug("{} {}", self->who(), why);
                                           self->server.drop(self, why, true);
                                       }
                                       return;
                                   }
                                   self->framer.feed(std::string_view(self->readBuffer.data(), n));
                                   self->process();
                               });
    }

    bool takeToken()
    {
        const TimePoint now = server.now();
        const double elapsed = std::chrono::duration<double>(now - lastRefill).count();
        if (elapsed > 0) {
            tokens = std::min(server.settings.messageBurst, tokens + elapsed * server.settings.messagesPerSecond);
            lastRefill = now;
        }
        if (tokens >= 1) {
            tokens -= 1;
            return true;
        }
        return false;
    }

    void pauseForRate()
    {
        if (!rateLogged) {
            rateLogged = true;
            if (server.lineFor(address))
                spdlog::warn("{} sends more than {} messages a second; reading it more slowly", who(),
                         server.settings.messagesPerSecond);
        }
        const double wait = (1.0 - tokens) / server.settings.messagesPerSecond;
        pauseFor(std::chrono::microseconds(static_cast<long long>(wait * 1e6) + 1));
    }

    // Reads nothing more until wait has passed; the held message goes first.
    void pauseFor(std::chrono::steady_clock::duration wait)
    {
        paused = true;
        rateTimer.expires_after(wait);
        rateTimer.async_wait([self = shared_from_this()](asio::error_code ec) {
            self->paused = false;
            if (ec || self->state == State::Closed)
                return;
            self->process();
        });
    }

    void process()
    {
        std::string message;
        for (;;) {
            if (holding || doomed || state == State::Closing || state == State::Closed)
                return;
            if (!held) {
                switch (framer.next(message)) {
                case wire::Framer::Result::NeedMore: startRead(); return;
                case wire::Framer::Result::TooLong: {
                    // One line per address a sweep: a peer can open, overflow
                    // and open again as fast as it likes.
                    const std::string over = "sent a message over " + std::to_string(server.settings.maxMessageBytes) +
                                             " bytes";
                    server.tally.note(address, state == State::Member ? "a member " + over + "; dropped"
                                                                      : over + " before logging in; closed");
                    server.drop(shared_from_this(), over, true);
                    return;
                }
                case wire::Framer::Result::Message: break;
                }
                if (message.empty())
                    continue;
                held = std::move(message);
            }
            if (!takeToken()) {
                pauseForRate();
                return;
            }
            std::string m = std::move(*held);
            held.reset();
            lastHeard = server.now();
            if (state == State::LoggingIn)
                login(m);
            else
                command(m);
            if (paused || holding)
                return;
        }
    }

    void login(const std::string &m)
    {
        const wire::LoginParse p = wire::parseLoginLine(m);
        // Both are as cheap to send as a connection is to open: one line per
        // address a sweep, with the count.
        if (p.verdict == wire::LoginVerdict::NotLogin) {
            server.tally.note(address, "the first message is no login line; answered MSN1 and closed");
            closeAfter(wire::buildMSN1());
            return;
        }
        if (p.verdict == wire::LoginVerdict::OtherVersion) {
            server.tally.note(address, "a login of another program version; answered MSN0 and closed",
                              spdlog::level::info);
            closeAfter(wire::buildMSN0());
            return;
        }
        if (server.members.size() >= server.settings.maxMembers) {
            // One line until a member leaves, however many knock meanwhile.
            if (!server.fullWarned && server.lineFor(address)) {
                server.fullWarned = true;
                spdlog::warn("{}: the lounge is full ({} members); turning logins away until one leaves", who(),
                             server.settings.maxMembers);
            }
            server.drop(shared_from_this(), "lounge full", true);
            return;
        }
        const wire::LoginLine &line = p.line;
        clientId = server.nextClientId++;
        memberId = wire::memberId(server.settings.serverId, clientId);
        creatorCode = line.creatorCode;
        name = line.record.handle;
        names.assign(1, name);
        color = line.property;
        appId = line.record.appId;
        trueId = line.record.trueId;
        state = State::Member;
        server.members.emplace(clientId, this);
        if (server.lineFor(address))
            spdlog::info("{} logged in as \"{}\" ({} members)", who(), name, server.members.size());
        enqueue(Buffer::make(wire::buildMSOK(server.settings.serverId, clientId, server.settings.rankingPort,
                                             server.settings.greeting)),
                false);
        server.announceToEveryMember(Buffer::make(wire::buildMSLI(server.settings.serverId, clientId, name, color)),
                                     id);
        server.markListDirty();
        if (server.observer)
            server.observer->announced(sender());
    }

    void command(const std::string &m)
    {
        const wire::Command c = wire::splitCommand(m);
        if (c.kind != wire::Command::Kind::Command)
            return; // the keep-alive, or something this lounge does not know
        if (c.code == wire::kMCDD) {
            const auto data = wire::dataOfMCDD(c.payload, creatorCode);
            if (!data) {
                if (!creatorLogged) {
                    creatorLogged = true;
                    if (server.lineFor(address))
                        spdlog::warn("{}: a data message without its creator code; not relayed", who());
                }
                return;
            }
            // The clients believe the sender fields; only here is it known
            // whose connection the message came over.
            const wire::SenderVerdict v =
                wire::checkSender(*data, wire::Speaker{memberId, appId, std::span<const std::string>(names)});
            if (v == wire::SenderVerdict::Forged || v == wire::SenderVerdict::ServerOnly) {
                server.tally.note(who(), "a data message naming another sender (a member or the lounge); not relayed");
                return;
            }
            const Buffer out = Buffer::make(wire::buildMSDD(*data));
            const std::uint64_t number = server.nextMessage++;
            if (server.observer && server.observer->relayed(sender(number), *data)) {
                // What the message means is made to last before anyone sees it.
                server.holds[number] = Server::Impl::Hold{out, server.now(), weak_from_this()};
                holding = true;
                return;
            }
            server.toEveryMember(out);
        } else if (c.code == wire::kMCRA) {
            enqueue(Buffer::make(wire::buildMSRA(address)), false);
        } else if (c.code == wire::kMCPR) {
            if (!wire::isValidStatusRecord(c.payload)) {
                if (!statusLogged) {
                    statusLogged = true;
                    if (server.lineFor(address))
                        spdlog::warn("{}: a malformed status record; kept the last one", who());
                }
                return;
            }
            if (c.payload != status) {
                status = std::string(c.payload);
                server.markListDirty();
            }
        } else if (c.code == wire::kMCRN) {
            auto r = wire::parseRename(c.payload);
            if (!r) {
                if (!renameLogged) {
                    renameLogged = true;
                    if (server.lineFor(address))
                        spdlog::warn("{}: a malformed name; kept the last one", who());
                }
                return;
            }
            if (r->name != name) {
                // Logged at the sweep, once however often it renames.
                ++renames;
                holdName(r->name);
            }
            name = std::move(r->name);
            color = std::move(r->color);
            const bool otherIdentity = (r->appId && *r->appId != appId) || (r->trueId && *r->trueId != trueId);
            if (r->appId)
                appId = std::move(*r->appId);
            if (r->trueId)
                trueId = std::move(*r->trueId);
            server.markListDirty();
            if (otherIdentity && server.observer)
                server.observer->announced(sender());
        } else if (c.code == wire::kMCMM) {
            // The answer is the newest list built, not one built for each
            // request; a request within the gap waits, and the member's
            // reading with it.
            const TimePoint t = server.now();
            const auto gap = server.settings.listRequestGap;
            if (listAnsweredAt && t - *listAnsweredAt < gap) {
                held = m;
                pauseFor(gap - (t - *listAnsweredAt));
                return;
            }
            listAnsweredAt = t;
            if (!server.lastList)
                server.lastList = server.buildList();
            enqueue(server.lastList, true);
        }
    }

    void holdName(const std::string &n)
    {
        if (std::find(names.begin(), names.end(), n) != names.end())
            return;
        if (names.size() >= kHeldNames)
            names.erase(names.begin() + 1); // the login handle stays
        names.push_back(n);
    }

    // Sends one last answer, then closes once it is written.
    void closeAfter(std::string message)
    {
        enqueue(Buffer::make(std::move(message)), false);
        state = State::Closing;
        closingSince = server.now();
    }

    // soon: the buffer waits for the next flush that another message or the
    // notice timer asks for.
    void enqueue(const Buffer &b, bool list, bool soon = false)
    {
        if (doomed || state == State::Closing || state == State::Closed)
            return;
        if (list) {
            if (unsentList)
                queuedBytes -= unsentList->size();
            unsentList = b;
        } else {
            queue.push_back(b);
        }
        queuedBytes += b->size();
        if (queuedBytes > server.settings.maxQueuedBytes) {
            doom("its unread output passed " + std::to_string(server.settings.maxQueuedBytes) + " bytes");
            return;
        }
        if (queuedBytes > server.settings.softQueuedBytes) {
            if (!overSoftSince)
                overSoftSince = server.now();
            else if (server.now() - *overSoftSince > server.settings.softQueuedTime) {
                doom("its unread output stayed over " + std::to_string(server.settings.softQueuedBytes) +
                     " bytes for " + std::to_string(ms(server.settings.softQueuedTime)) + " ms");
                return;
            }
        } else {
            overSoftSince.reset();
        }
        if (!soon)
            server.wantFlush(*this);
    }

    // Dropped from the next turn of the loop: the caller may be walking the
    // member table.
    void doom(const std::string &reason)
    {
        doomed = true;
        asio::post(socket.get_executor(),
                   [self = shared_from_this(), reason] { self->server.drop(self, "dropped: " + reason); });
    }

    // Writes what the socket takes now, without waiting; the rest waits for
    // the socket to take more. Called from the flush and when the socket
    // becomes writable.
    void writeNow()
    {
        if (state == State::Closed || awaitingWritable)
            return;
        for (int round = 0; round < kWritesPerFlush; ++round) {
            gather.clear();
            std::size_t offered = 0;
            for (std::size_t i = head; i < queue.size() && gather.size() < kGatherLimit; ++i) {
                const std::string &bytes = *queue[i];
                const std::size_t skip = i == head ? frontWritten : 0;
                gather.push_back(asio::buffer(bytes.data() + skip, bytes.size() - skip));
                offered += bytes.size() - skip;
            }
            const bool withList = unsentList && gather.size() < kGatherLimit;
            if (withList) {
                gather.push_back(asio::buffer(*unsentList));
                offered += unsentList->size();
            }
            if (gather.empty()) {
                if (state == State::Closing)
                    server.drop(shared_from_this(), "", true);
                return;
            }
            asio::error_code ec;
            const std::size_t n = socket.write_some(gather, ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) {
                awaitWritable();
                return;
            }
            if (ec) {
                server.drop(shared_from_this(), "write failed: " + ec.message());
                return;
            }
            consume(n, withList);
            if (n < offered) {
                awaitWritable();
                return;
            }
        }
        if (head < queue.size() || unsentList)
            server.wantFlush(*this);
        else if (state == State::Closing)
            server.drop(shared_from_this(), "", true);
    }

    void consume(std::size_t n, bool withList)
    {
        queuedBytes -= n;
        while (n > 0 && head < queue.size()) {
            const std::size_t left = queue[head]->size() - frontWritten;
            if (n < left) {
                frontWritten += n;
                n = 0;
                break;
            }
            n -= left;
            frontWritten = 0;
            queue[head++].reset();
        }
        if (head == queue.size()) {
            // A usual queue's storage stays for the next turn; a backlog's
            // goes.
            if (queue.capacity() > kKeptQueueCapacity)
                std::vector<Buffer>().swap(queue);
            queue.clear();
            head = 0;
        } else if (head > kKeptQueueCapacity && head > queue.size() / 2) {
            // A member that never drains its queue must not grow it by the
            // written entries before head.
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(head));
            head = 0;
        }
        if (withList && n > 0) {
            // Once begun, the list is written to its end before anything
            // else, and a newer one can no longer take its place.
            if (n < unsentList->size()) {
                queue.push_back(unsentList);
                frontWritten = n;
            }
            unsentList.reset();
        }
        if (queuedBytes <= server.settings.softQueuedBytes)
            overSoftSince.reset();
    }

    void awaitWritable()
    {
        awaitingWritable = true;
        socket.async_wait(tcp::socket::wait_write, [self = shared_from_this()](asio::error_code ec) {
            self->awaitingWritable = false;
            if (self->state == State::Closed)
                return;
            if (ec) {
                self->server.drop(self, "write failed: " + ec.message());
                return;
            }
            self->writeNow();
        });
    }
};

void Server::Impl::accept()
{
    acceptor.async_accept([self = shared_from_this()](asio::error_code ec, tcp::socket socket) {
        if (self->stopped)
            return;
        if (ec) {
            if (ec == asio::error::operation_aborted)
                return;
            // Out of descriptors, mostly: try again shortly, not in a spin.
            spdlog::warn("accepting a connection failed: {}", ec.message());
            self->acceptRetry.expires_after(std::chrono::milliseconds(100));
            self->acceptRetry.async_wait([self](asio::error_code e) {
                if (!e && !self->stopped)
                    self->accept();
            });
            return;
        }
        self->onAccepted(std::move(socket));
        self->accept();
    });
}

void Server::Impl::onAccepted(tcp::socket socket)
{
    asio::error_code ec;
    const tcp::endpoint peer = socket.remote_endpoint(ec);
    if (ec)
        return; // gone before we looked
    const std::string address = addressText(peer);
    if (connections.size() >= 2 * settings.maxMembers) {
        if (!totalWarned) {
            totalWarned = true;
            spdlog::warn("{} connections, the bound; refusing more", connections.size());
        }
        socket.close(ec);
        return;
    }
    std::size_t &count = perAddress[address];
    if (count >= settings.connectionsPerAddress) {
        // The address has connections (the bound is at least one), so its
        // mark goes with the last of them.
        bool &warned = addressWarned[address];
        if (!warned && lineFor(address)) {
            warned = true;
            spdlog::warn("{}: {} connections, the bound for one address; refusing more", address, count);
        }
        socket.close(ec);
        return;
    }
    // Writes are tried at once and never block the loop; see writeNow.
    socket.non_blocking(true, ec);
    if (ec)
        return;
    ++count;
    socket.set_option(tcp::no_delay(true), ec);
    const std::uint64_t id = nextConnectionId++;
    auto c = std::make_shared<Connection>(*this, std::move(socket), id, address);
    connections.emplace(id, c);
    spdlog::debug("connection {} from {}", id, address);
    c->startRead();
}

void Server::Impl::armSweep()
{
    sweepTimer.expires_after(settings.sweepInterval);
    sweepTimer.async_wait([self = shared_from_this()](asio::error_code ec) {
        if (ec || self->stopped)
            return;
        self->sweep();
        self->armSweep();
    });
}

void Server::Impl::sweep()
{
    const TimePoint t = now();
    std::vector<std::pair<std::shared_ptr<Connection>, std::string>> out;
    std::vector<std::shared_ptr<Connection>> late;
    for (const auto &[id, c] : connections) {
        switch (c->state) {
        case Connection::State::LoggingIn:
            if (t - c->accepted > settings.loginTime)
                late.push_back(c);
            break;
        case Connection::State::Member:
            if (c->renames > 0) {
                if (c->renames == 1)
                    spdlog::info("{} is now \"{}\"", c->who(), c->name);
                else
                    spdlog::info("{} is now \"{}\" ({} renames)", c->who(), c->name, c->renames);
                c->renames = 0;
            }
            // A member whose message is held is not read meanwhile: its
            // keep-alives wait in its socket, and the time held is not its
            // silence (the hold has a bound of its own, below this one).
            if (!c->holding && t - c->lastHeard > settings.keepAliveSilence)
                out.emplace_back(c, "silent for more than " + std::to_string(ms(settings.keepAliveSilence)) + " ms");
            else if (c->overSoftSince && t - *c->overSoftSince > settings.softQueuedTime)
                out.emplace_back(c, "its unread output stayed over " + std::to_string(settings.softQueuedBytes) +
                                        " bytes for " + std::to_string(ms(settings.softQueuedTime)) + " ms");
            break;
        case Connection::State::Closing:
            if (t - c->closingSince > settings.loginTime)
                out.emplace_back(c, "did not take its last answer");
            break;
        case Connection::State::Closed: break;
        }
    }
    for (const auto &[c, reason] : out)
        drop(c, "dropped: " + reason);
    std::vector<std::uint64_t> overdue;
    for (const auto &[number, hold] : holds)
        if (t - hold.since > settings.holdTime)
            overdue.push_back(number);
    if (!overdue.empty()) {
        spdlog::warn("relayed {} held message(s) not released within {} ms (the ranking store is slow or stuck)",
                     overdue.size(), ms(settings.holdTime));
        for (std::uint64_t number : overdue)
            release(number);
    }
    tally.flush();
    linesThisSweep.clear();
    // One line a sweep, however many: connections that never log in are
    // cheap to open by the thousand, and each must not cost a log line.
    if (late.empty())
        return;
    spdlog::info("closed {} connection(s) with no login line within {} ms (the first from {})", late.size(),
                 ms(settings.loginTime), late.front()->address);
    for (const auto &c : late)
        drop(c, "", true);
}

void Server::Impl::markListDirty()
{
    listDirty = true;
    if (listArmed || stopped)
        return;
    listArmed = true;
    listTimer.expires_after(std::max<std::chrono::steady_clock::duration>(settings.listInterval, listPause));
    listTimer.async_wait([self = shared_from_this()](asio::error_code ec) {
        self->listArmed = false;
        if (ec || self->stopped)
            return;
        self->sendList();
    });
}

Buffer Server::Impl::buildList() const
{
    std::vector<wire::MemberEntry> entries;
    entries.reserve(members.size());
    for (const auto &[clientId, c] : members)
        entries.push_back({settings.serverId, clientId, c->status, c->name, c->color});
    return Buffer::make(wire::buildMSMM(entries));
}

void Server::Impl::sendList()
{
    if (!listDirty)
        return;
    listDirty = false;
    const Buffer list = buildList();
    lastList = list;
    // A newer list takes over from one still being handed out: the members
    // it had reached get the newer one in its place.
    const bool going = static_cast<bool>(listGoing);
    listGoing = list;
    listNextClient = 0;
    const double bytes = static_cast<double>(list->size()) * static_cast<double>(members.size());
    listPause = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(
        bytes / static_cast<double>(std::max<std::size_t>(1, settings.listBytesPerSecond))));
    if (!going)
        sendListSlice();
}

void Server::Impl::sendListSlice()
{
    if (stopped || !listGoing)
        return;
    auto it = members.lower_bound(listNextClient);
    for (std::size_t n = 0; it != members.end() && n < kListSlice; ++it, ++n)
        it->second->enqueue(listGoing, true);
    if (it == members.end()) {
        listGoing.reset();
        return;
    }
    listNextClient = it->first;
    asio::post(io, [self = shared_from_this()] { self->sendListSlice(); });
}

void Server::Impl::toEveryMember(const Buffer &message, std::uint64_t except)
{
    for (const auto &[clientId, c] : members)
        if (c->id != except)
            c->enqueue(message, false);
}

void Server::Impl::announceToEveryMember(const Buffer &notice, std::uint64_t except)
{
    for (const auto &[clientId, c] : members)
        if (c->id != except)
            c->enqueue(notice, false, true);
    if (noticeArmed || stopped)
        return;
    noticeArmed = true;
    noticeTimer.expires_after(kNoticeDelay);
    noticeTimer.async_wait([self = shared_from_this()](asio::error_code ec) {
        self->noticeArmed = false;
        if (ec || self->stopped)
            return;
        for (const auto &[clientId, c] : self->members)
            if (c->head < c->queue.size())
                self->wantFlush(*c);
    });
}

void Server::Impl::wantFlush(Connection &c)
{
    if (c.flushQueued || c.awaitingWritable)
        return;
    c.flushQueued = true;
    toFlush.push_back(c.shared_from_this());
    if (flushPosted)
        return;
    flushPosted = true;
    asio::post(io, [self = shared_from_this()] { self->flush(); });
}

void Server::Impl::flush()
{
    flushPosted = false;
    std::vector<std::shared_ptr<Connection>> batch;
    batch.swap(toFlush);
    for (const auto &c : batch) {
        c->flushQueued = false;
        c->writeNow();
    }
    // Reuse the storage: the next turn's batch is as large.
    if (toFlush.empty()) {
        batch.clear();
        toFlush.swap(batch);
    }
}

void Server::Impl::drop(const std::shared_ptr<Connection> &c, const std::string &reason, bool quiet)
{
    if (c->state == Connection::State::Closed)
        return;
    const bool wasMember = c->clientId != 0 && members.count(c->clientId) > 0;
    c->state = Connection::State::Closed;
    asio::error_code ec;
    c->socket.shutdown(tcp::socket::shutdown_both, ec);
    c->socket.close(ec);
    c->rateTimer.cancel();
    c->queue.clear();
    c->head = 0;
    c->unsentList.reset();
    connections.erase(c->id);
    if (connections.size() < 2 * settings.maxMembers)
        totalWarned = false;
    if (auto it = perAddress.find(c->address); it != perAddress.end() && --it->second == 0) {
        perAddress.erase(it);
        addressWarned.erase(c->address);
    }
    if (!quiet && !reason.empty() && lineFor(c->address)) {
        if (wasMember)
            spdlog::info("{} \"{}\" {}", c->who(), c->name, reason);
        else
            spdlog::info("{} {}", c->who(), reason);
    }
    if (!wasMember)
        return;
    members.erase(c->clientId);
    fullWarned = false;
    if (observer)
        observer->left(c->sender());
    if (stopped)
        return;
    announceToEveryMember(Buffer::make(wire::buildMSLO(settings.serverId, c->clientId, c->name)));
    markListDirty();
}

void Server::Impl::release(std::uint64_t message)
{
    const auto it = holds.find(message);
    if (it == holds.end())
        return;
    const Hold hold = std::move(it->second);
    holds.erase(it);
    if (stopped)
        return;
    toEveryMember(hold.message);
    if (const auto c = hold.sender.lock(); c && c->holding) {
        c->holding = false;
        // Its silence counts from here: what it sent while held is read now.
        c->lastHeard = now();
        c->process();
    }
}

void Server::Impl::stop()
{
    if (stopped)
        return;
    stopped = true;
    holds.clear();
    asio::error_code ec;
    acceptor.close(ec);
    listTimer.cancel();
    sweepTimer.cancel();
    acceptRetry.cancel();
    noticeTimer.cancel();
    std::vector<std::shared_ptr<Connection>> all;
    for (const auto &[id, c] : connections)
        all.push_back(c);
    for (const auto &c : all)
        drop(c, "closed: the lounge stops", true);
    tally.flush();
    // A lounge that never took a connection (its start failed further on)
    // has nothing to report stopped.
    if (started)
        spdlog::info("lounge stopped; {} connections closed", all.size());
}

Server::Server(asio::io_context &io, Settings settings, Clock clock)
    : impl_(std::make_shared<Impl>(io, std::move(settings), std::move(clock)))
{}

Server::~Server()
{
    // Handlers still queued hold the Impl; they find it stopped.
    impl_->stop();
}

void Server::listen()
{
    const Settings &s = impl_->settings;
    try {
        const tcp::endpoint endpoint(asio::ip::make_address(s.address), s.port);
        tcp::acceptor &a = impl_->acceptor;
        a.open(endpoint.protocol());
        a.set_option(tcp::acceptor::reuse_address(true));
        a.bind(endpoint);
        a.listen();
    } catch (const std::system_error &e) {
        throw std::runtime_error("lounge: cannot listen on " + s.address + " port " + std::to_string(s.port) + ": " +
                                 e.code().message());
    }
}

void Server::start()
{
    impl_->started = true;
    impl_->accept();
    impl_->armSweep();
}

std::uint16_t Server::port() const
{
    asio::error_code ec;
    return impl_->acceptor.local_endpoint(ec).port();
}

void Server::setRankingPort(std::uint16_t port) { impl_->settings.rankingPort = port; }
void Server::setObserver(RelayObserver *observer)
{
    impl_->observer = observer;
    if (!observer)
        return;
    // Posted, so a release from within relayed() finds the hold in place.
    observer->attach([weak = std::weak_ptr<Impl>(impl_)](std::uint64_t message) {
        if (const auto self = weak.lock())
            asio::post(self->io, [weak, message] {
                if (const auto s = weak.lock())
                    s->release(message);
            });
    });
}
void Server::stop() { impl_->stop(); }
void Server::relayNotice(std::string_view data) { impl_->toEveryMember(Buffer::make(wire::buildMSDD(data))); }
void Server::sendListNow() { impl_->sendList(); }
void Server::sweepNow() { impl_->sweep(); }
std::size_t Server::memberCount() const { return impl_->members.size(); }
std::size_t Server::connectionCount() const { return impl_->connections.size(); }

} // namespace qvl::lounge
