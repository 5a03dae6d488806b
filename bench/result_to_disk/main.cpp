// qvl-result-to-disk: how long a result report takes to reach the disk while
// clients flood the ranking port with registrations. Plays whole matches
// through the real program's lounge, sends each winner's report, and polls
// the database file for the match's row. See README.md, "Performance of the
// lounge server".

#include "ranking/match_script.h"
#include "store/database.h"
#include "support/loopback_client.h"
#include "support/server_process.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef QVL_LOUNGE_BINARY
// Default program name. A build definition can replace it, and --lounge overrides it at run time.
#define QVL_LOUNGE_BINARY "quelvar-lounge"
#endif

namespace {

using namespace qvl;
using namespace qvl::test;
using Seconds = std::chrono::duration<double>;

const std::string kEnd = "\n\r\n\r";

std::string account(int client, int i)
{
    const std::string n = std::to_string(client) + "x" + std::to_string(i);
    return "TIDRB" + n + "\tTB" + n + "\tb" + n + "@example.jp\tpass1234\tbench" + kEnd;
}

std::int64_t rows(store::Database &db)
{
    auto s = db.prepare("SELECT count(*) FROM matches");
    // Returns -1 if the count query yields no row.
    return s.step() ? s.integer(0) : -1;
}

struct Run {
    std::vector<double> toDisk;    // report sent → its row readable in the file
    std::vector<double> toRelayed; // report sent → the sender has it back
    long registrations = 0;
};

// Takes a copy, so sorting leaves the caller's vector in order. The index is floor(q·n) clamped to
// n-1. With n = 20, 0.5 picks index 10, 0.9 picks 18, and 1.0 picks 19, the maximum.
double at(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

Run run(const std::string &program, int clients, int matches, const std::vector<std::string> &extra)
{
    Run out;
    TempDir dir;
    std::vector<std::string> args{"--port", "0", "--port-file", dir.file("ports").string(), "--data-dir",
                                  dir.file("data").string(), "--messages-per-second", "100000", "--message-burst",
                                  "100000", "--ranking-max-connections", "4096",
                                  // every match brings two new players from this one address
                                  "--ranking-new-players-per-address", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    ServerProcess server(program, args, dir.file("log"));
    const auto ports = waitForPorts(dir.file("ports"), kCeiling);
    // If no ports appear within kCeiling, the run comes back empty and its row prints 0 reports.
    if (!ports) {
        std::fprintf(stderr, "the program did not start:\n%s\n", server.stderrText().c_str());
        return out;
    }
    std::atomic<bool> stop{false};
    std::atomic<long> registered{0};
    std::vector<std::thread> flood;
    for (int c = 0; c < clients; ++c)
        flood.emplace_back([&, c] {
            for (int i = 0; !stop; ++i)
                if (askRanking(ports->second, account(c, i)))
                    ++registered;
        });

    std::vector<std::unique_ptr<LoopbackClient>> sockets;
    // Sockets are only closed, never erased, so a Member's connection index stays valid for the
    // relay. The client ID is the second tab field after "MSOK", or 0 if none arrived.
    const auto join = [&](const std::string &name) {
        sockets.push_back(std::make_unique<LoopbackClient>(static_cast<std::uint16_t>(ports->first)));
        sockets.back()->sendMessage(loginLine(name, "R" + name));
        const auto ok = sockets.back()->nextWith("MSOK");
        const int clientId = ok ? std::stoi(splitAt(ok->substr(4), '\t').at(1)) : 0;
        return Member{sockets.size() - 1, 1, clientId, "R" + name, name};
    };
    // Each relayed message waits for its own echo, so the match script steps in order.
    const Relay relay = [&](const Member &from, const std::string &data) {
        sockets.at(from.connection)->sendMessage("MCDDffff" + data);
        sockets.at(from.connection)->nextWith("MSDD" + data);
    };
    store::Database db(dir.file("data") / "lounge.sqlite3");
    for (int i = 0; i < matches; ++i) {
        const Member owner = join("o" + std::to_string(i)), challenger = join("c" + std::to_string(i));
        MatchScript m(relay, owner, challenger);
        m.setUp(2);
        m.play();
        const auto start = std::chrono::steady_clock::now();
        m.report(m.reporter(), m.outcome() == ranking::Replay::Outcome::Draw);
        out.toRelayed.push_back(Seconds(std::chrono::steady_clock::now() - start).count());
        // Match i is on disk once the count reaches i + 1, which holds because each run starts in
        // a fresh data directory. The poll runs every 200 µs. A timed-out result is still
        // recorded, at about kCeiling.
        while (rows(db) < i + 1) {
            if (std::chrono::steady_clock::now() - start > kCeiling) {
                std::fprintf(stderr, "a result never reached the disk\n");
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        out.toDisk.push_back(Seconds(std::chrono::steady_clock::now() - start).count());
        sockets[owner.connection]->close();
        sockets[challenger.connection]->close();
    }
    // The count is taken while the flood is still running.
    out.registrations = registered;
    server.signal(SIGTERM);
    server.waitExit(kCeiling);
    // The flood stops only after the server has exited, and each thread leaves once its current
    // ask returns.
    stop = true;
    for (auto &t : flood)
        t.join();
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    CLI::App app{"qvl-result-to-disk: the time from a result report to its row on disk beside registrations"};
    // One run for each value. The comma delimiter accepts "--clients 8,64".
    std::vector<int> clients{8, 64};
    int matches = 20;
    std::string program = QVL_LOUNGE_BINARY;
    std::vector<std::string> extra;
    app.add_option("--clients", clients, "Registering clients, one run each")->delimiter(',');
    app.add_option("--matches", matches, "Matches reported in each run")->check(CLI::Range(1, 100000));
    app.add_option("--lounge", program, "The program to measure");
    app.add_option("--lounge-arg", extra, "An option more for the program (repeatable)");
    CLI11_PARSE(app, argc, argv);

    std::printf("%-9s %8s %10s %10s %10s %12s %14s\n", "clients", "reports", "disk p50", "disk p90", "disk max",
                "relayed p50", "registrations");
    for (int c : clients) {
        const Run r = run(program, c, matches, extra);
        // Reports counts the to-disk times, with one per match played.
        std::printf("%-9d %8zu %9.3fs %9.3fs %9.3fs %11.3fs %14ld\n", c, r.toDisk.size(), at(r.toDisk, 0.5),
                    at(r.toDisk, 0.9), at(r.toDisk, 1.0), at(r.toRelayed, 0.5), r.registrations);
    }
    return 0;
}
