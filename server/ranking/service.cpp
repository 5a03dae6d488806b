#include "ranking/service.h"

#include "lounge/address_key.h"
#include "lounge/log_tally.h"
#include "ranking/address_rate.h"
#include "ranking/rating.h"
#include "ranking/referee.h"
#include "store/database.h"
#include "store/hash_pool.h"
#include "store/queries.h"
#include "store/schema.h"
#include "store/worker.h"
#include "wire/ranking_wire.h"

#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <deque>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace qvl::ranking {

namespace {

using asio::ip::tcp;
using wire::RankingCode;

// The answers' texts, as the client shows them. A registration's answer
// starts with "OK" or "NG"; the client shows the rest.
const std::string kRegistered = "OKユーザー登録が完了しました";
const std::string kRegistrationUpdated = "OK登録内容を更新しました";
const std::string kMailTaken = "NGこのメールアドレスは既に登録されています";
const std::string kRegistrationBad = "NG登録内容が正しくありません";
const std::string kRegistrationFailed = "NGサーバーで登録できませんでした。しばらくしてからもう一度お試しください";
const std::string kBoardBad = "盤面データが正しくありません";
const std::string kBoardFailed = "盤面を登録できませんでした。しばらくしてからもう一度お試しください";
const std::string kBoardTooMany = "これ以上盤面を登録できません";
// Past the bounds for one address. The client shows a registration's text
// and a board registration's answer as they are; an ID recovery's answer has
// no word for "later", so it gets the wrong-password answer, which tells
// nothing about the password tried.
const std::string kRegistrationTooOften =
    "NGこの接続元からの登録が多すぎます。しばらくしてからもう一度お試しください";
const std::string kBoardTooOften = "この接続元からの盤面登録が多すぎます。しばらくしてからもう一度お試しください";
const std::string kRecoveryRefused;
// The ID recovery's answers: the AppID, "NG" for an unknown address, empty
// for a wrong password.
const std::string kRecoveryUnknown = "NG";

std::string boardAnswer(store::BoardRegistration r, const std::string &name)
{
    switch (r) {
    case store::BoardRegistration::Registered: return "「" + name + "」を公式登録しました";
    case store::BoardRegistration::Replaced: return "「" + name + "」を更新しました";
    case store::BoardRegistration::NameTaken: return "「" + name + "」は他の方が登録しています";
    case store::BoardRegistration::TooMany: return kBoardTooMany;
    }
    return kBoardFailed;
}

std::string registrationText(std::optional<store::Registration> r)
{
    if (!r)
        return kRegistrationFailed;
    switch (*r) {
    case store::Registration::Created: return kRegistered;
    case store::Registration::Updated: return kRegistrationUpdated;
    case store::Registration::Refused: return kMailTaken;
    case store::Registration::IdTaken: return kRegistrationBad;
    }
    return kRegistrationFailed;
}

// What became of one attempt to store a result.
struct CountOutcome {
    // DiskFull and Busy are tried again (kept); Failed is lost.
    enum Kind { Counted, Repeated, DiskFull, Busy, Failed } kind = Failed;
    store::Counted counted;
    std::string failure;

    bool keep() const { return kind == DiskFull || kind == Busy; }
};

// What the database could not take (its disk was full, or another writer
// held it), oldest first, stored again each sweep until it takes it: results,
// and members' sightings. On the store's thread only: the stop's last
// attempt is the store's last job, so it sees everything any job before it
// kept.
struct Kept {
    std::deque<store::Result> results;
    std::size_t bound = 0; // of results; sightings have their own
    bool logged = false;   // the state, logged once
    bool fullLogged = false;
    std::vector<store::Sighting> sightings;
    bool sightingsLogged = false;

    // Sightings are recorded oldest first, as the first one counts.
    void record(store::Queries &q, std::vector<store::Sighting> batch)
    {
        if (!sightings.empty())
            batch.insert(batch.begin(), std::make_move_iterator(sightings.begin()),
                         std::make_move_iterator(sightings.end()));
        sightings.clear();
        if (batch.empty())
            return;
        try {
            q.recordSightings(batch);
            if (sightingsLogged)
                spdlog::info("ranking: the database takes members' sightings again");
            sightingsLogged = false;
        } catch (const std::exception &e) {
            // Past the bound a member is recorded again at its next login.
            constexpr std::size_t kBound = 16384;
            if (batch.size() > kBound)
                batch.resize(kBound);
            if (!sightingsLogged)
                spdlog::error("ranking: members' sightings not recorded ({}): kept, and recorded again each second",
                              e.what());
            sightingsLogged = true;
            sightings = std::move(batch);
        }
    }

