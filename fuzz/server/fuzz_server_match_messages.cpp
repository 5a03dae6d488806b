// The referee over arbitrary data messages from three members, two of whom
// may set up a match. The input is lines (at LF); each line's first byte
// names the sender (its low two bits; 3 means the member leaves) and the
// rest is the data message as relayed. What must hold: nothing crashes; the
// records stay within their bounds; a result is counted at most once per
// match, only for two different players of that match, and only when it
// came over the reporting player's own connection.

#include "lounge/relay_observer.h"
#include "ranking/referee.h"

#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

struct Member {
    std::uint64_t connection;
    int serverId;
    int clientId;
    const char *appId;
};

constexpr Member kMembers[3] = {{1, 1, 5, "RALICEAAAAAAA"}, {2, 1, 6, "RBOBBBBBBBBBB"}, {3, 1, 7, "RCAROLAAAAAAA"}};

} // namespace

// The referee logs every refused report; a fuzzer makes millions.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using qvl::ranking::Referee;
    std::set<std::string> keys;
    std::uint64_t lastSender = 0;
    Referee::Limits limits{8, 128};
    Referee referee(
        [&](qvl::store::Result r) {
            require(keys.insert(r.matchKey).second);
            require(r.firstAppId != r.otherAppId);
            bool known = false;
            for (const Member &m : kMembers)
                if (m.connection == lastSender)
                    known = r.firstAppId == m.appId;
            require(known);
        },
        limits);
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        const std::string_view line = rest.substr(0, lf);
        rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
        if (line.empty())
            continue;
        const auto who = static_cast<unsigned char>(line[0]);
        const Member &m = kMembers[(who >> 2) % 3];
        const qvl::lounge::Sender sender{m.connection, m.serverId, m.clientId, m.appId, "T", "name"};
        if ((who & 3) == 3) {
            referee.left(sender);
            continue;
        }
        lastSender = m.connection;
        referee.relayed(sender, line.substr(1));
        require(referee.records() <= limits.maxRecords && referee.challenges() <= limits.maxRecords);
    }
    return 0;
}
