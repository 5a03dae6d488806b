// A client's byte stream as the lounge reads it: chunks of any size cut into
// messages under the size bound, the first message taken as the login line,
// the rest as commands, and what they carry checked and built into the
// messages every other member receives. Nothing may crash, the framer may
// hold no more than its bound and one read, and nothing built for others may
// hold a terminator inside it or break the member list's form.

#include "wire/lounge_wire.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxMessage = 512;

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// A server message ends in the terminator and holds no other.
void checkMessage(const std::string &m)
{
    using qvl::wire::kTerminator;
    check(m.size() >= kTerminator.size() && m.compare(m.size() - 2, 2, kTerminator) == 0, "ends in LF LF");
    check(m.find(kTerminator) == m.size() - 2, "no LF LF inside a server message");
}

struct Member {
    std::string creator;
    std::string name;
    std::string color;
    std::string status = qvl::wire::defaultStatusRecord();
};

void checkList(const std::vector<Member> &members)
{
    std::vector<qvl::wire::MemberEntry> entries;
    int id = 1;
    for (const Member &m : members)
        entries.push_back({1, id++, m.status, m.name, m.color});
    const std::string list = qvl::wire::buildMSMM(entries);
    checkMessage(list);
    // Every record keeps its five fields: no accepted text can add a record
    // or a field.
    std::size_t records = 1, tabs = 0;
    for (char c : list) {
        records += c == '\r';
        tabs += c == '\t';
    }
    check(members.empty() || records == members.size(), "one record per member");
    check(tabs == 4 * members.size(), "five fields per record");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qvl::wire;
    Framer framer(kMaxMessage);
    std::vector<Member> members(1);
    bool loggedIn = false;
    std::size_t at = 0;
    std::string m;
    while (at < size) {
        // The first byte of each chunk gives its length.
        const std::size_t n = std::min<std::size_t>(size - at - 1, data[at] + 1u);
        framer.feed(std::string_view(reinterpret_cast<const char *>(data + at + 1), n));
        at += n + 1;
        for (;;) {
            const Framer::Result r = framer.next(m);
            if (r == Framer::Result::NeedMore)
                break;
            if (r == Framer::Result::TooLong)
                return 0; // the lounge closes the connection here
            check(m.size() <= kMaxMessage, "a message within the bound");
            check(m.find(kTerminator) == std::string::npos, "no terminator in a message");
            if (!loggedIn) {
                const LoginParse p = parseLoginLine(m);
                if (p.verdict != LoginVerdict::Accepted)
                    return 0; // answered and closed
                loggedIn = true;
                members[0] = {p.line.creatorCode, p.line.record.handle, p.line.property, defaultStatusRecord()};
                checkMessage(buildMSLI(1, 1, members[0].name, members[0].color));
                checkList(members);
                continue;
            }
            const Command c = splitCommand(m);
            if (c.kind != Command::Kind::Command)
                continue;
            if (c.code == kMCDD) {
                if (const auto d = dataOfMCDD(c.payload, members[0].creator))
                    checkMessage(buildMSDD(*d));
            } else if (c.code == kMCPR) {
                if (isValidStatusRecord(c.payload))
                    members[0].status = std::string(c.payload);
            } else if (c.code == kMCRN) {
                if (auto r = parseRename(c.payload)) {
                    members[0].name = r->name;
                    members[0].color = r->color;
                }
            } else if (c.code == kMCRA) {
                checkMessage(buildMSRA("127.0.0.1"));
            }
            if (members.size() < 3)
                members.push_back(members[0]);
            checkList(members);
        }
        check(framer.pending() <= kMaxMessage + 1, "the framer holds at most one unfinished message");
    }
    return 0;
}
