#pragma once
// How often one address may do a costly thing (register, recover an ID,
// guess a password, register a board): a bucket of shares per address that
// fills at a rate per hour up to a burst. Relay thread only; no locks.
//
// The table is bounded, and a flood of addresses must neither get another
// address refused nor hand an address fresh shares. So a bucket leaves the
// table only once it is full again (as good as new), and an address that
// comes while the table is full of buckets with shares missing draws from a
// bucket of its wider prefix instead (IPv4 /24, /16, /8; IPv6 /48, /32, /8,
// each used only when the one before is full too). Such a bucket holds the
// shares of every address that joined it, so its addresses together get
// what they would get with a bucket each, and a newcomer is never refused;
// it is shared only with addresses of that prefix. An address keeps drawing
// from the bucket it drew from until that bucket is full again.

#include <asio/ip/address.hpp>

#include <array>
#include <bitset>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace qvl::ranking {

class AddressRate {
public:
    using Clock = std::chrono::steady_clock;
    // Addresses (IPv6: /64s) with a bucket of their own; each wider level
    // holds a quarter as many prefixes, the widest every /8 there is.
    static constexpr std::size_t kMaxAddresses = 65536;
    static constexpr std::size_t kLevels = 4;

    AddressRate(double perHour, double burst, std::size_t maxAddresses = kMaxAddresses);

    // Spends one share of the address: false when none is left.
    bool take(const asio::ip::address &address, Clock::time_point now);
    // Whether the address has a share left, spending none.
    bool available(const asio::ip::address &address, Clock::time_point now) const;
    // Forgets the buckets that are full again: their addresses are as new.
    void prune(Clock::time_point now);

    // Buckets held at a level: 0 the addresses' own, 1 to 3 the prefixes'.
    std::size_t held(std::size_t level) const;
    // The most a level holds (the widest: as many as there are /8s).
    std::size_t bound(std::size_t level) const;

private:
    struct Key {
        std::uint64_t high = 0, low = 0;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key &k) const noexcept
        {
            // Both halves through a multiply, so that prefixes that differ
            // in a few bits spread over the table's buckets.
            const std::uint64_t h = (k.high * 0x9E3779B97F4A7C15ull) ^ (k.low * 0xC2B2AE3D27D4EB4Full);
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
    struct Own {
        double shares;
        Clock::time_point at;
    };
    // A prefix's bucket: burst and rate times its members, each a narrower
    // prefix (or, at the first level of IPv4, an address) that drew from it.
    struct Shared {
        double shares;
        Clock::time_point at;
        std::bitset<256> members;
    };
    // The address's key at each level, and at each wider level the member it
    // is of that level's bucket.
    struct Keys {
        std::array<Key, kLevels> key;
        std::array<std::size_t, kLevels> member{};
    };

    static Keys keysOf(const asio::ip::address &address);
    double level(double shares, Clock::time_point at, double members, Clock::time_point now) const;
    bool spend(double &shares, Clock::time_point &at, double members, Clock::time_point now);

    double perHour_;
    double burst_;
    std::size_t maxAddresses_;
    std::size_t maxPrefixes_;
    std::unordered_map<Key, Own, KeyHash> own_;
    std::array<std::unordered_map<Key, Shared, KeyHash>, kLevels> shared_; // [0] unused
};

} // namespace qvl::ranking
