#pragma once
// What the lounge tells the layers above it about the traffic it relays: the
// ranking side reads match messages and result reports from here, without
// the relay knowing what they mean.

#include <cstdint>
#include <functional>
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
    // The message relayed() is told of, numbered for the life of the server
    // (0 in left()): a hold is released by this number, so a late release of
    // an earlier message cannot free a later one of the same member.
    std::uint64_t message = 0;
};

class RelayObserver {
public:
    // Lets a message held by relayed() go on; given its Sender::message.
    // Callable on the relay thread only, at any time (also from within
    // relayed()); a message no longer held (relayed at the lounge's bound on
    // a hold, or at the stop) is ignored.
    using Release = std::function<void(std::uint64_t message)>;

    virtual ~RelayObserver() = default;
    // A data message the relay passes on, as members receive it after
    // "MSDD" (the creator code already removed). Runs on the relay thread
    // and must not block. Returns true to hold the message: the lounge then
    // relays it only once released (or once the lounge's bound on a hold has
    // passed) and reads nothing more from that member meanwhile, so what a
    // member sends keeps its order.
    virtual bool relayed(const Sender &from, std::string_view data) = 0;
    // The lounge hands over its release when the observer is set.
    virtual void attach(Release release) { (void)release; }
    // The member logged in, or its rename announced another AppID or TrueID:
    // the identity the member list now shows for it (Sender::message is 0).
    virtual void announced(const Sender &member) { (void)member; }
    // The member's connection ended or it was dropped; it relays nothing more.
    virtual void left(const Sender &member) = 0;
};

} // namespace qvl::lounge