    void keep(const store::Result &result, const CountOutcome &outcome)
    {
        if (results.size() >= bound) {
            if (!fullLogged)
                spdlog::error(
                    "ranking: {} results wait for the database to take them, the bound: further ones are lost",
                    results.size());
            fullLogged = true;
            return;
        }
        // One line for the state, however many results come into it.
        if (!logged)
            spdlog::error("ranking: the result of a match could not be stored ({}): kept, and stored again each "
                          "second until the {}",
                          outcome.failure,
                          outcome.kind == CountOutcome::Busy ? "database is free (another writer holds it)"
                                                             : "disk has room");
        logged = true;
        results.push_back(result);
    }
};

// On the store's thread.
CountOutcome countResult(store::Queries &q, const store::Result &result)
{
    CountOutcome o;
    try {
        o.counted = q.count(result, elo);
        o.kind = o.counted.counted ? CountOutcome::Counted : CountOutcome::Repeated;
    } catch (const store::Error &e) {
        // Nothing of a refused count was committed (its transaction rolled
        // back), and a count that was is a no-op the second time: its match
        // key is taken.
        o.kind = e.diskFull() ? CountOutcome::DiskFull : e.busy() ? CountOutcome::Busy : CountOutcome::Failed;
        o.failure = e.what();
    } catch (const std::exception &e) {
        o.failure = e.what();
    }
    return o;
}

} // namespace

struct Service::Impl : std::enable_shared_from_this<Impl> {
    class Connection;

    Impl(asio::io_context &io, Settings s);
    void start();
    void accept();
    void handle(const std::shared_ptr<Connection> &conn, std::string request);
    void finished(Connection *conn);
    void store(store::Result result, Referee::Stored stored);
    void stored(const store::Result &result, const CountOutcome &outcome);
    void applied(const store::Result &result, const store::Counted &counted);
    void storeKept(bool last);
    void seen(const lounge::Sender &member);
    void flushSightings();
    void noticeSoon();
    void boardsNoticeSoon();
    void notifySoon(asio::steady_timer &timer, bool &pending, std::string_view notice);
    void sweep();
    void register_(const std::shared_ptr<Connection> &conn, wire::AccountRecord account);
    void recover(const std::shared_ptr<Connection> &conn, wire::AccountRecord account);
    // Runs job on the store's thread, then then(self, its result) back on
    // the relay thread; the result is empty when the job threw (logged).
    // False when the store takes no more requests.
    template <typename Job, typename Then>
    bool viaStore(wire::RankingCode code, Job job, Then then);
    // The same on a hash thread; false when the hash queue is full.
    template <typename Job, typename Then>
    bool viaHashes(Job job, Then then);
    void refused(const std::shared_ptr<Connection> &conn, wire::RankingCode code, std::string_view why);

    asio::io_context &relay;
    Settings settings;
    tcp::acceptor acceptor;
    asio::steady_timer acceptPause;
    asio::steady_timer noticeTimer;
    bool noticePending = false;
    asio::steady_timer boardsNoticeTimer;
    bool boardsNoticePending = false;
    asio::steady_timer sweepTimer;
    lounge::LogTally tally;
    std::unordered_map<std::string, std::size_t> perAddress;
    AddressRate registrations;
    AddressRate recoveries;
    AddressRate passwordFailures;
    AddressRate boardRegistrations;
    std::unique_ptr<store::HashPool> hashes;
    // Touched by the store's jobs only; one attempt to store them again is
    // under way at a time.
    std::shared_ptr<Kept> kept;
    bool keptStoring = false;
    // Identities members announced, for the store's next batch; the number
    // each connection announced, of which only the first few are kept.
    std::vector<store::Sighting> sightings;
    std::unordered_map<std::uint64_t, std::size_t> announcements;
    class Watch;
    std::unique_ptr<Watch> watch;
    std::unique_ptr<store::Worker> worker;
    std::unique_ptr<Referee> referee;
    std::unordered_map<Connection *, std::shared_ptr<Connection>> connections;
    std::unordered_map<std::string, int> ratings;
    bool stopping = false;
    bool fullLogged = false;
};

// One request and its answer. Lives in Impl::connections until it closes;
// the store's and the hash threads never hold it.
class Service::Impl::Connection : public std::enable_shared_from_this<Connection> {
public:
    // address is the peer's key (lounge::addressKey), made once by accept.
    Connection(Impl &owner, tcp::socket socket, asio::ip::address peer, std::string address)
        : owner_(owner.weak_from_this()), socket_(std::move(socket)), timer_(socket_.get_executor()),
          peer_(peer), address_(std::move(address)), max_(owner.settings.maxRequestBytes),
          started_(std::chrono::steady_clock::now()), time_(owner.settings.requestTime),
          firstByteTime_(owner.settings.firstByteTime)
    {}

