// The per-address rate's table under floods of addresses, on a fake clock:
// nothing here waits.

#include "ranking/address_rate.h"

#include <asio/ip/address.hpp>
#include <gtest/gtest.h>

#include <string>

using qvl::ranking::AddressRate;

namespace {

using namespace std::chrono_literals;

const AddressRate::Clock::time_point t0{};

asio::ip::address ip(const std::string &text) { return asio::ip::make_address(text); }

// The n-th IPv4 address counted up from base.
asio::ip::address v4(std::uint32_t base, std::uint32_t n) { return asio::ip::address_v4(base + n); }

constexpr std::uint32_t k127 = 0x7F000001; // 127.0.0.1

// Takes until refused (at most limit): how many were granted.
int granted(AddressRate &rate, const asio::ip::address &a, AddressRate::Clock::time_point now, int limit = 100)
{
    int n = 0;
    while (n < limit && rate.take(a, now))
        ++n;
    return n;
}

void expectWithinBounds(const AddressRate &rate)
{
    for (std::size_t level = 0; level < AddressRate::kLevels; ++level)
        EXPECT_LE(rate.held(level), rate.bound(level)) << "level " << level;
}

} // namespace

// The flood that shared one bucket among every address past the table: 66,000
// loopback addresses, each spending all it has. Then fresh addresses,
// outside the flood's /24s and inside its last one, get all of theirs, and
// the flood gets no fresh shares, however often the table is swept: only
// what comes back at the rate.
TEST(AddressRate, AFloodOfAddressesGetsNoOtherAddressRefusedNorItselfFreshShares)
{
    AddressRate rate(10, 5);
    constexpr std::uint32_t kFlood = 66000;
    for (std::uint32_t i = 0; i < kFlood; ++i)
        ASSERT_EQ(granted(rate, v4(k127, i), t0), 5) << asio::ip::address_v4(k127 + i).to_string();
    expectWithinBounds(rate);
    ASSERT_EQ(rate.held(0), AddressRate::kMaxAddresses);
    // The rest joined the buckets of their /24s (127.1.0/24 and 127.1.1/24).
    EXPECT_EQ(rate.held(1), 2u);

    const auto later = t0 + 1min; // a sixth of a share back: no bucket is full
    rate.prune(later);
    const asio::ip::address_v4 last(k127 + kFlood - 1);
    struct Case {
        const char *what;
        asio::ip::address address;
    };
    const Case honest[] = {
        {"another /8", ip("10.1.2.3")},
        {"127/8 past the flood", ip("127.200.0.1")},
        {"the /24 after the flood's last", asio::ip::address_v4(last.to_uint() + 256)},
        // It joins the bucket of the flood's addresses of its /24 with its
        // own shares, and may take what came back to them too.
        {"the flood's last /24, an address it did not use", asio::ip::address_v4(last.to_uint() + 1)},
        {"IPv6", ip("2001:db8::1")},
        {"IPv4 mapped into IPv6", ip("::ffff:192.0.2.9")},
    };
    for (const Case &c : honest) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(rate.available(c.address, later));
        EXPECT_GE(granted(rate, c.address, later), 5);
        EXPECT_FALSE(rate.available(c.address, later));
    }
    // The flood's addresses with buckets of their own have a sixth of a
    // share each; those in their /24's buckets share the sixths of all.
    for (std::uint32_t i = 0; i < AddressRate::kMaxAddresses; i += 97) {
        EXPECT_FALSE(rate.available(v4(k127, i), later));
        ASSERT_FALSE(rate.take(v4(k127, i), later)) << asio::ip::address_v4(k127 + i).to_string();
    }
    int pooled = 0;
    for (std::uint32_t i = AddressRate::kMaxAddresses; i < kFlood; ++i)
        pooled += granted(rate, v4(k127, i), later);
    EXPECT_LE(pooled, static_cast<int>((kFlood - AddressRate::kMaxAddresses) * 10 / 60));
    expectWithinBounds(rate);

    // Full again after half an hour, for the flood's addresses as for any.
    const auto refilled = t0 + 31min;
    rate.prune(refilled);
    EXPECT_EQ(granted(rate, v4(k127, 0), refilled), 5);
    EXPECT_EQ(granted(rate, v4(k127, kFlood - 1), refilled), 5);
}

