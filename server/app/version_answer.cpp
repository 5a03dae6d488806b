/*
 * Answers the client's HTTP version check over plain TCP. versionBody builds the answer text once,
 * and VersionAnswer binds the listening socket and hands it to Impl, which runs an accept loop.
 * Each accepted connection reads one request up to the blank line after the headers, gets a 200
 * with the body or a 404, and is then closed. Impl and each Peer live in shared pointers held by
 * their pending handlers, so they outlive the VersionAnswer until those handlers have run. stop()
 * ends the accept loop, while open connections finish on their own or at their deadline.
 */
#include "app/version_answer.h"

#include "wire/lounge_wire.h"

#include <asio/ip/tcp.hpp>
#include <asio/read_until.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace qvl::app {

namespace {
using asio::ip::tcp;
// A request whose headers do not end within this many bytes makes the read fail, and the
// connection is closed unanswered.
constexpr std::size_t kMaxRequestBytes = 4096;
// Connections accepted beyond this count are closed at once instead of being served.
constexpr std::size_t kMaxConnections = 32;
// If no answer is completed within this time, the deadline closes the socket, which fails the
// pending read or write.
constexpr std::chrono::seconds kRequestTime{5};
constexpr std::size_t kMaxEntryBytes = 256;
} // namespace

std::string versionBody(const std::string &label, const std::string &host, std::uint16_t loungePort,
                        const std::string &moreServers)
{
    // Version 210, no update: the client starts without asking anything.
    std::string body = "QVO2100\n" + label + ":" + host + ":" + std::to_string(loungePort) + "\n";
    std::size_t start = 0;
    while (start < moreServers.size()) {
        // find returns npos after the last ';', and min clamps it to the string's end, so the
        // final entry runs to the end of the text.
        const std::size_t end = std::min(moreServers.find(';', start), moreServers.size());
        const std::string_view entry = std::string_view(moreServers).substr(start, end - start);
        // Skipping past the ';' means a trailing ';' leaves start equal to the size, which ends
        // the loop without producing an empty entry.
        start = end + 1;
        // Empty entries from ";;" or a leading ';' are dropped without a warning.
        if (entry.empty())
            continue;
        // One line per entry: an entry that would break its line is left out.
        if (wire::isCleanText(entry, kMaxEntryBytes))
            body.append(entry).append("\n");
        else
            spdlog::warn("version answer: a server-list entry with control characters or over {} bytes left out",
                         kMaxEntryBytes);
    }
    return body;
}

// Every async handler captures shared_from_this(), which keeps the acceptor, the body and the
// counter alive while any operation is pending.
struct VersionAnswer::Impl : std::enable_shared_from_this<VersionAnswer::Impl> {
    Impl(asio::io_context &io, std::string body) : io(io), acceptor(io), body(std::move(body)) {}
    asio::io_context &io;
    tcp::acceptor acceptor;
    std::string body;
    // This counts connections between serve() and finish(); each serve() leads to exactly one
    // finish(), whether through a read error or after the write.
    std::size_t open = 0;
    bool stopped = false;

    // The socket, the timer and both buffers must outlive their async operations, so they sit in a
    // Peer that is owned only by the handlers capturing it.
    struct Peer {
        explicit Peer(tcp::socket s) : socket(std::move(s)), deadline(socket.get_executor()) {}
        tcp::socket socket;
        asio::steady_timer deadline;
        std::string request;
        std::string answer;
    };

    void accept()
    {
        acceptor.async_accept([self = shared_from_this()](asio::error_code ec, tcp::socket socket) {
            // Once stopped, or once the acceptor is closed, the handler returns without re-arming,
            // which ends the loop.
            if (self->stopped || ec == asio::error::operation_aborted)
                return;
            // A socket refused for being over the limit goes out of scope here and is closed. A
            // failed accept does not end the loop, because accept() is called again below.
            if (!ec && self->open < kMaxConnections)
                self->serve(std::make_shared<Peer>(std::move(socket)));
            self->accept();
        });
    }

    void serve(const std::shared_ptr<Peer> &peer)
    {
        ++open;
        // The timer handler closes the socket but does not call finish(); the read or write it
        // interrupts fails and calls finish(), so open is decremented once.
        peer->deadline.expires_after(kRequestTime);
        peer->deadline.async_wait([peer](asio::error_code ec) {
            if (!ec) {
                asio::error_code ignored;
                peer->socket.close(ignored);
            }
        });
        // If the buffer reaches kMaxRequestBytes before "\r\n\r\n" arrives, the read ends with an
        // error and goes to finish().
        asio::async_read_until(
            peer->socket, asio::dynamic_buffer(peer->request, kMaxRequestBytes), "\r\n\r\n",
            [self = shared_from_this(), peer](asio::error_code ec, std::size_t) {
                if (ec) {
                    self->finish(peer);
                    return;
                }
                // Only the exact path followed by a space matches. For example, "GET
                // /qvover.txt?x" or a HEAD request gets the 404.
                const bool wanted = peer->request.rfind("GET /qvover.txt ", 0) == 0;
                if (wanted)
                    peer->answer = "HTTP/1.0 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                                   std::to_string(self->body.size()) + "\r\nConnection: close\r\n\r\n" + self->body;
                else
                    peer->answer = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                // One write: the client reads its answer from the first bytes that arrive.
                asio::async_write(peer->socket, asio::buffer(peer->answer),
                                  [self, peer](asio::error_code, std::size_t) { self->finish(peer); });
            });
    }

    // Cancelling the deadline makes its handler run with operation_aborted, so it leaves the
    // already-closed socket alone.
    void finish(const std::shared_ptr<Peer> &peer)
    {
        --open;
        peer->deadline.cancel();
        asio::error_code ignored;
        peer->socket.shutdown(tcp::socket::shutdown_both, ignored);
        peer->socket.close(ignored);
    }
};

// Asio's errors from parsing the address, binding or listening are rethrown as runtime_error
// naming the address and port.
VersionAnswer::VersionAnswer(asio::io_context &io, const std::string &address, std::uint16_t port, std::string body)
    : impl_(std::make_shared<Impl>(io, std::move(body)))
{
    try {
        const tcp::endpoint endpoint(asio::ip::make_address(address), port);
        impl_->acceptor.open(endpoint.protocol());
        // This lets the port be bound again while connections from an earlier run still linger in
        // the TIME_WAIT state.
        impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
        impl_->acceptor.bind(endpoint);
        impl_->acceptor.listen();
    } catch (const std::system_error &e) {
        throw std::runtime_error("version answer: cannot listen on " + address + " port " + std::to_string(port) +
                                 ": " + e.code().message());
    }
    // The accept loop starts only after listen() has succeeded, so a constructor that throws
    // leaves no operation pending.
    impl_->accept();
}

// Stopping here aborts the pending accept; the Impl itself is freed when its last handler lets go
// of it.
VersionAnswer::~VersionAnswer() { stop(); }

std::uint16_t VersionAnswer::port() const
{
    asio::error_code ec;
    // When given port 0, this reports the port actually chosen; on an error, the default endpoint
    // makes it return 0.
    return impl_->acceptor.local_endpoint(ec).port();
}

void VersionAnswer::stop()
{
    // The flag is set before the acceptor is closed, so the aborted accept handler is sure to
    // return without accepting again.
    impl_->stopped = true;
    asio::error_code ignored;
    impl_->acceptor.close(ignored);
}

} // namespace qvl::app