    void start()
    {
        // Whichever ends first: the first byte's bound or the request's.
        arm(started_ + std::min<std::chrono::steady_clock::duration>(firstByteTime_, time_),
            "ranking connections closed: nothing sent in time");
        read();
    }

    // Writes the answer, then closes. Relay thread.
    void answer(std::string bytes)
    {
        if (closed_)
            return;
        reply_ = std::move(bytes);
        arm(std::chrono::steady_clock::now() + time_, "ranking connections closed: the answer not taken in time");
        auto self = shared_from_this();
        asio::async_write(socket_, asio::buffer(reply_), [self](const asio::error_code &, std::size_t) {
            asio::error_code ignored;
            self->socket_.shutdown(tcp::socket::shutdown_both, ignored);
            self->close();
        });
    }

    void close()
    {
        if (closed_)
            return;
        closed_ = true;
        asio::error_code ignored;
        timer_.cancel();
        socket_.close(ignored);
        if (auto owner = owner_.lock())
            owner->finished(this);
    }

    // The peer's address as the bounds count it (lounge::addressKey), and
    // as it is, for the rates that count by it and its prefixes.
    const std::string &address() const { return address_; }
    const asio::ip::address &peer() const { return peer_; }

private:
    // Bounds for reading the request and for writing the answer; none while
    // the store or the hash threads work on it.
    void arm(std::chrono::steady_clock::time_point deadline, const char *why)
    {
        timer_.expires_at(deadline);
        auto self = shared_from_this();
        timer_.async_wait([self, why](const asio::error_code &ec) {
            if (ec || self->closed_)
                return;
            self->note(why);
            self->close();
        });
    }

    void note(std::string_view what)
    {
        if (auto owner = owner_.lock())
            owner->tally.note(address_, what, spdlog::level::info);
    }

    void read()
    {
        auto self = shared_from_this();
        socket_.async_read_some(asio::buffer(chunk_), [self](const asio::error_code &ec, std::size_t n) {
            if (self->closed_)
                return;
            if (ec) {
                self->close();
                return;
            }
            if (self->received_.empty() && n > 0)
                self->arm(self->started_ + self->time_, "ranking connections closed: no whole request in time");
            self->received_.append(self->chunk_.data(), n);
            const wire::RequestScan scan = wire::scanRequest(self->received_, self->max_);
            if (scan.status == wire::RequestScan::TooLong) {
                self->note("ranking connections closed: a request over the byte bound");
                self->close();
                return;
            }
            if (scan.status == wire::RequestScan::NeedMore) {
                self->read();
                return;
            }
            // One request per connection: what follows its terminator is not read.
            self->timer_.cancel();
            self->received_.resize(scan.length);
            if (auto owner = self->owner_.lock())
                owner->handle(self, std::move(self->received_));
            else
                self->close();
        });
    }

    std::weak_ptr<Impl> owner_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    asio::ip::address peer_;
    std::string address_;
    std::size_t max_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::seconds time_;
    std::chrono::milliseconds firstByteTime_;
    std::array<char, 4096> chunk_{};
    std::string received_;
    std::string reply_;
    bool closed_ = false;
};

// What the lounge tells the service: match messages and reports go to the
// referee, the identities members announce to the store.
class Service::Impl::Watch final : public lounge::RelayObserver {
public:
    explicit Watch(Impl &owner) : owner_(owner) {}
    bool relayed(const lounge::Sender &from, std::string_view data) override
    {
        return owner_.referee->relayed(from, data);
    }
    void attach(Release release) override { owner_.referee->attach(std::move(release)); }
    void announced(const lounge::Sender &member) override { owner_.seen(member); }
    void left(const lounge::Sender &member) override
    {
        owner_.announcements.erase(member.connection);
        owner_.referee->left(member);
    }

private:
    Impl &owner_;
};

Service::Impl::Impl(asio::io_context &io, Settings s)
    : relay(io), settings(std::move(s)), acceptor(io), acceptPause(io), noticeTimer(io), boardsNoticeTimer(io),
      sweepTimer(io), registrations(settings.registrationsPerHour, settings.rateBurst, settings.rateAddresses),
      recoveries(settings.recoveriesPerHour, settings.rateBurst, settings.rateAddresses),
      passwordFailures(settings.passwordFailuresPerHour, settings.rateBurst, settings.rateAddresses),
      boardRegistrations(settings.boardsPerHour, settings.rateBurst, settings.rateAddresses)
{}

