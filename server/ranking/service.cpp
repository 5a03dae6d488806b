#include "ranking/service.h"

#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>

#include <stdexcept>

namespace qvl::ranking {

namespace {
class NullObserver final : public lounge::RelayObserver {
public:
    void relayed(const lounge::Sender &, std::string_view) override {}
    void left(const lounge::Sender &) override {}
};
} // namespace

struct Service::Impl {
    Impl(asio::io_context &io, Settings s) : relay(io), settings(std::move(s)), acceptor(io)
    {
        asio::ip::tcp::endpoint endpoint(asio::ip::make_address(settings.address), settings.port);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
    }
    asio::io_context &relay;
    Settings settings;
    asio::ip::tcp::acceptor acceptor;
    NullObserver observer;
};

Service::Service(asio::io_context &relay, Settings settings)
{
    try {
        impl_ = std::make_unique<Impl>(relay, std::move(settings));
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("ranking service: ") + e.what());
    }
}

Service::~Service() = default;

std::uint16_t Service::port() const { return impl_->acceptor.local_endpoint().port(); }

lounge::RelayObserver &Service::observer() { return impl_->observer; }

void Service::stop(std::function<void()> done)
{
    asio::error_code ignored;
    impl_->acceptor.close(ignored);
    asio::post(impl_->relay, std::move(done));
}

} // namespace qvl::ranking
