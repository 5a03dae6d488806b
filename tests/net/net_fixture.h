/*
 * Test helpers that record every signal a TOWPSocket raises and read back the names in its member
 * list. EventLog connects a lambda to each signal when it is built and appends one
 * "Name(arg,arg…)" string per emission, in the order the signals are raised. Appending and the
 * optional hook both run inside the socket's guardHandler, so a throwing hook behaves like a
 * failing handler for that message. count() then matches entries by name prefix. The lambdas
 * capture the log itself, so it has to stay alive as long as the socket can emit; names() parses
 * p_ClientMemberList on demand and keeps no state.
 */
#pragma once
// Shared pieces of the lounge connection tests: waiting on the event loop
// with a generous limit, and a log of every signal a connection raises.

#include "net/lounge_session.h"
#include "net/towp_socket.h"
#include "support/wait.h"

#include <QStringList>
#include <QTest>

#include <functional>

namespace nettest {

using testing_support::waitFor;

// Records every signal as "Name(arg,arg…)" in the order raised. A test may
// hook each event (the hook runs inside the connection's handler guard, so
// it may throw to play a failing handler).
class EventLog {
public:
    // Entries keep emission order; tests clear this list between phases so their counts start from
    // zero again.
    QStringList events;
    // Called with each formatted entry after it has been appended, so a hook that throws still
    // leaves its own entry in the log; empty means nothing is called.
    std::function<void(const QString &event)> hook;

    // Each connection uses the socket as its context object, so Qt drops them when the socket is
    // destroyed; the sender pointer every signal carries is ignored.
    explicit EventLog(net::TOWPSocket &s) : s_(s)
    {
        using T = net::TOWPSocket;
        auto S = [](const QString &x) { return x; };
        // Plain decimal formatting, so a negative code such as -3 is logged as "-3".
        auto N = [](std::int32_t n) { return QString::number(n); };
        QObject::connect(&s, &T::Connected, &s, [this, S](T *, const QString &a) { add("Connected", {S(a)}); });
        QObject::connect(&s, &T::DataAvailable, &s, [this](T *, const QString &c, const QString &p) {
            add("DataAvailable", {c, p});
        });
        QObject::connect(&s, &T::Error, &s, [this, N](T *, std::int32_t c) { add("Error", {N(c)}); });
        QObject::connect(&s, &T::MSOK, &s,
                         [this, N](T *, std::int32_t a, std::int32_t b, std::int32_t c, const QString &d) {
                             // For example, a socket with ids 4 and 5, port 8201 and name x logs
                             // "MSOK(4,5,8201,x)".
                             add("MSOK", {N(a), N(b), N(c), d});
                         });
        QObject::connect(&s, &T::MSN0, &s, [this](T *) { add("MSN0", {}); });
        QObject::connect(&s, &T::MSN1, &s, [this](T *) { add("MSN1", {}); });
        QObject::connect(&s, &T::MSMR, &s, [this](T *, const QString &a) { add("MSMR", {a}); });
        QObject::connect(&s, &T::MSNR, &s, [this, N](T *, std::int32_t a) { add("MSNR", {N(a)}); });
        QObject::connect(&s, &T::MSCN, &s, [this, N](T *, std::int32_t a) { add("MSCN", {N(a)}); });
        QObject::connect(&s, &T::MSRA, &s, [this](T *, const QString &a) { add("MSRA", {a}); });
        QObject::connect(&s, &T::MSSC, &s, [this](T *, const QString &a) { add("MSSC", {a}); });
        QObject::connect(&s, &T::MSCC, &s, [this](T *, const QString &a) { add("MSCC", {a}); });
        QObject::connect(&s, &T::MSMN, &s, [this](T *, const QString &a) { add("MSMN", {a}); });
        QObject::connect(&s, &T::MSDR, &s, [this](T *, const QString &a) { add("MSDR", {a}); });
        QObject::connect(&s, &T::MSAR, &s, [this](T *, const QString &a) { add("MSAR", {a}); });
        QObject::connect(&s, &T::LinkError, &s, [this](T *) { add("LinkError", {}); });
        QObject::connect(&s, &T::MSDD, &s, [this](T *, const QString &a) { add("MSDD", {a}); });
        QObject::connect(&s, &T::MSMM, &s, [this](T *, const QString &a) { add("MSMM", {a}); });
        QObject::connect(&s, &T::MSCL, &s, [this](T *, const QString &a) { add("MSCL", {a}); });
        QObject::connect(&s, &T::MSSN, &s, [this](T *, const QString &a) { add("MSSN", {a}); });
        QObject::connect(&s, &T::MSLC, &s, [this](T *, const QString &a) { add("MSLC", {a}); });
        QObject::connect(&s, &T::MSSI, &s, [this](T *, const QString &a) { add("MSSI", {a}); });
        QObject::connect(&s, &T::MSSO, &s, [this](T *, const QString &a) { add("MSSO", {a}); });
        QObject::connect(
            &s, &T::MSLI, &s,
            [this, N](T *, std::int32_t a, std::int32_t b, const QString &c, const QString &d, const QString &e) {
                add("MSLI", {N(a), N(b), c, d, e});
            });
        QObject::connect(&s, &T::MSLO, &s, [this, N](T *, std::int32_t a, std::int32_t b, const QString &c) {
            add("MSLO", {N(a), N(b), c});
        });
        QObject::connect(&s, &T::MSDA, &s, [this](T *, const QString &a) { add("MSDA", {a}); });
        QObject::connect(&s, &T::MSOC, &s, [this, N](T *, std::int32_t a, const QString &b) {
            add("MSOC", {N(a), b});
        });
        QObject::connect(&s, &T::MSBA, &s, [this](T *, const QString &a) { add("MSBA", {a}); });
    }

    // Matching on name plus "(" keeps one code from counting another: count("MS") looks for "MS("
    // and so counts no "MSOK(…)" entries.
    int count(const QString &name) const
    {
        int n = 0;
        for (const QString &e : events)
            n += e.startsWith(name + QLatin1Char('(')) ? 1 : 0;
        return n;
    }

private:
    void add(const char *name, const QStringList &args)
    {
        // Arguments are joined raw with commas, with nothing escaped, so a tab or comma inside an
        // argument shows up as is; for example, {"3","17","0",""} becomes "MSOK(3,17,0,)".
        const QString e = QString::fromLatin1(name) + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
        s_.guardHandler([&] {
            events << e;
            if (hook)
                hook(e);
        });
    }

    net::TOWPSocket &s_;
};

// The names of the member list the connection last received, in order.
inline QStringList names(const net::TOWPSocket &s)
{
    QStringList out;
    // Rows come back in the order the raw list gives them, so tests can compare the whole list,
    // not just its size.
    for (const net::MemberListRow &r : net::memberListRows(net::memberTable(s.p_ClientMemberList)))
        out << r.name;
    return out;
}

} // namespace nettest