void Service::Impl::start()
{
    if (settings.database.empty())
        throw std::runtime_error("ranking service: no database file given");
    store::Database db(settings.database, settings.busyTimeout);
    store::migrate(db);
    {
        store::Statement s = db.prepare("SELECT app_id, rating FROM players");
        while (s.step())
            ratings[s.text(0)] = static_cast<int>(s.integer(1));
    }
    asio::error_code ec;
    const auto address = asio::ip::make_address(settings.address, ec);
    if (ec)
        throw std::runtime_error("ranking service: the address " + settings.address + " is no IP address");
    const tcp::endpoint endpoint(address, settings.port);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("ranking service: cannot listen on " + settings.address + " port " +
                                 std::to_string(settings.port) + ": " + ec.message());

    store::Worker::Limits limits;
    limits.maxQueued = settings.maxQueuedRequests;
    limits.cost = settings.passwordCost;
    limits.startRating = kStartRating;
    limits.newPlayers.perAddress = settings.newPlayersPerAddress;
    limits.sightings.perAddress = settings.sightingsPerAddress;
    worker = std::make_unique<store::Worker>(std::move(db), limits);
    hashes = std::make_unique<store::HashPool>(settings.hashThreads, settings.maxQueuedHashes);

    referee = std::make_unique<Referee>(
        [this](store::Result result, Referee::Stored done) { store(std::move(result), std::move(done)); },
        Referee::Limits{});
    watch = std::make_unique<Watch>(*this);
    kept = std::make_shared<Kept>();
    kept->bound = settings.maxKeptResults;
    accept();
    sweep();
}

void Service::Impl::sweep()
{
    tally.flush();
    referee->flush();
    const auto now = AddressRate::Clock::now();
    for (AddressRate *rate : {&registrations, &recoveries, &passwordFailures, &boardRegistrations})
        rate->prune(now);
    if (stopping)
        return;
    flushSightings();
    storeKept(false);
    sweepTimer.expires_after(settings.sweepInterval);
    std::weak_ptr<Impl> weak = weak_from_this();
    sweepTimer.async_wait([weak](const asio::error_code &ec) {
        if (auto self = weak.lock(); self && !ec)
            self->sweep();
    });
}

void Service::Impl::store(store::Result result, Referee::Stored done)
{
    // Essential: a checked result is counted even while stopping. Its report
    // waits for the commit; done runs on the relay thread.
    // Whoever it names was seen in the lounge before it was reported.
    flushSightings();
    std::weak_ptr<Impl> weak = weak_from_this();
    asio::io_context &io = relay;
    const bool queued = worker->essential([weak, &io, kept = kept, result, done](store::Queries &q) mutable {
        const CountOutcome outcome = countResult(q, result);
        if (outcome.keep())
            kept->keep(result, outcome);
        asio::post(io, [weak, result = std::move(result), outcome, done = std::move(done)] {
            done();
            if (auto self = weak.lock())
                self->stored(result, outcome);
        });
    });
    if (!queued) {
        spdlog::error("ranking: the result of a match came after the store closed: not counted");
        done();
    }
}

void Service::Impl::stored(const store::Result &result, const CountOutcome &outcome)
{
    switch (outcome.kind) {
    case CountOutcome::Counted: applied(result, outcome.counted); return;
    case CountOutcome::Repeated:
        // Relayed all the same; one line per address a sweep.
        referee->tally().note("ranking: " + result.firstAddress,
                              std::string("a match not counted: ") + store::refusalText(outcome.counted.refusal));
        return;
    case CountOutcome::Failed:
        spdlog::error("ranking: the result of a match could not be stored: {}", outcome.failure);
        return;
    case CountOutcome::DiskFull:
    case CountOutcome::Busy: return; // kept on the store's thread
    }
}

void Service::Impl::applied(const store::Result &result, const store::Counted &counted)
{
    ratings[result.firstAppId] = counted.firstRating;
    ratings[result.otherAppId] = counted.otherRating;
    noticeSoon();
}

// Tries the kept results again, oldest first, up to the first the database
// still refuses (full, or held by another writer). A result stored before
// (its commit went through, though the attempt failed) counts nothing the
// second time: the match key is unique. With last (the service stops) what
// is still refused is logged as lost: the attempt is the store's last job,
// so that is every result the stop drops.
void Service::Impl::storeKept(bool last)
{
    if (keptStoring)
        return;
    keptStoring = true;
    std::weak_ptr<Impl> weak = weak_from_this();
    asio::io_context &io = relay;
    const bool queued = worker->essential([weak, &io, kept = kept, last](store::Queries &q) {
        kept->record(q, {});
        std::vector<std::pair<store::Result, store::Counted>> counted;
        while (!kept->results.empty()) {
            const CountOutcome o = countResult(q, kept->results.front());
            if (o.keep()) {
                spdlog::debug("ranking: {} kept result(s): {}", kept->results.size(),
                              o.kind == CountOutcome::Busy ? "another writer still holds the database"
                                                           : "still no room on the disk");
                break;
            }
            if (o.kind == CountOutcome::Counted)
                counted.emplace_back(kept->results.front(), o.counted);
            else if (o.kind == CountOutcome::Failed)
                spdlog::error("ranking: a kept result could not be stored: {}", o.failure);
            kept->results.pop_front();
        }
        if (last) {
            if (!kept->results.empty())
                spdlog::error("ranking: {} kept result(s) the database still refuses are lost at the stop",
                              kept->results.size());
            if (!kept->sightings.empty())
                spdlog::warn("ranking: {} member sighting(s) the database still refuses are not kept; each is "
                             "recorded again at its member's next login",
                             kept->sightings.size());
            return;
        }
        if (kept->results.empty() && kept->logged) {
            spdlog::info("ranking: the database takes results again: every kept result is stored");
            kept->logged = false;
            kept->fullLogged = false;
        }
        asio::post(io, [weak, counted = std::move(counted)] {
            auto self = weak.lock();
            if (!self)
                return;
            self->keptStoring = false;
            for (const auto &[result, c] : counted)
                self->applied(result, c);
        });
    });
    if (!queued)
        keptStoring = false;
}

