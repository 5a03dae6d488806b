#pragma once
// How often one address may do a costly thing (register, recover an ID,
// guess a password, register a board): a bucket of shares per address that
// fills at a rate per hour up to a burst. Relay thread only; no locks.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace qvl::ranking {

class AddressRate {
public:
    using Clock = std::chrono::steady_clock;
    // Addresses past this share one bucket, so that a flood from many
    // addresses cannot grow the table either.
    static constexpr std::size_t kMaxAddresses = 65536;

    AddressRate(double perHour, double burst) : perHour_(perHour), burst_(std::max(1.0, burst)) {}

    // Spends one share of the address: false when none is left.
    bool take(const std::string &address, Clock::time_point now)
    {
        Bucket &b = bucket(address, now);
        if (b.shares < 1)
            return false;
        b.shares -= 1;
        return true;
    }

    // Whether the address has a share left, spending none.
    bool available(const std::string &address, Clock::time_point now) const
    {
        const auto it = buckets_.find(keyOf(address));
        return it == buckets_.end() || level(it->second, now) >= 1;
    }

    // Forgets the addresses whose bucket is full again: they are as new.
    void prune(Clock::time_point now)
    {
        std::erase_if(buckets_, [&](const auto &entry) { return level(entry.second, now) >= burst_; });
    }

private:
    struct Bucket {
        double shares;
        Clock::time_point at;
    };

    std::string keyOf(const std::string &address) const
    {
        if (buckets_.size() < kMaxAddresses || buckets_.count(address) > 0)
            return address;
        return std::string(); // the shared bucket of every further address
    }

    double level(const Bucket &b, Clock::time_point now) const
    {
        const double hours = std::chrono::duration<double, std::ratio<3600>>(now - b.at).count();
        return std::min(burst_, b.shares + std::max(0.0, hours) * perHour_);
    }

    Bucket &bucket(const std::string &address, Clock::time_point now)
    {
        auto [it, fresh] = buckets_.try_emplace(keyOf(address), Bucket{burst_, now});
        if (!fresh) {
            it->second.shares = level(it->second, now);
            it->second.at = now;
        }
        return it->second;
    }

    double perHour_;
    double burst_;
    std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace qvl::ranking
