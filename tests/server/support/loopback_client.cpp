#include "support/loopback_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qvl::test {

int socketFrom(const std::string &from)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // An empty from leaves the socket unbound so the kernel picks the source address; a failed
    // socket returns its -1 unchanged.
    if (fd < 0 || from.empty())
        return fd;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // inet_pton returns 1 only for a valid dotted address, and the port left at 0 lets bind pick
    // any free port; either failure closes the socket so the descriptor is not leaked.
    if (::inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

LoopbackClient::LoopbackClient(std::uint16_t port, std::string terminator, int receiveBuffer, const std::string &from)
    : terminator_(std::move(terminator))
{
    fd_ = socketFrom(from);
    if (fd_ < 0)
        throw std::runtime_error("socket failed" + (from.empty() ? std::string() : " (from " + from + ")"));
    // Set before connect so it applies to this connection; a failing setsockopt is ignored.
    if (receiveBuffer > 0)
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // Disables Nagle's algorithm so each small test message goes out at once.
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The socket is closed here before throwing, because a throwing constructor runs no
    // destructor.
    if (::connect(fd_, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        fd_ = -1;
        throw std::runtime_error("connect to port " + std::to_string(port) + " failed");
    }
}

LoopbackClient::~LoopbackClient() { close(); }

void LoopbackClient::close()
{
    // Setting fd_ to -1 makes a second close, and the destructor after an explicit close(), do
    // nothing.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool LoopbackClient::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE;
        // a short write loops to send the rest.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool LoopbackClient::sendMessage(std::string_view message) { return send(std::string(message) + terminator_); }

bool LoopbackClient::fill(std::chrono::steady_clock::time_point deadline)
{
    // Once the peer has closed, later calls return at once without polling.
    if (ended_)
        return false;
    for (;;) {
        // Remaining time in whole milliseconds: 1.5 s left polls for up to 1500 ms, while anything
        // under 1 ms counts as expired and records a test failure.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ADD_FAILURE() << "no answer from the server within the ceiling";
            return false;
        }
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        // A poll timeout (0) goes back to the deadline check above.
        if (r <= 0)
            continue;
        char chunk[16384];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // recv returning 0 is the orderly end; any error other than EINTR is treated the same way.
        if (n <= 0) {
            ended_ = true;
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
        // Returns after one chunk so the caller can look for a terminator before reading more.
        return true;
    }
}

std::optional<std::string> LoopbackClient::next(std::chrono::seconds ceiling)
{
    const auto deadline = std::chrono::steady_clock::now() + ceiling;
    for (;;) {
        // Messages are still taken from the buffer after ended_, so data received before the close
        // is returned.
        const std::size_t at = buffer_.find(terminator_);
        if (at != std::string::npos) {
            std::string m = buffer_.substr(0, at);
            // With terminator "\n\n", a buffer "MSOK\n\nMS" yields "MSOK" and keeps "MS" for the
            // next call.
            buffer_.erase(0, at + terminator_.size());
            return m;
        }
        if (!fill(deadline))
            return std::nullopt;
    }
}

std::optional<std::string> LoopbackClient::nextWith(std::string_view prefix, std::chrono::seconds ceiling)
{
    const auto deadline = std::chrono::steady_clock::now() + ceiling;
    for (;;) {
        // Seconds truncate, and the 1 s floor keeps each next call from starting with a zero
        // ceiling; so while other messages keep arriving, the wait can run past the ceiling.
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
        auto m = next(std::max(left, std::chrono::seconds(1)));
        if (!m)
            return std::nullopt;
        // rfind at position 0 is a starts-with test; an empty prefix matches the first message.
        if (m->rfind(prefix, 0) == 0)
            return m;
    }
}

bool LoopbackClient::waitClosed(std::chrono::seconds ceiling)
{
    const auto deadline = std::chrono::steady_clock::now() + ceiling;
    // Buffered bytes are dropped, since only the close matters here.
    buffer_.clear();
    while (fill(deadline))
        buffer_.clear();
    // ended_ is false when fill stopped at the deadline rather than at the close.
    return ended_;
}

std::string LoopbackClient::readToEnd(std::chrono::seconds ceiling)
{
    const auto deadline = std::chrono::steady_clock::now() + ceiling;
    while (fill(deadline)) {
    }
    // A deadline miss still returns whatever arrived, and leaves the buffer empty.
    return std::exchange(buffer_, {});
}

std::string loginLine(std::string_view handle, std::string_view appId, std::string_view color, std::string_view version,
                      std::string_view trueId, std::string_view machine)
{
    // Fields inside the login record are ETX-separated, and those after it are tab-separated.
    std::string s = "M";
    s.append(version).append("ffff");
    s.append(handle).append("\x03").append(appId).append("\x03MacOSX\x03").append(machine);
    s.append("\x03").append(trueId).append("\t").append(color).append("\t0\t0");
    return s;
}

std::vector<std::string> splitAt(std::string_view text, char separator)
{
    std::vector<std::string> out;
    for (;;) {
        // Keeps empty fields: "a\t\tb" gives {"a", "", "b"}, and an empty text gives one empty
        // field.
        const std::size_t at = text.find(separator);
        out.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return out;
        text.remove_prefix(at + 1);
    }
}

std::string joinAt(const std::vector<std::string> &fields, char separator)
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += separator;
        out += fields[i];
    }
    return out;
}

std::optional<std::string> askRanking(int port, const std::string &request, const std::string &from)
{
    const int fd = socketFrom(from);
    if (fd < 0)
        return std::nullopt;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::optional<std::string> got;
    // A single send call; a short write counts as failure and yields nothing.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + kCeiling;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            // One-second polls let the loop recheck the overall deadline.
            if (::poll(&p, 1, 1000) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // Only an orderly close yields a result; a recv error such as a reset, or running past
            // kCeiling, leaves got empty.
            if (n == 0)
                got = bytes;
            if (n <= 0)
                break;
            bytes.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return got;
}

} // namespace qvl::test