// A member's identity is kept before anything that may read it: a
// registration's write and a result's count flush the batch first, so the
// store sees sightings and what follows them in the order the relay did.
// The batch goes at least every sweep, and at once when it is large.
void Service::Impl::seen(const lounge::Sender &member)
{
    // Computer opponents take no registration: nothing to keep.
    if (stopping || store::isComputerAppId(member.appId))
        return;
    // A client announces a handful (its login, an ID recovery, leaving
    // computer mode); past that a connection only makes work for the store.
    constexpr std::size_t kPerConnection = 8;
    if (++announcements[member.connection] > kPerConnection)
        return;
    sightings.push_back({std::string(member.appId), std::string(member.trueId), lounge::addressKey(member.address)});
    constexpr std::size_t kBatch = 1024;
    if (sightings.size() >= kBatch)
        flushSightings();
}

void Service::Impl::flushSightings()
{
    if (sightings.empty())
        return;
    // Essential: ahead of every request waiting, so a registration queued
    // after it is checked against it.
    worker->essential([kept = kept, batch = std::move(sightings)](store::Queries &q) mutable {
        kept->record(q, std::move(batch));
    });
    sightings.clear();
}

void Service::Impl::accept()
{
    std::weak_ptr<Impl> weak = weak_from_this();
    acceptor.async_accept([weak](const asio::error_code &ec, tcp::socket socket) {
        auto self = weak.lock();
        if (!self || self->stopping || ec == asio::error::operation_aborted)
            return;
        if (ec) {
            // Out of descriptors, for one: wait a moment instead of spinning.
            spdlog::warn("ranking: accept failed: {}", ec.message());
            self->acceptPause.expires_after(std::chrono::milliseconds(100));
            self->acceptPause.async_wait([weak](const asio::error_code &e) {
                if (auto s = weak.lock(); s && !e && !s->stopping)
                    s->accept();
            });
            return;
        }
        asio::error_code peerError;
        const tcp::endpoint peer = socket.remote_endpoint(peerError);
        const std::string address = peerError ? std::string() : lounge::addressKey(peer.address());
        asio::error_code ignored;
        if (peerError) {
            socket.close(ignored); // gone before we looked
        } else if (self->connections.size() >= self->settings.maxConnections) {
            if (!self->fullLogged)
                spdlog::warn("ranking: {} connections open: further ones are closed at once", self->connections.size());
            self->fullLogged = true;
            socket.close(ignored);
        } else if (std::size_t &count = self->perAddress[address]; 
                   count >= std::max<std::size_t>(1, self->settings.connectionsPerAddress)) {
            // The address has connections (the bound is at least one), so
            // its count goes with the last of them.
            self->tally.note(address, "ranking connections past the bound for one address closed");
            socket.close(ignored);
        } else {
            self->fullLogged = false;
            ++count;
            auto conn = std::make_shared<Connection>(*self, std::move(socket), peer.address(), address);
            self->connections.emplace(conn.get(), conn);
            conn->start();
        }
        self->accept();
    });
}

void Service::Impl::finished(Connection *conn)
{
    if (auto it = perAddress.find(conn->address()); it != perAddress.end() && --it->second == 0)
        perAddress.erase(it);
    connections.erase(conn);
}

