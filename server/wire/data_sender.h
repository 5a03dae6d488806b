#pragma once
// Who a data message says it comes from, against the member whose connection
// carried it. The lounge relays every data message to every member, and the
// clients take the sender fields at their word: a resignation naming a
// player's opponent ends that player's match, a chat line shows the name it
// carries. Only the lounge knows which connection a message came over, so
// only the lounge can refuse one that names someone else. Pure functions, no
// I/O; the fuzz target calls exactly these.

#include <span>
#include <string>
#include <string_view>

namespace qvl::wire {

// The sending member as the lounge knows it.
struct Speaker {
    std::string_view memberId; // server ID, BS, client ID
    std::string_view appId;    // as last announced (login record or rename)
    // Every name the member has announced on this connection: the login
    // record's handle and its renames. A client writes its login handle in
    // some messages and its newest name in others. A name field matches
    // with its control characters left out, as the clients show it.
    std::span<const std::string> names;
};

enum class SenderVerdict {
    Own,        // every sender field of its kind names the speaker, or nobody (empty)
    Unread,     // a kind without a sender field the lounge reads: relayed as it is
    Forged,     // a sender field names someone else
    ServerOnly, // a kind only the lounge itself sends (match notices, news, ranking notices)
};

// Kinds are the first three bytes, compared without regard to letter case
// (the clients read some tags that way); fields are cut at STX as the
// clients cut them.
SenderVerdict checkSender(std::string_view data, const Speaker &speaker);

} // namespace qvl::wire
