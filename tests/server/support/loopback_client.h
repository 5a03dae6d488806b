#pragma once
// A small blocking client on 127.0.0.1 for the server's tests: send bytes,
// read whole messages, see the server close. Every wait has a generous
// ceiling that only fails a hung test. A client may come from another
// loopback address (127.0.0.x), so that the server tells apart parties that
// each come from their own machine.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::test {

inline constexpr std::chrono::seconds kCeiling{30};

class LoopbackClient {
public:
    // terminator: what ends each message the server sends (the lounge's LF LF
    // by default). receiveBuffer: SO_RCVBUF before connecting (0: the
    // system's), to make a reader that never reads fill up sooner. from: the
    // loopback address to connect from (empty: the system's choice).
    explicit LoopbackClient(std::uint16_t port, std::string terminator = "\n\n", int receiveBuffer = 0,
                            const std::string &from = {});
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient &) = delete;
    LoopbackClient &operator=(const LoopbackClient &) = delete;

    // Writes all bytes; false when the server has closed the connection.
    bool send(std::string_view bytes);
    // A message and the terminator.
    bool sendMessage(std::string_view message);
    // The next message without its terminator; nothing when the connection
    // ended first.
    std::optional<std::string> next(std::chrono::seconds ceiling = kCeiling);
    // The next message that starts with prefix; others are skipped.
    std::optional<std::string> nextWith(std::string_view prefix, std::chrono::seconds ceiling = kCeiling);
    // Reads (and drops) until the server ends the connection; false when it
    // was still open at the ceiling.
    bool waitClosed(std::chrono::seconds ceiling = kCeiling);
    // Everything the server sends until it ends the connection.
    std::string readToEnd(std::chrono::seconds ceiling = kCeiling);
    void close();
    int fd() const { return fd_; }

private:
    // Reads more bytes into buffer_; false at the end of the connection.
    bool fill(std::chrono::steady_clock::time_point deadline);
    int fd_ = -1;
    std::string terminator_;
    std::string buffer_;
    bool ended_ = false;
};

// The standard login line: "M", version, creator code, the login record
// (handle, AppID, platform, machine ID, TrueID at ETX), colour, broadcast
// and close action.
std::string loginLine(std::string_view handle, std::string_view appId = "Rappid0000000a",
                      std::string_view color = "255000000", std::string_view version = "210",
                      std::string_view trueId = "Ttrueid000000a",
                      std::string_view machine = "0123456789abcdef0123456789abcdef");

// One request to the ranking service (each connection carries one): the
// bytes until the service closes, or nothing when the connection failed or
// ended in a reset. from: as for LoopbackClient.
std::optional<std::string> askRanking(int port, const std::string &request, const std::string &from = {});

// A TCP socket bound to the loopback address from (any port), or unbound
// when from is empty; -1 when either failed.
int socketFrom(const std::string &from);

// Splits at a separator, keeping empty fields.
std::vector<std::string> splitAt(std::string_view text, char separator);
// Joins fields with a separator between them (a data message's STX).
std::string joinAt(const std::vector<std::string> &fields, char separator);

} // namespace qvl::test