void Service::Impl::handle(const std::shared_ptr<Connection> &conn, std::string bytes)
{
    wire::ParsedRequest parsed = wire::parseRequest(bytes);
    if (!parsed.request) {
        const wire::RequestError &err = parsed.error;
        tally.note(conn->address(), "ranking requests refused: " + err.why, spdlog::level::info);
        if (err.kind == wire::RequestError::UnknownCode || !err.code || *err.code == RankingCode::List ||
            *err.code == RankingCode::Boards) {
            conn->close();
            return;
        }
        switch (*err.code) {
        case RankingCode::Register: conn->answer(wire::rankingReply(RankingCode::Register, kRegistrationBad)); break;
        case RankingCode::Recover: conn->answer(wire::rankingReply(RankingCode::Recover, kRecoveryUnknown)); break;
        default: conn->answer(wire::rankingReply(RankingCode::RegisterBoard, kBoardBad)); break;
        }
        return;
    }
    wire::RankingRequest &request = *parsed.request;
    const auto now = AddressRate::Clock::now();
    switch (request.code) {
    case RankingCode::Register:
        if (!registrations.take(conn->peer(), now))
            return refused(conn, RankingCode::Register, "user registrations past the bound for one address");
        return register_(conn, std::move(request.account));
    case RankingCode::Recover:
        if (!recoveries.take(conn->peer(), now))
            return refused(conn, RankingCode::Recover, "ID recoveries past the bound for one address");
        return recover(conn, std::move(request.account));
    case RankingCode::RegisterBoard:
        if (!boardRegistrations.take(conn->peer(), now))
            return refused(conn, RankingCode::RegisterBoard, "board registrations past the bound for one address");
        break;
    case RankingCode::List:
    case RankingCode::Boards: break;
    }

    // The job runs on the store's thread and hands back only bytes; the
    // connection is found again on the relay thread, if it is still open.
    std::weak_ptr<Connection> weakConn = conn;
    const std::size_t rows = settings.rankingRows;
    struct Answer {
        std::string reply;
        bool boardsChanged = false;
    };
    auto job = [rows, request = std::move(request)](store::Queries &q) {
        Answer a;
        switch (request.code) {
        case RankingCode::List:
            a.reply = wire::rankingReply(RankingCode::List, wire::rankingListPayload(q.ranking(rows)));
            break;
        case RankingCode::Boards:
            a.reply = wire::rankingReply(RankingCode::Boards, wire::boardListPayload(q.boards()));
            break;
        default: {
            const store::BoardRegistration r = q.registerBoard(request.appId, request.board);
            a.boardsChanged = r == store::BoardRegistration::Registered || r == store::BoardRegistration::Replaced;
            a.reply = wire::rankingReply(RankingCode::RegisterBoard, boardAnswer(r, request.board.name));
            break;
        }
        }
        return a;
    };
    const RankingCode code = request.code;
    const bool queued = viaStore(code, std::move(job), [weakConn, code](Impl &self, std::optional<Answer> a) {
        if (a && a->boardsChanged)
            self.boardsNoticeSoon();
        auto c = weakConn.lock();
        if (!c)
            return;
        if (a)
            c->answer(std::move(a->reply));
        else if (code == RankingCode::RegisterBoard)
            c->answer(wire::rankingReply(RankingCode::RegisterBoard, kBoardFailed));
        else
            c->close(); // any other answer would be read as a list
    });
    if (!queued) {
        tally.note(conn->address(), "ranking requests closed: the store has too much waiting");
        conn->close();
    }
}

void Service::Impl::refused(const std::shared_ptr<Connection> &conn, RankingCode code, std::string_view why)
{
    tally.note(conn->address(), "ranking " + std::string(why) + " refused");
    switch (code) {
    case RankingCode::Register: conn->answer(wire::rankingReply(code, kRegistrationTooOften)); break;
    case RankingCode::Recover: conn->answer(wire::rankingReply(code, kRecoveryRefused)); break;
    case RankingCode::RegisterBoard: conn->answer(wire::rankingReply(code, kBoardTooOften)); break;
    default: conn->close(); break;
    }
}

template <typename Job, typename Then>
bool Service::Impl::viaStore(RankingCode code, Job job, Then then)
{
    std::weak_ptr<Impl> weak = weak_from_this();
    asio::io_context &io = relay;
    return worker->request([weak, &io, code, job = std::move(job), then = std::move(then)](store::Queries &q) {
        std::optional<decltype(job(q))> out;
        try {
            out = job(q);
        } catch (const std::exception &e) {
            // Nothing was committed: the transaction rolled back. The message
            // is SQLite's and holds no address or password.
            spdlog::error("ranking: a {} request failed in the store: {}", wire::codeText(code), e.what());
        }
        asio::post(io, [weak, then, out = std::move(out)]() mutable {
            if (auto self = weak.lock())
                then(*self, std::move(out));
        });
    });
}

template <typename Job, typename Then>
bool Service::Impl::viaHashes(Job job, Then then)
{
    std::weak_ptr<Impl> weak = weak_from_this();
    asio::io_context &io = relay;
    return hashes->submit([weak, &io, gate = settings.beforeHash, job = std::move(job), then = std::move(then)] {
        std::optional<decltype(job())> out;
        try {
            if (gate)
                gate();
            out = job();
        } catch (const std::exception &e) {
            // libsodium's own words (out of memory): no password in them.
            spdlog::error("ranking: a password hash failed: {}", e.what());
        }
        asio::post(io, [weak, then, out = std::move(out)]() mutable {
            if (auto self = weak.lock())
                then(*self, std::move(out));
        });
    });
}

