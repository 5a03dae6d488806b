#include "ranking/address_rate.h"

#include "lounge/address_key.h"

#include <algorithm>

namespace qvl::ranking {

namespace {

// Each level's prefix, in leading bits of the IPv6 form: an IPv4 address
// (mapped, so 96 bits come first) by itself, its /24, /16 and /8; an IPv6
// address by its /64, /48, /32 and /8. The widest holds at most 256
// prefixes of each.
constexpr std::array<int, AddressRate::kLevels> kV4Bits = {128, 120, 112, 104};
constexpr std::array<int, AddressRate::kLevels> kV6Bits = {64, 48, 32, 8};

} // namespace

AddressRate::AddressRate(double perHour, double burst, std::size_t maxAddresses)
    : perHour_(perHour), burst_(std::max(1.0, burst)), maxAddresses_(std::max<std::size_t>(1, maxAddresses)),
      maxPrefixes_(std::max<std::size_t>(1, maxAddresses / 4))
{}

AddressRate::Keys AddressRate::keysOf(const asio::ip::address &address)
{
    const lounge::KeyedAddress keyed = lounge::keyed(address);
    const auto &bits = keyed.v4() ? kV4Bits : kV6Bits;
    static_assert(kV6Bits[0] == 64, "the addresses' own level is the key every per-address bound counts by");
    Keys keys;
    for (std::size_t level = 0; level < kLevels; ++level) {
        const std::size_t bytes = static_cast<std::size_t>(bits[level]) / 8;
        std::uint64_t high = 0, low = 0;
        for (std::size_t i = 0; i < 16; ++i) {
            const std::uint64_t byte = i < bytes ? keyed.bytes[i] : 0;
            (i < 8 ? high : low) |= byte << (8 * (7 - i % 8));
        }
        keys.key[level] = Key{high, low};
        if (level == 0)
            continue;
        // The narrower prefix this address belongs to, as a member of this
        // level's bucket: the bits between the two levels' prefixes, folded
        // into 256 when there are more (members that fold together count
        // once, which gives their prefix fewer shares, never more).
        std::uint32_t between = 0;
        for (std::size_t i = bytes; i < static_cast<std::size_t>(bits[level - 1]) / 8; ++i)
            between = (between << 8) | keyed.bytes[i];
        const bool oneByte = bits[level - 1] - bits[level] == 8;
        keys.member[level] = oneByte ? between : ((between * 0x9E3779B1u) >> 24);
    }
    return keys;
}

double AddressRate::level(double shares, Clock::time_point at, double members, Clock::time_point now) const
{
    const double hours = std::chrono::duration<double, std::ratio<3600>>(now - at).count();
    return std::min(burst_ * members, shares + std::max(0.0, hours) * perHour_ * members);
}

bool AddressRate::spend(double &shares, Clock::time_point &at, double members, Clock::time_point now)
{
    shares = level(shares, at, members, now);
    at = now;
    if (shares < 1)
        return false;
    shares -= 1;
    return true;
}

bool AddressRate::take(const asio::ip::address &address, Clock::time_point now)
{
    const Keys k = keysOf(address);
    if (auto it = own_.find(k.key[0]); it != own_.end())
        return spend(it->second.shares, it->second.at, 1, now);
    for (std::size_t l = 1; l < kLevels; ++l) {
        if (auto it = shared_[l].find(k.key[l]); it != shared_[l].end() && it->second.members.test(k.member[l])) {
            Shared &s = it->second;
            return spend(s.shares, s.at, static_cast<double>(s.members.count()), now);
        }
    }
    // New to the table: a bucket of its own when there is room, else it
    // joins its prefix's bucket with its own shares.
    if (own_.size() < maxAddresses_) {
        own_.emplace(k.key[0], Own{burst_ - 1, now});
        return true;
    }
    for (std::size_t l = 1; l < kLevels; ++l) {
        auto it = shared_[l].find(k.key[l]);
        if (it == shared_[l].end()) {
            if (l + 1 < kLevels && shared_[l].size() >= maxPrefixes_)
                continue;
            Shared fresh{burst_ - 1, now, {}};
            fresh.members.set(k.member[l]);
            shared_[l].emplace(k.key[l], fresh);
            return true;
        }
        Shared &s = it->second;
        s.shares = level(s.shares, s.at, static_cast<double>(s.members.count()), now) + burst_;
        s.at = now;
        s.members.set(k.member[l]);
        s.shares -= 1;
        return true;
    }
    return true; // not reached: the widest level takes every prefix
}

bool AddressRate::available(const asio::ip::address &address, Clock::time_point now) const
{
    const Keys k = keysOf(address);
    if (auto it = own_.find(k.key[0]); it != own_.end())
        return level(it->second.shares, it->second.at, 1, now) >= 1;
    for (std::size_t l = 1; l < kLevels; ++l) {
        if (auto it = shared_[l].find(k.key[l]); it != shared_[l].end() && it->second.members.test(k.member[l])) {
            const Shared &s = it->second;
            return level(s.shares, s.at, static_cast<double>(s.members.count()), now) >= 1;
        }
    }
    return true; // a newcomer brings a share of its own wherever it goes
}

void AddressRate::prune(Clock::time_point now)
{
    std::erase_if(own_, [&](const auto &entry) { return level(entry.second.shares, entry.second.at, 1, now) >= burst_; });
    for (std::size_t l = 1; l < kLevels; ++l) {
        std::erase_if(shared_[l], [&](const auto &entry) {
            const double members = static_cast<double>(entry.second.members.count());
            return level(entry.second.shares, entry.second.at, members, now) >= burst_ * members;
        });
    }
}

std::size_t AddressRate::held(std::size_t level) const
{
    return level == 0 ? own_.size() : level < kLevels ? shared_[level].size() : 0;
}

std::size_t AddressRate::bound(std::size_t level) const
{
    if (level == 0)
        return maxAddresses_;
    return level + 1 < kLevels ? maxPrefixes_ : 2 * 256;
}

} // namespace qvl::ranking
