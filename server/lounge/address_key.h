#pragma once
// The address a per-address bound counts by. One host usually holds a whole
// IPv6 /64 and can pick any address in it, so an IPv6 address counts by its
// /64; an IPv4 address counts as itself, also when it comes mapped into IPv6.
// The ranking port's bounds and the new players' bound take their key from
// here, so that none of them is wider for a peer than another.

#include <asio/ip/address.hpp>
#include <asio/ip/address_v6.hpp>

#include <string>
#include <string_view>

namespace qvl::lounge {

// An address in IPv6's form (IPv4 mapped, ::ffff:a.b.c.d) with every bit
// past its key cleared, and how many leading bits the key is: 128 for IPv4
// (its 32 bits), 64 for IPv6.
struct KeyedAddress {
    asio::ip::address_v6::bytes_type bytes{};
    int bits = 0;
    bool v4() const { return bits == 128; }
};

KeyedAddress keyed(const asio::ip::address &address);
// The key as text: "192.0.2.1", "2001:db8:1:2::/64".
std::string addressKey(const asio::ip::address &address);
// The same for an address written as text (the lounge's Sender::address);
// text that is no IP address is its own key.
std::string addressKey(std::string_view address);

} // namespace qvl::lounge
