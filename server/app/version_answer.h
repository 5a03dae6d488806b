#pragma once
// A tiny HTTP/1.0 answer to the client's start-up version check, so a client
// on this machine pointed at it starts at once and finds this lounge first
// in its server list. Bounded: small requests, few connections, a deadline.

#include <asio/io_context.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace qvl::app {

// The body of /qvover.txt: the newest version line, then this lounge's
// server-list entry, then those of moreServers ("label:host:port" entries
// separated by ';', as the client's own list takes them).
std::string versionBody(const std::string &label, const std::string &host, std::uint16_t loungePort,
                        const std::string &moreServers = {});

class VersionAnswer {
public:
    // Binds address:port (0: any free port); throws std::runtime_error.
    VersionAnswer(asio::io_context &io, const std::string &address, std::uint16_t port, std::string body);
    ~VersionAnswer();
    std::uint16_t port() const;
    void stop();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace qvl::app
