#include "wire/data_sender.h"

#include "wire/match_wire.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace qvl::wire {

namespace {

enum class Field { None, MemberId, Name, AppId };

// Per kind: which fields name the sender, and as what. A kind with no row
// is read by no client as coming from anyone in particular.
struct Kind {
    std::string_view tag;
    bool serverOnly = false;
    std::array<std::pair<int, Field>, 2> fields{};
};

constexpr Kind kKinds[] = {
    // Match messages: the sender's member ID in field 3.
    {"TST", false, {{{3, Field::MemberId}}}},
    {"TSF", false, {{{3, Field::MemberId}}}},
    {"TSB", false, {{{3, Field::MemberId}}}},
    {"TSI", false, {{{3, Field::MemberId}}}},
    {"TSU", false, {{{3, Field::MemberId}}}},
    {"TSM", false, {{{3, Field::MemberId}}}},
    {"TSA", false, {{{3, Field::MemberId}}}},
    {"TSE", false, {{{3, Field::MemberId}}}},
    // The room owner's answer, start and watch answer: the owner is the sender.
    {"TSO", false, {{{3, Field::MemberId}}}},
    {"TSS", false, {{{3, Field::MemberId}}}},
    {"TSW", false, {{{3, Field::MemberId}}}},
    // The challenge: the challenger's ID in field 4 (field 2 is the owner's).
    {"TSR", false, {{{4, Field::MemberId}}}},
    // The watch request: the requester's ID and handle.
    {"TSK", false, {{{3, Field::MemberId}, {4, Field::Name}}}},
    // Match chat carries the writer's name only.
    {"TSC", false, {{{3, Field::Name}}}},
    // Lounge chat: the name shown, and the member ID.
    {"CTR", false, {{{2, Field::Name}, {3, Field::MemberId}}}},
    // The result report: the sender's AppID is what the ranking counts.
    {"LKS", false, {{{5, Field::AppId}}}},
    // Sent by the lounge's side alone; a member's copy forges the lounge.
    {"TSD", true, {}},
    {"CTI", true, {}},
    {"SPT", true, {}},
    {"LKG", true, {}},
};

bool sameTag(std::string_view data, std::string_view tag)
{
    if (data.size() < tag.size())
        return false;
    for (std::size_t i = 0; i < tag.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(data[i])) != tag[i])
            return false;
    return true;
}

// Whether field, with its control characters (C0, DEL, C1) left out, is
// name. The clients leave them out of every name they show, and a client
// writes its handle into some messages as the user typed it, while its login
// record carries it without them.
bool sameName(std::string_view field, std::string_view name)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c < 0x20 || c == 0x7f)
            continue;
        if (c == 0xc2 && i + 1 < field.size()) {
            const auto next = static_cast<unsigned char>(field[i + 1]);
            if (next >= 0x80 && next <= 0x9f) {
                ++i;
                continue;
            }
        }
        if (at >= name.size() || name[at] != field[i])
            return false;
        ++at;
    }
    return at == name.size();
}

bool names(const Speaker &s, std::string_view field, Field as)
{
    switch (as) {
    case Field::None: return true;
    case Field::MemberId: return field == s.memberId;
    case Field::AppId: return field == s.appId;
    case Field::Name:
        return std::any_of(s.names.begin(), s.names.end(), [&](const std::string &n) { return sameName(field, n); });
    }
    return false;
}

} // namespace

SenderVerdict checkSender(std::string_view data, const Speaker &speaker)
{
    for (const Kind &kind : kKinds) {
        if (!sameTag(data, kind.tag))
            continue;
        if (kind.serverOnly)
            return SenderVerdict::ServerOnly;
        for (const auto &[n, as] : kind.fields) {
            const std::string_view field = matchField(data, n);
            // An empty field names nobody: it can stand for no other
            // member, so it is no forgery (the receiving clients drop what
            // they cannot match to the member they wait for).
            if (as != Field::None && !field.empty() && !names(speaker, field, as))
                return SenderVerdict::Forged;
        }
        return SenderVerdict::Own;
    }
    return SenderVerdict::Unread;
}

} // namespace qvl::wire
