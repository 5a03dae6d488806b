/*
 * Builds the Options from the command line and an optional config file with CLI11, binding most
 * options straight to the settings' fields so their starting values become the defaults shown by
 * --help. Durations, the ranking port and the data folder are read into local variables first.
 * They are turned into chrono values, the optional port and a path only after parsing succeeds.
 * After parsing, the code checks bounds that involve two options at once, which per-option Range
 * checks cannot see, and derives a few settings. Every refusal goes through app.exit, which prints
 * one line and gives the int alternative of the result.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace qvl::app {

// Tries XDG_DATA_HOME, then HOME, then a folder relative to the working directory. For example,
// with only HOME=/home/u set, the result is /home/u/.local/share/quelvar-lounge.
std::filesystem::path defaultDataDir()
{
    // A variable that is set but empty counts as unset, so it never yields a path rooted at the
    // working directory's subfolder.
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "quelvar-lounge";
    if (const char *home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/quelvar-lounge";
    // This is a relative path, so where the database ends up depends on the directory the program
    // starts in.
    return std::filesystem::path("quelvar-lounge-data");
}

std::variant<Options, int> parseOptions(int argc, const char *const *argv)
{
    Options o;
    lounge::Settings &s = o.lounge;
    CLI::App app{"quelvar-lounge: the lounge and ranking server of Quelvar Online"};
    // With an empty default file name, no config file is read unless --config is given.
    app.set_config("--config", "", "Read options from this file (the option names without --, one per line)");
    // A misspelt key would otherwise leave its option at the default unseen.
    app.allow_config_extras(CLI::config_extras_mode::error);
    // Makes --help show each bound field's starting value as its default.
    app.option_defaults()->always_capture_default();
    // A refusal is one line, as every other line of the program: the
    // library's own text, then where the options are listed.
    app.failure_message([](const CLI::App *, const CLI::Error &e) {
        // CLI11 messages can span several lines; each newline becomes a space, so the refusal
        // stays one log-style line.
        std::string line = e.what();
        std::replace(line.begin(), line.end(), '\n', ' ');
        return line + "; --help lists the options\n";
    });

    app.add_option("--address", s.address, "Address the lounge and the ranking service listen on");
    app.add_option("--port", s.port, "Lounge port (0: any free port)");
    // Whether the port was given is read from rankingOpt->count(), not from this value, so an
    // explicit --ranking-port 0 (any free port) differs from leaving it out.
    std::uint16_t rankingPort = 0;
    auto *rankingOpt = app.add_option(
        "--ranking-port", rankingPort,
        "Ranking service port [default: the lounge port + 1; any free port with --port 0]");
    // An empty string stands for "not given" and is replaced by defaultDataDir() at the end, which
    // also happens for an explicit empty --data-dir.
    std::string dataDir;
    app.add_option("--data-dir", dataDir, "Folder of the database [default: $XDG_DATA_HOME/quelvar-lounge]");
    app.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error, critical or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "critical", "off"}));
    app.add_option("--port-file", o.portFile, "Write \"LOUNGE_PORT RANKING_PORT\" here once both listen");
    app.add_option("--version-port", o.versionPort, "Answer the client's version check on this port (0: off)");
    app.add_option("--label", o.label, "This lounge's name in the version answer's server list");
    app.add_option("--version-servers", o.versionServers,
                   "More entries after this lounge's in the version answer, label:host:port separated by ;");
    // Every Range check rejects the value at parse time with a ParseError, which the handler below
    // turns into an exit code.
    app.add_option("--server-id", s.serverId, "Server ID in every member ID")->check(CLI::Range(0, 1'000'000));

    // These locals start from the settings' current counts, so --help shows those defaults, and
    // they are written back as milliseconds after the cross checks.
    long long softMs = s.softQueuedTime.count();
    long long loginMs = s.loginTime.count();
    long long silenceMs = s.keepAliveSilence.count();
    long long listMs = s.listInterval.count();
    long long listRequestMs = s.listRequestGap.count();
    long long holdMs = s.holdTime.count();
    app.add_option("--max-members", s.maxMembers, "Members logged in at once")->check(CLI::Range(1, 1'000'000));
    app.add_option("--connections-per-address", s.connectionsPerAddress, "Connections from one address")
        ->check(CLI::Range(1, 1'000'000));
    app.add_option("--max-message-bytes", s.maxMessageBytes, "Bytes in one message")
        ->check(CLI::Range(256, 16 * 1024 * 1024));
    // 0 dropped every member at its login; the floor is one message at the
    // default message bound.
    constexpr std::size_t kMinQueued = 64 * 1024;
    // The range's bounds are size_t, so the check compares in the field's own type; the upper
    // bound is 2^40 bytes.
    app.add_option("--max-queued-bytes", s.maxQueuedBytes, "A member's unread output: dropped at once past this")
        ->check(CLI::Range(kMinQueued, std::size_t{1} << 40));
    app.add_option("--soft-queued-bytes", s.softQueuedBytes, "A member's unread output: dropped when over it too long")
        ->check(CLI::Range(kMinQueued, std::size_t{1} << 40));
    // Zero is allowed here: output over the soft bound is then given no grace time at all.
    app.add_option("--soft-queued-ms", softMs, "How long a member's output may stay over the soft bound")
        ->check(CLI::Range(0LL, 3'600'000LL));
    // Rates are doubles, so fractional values such as 0.5 a second are accepted.
    app.add_option("--messages-per-second", s.messagesPerSecond, "A member's messages a second; past it, read slower")
        ->check(CLI::Range(0.1, 1e6));
    app.add_option("--message-burst", s.messageBurst, "Messages a member may send at once before the rate applies")
        ->check(CLI::Range(1.0, 1e6));
    app.add_option("--login-ms", loginMs, "Time from the connection to the end of its login line")
        ->check(CLI::Range(1LL, 3'600'000LL));
    app.add_option("--keepalive-ms", silenceMs, "Silence after which a member is dropped (clients ping every 10 s)")
        ->check(CLI::Range(1LL, 86'400'000LL));
    app.add_option("--list-interval-ms", listMs, "The member list goes out at most once per this")
        ->check(CLI::Range(1LL, 60'000LL));
    app.add_option("--list-bytes-per-second", s.listBytesPerSecond,
                   "Lists (size times members) sent a second at most; a large lounge's list goes out less often")
        ->check(CLI::Range(std::size_t{1024}, std::size_t{1} << 40));
    app.add_option("--list-request-ms", listRequestMs, "A member's own list request is answered at most once per this")
        ->check(CLI::Range(0LL, 60'000LL));
    // This range alone is not enough: the value must also stay below --keepalive-ms, which is
    // checked after parsing.
    app.add_option("--report-hold-ms", holdMs,
                   "A result report waits at most this for its count to be stored before it is relayed anyway (below --keepalive-ms)")
        ->check(CLI::Range(1LL, 600'000LL));

    // This local is in whole seconds, unlike the millisecond locals above, and is converted with
    // std::chrono::seconds at the end.
    long long requestSeconds = o.ranking.requestTime.count();
    app.add_option("--ranking-max-request-bytes", o.ranking.maxRequestBytes, "Bytes in one ranking request")
        ->check(CLI::Range(256, 16 * 1024 * 1024));
    app.add_option("--ranking-request-seconds", requestSeconds, "Time for one ranking request and its answer")
        ->check(CLI::Range(1LL, 3600LL));
    app.add_option("--ranking-max-connections", o.ranking.maxConnections, "Ranking connections at once")
        ->check(CLI::Range(1, 1'000'000));
    app.add_option("--ranking-new-players-per-address", o.ranking.newPlayersPerAddress,
                   "Players one address (IPv6: one /64) may bring into the ranking a day (0: no bound)")
        ->check(CLI::Range(0, 1'000'000));
    app.add_option("--ranking-sightings-per-address", o.ranking.sightingsPerAddress,
                   "New AppIDs one address (IPv6: one /64) may have kept a day as first seen in the lounge "
                   "(0: no bound)")
        ->check(CLI::Range(0, 1'000'000));
    long long firstByteMs = o.ranking.firstByteTime.count();
    app.add_option("--ranking-connections-per-address", o.ranking.connectionsPerAddress,
                   "Ranking connections from one address (IPv6: one /64) at once")
        ->check(CLI::Range(1, 1'000'000));
    app.add_option("--ranking-first-byte-ms", firstByteMs, "Time from a ranking connection to its first byte")
        ->check(CLI::Range(1LL, 3'600'000LL));
    app.add_option("--ranking-registrations-per-hour", o.ranking.registrationsPerHour,
                   "User registrations one address may ask for an hour")
        ->check(CLI::Range(0.001, 1e6));
    app.add_option("--ranking-recoveries-per-hour", o.ranking.recoveriesPerHour,
                   "ID recoveries one address may ask for an hour")
        ->check(CLI::Range(0.001, 1e6));
    app.add_option("--ranking-password-failures-per-hour", o.ranking.passwordFailuresPerHour,
                   "Wrong passwords one address may give an hour (registrations and ID recoveries)")
        ->check(CLI::Range(0.001, 1e6));
    app.add_option("--ranking-boards-per-hour", o.ranking.boardsPerHour,
                   "Special-board registrations one address may ask for an hour")
        ->check(CLI::Range(0.001, 1e6));
    app.add_option("--ranking-burst", o.ranking.rateBurst, "Of each of these, how many one address may ask at once")
        ->check(CLI::Range(1.0, 1e6));
    app.add_option("--ranking-hash-threads", o.ranking.hashThreads, "Threads that hash and check passwords")
        ->check(CLI::Range(1, 64));
    app.add_option("--ranking-hash-queue", o.ranking.maxQueuedHashes,
                   "Password hashes waiting for those threads; past it a registration is refused")
        ->check(CLI::Range(1, 100'000));
    app.add_option("--ranking-kept-results", o.ranking.maxKeptResults,
                   "Results kept in memory while the disk is full or another writer holds the database, stored again later")
        ->check(CLI::Range(0, 1'000'000));

    // Catching CLI::ConfigError before CLI::ParseError matters because ConfigError derives from
    // ParseError and would otherwise be caught by the general handler.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ConfigError &e) {
        // The library names an unknown key as one it could not parse.
        const std::string what = e.what();
        // Only this message prefix is rewritten; other config errors, such as an unreadable file,
        // fall through to app.exit(e) unchanged.
        const std::string unknown = "INI was not able to parse ";
        if (what.rfind(unknown, 0) == 0) {
            // What follows the prefix is the offending key as the library printed it.
            const std::string key = what.substr(unknown.size());
            const std::string open = ".++"; // how the library names the start of a section
            // The size test keeps the section name non-empty and the compare within bounds. For
            // example, "INI was not able to parse lounge.++" gives the key "lounge.++", which is
            // reported as a section [lounge]; a key "porrt" is reported as an unknown option.
            if (key.size() > open.size() && key.compare(key.size() - open.size(), open.size(), open) == 0)
                return app.exit(CLI::ConfigError("the config file has a section [" +
                                                 key.substr(0, key.size() - open.size()) + "]; it takes none"));
            return app.exit(CLI::ConfigError("the config file names no option \"" + key +
                                             "\" (the names are those of --help without --)"));
        }
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        // This also covers --help and --version requests, which CLI11 raises as ParseError
        // subclasses with exit code 0, so they end the program successfully.
        return app.exit(e);
    }
    // Bounds that hold only together.
    if (rankingOpt->count() == 0 && s.port == 65535)
        return app.exit(CLI::ValidationError(
            "--port", "65535 leaves no port for the ranking service (the lounge port + 1); give --ranking-port"));
    // A queue bound below one message would drop a member on its first large message. For example,
    // --max-message-bytes 1048576 with --max-queued-bytes 65536 is refused.
    if (s.maxQueuedBytes < s.maxMessageBytes)
        return app.exit(CLI::ValidationError("--max-queued-bytes", std::to_string(s.maxQueuedBytes) +
                                                                       " cannot hold one message of --max-message-bytes " +
                                                                       std::to_string(s.maxMessageBytes)));
    // Nothing a member sends is read while its report is held, its
    // keep-alives included: a stuck store must not keep a member unread
    // longer than the lounge lets one go unheard.
    if (holdMs >= silenceMs)
        return app.exit(CLI::ValidationError("--report-hold-ms",
                                             std::to_string(holdMs) + " must be below --keepalive-ms " +
                                                 std::to_string(silenceMs) +
                                                 ": a member is not read while its report is held"));
    // The optional is filled only when the flag was given, even with 0; otherwise the caller
    // derives the port from the lounge's port.
    if (rankingOpt->count() > 0)
        o.rankingPort = rankingPort;
    // An empty or missing --data-dir falls back to the XDG/HOME default here, after parsing, so
    // the environment is read only once.
    o.dataDir = dataDir.empty() ? defaultDataDir() : std::filesystem::path(dataDir);
    // The conversions come after every check, so a refused run never leaves partly converted
    // settings behind.
    o.ranking.requestTime = std::chrono::seconds(requestSeconds);
    o.ranking.firstByteTime = std::chrono::milliseconds(firstByteMs);
    s.softQueuedTime = std::chrono::milliseconds(softMs);
    s.loginTime = std::chrono::milliseconds(loginMs);
    s.keepAliveSilence = std::chrono::milliseconds(silenceMs);
    s.listInterval = std::chrono::milliseconds(listMs);
    s.listRequestGap = std::chrono::milliseconds(listRequestMs);
    s.holdTime = std::chrono::milliseconds(holdMs);
    // A soft bound above the hard bound is silently lowered rather than refused, since the hard
    // bound would always act first anyway.
    if (s.softQueuedBytes > s.maxQueuedBytes)
        s.softQueuedBytes = s.maxQueuedBytes;
    // The silence check runs often enough to hold the bound within a fraction.
    s.sweepInterval = std::min(std::chrono::milliseconds(1000),
                               std::max(std::chrono::milliseconds(10), s.loginTime / 4));
    // The interval stays within 10 to 1000 ms and is capped by a quarter of each of the two
    // timeouts. For example, --login-ms 8000 gives min(1000, 2000) = 1000, and --keepalive-ms 200
    // then gives min(1000, max(10, 50)) = 50, so the sweep runs every 50 ms.
    s.sweepInterval = std::min(s.sweepInterval, std::max(std::chrono::milliseconds(10), s.keepAliveSilence / 4));
    // Only a fully checked and converted Options reaches the caller as the variant's first
    // alternative.
    return o;
}

} // namespace qvl::app