// An address's bucket leaves the table only once it is full again: no flood
// and no sweep hands it fresh shares, whether the bucket is its own or the
// one of its prefix that it joined while the table was full.
TEST(AddressRate, NoAddressGetsFreshSharesWhileItsBucketIsNotFull)
{
    struct Case {
        const char *what;
        asio::ip::address address;
        bool tableFull; // when the address comes: it joins its prefix's bucket
    };
    const Case cases[] = {
        {"its own bucket, IPv4", ip("192.0.2.7"), false},
        {"its own bucket, IPv6", ip("2001:db8:0:1::7"), false},
        {"its /24's bucket", ip("192.0.2.7"), true},
        {"its /48's bucket", ip("2001:db8:0:1::7"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AddressRate rate(10, 5, 8);
        for (std::uint32_t n = 0; c.tableFull && n < 8; ++n)
            ASSERT_TRUE(rate.take(v4(0x0B000000, n * 256), t0));
        ASSERT_EQ(granted(rate, c.address, t0 + 5min), 5);
        // The table's own buckets full again and swept; a flood fills it
        // anew, then a sweep in which the address's bucket is not full.
        rate.prune(t0 + 7min);
        for (std::uint32_t n = 0; n < 200; ++n)
            ASSERT_TRUE(rate.take(v4(0x0A000000, n * 256), t0 + 7min));
        rate.prune(t0 + 8min);
        EXPECT_FALSE(rate.available(c.address, t0 + 8min));
        EXPECT_FALSE(rate.take(c.address, t0 + 8min));
        // A share comes back every six minutes.
        EXPECT_EQ(granted(rate, c.address, t0 + 12min), 1);
        expectWithinBounds(rate);
    }
}

// However many addresses and prefixes a flood brings, each level of the
// table stays within its bound, and an address outside the flood's prefixes
// gets its shares. Inside them, once every level is full, an address shares
// its widest prefix's bucket with the flood: what an honest address there can
// suffer.
TEST(AddressRate, TheTableStaysWithinItsBoundsAndSharesOnlyInsideAPrefix)
{
    struct Case {
        const char *what;
        asio::ip::address (*flood)(std::uint32_t n); // 65,536 of them
        asio::ip::address outside, inside;
    };
    const Case cases[] = {
        {"IPv4: an address in each /24 of 10/8",
         [](std::uint32_t n) { return asio::ip::address(asio::ip::address_v4(0x0A000001 + n * 256)); }, ip("11.0.0.1"),
         ip("10.200.7.9")},
        {"IPv6: a /64 in each of 256 /48s of 256 /32s",
         [](std::uint32_t n) {
             asio::ip::address_v6::bytes_type b{0x20, 0x01, 0x0d};
             b[3] = static_cast<unsigned char>(n >> 8);
             b[5] = static_cast<unsigned char>(n);
             b[15] = 1;
             return asio::ip::address(asio::ip::address_v6(b));
         },
         ip("2a00:1450::1"), ip("2001:dff:1234::1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AddressRate rate(10, 5, 64);
        for (std::uint32_t n = 0; n < 65536; ++n)
            rate.take(c.flood(n), t0);
        expectWithinBounds(rate);
        for (std::size_t level = 0; level + 1 < AddressRate::kLevels; ++level)
            EXPECT_EQ(rate.held(level), rate.bound(level)) << "level " << level;
        EXPECT_EQ(granted(rate, c.outside, t0), 5);
        EXPECT_EQ(granted(rate, c.inside, t0), 0);
        expectWithinBounds(rate);
    }
}
