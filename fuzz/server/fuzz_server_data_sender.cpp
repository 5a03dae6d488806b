// The sender check over arbitrary data messages from one of three members.
// The first byte picks the speaker, the rest is the data as relayed. What
// must hold: nothing crashes; the letter case of the tag changes nothing; a
// message the check lets through names, in each sender field of its kind,
// the speaker or nobody; and the same message with the speaker's own ID put
// into its ID field is never taken as forged for that field.

#include "wire/data_sender.h"
#include "wire/match_wire.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

struct Member {
    std::string id;
    std::string appId;
    std::vector<std::string> names;
};

const Member kMembers[3] = {
    {"1\x08"
     "5",
     "RHANA",
     {"Hana", "Hana2"}},
    {"1\x08"
     "6",
     "RKEN",
     {"Ken"}},
    {"1\x08"
     "7",
     "",
     {}},
};

std::string upperTag(std::string_view data)
{
    std::string out(data);
    for (std::size_t i = 0; i < out.size() && i < 3; ++i)
        out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
    return out;
}

// The field that holds a member ID for this kind, or 0.
int idField(std::string_view tag)
{
    for (std::string_view t : {"TST", "TSF", "TSB", "TSI", "TSU", "TSM", "TSA", "TSE", "TSO", "TSS", "TSW", "TSK"})
        if (tag == t)
            return 3;
    if (tag == "TSR")
        return 4;
    if (tag == "CTR")
        return 3;
    return 0;
}

// data with field n (1-based, cut at STX) replaced by value; fields added
// when it has fewer.
std::string withField(std::string_view data, int n, std::string_view value)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = data.find('\x02', start);
        fields.emplace_back(data.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
    while (static_cast<int>(fields.size()) < n)
        fields.emplace_back();
    fields[static_cast<std::size_t>(n - 1)] = value;
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += (i > 0 ? "\x02" : "") + fields[i];
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    using namespace qvl::wire;
    if (size == 0)
        return 0;
    const Member &m = kMembers[bytes[0] % 3];
    const Speaker speaker{m.id, m.appId, m.names};
    const std::string_view data(reinterpret_cast<const char *>(bytes) + 1, size - 1);

    const SenderVerdict v = checkSender(data, speaker);
    const std::string upper = upperTag(data);
    check(checkSender(upper, speaker) == v, "the tag's letter case changed the verdict");

    const std::string tag = upper.substr(0, 3);
    const int n = idField(tag);
    if (v == SenderVerdict::Own && n > 0) {
        const std::string_view id = matchField(data, n);
        check(id.empty() || id == m.id, "a message naming another member's ID passed");
    }
    if (n > 0 && v != SenderVerdict::ServerOnly) {
        // Its own ID in the ID field: if it is refused still, some other
        // field named another sender, and a speaker's own ID never does.
        const std::string own = withField(data, n, m.id);
        const SenderVerdict ownVerdict = checkSender(own, speaker);
        check(ownVerdict != SenderVerdict::ServerOnly && ownVerdict != SenderVerdict::Unread,
              "putting the sender's ID in changed the kind");
        if (v == SenderVerdict::Own)
            check(ownVerdict == SenderVerdict::Own, "the speaker's own ID was refused");
    }
    return 0;
}
