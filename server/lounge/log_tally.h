#pragma once
// Log lines that a peer can cause at will, gathered: each kind of event from
// one subject (an address, a member) is one line per flush with its count, so
// no peer can make the log grow faster than its owner flushes. Relay thread
// only; no locks.

#include <spdlog/spdlog.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace qvl::lounge {

class LogTally {
public:
    // Subjects past this share one line, so a flood from many addresses
    // cannot grow the tally either.
    static constexpr std::size_t kMaxSubjects = 1024;

    // what: the event, as the line says it after the subject.
    void note(std::string_view subject, std::string_view what,
              spdlog::level::level_enum level = spdlog::level::warn)
    {
        std::pair<std::string, std::string> key{std::string(subject), std::string(what)};
        auto it = entries_.find(key);
        if (it == entries_.end()) {
            if (entries_.size() >= kMaxSubjects)
                key.first = "other addresses";
            it = entries_.try_emplace(std::move(key), Entry{0, level}).first;
        }
        ++it->second.count;
    }

    // "<subject>: <what>", with "(N times)" when it came more than once.
    void flush()
    {
        for (const auto &[key, e] : entries_) {
            if (e.count == 1)
                spdlog::log(e.level, "{}: {}", key.first, key.second);
            else
                spdlog::log(e.level, "{}: {} ({} times)", key.first, key.second, e.count);
        }
        entries_.clear();
    }

    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        std::size_t count = 0;
        spdlog::level::level_enum level = spdlog::level::warn;
    };
    std::map<std::pair<std::string, std::string>, Entry> entries_;
};

} // namespace qvl::lounge
