// The key every per-address bound counts by.

#include "lounge/address_key.h"

#include <gtest/gtest.h>

using qvl::lounge::addressKey;

TEST(AddressKey, IPv4CountsAsItselfAndIPv6ByItsSlash64)
{
    struct Case {
        const char *address;
        const char *key;
    };
    const Case cases[] = {
        {"192.0.2.1", "192.0.2.1"},
        {"127.0.0.1", "127.0.0.1"},
        {"::ffff:192.0.2.1", "192.0.2.1"}, // an IPv4 peer of a dual-stack socket
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
        {"fe80::1%1", "fe80::/64"},
        {"no address", "no address"}, // as a test's member may name it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(addressKey(std::string_view(c.address)), c.key);
        asio::error_code ec;
        const asio::ip::address parsed = asio::ip::make_address(c.address, ec);
        if (!ec) {
            EXPECT_EQ(addressKey(parsed), c.key);
        }
    }
}
