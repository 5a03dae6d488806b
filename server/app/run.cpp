#include "app/run.h"

#include "app/version_answer.h"
#include "lounge/server.h"
#include "ranking/service.h"

#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>
#include <asio/steady_timer.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace qvl::app {

namespace {

// Whoever waits for the file sees it whole or not at all.
void writePortFile(const std::filesystem::path &path, std::uint16_t lounge, std::uint16_t ranking)
{
    std::filesystem::path temp = path;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << lounge << ' ' << ranking << '\n';
        out.close();
        if (!out)
            throw std::runtime_error("cannot write the port file " + temp.string());
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec)
        throw std::runtime_error("cannot write the port file " + path.string() + ": " + ec.message());
}

// A client on this machine reaches a lounge bound to every address by the
// loopback address (the server-list entry has no room for an IPv6 one: its
// fields are split at ":").
std::string hostForClients(const std::string &address)
{
    if (address == "0.0.0.0" || address == "::")
        return "127.0.0.1";
    return address;
}

} // namespace

void setUpLog(const std::string &level)
{
    auto logger = spdlog::stderr_color_mt("quelvar-lounge");
    logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
    logger->set_level(spdlog::level::from_str(level));
    logger->flush_on(spdlog::level::trace);
    spdlog::set_default_logger(logger);
}

int run(const Options &options)
{
    asio::io_context io;
    // Taken before the port file says the program is up: a stop asked for at
    // once must be a clean stop, not the signal's default death.
    asio::signal_set signals(io, SIGINT, SIGTERM);
    // The lounge holds the ranking side's observer, so it goes first.
    std::unique_ptr<ranking::Service> ranking;
    std::unique_ptr<lounge::Server> lounge;
    std::unique_ptr<VersionAnswer> version;
    try {
        std::error_code ec;
        // A folder made here is its owner's only: the database in it holds
        // addresses and password hashes. One the host made is left as it is.
        if (!std::filesystem::exists(options.dataDir, ec)) {
            std::filesystem::create_directories(options.dataDir, ec);
            if (!ec)
                std::filesystem::permissions(options.dataDir, std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::replace, ec);
        }
        if (ec)
            throw std::runtime_error("cannot make the data folder " + options.dataDir.string() + ": " + ec.message());

        lounge = std::make_unique<lounge::Server>(io, options.lounge);
        lounge->listen();

        ranking::Settings rs = options.ranking;
        rs.address = options.lounge.address;
        if (options.rankingPort)
            rs.port = *options.rankingPort;
        else if (options.lounge.port != 0)
            rs.port = static_cast<std::uint16_t>(options.lounge.port + 1);
        rs.database = options.dataDir / "lounge.sqlite3";
        // A counted result or a registered board is told to the lounge, so
        // every client fetches the ranking or the boards again.
        rs.notify = [server = lounge.get()](const std::string &data) { server->relayNotice(data); };
        ranking = std::make_unique<ranking::Service>(io, rs);
        lounge->setRankingPort(ranking->port());
        lounge->setObserver(&ranking->observer());

        if (options.versionPort != 0)
            version = std::make_unique<VersionAnswer>(
                io, options.lounge.address, options.versionPort,
                versionBody(options.label, hostForClients(options.lounge.address), lounge->port(),
                            options.versionServers));

        lounge->start();
        // Before the port file: whoever waits for it finds this line written.
        // The folder as opened, so an operator sees where the ranking is kept.
        const std::filesystem::path dataDir = std::filesystem::absolute(options.dataDir, ec);
        spdlog::info("lounge listening on {} port {}; ranking port {}; data folder {}", options.lounge.address,
                     lounge->port(), ranking->port(), (ec ? options.dataDir : dataDir).string());
        if (!options.portFile.empty())
            writePortFile(options.portFile, lounge->port(), ranking->port());
    } catch (const std::exception &e) {
        spdlog::critical("{}", e.what());
        return 2;
    }

    asio::steady_timer deadline(io);
    signals.async_wait([&](asio::error_code ec, int signal) {
        if (ec)
            return;
        spdlog::info("{}: stopping", signal == SIGTERM ? "SIGTERM" : "SIGINT");
        lounge->stop();
        if (version)
            version->stop();
        // The store gets most of the two seconds a stop may take; past that
        // whatever it has not flushed is left to its journal.
        deadline.expires_after(std::chrono::milliseconds(1500));
        deadline.async_wait([&](asio::error_code e) {
            if (e)
                return;
            spdlog::error("the ranking service did not stop in time");
            io.stop();
        });
        ranking->stop([&] {
            deadline.cancel();
            io.stop();
        });
    });
    io.run();
    // Everything that may still log ends first, the store's thread joined
    // with the ranking service: "stopped" is the last line.
    version.reset();
    lounge.reset();
    ranking.reset();
    spdlog::info("stopped");
    return 0;
}

} // namespace qvl::app
