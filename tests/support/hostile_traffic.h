#pragma once
// The hostile part of a lounge: messages any member could have the relay
// deliver, and bytes a broken or hostile server could send, mixed with
// valid traffic of other members' matches. The generator knows the target's
// own ID, its opponent's and its session (read live), so forged messages
// reach past the tag; it never forges what the protocol lets a real member
// do with effect (a well-formed challenge, a legal move in the opponent's
// name), so a test can still tell a fault from a match a peer legitimately
// changed. Some messages cost far more than their size if a client handles
// them carelessly: news lines as long as a message can be, watch answers
// forged under the room owner's ID with huge names, floods of watch
// requests, and huge names in every field that carries one. Deterministic
// for a seed.

#include "support/lounge_server.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <iterator>
#include <random>

namespace testing_support {

class HostileTraffic {
public:
    struct Target {
        std::function<QString()> ownId;     // the target's member ID
        std::function<QString()> peerId;    // its opponent's, "" when none
        std::function<QString()> sessionId; // its session, "" when none
    };

    HostileTraffic(LoungeServer &server, int client, Target target, std::uint32_t seed)
        : server_(server), client_(client), target_(std::move(target)), rng_(seed)
    {}

    // Sends one burst of one to three messages (or raw bytes) to the client.
    void burst()
    {
        const int n = pick(1, 3);
        for (int i = 0; i < n; ++i)
            one();
    }

    int sent() const { return sent_; }

    // A watch answer for the target's session under its owner's ID, with
    // well-formed terms, names of up to 300 KB and a long move list.
    void forgedWatchAnswer()
    {
        const QByteArray s = session();
        QByteArray moves;
        for (int i = pick(0, 300); i > 0; --i)
            moves += QByteArray::number(pick(0, 99)) + ',';
        data("TSW" + QByteArray(1, kStx) + s + kStx + ownerOf(s) + kStx + "OK" + QByteArray::number(pick(1, 50)) +
             "\x04\x04\x04" + QByteArray::number(pick(1, 600)) + "\x04" + QByteArray::number(pick(0, 1)) + kStx +
             hugeName() + '\x04' + hugeName() + '\x04' + moves);
    }

    // A member list of `count` members, the real ones first.
    QByteArray memberList(int count)
    {
        QByteArray list = server_.memberList();
        for (int i = 0; i < count; ++i) {
            QByteArray status;
            for (int f = 0; f < 7; ++f)
                status += maybe(4) ? junk(pick(0, 12)) : QByteArray::number(pick(-2, 120)) + '\x01';
            list += "\r1\t" + QByteArray::number(1000 + i) + '\t' + status + '\t' + junk(pick(0, 40)) + '\t' +
                    (maybe(3) ? junk(9) : QByteArray("000128255"));
        }
        return list;
    }

private:
    static constexpr char kStx = '\x02';

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool maybe(int oneIn) { return pick(1, oneIn) == 1; }

    QByteArray junk(int n)
    {
        QByteArray b(n, '\0');
        for (char &c : b)
            c = static_cast<char>(pick(0, 255));
        // Keep the terminator out so one junk field stays one message.
        b.replace("\n\n", "\n.");
        return b;
    }

    QByteArray stranger() { return "1\b" + QByteArray::number(pick(900, 999)); }
    // The owner's part of a session ID (before its ETX).
    QByteArray ownerOf(const QByteArray &sid) { return sid.left(sid.indexOf('\x03') < 0 ? 0 : sid.indexOf('\x03')); }
    // A name far beyond any real one, sometimes with control characters.
    QByteArray hugeName()
    {
        QByteArray n(pick(1000, 300000), maybe(2) ? 'N' : 'n');
        if (maybe(2))
            n.insert(pick(0, 900), junk(pick(1, 8)).replace('\x02', '.').replace('\x04', '.'));
        return n;
    }
    QByteArray own() { return target_.ownId().toUtf8(); }
    QByteArray session() { return target_.sessionId().toUtf8(); }

    // A number a forger would try: out of range, signed, too long, not digits.
    QByteArray badNumber()
    {
        static const char *const kBad[] = {"-1", "100",  "1001",       "99999999999999999999", "", "4a", "+5",
                                           " 7", "0x10", "2147483648", "-2147483649",          "٣"};
        return QByteArray(kBad[pick(0, int(std::size(kBad)) - 1)]);
    }
    QByteArray anyNumber() { return maybe(2) ? badNumber() : QByteArray::number(pick(0, 99)); }

    QByteArray tag()
    {
        static const char *const kTags[] = {"TST", "TSF", "TSB", "TSI", "TSU", "TSC", "TSR", "TSO", "TSS",
                                            "TSE", "TSM", "TSA", "TSK", "TSW", "SPC", "SPT", "LKG", "CT"};
        return QByteArray(kTags[pick(0, int(std::size(kTags)) - 1)]);
    }

    QByteArray fields(int n)
    {
        QByteArray out;
        for (int i = 0; i < n; ++i) {
            out += kStx;
            switch (pick(0, 6)) {
            case 0: out += session(); break;
            case 1: out += own(); break;
            case 2: out += stranger(); break;
            case 3: out += anyNumber(); break;
            case 4: break; // empty
            case 5:
                out += "OK" + anyNumber() + '\x04' + junk(pick(0, 8)) + '\x04' + junk(pick(0, 30)) + '\x04' +
                       anyNumber() + '\x04' + anyNumber();
                break;
            default: out += junk(pick(0, 20)); break;
            }
        }
        return out;
    }

