#include "ranking/service.h"

#include "ranking/rating.h"
#include "ranking/referee.h"
#include "store/database.h"
#include "store/queries.h"
#include "store/schema.h"
#include "store/worker.h"
#include "wire/ranking_wire.h"

#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <spdlog/spdlog.h>

#include <array>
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

// What became of one attempt to store a result.
struct CountOutcome {
    enum Kind { Counted, Repeated, DiskFull, Failed } kind = Failed;
    store::Counted counted;
    std::string failure;
};

// On the store's thread.
CountOutcome countResult(store::Queries &q, const store::Result &result)
{
    CountOutcome o;
    try {
        o.counted = q.count(result, elo);
        o.kind = o.counted.counted ? CountOutcome::Counted : CountOutcome::Repeated;
    } catch (const store::Error &e) {
        o.kind = e.diskFull() ? CountOutcome::DiskFull : CountOutcome::Failed;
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
    void armSweep();
    void storeKept(bool last);
    void noticeSoon();

    asio::io_context &relay;
    Settings settings;
    tcp::acceptor acceptor;
    asio::steady_timer acceptPause;
    asio::steady_timer noticeTimer;
    asio::steady_timer sweepTimer;
    bool noticePending = false;
    // Results waiting for room on the disk, oldest first; one attempt to
    // store them is under way at a time.
    std::deque<store::Result> kept;
    bool keptStoring = false;
    bool keptLogged = false; // the disk-full state, logged once
    bool keptFullLogged = false;
    std::unique_ptr<store::Worker> worker;
    std::unique_ptr<Referee> referee;
    std::unordered_map<Connection *, std::shared_ptr<Connection>> connections;
    std::unordered_map<std::string, int> ratings;
    bool stopping = false;
    bool fullLogged = false;
};

// One request and its answer. Lives in Impl::connections until it closes;
// the store's thread never holds it.
class Service::Impl::Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(Impl &owner, tcp::socket socket)
        : owner_(owner.weak_from_this()), socket_(std::move(socket)), timer_(socket_.get_executor()),
          max_(owner.settings.maxRequestBytes), time_(owner.settings.requestTime)
    {}

    void start()
    {
        arm();
        read();
    }

    // Writes the answer, then closes. Relay thread.
    void answer(std::string bytes)
    {
        if (closed_)
            return;
        reply_ = std::move(bytes);
        arm();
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

    std::string peer() const
    {
        asio::error_code ec;
        const auto ep = socket_.remote_endpoint(ec);
        return ec ? std::string("?") : ep.address().to_string();
    }

private:
    // One bound for reading the request, another for writing the answer;
    // none while the store works on it.
    void arm()
    {
        timer_.expires_after(time_);
        auto self = shared_from_this();
        timer_.async_wait([self](const asio::error_code &ec) {
            if (ec || self->closed_)
                return;
            spdlog::info("ranking: connection from {} closed: no whole request or answer in time", self->peer());
            self->close();
        });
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
            self->received_.append(self->chunk_.data(), n);
            const wire::RequestScan scan = wire::scanRequest(self->received_, self->max_);
            if (scan.status == wire::RequestScan::TooLong) {
                spdlog::info("ranking: connection from {} closed: a request over {} bytes", self->peer(), self->max_);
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
    std::size_t max_;
    std::chrono::seconds time_;
    std::array<char, 4096> chunk_{};
    std::string received_;
    std::string reply_;
    bool closed_ = false;
};

Service::Impl::Impl(asio::io_context &io, Settings s)
    : relay(io), settings(std::move(s)), acceptor(io), acceptPause(io), noticeTimer(io), sweepTimer(io)
{}

void Service::Impl::start()
{
    if (settings.database.empty())
        throw std::runtime_error("ranking service: no database file given");
    store::Database db(settings.database);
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
    worker = std::make_unique<store::Worker>(std::move(db), limits);

    referee = std::make_unique<Referee>(
        [this](store::Result result, Referee::Stored done) { store(std::move(result), std::move(done)); },
        Referee::Limits{});
    accept();
    armSweep();
}

void Service::Impl::store(store::Result result, Referee::Stored done)
{
    // Essential: a checked result is counted even while stopping. Its report
    // waits for the commit; done runs on the relay thread.
    std::weak_ptr<Impl> weak = weak_from_this();
    asio::io_context &io = relay;
    const bool queued = worker->essential([weak, &io, result, done](store::Queries &q) mutable {
        const CountOutcome outcome = countResult(q, result);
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
    case CountOutcome::Repeated: spdlog::warn("ranking: a match reported twice was counted once"); return;
    case CountOutcome::Failed:
        spdlog::error("ranking: the result of a match could not be stored: {}", outcome.failure);
        return;
    case CountOutcome::DiskFull: break;
    }
    if (kept.size() >= settings.maxKeptResults) {
        if (!keptFullLogged)
            spdlog::error("ranking: {} results wait for room on the disk, the bound: further ones are lost",
                          kept.size());
        keptFullLogged = true;
        return;
    }
    // One line for the state, however many results come into it.
    if (!keptLogged)
        spdlog::error("ranking: the result of a match could not be stored ({}): kept, and stored again each "
                      "second until the disk has room",
                      outcome.failure);
    keptLogged = true;
    kept.push_back(result);
}

void Service::Impl::applied(const store::Result &result, const store::Counted &counted)
{
    ratings[result.firstAppId] = counted.firstRating;
    ratings[result.otherAppId] = counted.otherRating;
    noticeSoon();
}

void Service::Impl::armSweep()
{
    sweepTimer.expires_after(std::chrono::seconds(1));
    std::weak_ptr<Impl> weak = weak_from_this();
    sweepTimer.async_wait([weak](const asio::error_code &ec) {
        auto self = weak.lock();
        if (!self || ec || self->stopping)
            return;
        self->storeKept(false);
        self->armSweep();
    });
}

// Tries the kept results again, oldest first, up to the first the disk still
// refuses. A result stored before (its commit went through, though the
// attempt failed) counts nothing the second time: the match key is unique.
// With last (the service stops) what is still refused is logged as lost.
void Service::Impl::storeKept(bool last)
{
    if (kept.empty() || keptStoring)
        return;
    keptStoring = true;
    std::vector<store::Result> batch(kept.begin(), kept.end());
    std::weak_ptr<Impl> weak = weak_from_this();
    asio::io_context &io = relay;
    const bool queued = worker->essential([weak, &io, batch = std::move(batch), last](store::Queries &q) {
        std::vector<CountOutcome> outcomes;
        for (const store::Result &r : batch) {
            outcomes.push_back(countResult(q, r));
            if (outcomes.back().kind == CountOutcome::DiskFull)
                break;
        }
        const std::size_t left = batch.size() - outcomes.size() + (outcomes.back().kind == CountOutcome::DiskFull);
        if (last) {
            if (left > 0)
                spdlog::error("ranking: {} result(s) kept for want of room on the disk are lost at the stop", left);
            return;
        }
        asio::post(io, [weak, outcomes = std::move(outcomes)] {
            auto self = weak.lock();
            if (!self)
                return;
            self->keptStoring = false;
            for (const CountOutcome &o : outcomes) {
                if (o.kind == CountOutcome::DiskFull) {
                    spdlog::debug("ranking: {} kept result(s): still no room on the disk", self->kept.size());
                    break;
                }
                if (o.kind == CountOutcome::Counted)
                    self->applied(self->kept.front(), o.counted);
                else if (o.kind == CountOutcome::Failed)
                    spdlog::error("ranking: a kept result could not be stored: {}", o.failure);
                self->kept.pop_front();
            }
            if (self->kept.empty() && self->keptLogged) {
                spdlog::info("ranking: the disk has room again: every kept result is stored");
                self->keptLogged = false;
                self->keptFullLogged = false;
            }
        });
    });
    if (!queued)
        keptStoring = false;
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
        if (self->connections.size() >= self->settings.maxConnections) {
            if (!self->fullLogged)
                spdlog::warn("ranking: {} connections open: further ones are closed at once", self->connections.size());
            self->fullLogged = true;
            asio::error_code ignored;
            socket.close(ignored);
        } else {
            self->fullLogged = false;
            auto conn = std::make_shared<Connection>(*self, std::move(socket));
            self->connections.emplace(conn.get(), conn);
            conn->start();
        }
        self->accept();
    });
}

void Service::Impl::finished(Connection *conn) { connections.erase(conn); }

void Service::Impl::handle(const std::shared_ptr<Connection> &conn, std::string bytes)
{
    wire::ParsedRequest parsed = wire::parseRequest(bytes);
    if (!parsed.request) {
        const wire::RequestError &err = parsed.error;
        spdlog::info("ranking: request from {} refused: {}", conn->peer(), err.why);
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

    // The job runs on the store's thread and hands back only bytes; the
    // connection is found again on the relay thread, if it is still open.
    std::weak_ptr<Connection> weakConn = conn;
    std::weak_ptr<Impl> weakSelf = weak_from_this();
    asio::io_context &io = relay;
    const std::size_t rows = settings.rankingRows;
    auto job = [weakConn, weakSelf, &io, rows, request = std::move(*parsed.request)](store::Queries &q) {
        std::optional<std::string> reply; // none: close without an answer
        bool boardsChanged = false;
        try {
            switch (request.code) {
            case RankingCode::List:
                reply = wire::rankingReply(RankingCode::List, wire::rankingListPayload(q.ranking(rows)));
                break;
            case RankingCode::Boards:
                reply = wire::rankingReply(RankingCode::Boards, wire::boardListPayload(q.boards()));
                break;
            case RankingCode::RegisterBoard: {
                const store::BoardRegistration r = q.registerBoard(request.appId, request.board);
                boardsChanged = r == store::BoardRegistration::Registered || r == store::BoardRegistration::Replaced;
                reply = wire::rankingReply(RankingCode::RegisterBoard, boardAnswer(r, request.board.name));
                break;
            }
            case RankingCode::Register: {
                const store::Registration r = q.registerAccount(request.account);
                const std::string &text = r == store::Registration::Created   ? kRegistered
                                          : r == store::Registration::Updated ? kRegistrationUpdated
                                                                              : kMailTaken;
                reply = wire::rankingReply(RankingCode::Register, text);
                break;
            }
            case RankingCode::Recover: {
                const store::Recovery r = q.recover(request.account.mail, request.account.password);
                const std::string text = r.kind == store::Recovery::Found           ? r.appId
                                         : r.kind == store::Recovery::WrongPassword ? std::string()
                                                                                    : kRecoveryUnknown;
                reply = wire::rankingReply(RankingCode::Recover, text);
                break;
            }
            }
        } catch (const std::exception &e) {
            // Nothing was committed: the transaction rolled back. The message
            // is SQLite's or libsodium's and holds no address or password.
            spdlog::error("ranking: a {} request failed in the store: {}", wire::codeText(request.code), e.what());
            if (request.code == RankingCode::Register)
                reply = wire::rankingReply(RankingCode::Register, kRegistrationFailed);
            else if (request.code == RankingCode::RegisterBoard)
                reply = wire::rankingReply(RankingCode::RegisterBoard, kBoardFailed);
        }
        asio::post(io, [weakConn, weakSelf, reply = std::move(reply), boardsChanged]() mutable {
            if (boardsChanged)
                if (auto self = weakSelf.lock(); self && self->settings.notify)
                    self->settings.notify(std::string(wire::kBoardsChangedNotice));
            auto c = weakConn.lock();
            if (!c)
                return;
            if (reply)
                c->answer(std::move(*reply));
            else
                c->close();
        });
    };
    if (!worker->request(std::move(job))) {
        spdlog::warn("ranking: request from {} closed: the store has too much waiting", conn->peer());
        conn->close();
    }
}

void Service::Impl::noticeSoon()
{
    if (noticePending || stopping)
        return;
    noticePending = true;
    noticeTimer.expires_after(settings.noticeInterval);
    std::weak_ptr<Impl> weak = weak_from_this();
    noticeTimer.async_wait([weak](const asio::error_code &ec) {
        auto self = weak.lock();
        if (!self || ec)
            return;
        self->noticePending = false;
        if (self->settings.notify && !self->stopping)
            self->settings.notify(std::string(wire::kRankingChangedNotice));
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
    impl_->sweepTimer.cancel();
    auto open = std::move(impl_->connections);
    for (auto &[ptr, conn] : open)
        conn->close();
    // Joins the store's thread after what must still be stored.
    impl_->worker.reset();
}

std::uint16_t Service::port() const { return impl_->acceptor.local_endpoint().port(); }

lounge::RelayObserver &Service::observer() { return *impl_->referee; }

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
    impl.sweepTimer.cancel();
    auto open = std::move(impl.connections);
    for (auto &[ptr, conn] : open)
        conn->close();
    impl.keptStoring = false; // a last attempt, queued behind any other
    impl.storeKept(true);
    asio::io_context &io = impl.relay;
    impl.worker->finish([&io, done = std::move(done)]() mutable { asio::post(io, std::move(done)); });
}

std::optional<int> Service::rating(std::string_view appId) const
{
    const auto it = impl_->ratings.find(std::string(appId));
    if (it == impl_->ratings.end())
        return std::nullopt;
    return it->second;
}

} // namespace qvl::ranking
