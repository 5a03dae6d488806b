#pragma once
// The log of the server under test, captured by a spdlog sink.

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::test {

// The server's log lines at info and above while it lives. Install it before
// the server starts and let it go after the server has stopped: the default
// logger is read without a lock.
class CapturedLog {
public:
    CapturedLog() : previous_(spdlog::default_logger()), sink_(std::make_shared<Sink>())
    {
        auto logger = std::make_shared<spdlog::logger>("captured", sink_);
        logger->set_level(spdlog::level::info);
        spdlog::set_default_logger(logger);
    }
    ~CapturedLog() { spdlog::set_default_logger(previous_); }

    // Lines that contain part.
    std::size_t count(std::string_view part) const
    {
        std::size_t n = 0;
        for (const auto &line : sink_->lines())
            n += line.find(part) != std::string::npos;
        return n;
    }
    std::size_t size() const { return sink_->lines().size(); }
    std::string all() const
    {
        std::string out;
        for (const auto &line : sink_->lines())
            out += line + "\n";
        return out;
    }

private:
    class Sink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::vector<std::string> lines()
        {
            std::lock_guard lock(mutex_);
            return lines_;
        }

    protected:
        void sink_it_(const spdlog::details::log_msg &msg) override
        {
            lines_.emplace_back(msg.payload.data(), msg.payload.size());
        }
        void flush_() override {}

    private:
        std::vector<std::string> lines_;
    };
    std::shared_ptr<spdlog::logger> previous_;
    std::shared_ptr<Sink> sink_;
};

} // namespace qvl::test