    void data(const QByteArray &payload) { send("MSDD" + payload); }
    void send(const QByteArray &m)
    {
        server_.inject(client_, m);
        ++sent_;
    }

    void one()
    {
        const QByteArray s = session();
        switch (pick(0, 17)) {
        case 0: // another match going on in the lounge, valid
            data("TST" + QByteArray(1, kStx) +
                 "1\b901\x03"
                 "1\b902" +
                 kStx + "1\b902" + kStx + QByteArray::number(pick(0, 99)) + kStx + QByteArray::number(pick(0, 60)));
            break;
        case 1: { // a stranger in the target's session
            const QByteArray t = tag();
            if (t == "TSR")
                break;
            data(t + kStx + s + kStx + stranger() + fields(pick(0, 5)));
            break;
        }
        case 2: // the opponent's name with numbers out of range
            data("TST" + QByteArray(1, kStx) + s + kStx + target_.peerId().toUtf8() + kStx + badNumber() + kStx +
                 badNumber());
            break;
        case 3: // a challenge to the target that no board or member fits
            data("TSR" + QByteArray(1, kStx) + own() + kStx + QByteArray::number(pick(100, 100000)) + kStx +
                 (maybe(2) ? QByteArray() : stranger()) + fields(pick(0, 3)));
            break;
        case 4: // empty fields
            data(tag() + QByteArray(pick(0, 9), kStx));
            break;
        case 5: { // a valid message cut short, then the rest of the stream goes on
            QByteArray m = "MSDDTST" + QByteArray(1, kStx) + s + kStx + stranger() + kStx + "37" + kStx + "12";
            m.truncate(pick(1, int(m.size()) - 1));
            if (maybe(2)) {
                send(m);
            } else {
                server_.sendRaw(client_, m); // joins the next message
                ++sent_;
            }
            break;
        }
        case 6: // oversized, well under the connection's limit
            data("TSC" + QByteArray(1, kStx) + s + kStx + junk(pick(0, 10)) + kStx + "000000000" + kStx +
                 QByteArray(pick(10000, 300000), 'x'));
            break;
        case 7: // chat of every shape
            data("CT" + fields(pick(0, 6)));
            break;
        case 8: // member lists, sometimes huge
            send("MSMM" + memberList(maybe(25) ? pick(500, 2000) : pick(0, 20)));
            break;
        case 9: { // members coming and going, and other server notices
            static const char *const kNotices[] = {"MSLI", "MSLO", "MSCN", "MSNR", "MSMR", "MSDA", "MSOC",
                                                   "MSBA", "MSSI", "MSSO", "MSLC", "MSMN", "MSCL"};
            QByteArray m = kNotices[pick(0, int(std::size(kNotices)) - 1)];
            for (int f = pick(0, 6); f > 0; --f)
                m += (maybe(2) ? anyNumber() : junk(pick(0, 16))) + '\t';
            send(m);
            break;
        }
        case 10: // random bytes, terminators and all
            server_.sendRaw(client_, QByteArray(junk(pick(1, 2000))).replace(".", "\n\n"));
            ++sent_;
            break;
        case 11: // a spectator's request and watch answers, forged
            data((maybe(2) ? "TSK" : "TSW") + QByteArray(1, kStx) + s + kStx + stranger() + fields(pick(0, 4)));
            break;
        case 12: // an end or resignation from a stranger
            data((maybe(2) ? "TSE" : "TSM") + QByteArray(1, kStx) + s + kStx + stranger() + kStx + anyNumber());
            break;
        case 13: { // a news line as long as a message can be, or many lines
            QByteArray line = maybe(2) ? QByteArray(pick(1000, 900000), 'w')
                                       : QString(pick(1000, 300000), u'字').toUtf8();
            if (maybe(4))
                line = QByteArray(pick(2, 400), '\r').replace("\r", "long line\r") + line;
            data("CTI" + line);
            break;
        }
        case 14: // a watch answer under the room owner's ID, names huge
            forgedWatchAnswer();
            break;
        case 15: // a flood of watch requests to the target's session
            for (int i = pick(20, 200); i > 0; --i)
                data("TSK" + QByteArray(1, kStx) + s + kStx + (maybe(4) ? stranger() : QByteArray("1\b950")) + kStx +
                     (maybe(20) ? hugeName() : QByteArray("x")));
            break;
        case 16: { // huge names where a message carries one, without effect
            switch (pick(0, 3)) {
            case 0: // a chat line in the session
                data("TSC" + QByteArray(1, kStx) + s + kStx + hugeName() + kStx + "000000000" + kStx + "hi");
                break;
            case 1: // a challenge no board fits
                data("TSR" + QByteArray(1, kStx) + own() + kStx + QByteArray::number(pick(100, 1000)) + kStx +
                     stranger() + kStx + hugeName() + kStx + hugeName());
                break;
            case 2: // a lounge chat line
                data("CTR" + QByteArray(1, kStx) + hugeName() + kStx + stranger() + kStx + hugeName() + kStx + "hi");
                break;
            default: // the lounge's own name and colour for the target
                send((maybe(2) ? "MSMN" : "MSCL") + hugeName());
                break;
            }
            break;
        }
        default: // a keep-alive and an empty message
            server_.sendRaw(client_, "P\n\n\n\n");
            ++sent_;
            break;
        }
    }

    LoungeServer &server_;
    int client_;
    Target target_;
    std::mt19937 rng_;
    int sent_ = 0;
};

} // namespace testing_support