// A registration reads the address's row on the store, hashes or checks the
// password on a hash thread, and writes the row on the store again in one
// transaction: the store's thread never waits for a hash.
void Service::Impl::register_(const std::shared_ptr<Connection> &conn, wire::AccountRecord account)
{
    std::weak_ptr<Connection> weakConn = conn;
    auto answer = [weakConn](std::optional<store::Registration> r) {
        if (auto c = weakConn.lock())
            c->answer(wire::rankingReply(RankingCode::Register, registrationText(r)));
    };
    auto write = [answer, weakConn](Impl &self, auto step) {
        // The AppID is checked against every sighting the relay has had.
        self.flushSightings();
        if (!self.viaStore(RankingCode::Register, std::move(step),
                           [answer](Impl &, std::optional<store::Registration> r) { answer(r); })) {
            if (auto c = weakConn.lock())
                self.tally.note(c->address(), "ranking requests refused: the store has too much waiting");
            answer(std::nullopt);
        }
    };
    auto hashesFull = [answer](Impl &self, const std::string &address) {
        self.tally.note(address, "ranking registrations refused: the password hashes have too much waiting");
        answer(std::nullopt);
    };
    const std::string mail = account.mail;
    auto stored = [weakConn, answer, write, hashesFull, account = std::move(account)](
                      Impl &self, std::optional<std::optional<store::StoredAccount>> read) {
        auto c = weakConn.lock();
        if (!c)
            return;
        if (!read)
            return answer(std::nullopt);
        const std::string address = c->address();
        const asio::ip::address peer = c->peer();
        if (!*read) {
            const store::PasswordCost cost = self.settings.passwordCost;
            auto hashed = [weakConn, answer, write, account](Impl &self, std::optional<std::string> hash) {
                if (weakConn.expired())
                    return;
                if (!hash)
                    return answer(std::nullopt);
                write(self, [account, hash = *hash](store::Queries &q) { return q.insertAccount(account, hash); });
            };
            if (!self.viaHashes([cost, password = account.password] { return store::hashPassword(password, cost); },
                                std::move(hashed)))
                hashesFull(self, address);
            return;
        }
        if (!self.passwordFailures.available(peer, AddressRate::Clock::now())) {
            self.tally.note(address, "ranking wrong passwords past the bound for one address: registration refused");
            return c->answer(wire::rankingReply(RankingCode::Register, kRegistrationTooOften));
        }
        const std::string hash = (*read)->passwordHash;
        auto checked = [weakConn, answer, write, account, hash, peer](Impl &self, std::optional<bool> ok) {
            if (weakConn.expired())
                return;
            if (!ok)
                return answer(std::nullopt);
            if (!*ok) {
                self.passwordFailures.take(peer, AddressRate::Clock::now());
                return answer(store::Registration::Refused);
            }
            write(self, [account, hash](store::Queries &q) { return q.updateAccount(account, hash); });
        };
        if (!self.viaHashes([hash, password = account.password] { return store::verifyPassword(hash, password); },
                            std::move(checked)))
            hashesFull(self, address);
    };
    if (!viaStore(RankingCode::Register, [mail](store::Queries &q) { return q.storedAccount(mail); },
                  std::move(stored))) {
        tally.note(conn->address(), "ranking requests refused: the store has too much waiting");
        answer(std::nullopt);
    }
}

// An ID recovery reads the row on the store and checks the password on a
// hash thread. Its answer is the AppID, "NG" for an unknown address, or empty
// for a wrong password; a failure closes it unanswered, as any other answer
// would be taken for an AppID.
void Service::Impl::recover(const std::shared_ptr<Connection> &conn, wire::AccountRecord account)
{
    std::weak_ptr<Connection> weakConn = conn;
    const std::string mail = account.mail;
    auto stored = [weakConn, password = std::move(account.password)](
                      Impl &self, std::optional<std::optional<store::StoredAccount>> read) {
        auto c = weakConn.lock();
        if (!c)
            return;
        if (!read)
            return c->close();
        if (!*read)
            return c->answer(wire::rankingReply(RankingCode::Recover, kRecoveryUnknown));
        if (password.empty())
            return c->answer(wire::rankingReply(RankingCode::Recover, kRecoveryRefused));
        const std::string address = c->address();
        const asio::ip::address peer = c->peer();
        if (!self.passwordFailures.available(peer, AddressRate::Clock::now())) {
            // Refused without a check, so the answer says nothing of the password.
            self.tally.note(address, "ranking wrong passwords past the bound for one address: ID recovery refused");
            return c->answer(wire::rankingReply(RankingCode::Recover, kRecoveryRefused));
        }
        auto checked = [weakConn, peer, appId = (*read)->appId](Impl &self, std::optional<bool> ok) {
            auto c = weakConn.lock();
            if (!c)
                return;
            if (!ok)
                return c->close();
            if (!*ok)
                self.passwordFailures.take(peer, AddressRate::Clock::now());
            c->answer(wire::rankingReply(RankingCode::Recover, *ok ? appId : kRecoveryRefused));
        };
        if (!self.viaHashes([hash = (*read)->passwordHash,
                             password] { return store::verifyPassword(hash, password); },
                            std::move(checked))) {
            self.tally.note(address, "ranking ID recoveries closed: the password hashes have too much waiting");
            c->close();
        }
    };
    if (mail.empty())
        return conn->answer(wire::rankingReply(RankingCode::Recover, kRecoveryUnknown));
    if (!viaStore(RankingCode::Recover, [mail](store::Queries &q) { return q.storedAccount(mail); },
                  std::move(stored))) {
        tally.note(conn->address(), "ranking requests closed: the store has too much waiting");
        conn->close();
    }
}

