#pragma once
// The lounge's address and its bounds. Every bound is named here with its
// default; the program's options and config file set them (docs/ARCHITECTURE.md
// lists them).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qvl::lounge {

struct Settings {
    std::string address = "127.0.0.1";
    std::uint16_t port = 8200; // 0: any free port
    // Announced in MSOK: where the client finds the ranking service.
    std::uint16_t rankingPort = 0;
    int serverId = 1;
    std::string greeting = "quelvar-lounge"; // MSOK's text field

    // Members logged in at once; past it a login is turned away. Connections
    // not yet logged in are bounded by connectionsPerAddress and loginTime,
    // and all connections together by twice this.
    std::size_t maxMembers = 1000;
    std::size_t connectionsPerAddress = 16;
    // One message, without its terminator.
    std::size_t maxMessageBytes = 64 * 1024;
    // A member's output not yet written: past the hard bound it is dropped at
    // once, past the soft bound when it stays there for softQueuedTime.
    std::size_t maxQueuedBytes = 16 * 1024 * 1024;
    std::size_t softQueuedBytes = 4 * 1024 * 1024;
    std::chrono::milliseconds softQueuedTime{30'000};
    // A token bucket per member: a member past it is read more slowly, so
    // the others keep their share of the relay.
    double messagesPerSecond = 20;
    double messageBurst = 100;
    // From the connection to the end of its login line.
    std::chrono::milliseconds loginTime{10'000};
    // The client sends a keep-alive every 10 s.
    std::chrono::milliseconds keepAliveSilence{30'000};
    // The member list goes out at most once per interval.
    std::chrono::milliseconds listInterval{100};
    // And no more often than keeps the lists' bytes (the list's size times
    // the members) under this a second: a list grows with the members, so
    // its cost grows with their square, and a full lounge's lists would
    // otherwise crowd out its relay and its logins.
    std::size_t listBytesPerSecond = 64 * 1024 * 1024;
    // A member's own request for the list (MCMM) is answered at most once
    // per this: a full lounge's list is tens of thousands of times the
    // request's size.
    std::chrono::milliseconds listRequestGap{1'000};
    // The longest the ranking side may hold a member's message (a result
    // report, until it is stored) before the lounge relays it anyway: a
    // stuck store must not silence a member.
    std::chrono::milliseconds holdTime{10'000};
    // How often the time bounds (log-in, keep-alive, soft queue) are checked.
    std::chrono::milliseconds sweepInterval{1'000};
};

} // namespace qvl::lounge
