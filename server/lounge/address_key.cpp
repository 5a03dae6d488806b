/*
 * Turns an address into the key that per-address bounds count by: IPv4, plain or mapped, keeps all
 * 128 bits of its mapped form, and other IPv6 keeps only its first 64 bits; the text forms print
 * that key.
 */
#include "lounge/address_key.h"

#include <algorithm>

namespace qvl::lounge {

KeyedAddress keyed(const asio::ip::address &address)
{
    KeyedAddress k;
    if (address.is_v4()) {
        k.bytes = asio::ip::make_address_v6(asio::ip::v4_mapped, address.to_v4()).to_bytes();
        k.bits = 128;
        return k;
    }
    const asio::ip::address_v6 v6 = address.to_v6();
    k.bytes = v6.to_bytes();
    if (v6.is_v4_mapped()) {
        k.bits = 128;
        return k;
    }
    k.bits = 64;
    // For example, 2001:db8:1:2:aa::5 becomes 2001:db8:1:2::, which is printed with "/64".
    std::fill(k.bytes.begin() + 8, k.bytes.end(), 0);
    return k;
}

std::string addressKey(const asio::ip::address &address)
{
    const KeyedAddress k = keyed(address);
    const asio::ip::address_v6 v6(k.bytes);
    if (k.v4())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
    return v6.to_string() + "/64";
}

std::string addressKey(std::string_view address)
{
    asio::error_code ec;
    const asio::ip::address parsed = asio::ip::make_address(std::string(address), ec);
    // Text that does not parse as an address is returned unchanged and serves as its own key.
    if (ec)
        return std::string(address);
    return addressKey(parsed);
}

} // namespace qvl::lounge
