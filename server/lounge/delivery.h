#pragma once
// The relay's one step that a lounge spread over several machines would hand
// to a message bus: put a message in front of every member. Everything above
// it builds a message once and calls this; only the local member table knows
// the connections.

#include <cstdint>
#include <memory>
#include <string>

namespace qvl::lounge {

// A message built once, with its terminator; every member's queue holds a
// reference to it.
using Buffer = std::shared_ptr<const std::string>;

class Delivery {
public:
    virtual ~Delivery() = default;
    // Queues message to every logged-in member, save the connection named by
    // except (0: none).
    virtual void toEveryMember(const Buffer &message, std::uint64_t except = 0) = 0;
};

} // namespace qvl::lounge