void Service::Impl::noticeSoon() { notifySoon(noticeTimer, noticePending, wire::kRankingChangedNotice); }

// Every member's client fetches the whole board list at this notice, so a
// burst of registrations is one notice, as a burst of results is.
void Service::Impl::boardsNoticeSoon() { notifySoon(boardsNoticeTimer, boardsNoticePending, wire::kBoardsChangedNotice); }

void Service::Impl::notifySoon(asio::steady_timer &timer, bool &pending, std::string_view notice)
{
    if (pending || stopping)
        return;
    pending = true;
    timer.expires_after(settings.noticeInterval);
    std::weak_ptr<Impl> weak = weak_from_this();
    timer.async_wait([weak, &pending, notice](const asio::error_code &ec) {
        auto self = weak.lock();
        if (!self || ec)
            return;
        pending = false;
        if (self->settings.notify && !self->stopping)
            self->settings.notify(std::string(notice));
    });
}

Service::Service(asio::io_context &relay, Settings settings) : impl_(std::make_shared<Impl>(relay, std::move(settings)))
{
    try {
        impl_->start();
    } catch (const store::Error &e) {
        throw std::runtime_error(std::string("ranking service: ") + e.what());
    }
}

Service::~Service()
{
    impl_->stopping = true;
    asio::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->acceptPause.cancel();
    impl_->noticeTimer.cancel();
    impl_->boardsNoticeTimer.cancel();
    impl_->sweepTimer.cancel();
    auto open = std::move(impl_->connections);
    for (auto &[ptr, conn] : open)
        conn->close();
    // Hashes still running end; those waiting are dropped with their
    // connections.
    impl_->hashes.reset();
    // Joins the store's thread after what must still be stored.
    impl_->worker.reset();
    impl_->tally.flush();
    impl_->referee->flush();
}

std::uint16_t Service::port() const { return impl_->acceptor.local_endpoint().port(); }

lounge::RelayObserver &Service::observer() { return *impl_->watch; }

void Service::stop(std::function<void()> done)
{
    Impl &impl = *impl_;
    if (impl.stopping) {
        asio::post(impl.relay, std::move(done));
        return;
    }
    impl.stopping = true;
    asio::error_code ignored;
    impl.acceptor.close(ignored);
    impl.acceptPause.cancel();
    impl.noticeTimer.cancel();
    impl.boardsNoticeTimer.cancel();
    impl.sweepTimer.cancel();
    auto open = std::move(impl.connections);
    for (auto &[ptr, conn] : open)
        conn->close();
    impl.tally.flush();
    impl.referee->flush();
    impl.flushSightings();
    impl.keptStoring = false; // a last attempt, queued behind any other
    impl.storeKept(true);
    asio::io_context &io = impl.relay;
    impl.worker->finish([&io, done = std::move(done)]() mutable { asio::post(io, std::move(done)); });
}

void Service::sendNoticesNow()
{
    Impl &impl = *impl_;
    for (auto [timer, pending, notice] :
         {std::tuple{&impl.noticeTimer, &impl.noticePending, wire::kRankingChangedNotice},
          std::tuple{&impl.boardsNoticeTimer, &impl.boardsNoticePending, wire::kBoardsChangedNotice}}) {
        if (!*pending)
            continue;
        timer->cancel();
        *pending = false;
        if (impl.settings.notify && !impl.stopping)
            impl.settings.notify(std::string(notice));
    }
}

std::optional<int> Service::rating(std::string_view appId) const
{
    const auto it = impl_->ratings.find(std::string(appId));
    if (it == impl_->ratings.end())
        return std::nullopt;
    return it->second;
}

} // namespace qvl::ranking
