#pragma once
// What the lounge tells the layers above it about the traffic it relays: the
// ranking side reads match messages and result reports from here, without
// the relay knowing what they mean.

#include <cstdint>
#include <string_view>

namespace qvl::lounge {

// A logged-in member as the relay knows it at the moment of the call. The
// views live only for the call.
struct Sender {
    std::uint64_t connection = 0; // unique for the life of the server
    int serverId = 0;
    int clientId = 0;
    std::string_view appId;  // as last announced (login record or MCRN)
    std::string_view trueId; // likewise
    std::string_view name;
    std::string_view address; // the connection's peer address
};

class RelayObserver {
public:
    virtual ~RelayObserver() = default;
    // A data message the relay passes on, as members receive it after
    // "MSDD" (the creator code already removed). Runs on the relay thread
    // and must not block.
    virtual void relayed(const Sender &from, std::string_view data) = 0;
    // The member's connection ended or it was dropped; it relays nothing more.
    virtual void left(const Sender &member) = 0;
};

} // namespace qvl::lounge
