#pragma once
// The real lounge on 127.0.0.1, any free port, its io_context on a thread of
// the test. The test talks to it through sockets; what it asks of the server
// itself goes through call(), on the server's thread.

#include "lounge/server.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace qvl::test {

inline constexpr auto kNever = std::chrono::hours(1);

// Settings where no timer of the server can fire during a test unless the
// test asks for it: lists go out only when the test calls sendListNow(), and
// nobody is dropped for time.
inline lounge::Settings quietSettings()
{
    lounge::Settings s;
    s.listInterval = kNever;
    s.loginTime = kNever;
    s.keepAliveSilence = kNever;
    s.softQueuedTime = kNever;
    return s;
}

// A clock the test moves by hand; readable from the server's thread.
class FakeClock {
public:
    std::chrono::steady_clock::time_point now() const
    {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns_.load()));
    }
    void advance(std::chrono::milliseconds by) { ns_ += std::chrono::nanoseconds(by).count(); }
    lounge::Clock clock() const
    {
        return [this] { return now(); };
    }

private:
    std::atomic<long long> ns_{std::chrono::nanoseconds(std::chrono::hours(1)).count()};
};

class RunningLounge {
public:
    explicit RunningLounge(lounge::Settings settings, lounge::Clock clock = {},
                           lounge::RelayObserver *observer = nullptr)
    {
        settings.address = "127.0.0.1";
        settings.port = 0;
        server_ = std::make_unique<lounge::Server>(io_, std::move(settings), std::move(clock));
        server_->setObserver(observer);
        server_->listen();
        server_->start();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~RunningLounge()
    {
        call([this] { server_->stop(); });
        io_.stop();
        thread_.join();
        server_.reset();
    }

    std::uint16_t port() const { return server_->port(); }
    lounge::Server &server() { return *server_; }

    // Runs f on the server's thread and returns its result.
    template <typename F>
    auto call(F f) -> decltype(f())
    {
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto result = task.get_future();
        asio::post(io_, [&task] { task(); });
        return result.get();
    }

private:
    asio::io_context io_;
    // Keeps the thread running after the server has stopped, for call().
    asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(io_);
    std::unique_ptr<lounge::Server> server_;
    std::thread thread_;
};

} // namespace qvl::test
