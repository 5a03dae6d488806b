/*
 * Runs a loopback lounge server for tests: onNewConnection adds a Client for each socket,
 * onReadyRead splits its bytes into messages at the blank-line terminator, and handle or
 * handleLogin answers them. Every outgoing message passes through deliver, which applies the
 * dropOutgoing filter, the hold queue and the terminator, while inject and sendRaw write straight
 * to the socket. Clients are reached by index into clients_ and are never removed, so the indexes
 * captured in the socket lambdas stay valid after a client leaves. cutOff and a disconnect both
 * end in onGone, which announces the leaver to the others.
 */
#include "support/lounge_server.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <stdexcept>

namespace testing_support {

namespace {

// Ends every message in both directions: input is cut at its first occurrence, and deliver appends
// it to each output.
const QByteArray kTerminator("\n\n");
const char kSoh = '\x01';

QByteArray defaultStatus()
{
    // Board 0, in the lounge, no opponent, no session, shown, no time limit, total time.
    QByteArray s;
    // Each field, the last one included, is followed by SOH, so the record holds seven fields and
    // seven separators.
    for (const char *f : {"0", "0", "", "", "0", "0", "0"}) {
        s += f;
        s += kSoh;
    }
    return s;
}

// A member's texts go into the list unchanged but for control characters,
// which would break the list's records and fields.
QString clean(const QString &text)
{
    QString out;
    // Drops every code point below 0x20, including TAB, CR and the list's separators, so "a\tb"
    // becomes "ab".
    for (const QChar c : text)
        if (c.unicode() >= 0x20)
            out += c;
    return out;
}

// Returns the 1-based field n of text split at sep, or an empty string when n is out of range;
// fieldAt("a\tb", '\t', 3) is empty.
QString fieldAt(const QString &text, QChar sep, int n)
{
    const QStringList parts = text.split(sep);
    return n >= 1 && n <= parts.size() ? parts.at(n - 1) : QString();
}

// Shows each control byte as its decimal value in angle brackets for the log, so "\n\n" becomes
// "<10><10>"; bytes from 0x80 up pass unchanged because the test is on the unsigned value.
QByteArray printable(const QByteArray &bytes)
{
    QByteArray out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20)
            out += "<" + QByteArray::number(u) + ">";
        else
            out += c;
    }
    return out;
}

} // namespace

LoungeServer::LoungeServer(QObject *parent) : QObject(parent), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &LoungeServer::onNewConnection);
}

LoungeServer::~LoungeServer()
{
    // Keeps the sockets' disconnected signals from reaching onGone, and from broadcasting to other
    // clients, while the server is being destroyed.
    for (auto &c : clients_)
        if (c->socket)
            c->socket->disconnect(this);
}

bool LoungeServer::listen(const QHostAddress &address, quint16 port) { return server_->listen(address, port); }

quint16 LoungeServer::port() const { return server_->serverPort(); }

QString LoungeServer::entry(const QString &label) const
{
    return label + QStringLiteral(":127.0.0.1:") + QString::number(port());
}

const LoungeServer::Client &LoungeServer::client(int i) const
{
    if (i < 0 || i >= clientCount())
        throw std::out_of_range("no such client");
    return *clients_[static_cast<size_t>(i)];
}

LoungeServer::Client &LoungeServer::client(int i)
{
    // Reuses the const overload so both share the range check; casting the constness away is sound
    // because clients_ owns each Client non-const.
    return const_cast<Client &>(static_cast<const LoungeServer *>(this)->client(i));
}

int LoungeServer::loggedInCount() const
{
    int n = 0;
    for (const auto &c : clients_)
        n += c->loggedIn ? 1 : 0;
    return n;
}

QList<QByteArray> LoungeServer::receivedWith(int i, const QByteArray &prefix) const
{
    QList<QByteArray> out;
    for (const QByteArray &m : client(i).received)
        if (m.startsWith(prefix))
            out << m;
    return out;
}

QByteArray LoungeServer::memberList() const
{
    QList<QByteArray> records;
    for (const auto &c : clients_) {
        if (!c->loggedIn)
            continue;
        // Each record is serverId, clientId, status, name and colour at TAB, and records are
        // joined at CR, in connection order; with nobody logged in the list is empty. Status is
        // not passed through clean, so its SOH separators survive.
        records << QByteArray::number(serverId) + '\t' + QByteArray::number(c->clientId) + '\t' + c->status.toUtf8() +
                       '\t' + c->name.toUtf8() + '\t' + c->color.toUtf8();
    }
    return records.join('\r');
}

void LoungeServer::broadcastMemberList() { broadcast("MSMM" + memberList()); }

void LoungeServer::broadcast(const QByteArray &message)
{
    for (const auto &c : clients_)
        if (c->loggedIn)
            deliver(c->index, message);
}

void LoungeServer::hold(int i) { client(i).holding = true; }

void LoungeServer::release(int i)
{
    Client &c = client(i);
    c.holding = false;
    // Takes the queue out before sending, so deliver sees holding off and writes each message
    // instead of queueing it again; dropOutgoing was already applied when each one was queued.
    const QList<QByteArray> held = std::exchange(c.held, {});
    for (const QByteArray &m : held)
        deliver(i, m);
}

// Goes straight to sendRaw, so neither dropOutgoing nor holding applies to injected messages.
void LoungeServer::inject(int i, const QByteArray &message) { sendRaw(i, message + kTerminator); }

void LoungeServer::sendRaw(int i, const QByteArray &bytes)
{
    Client &c = client(i);
    // Writes nothing once the client has gone; flush writes as much as it can without waiting for
    // the event loop.
    if (c.socket) {
        log(i, "<<", bytes);
        c.socket->write(bytes);
        c.socket->flush();
    }
}

void LoungeServer::cutOff(int i)
{
    Client &c = client(i);
    // abort may emit disconnected and run onGone at once; the call below then returns early
    // because socket is already null, and otherwise it does the cleanup itself.
    if (c.socket)
        c.socket->abort();
    onGone(i);
}

void LoungeServer::onNewConnection()
{
    // Drains every pending connection. The index is the Client's position in clients_ and the
    // lambdas capture it by value.
    while (QTcpSocket *s = server_->nextPendingConnection()) {
        auto c = std::make_unique<Client>();
        c->index = clientCount();
        c->socket = s;
        c->address = s->peerAddress().toString();
        c->status = QString::fromUtf8(defaultStatus());
        const int i = c->index;
        clients_.push_back(std::move(c));
        connect(s, &QTcpSocket::readyRead, this, [this, i] { onReadyRead(i); });
        connect(s, &QTcpSocket::disconnected, this, [this, i] { onGone(i); });
        if (verbose)
            std::fprintf(stderr, "client %d connected from %s\n", i, qPrintable(clients_.back()->address));
        Q_EMIT clientAccepted(i);
    }
}

void LoungeServer::onReadyRead(int i)
{
    Client &c = client(i);
    if (!c.socket)
        return;
    // raw keeps everything as received, while buffer keeps only the unterminated tail:
    // "MCRA\n\nMC" yields the message "MCRA" and leaves "MC".
    const QByteArray bytes = c.socket->readAll();
    c.raw += bytes;
    c.buffer += bytes;
    for (;;) {
        const qsizetype end = c.buffer.indexOf(kTerminator);
        if (end < 0)
            break;
        const QByteArray message = c.buffer.left(end);
        c.buffer.remove(0, end + kTerminator.size());
        // Consecutive terminators yield empty messages, which are skipped without being recorded.
        if (message.isEmpty())
            continue;
        // Recorded and signalled before the drop check, so a dropped message still shows in
        // received.
        c.received << message;
        log(i, ">>", message);
        Q_EMIT messageReceived(i, message);
        if (dropIncoming && dropIncoming(i, message))
            continue;
        handle(i, message);
        // A slot, a filter or handle may have cut the client off; any further buffered messages
        // are then left unhandled.
        if (!client(i).socket)
            break;
    }
}

void LoungeServer::onGone(int i)
{
    Client &c = client(i);
    // Makes a second call a no-op, e.g. when abort in cutOff has already fired disconnected.
    if (!c.socket)
        return;
    QTcpSocket *s = c.socket;
    c.socket = nullptr;
    s->disconnect(this);
    // deleteLater rather than delete, since this may run inside the socket's own disconnected
    // signal.
    s->deleteLater();
    // loggedIn is cleared before broadcasting, so the leaver gets neither MSLO nor the new list.
    const bool wasIn = c.loggedIn;
    c.loggedIn = false;
    if (verbose)
        std::fprintf(stderr, "client %d gone\n", i);
    if (wasIn) {
        broadcast("MSLO" + QByteArray::number(serverId) + '\t' + QByteArray::number(c.clientId) + '\t' +
                  c.name.toUtf8());
        broadcastMemberList();
    }
    Q_EMIT clientGone(i);
}

void LoungeServer::handle(int i, const QByteArray &message)
{
    Client &c = client(i);
    // Before login every message goes to handleLogin, so even a ping is treated as a login line.
    if (!c.loggedIn) {
        handleLogin(i, message);
        return;
    }
    // Any message starting with P counts as a ping and gets no answer.
    if (message.startsWith('P')) {
        ++c.pings;
        return;
    }
    // The code is the first four bytes; codes not listed below are ignored without an answer.
    const QByteArray code = message.left(4);
    const QByteArray payload = message.mid(4);
    if (code == "MCRA") {
        deliver(i, "MSRA" + c.address.toUtf8());
    } else if (code == "MCPR") {
        c.status = QString::fromUtf8(payload);
        broadcastMemberList();
    } else if (code == "MCDD") {
        // The creator code of the login line stands in front of the data.
        const QByteArray creator = c.creatorCode.toUtf8();
        // With creator "ffff", the payload "ffffXYZ" broadcasts "MSDDXYZ" to every logged-in
        // client, the sender included; a payload without the prefix is relayed whole.
        const QByteArray data = payload.startsWith(creator) ? payload.mid(creator.size()) : payload;
        broadcast("MSDD" + data);
    } else if (code == "MCRN") {
        const QString s = QString::fromUtf8(payload);
        // Field 1 at STX is the name and field 2 the colour; a missing field clears the value.
        c.name = clean(fieldAt(s, QChar(2), 1));
        c.color = clean(fieldAt(s, QChar(2), 2));
        broadcastMemberList();
    } else if (code == "MCMM") {
        deliver(i, "MSMM" + memberList());
    }
}

void LoungeServer::handleLogin(int i, const QByteArray &message)
{
    Client &c = client(i);
    // With answerLogin off the line stays recorded and the client stays logged out, so every later
    // line comes here too.
    if (!answerLogin)
        return;
    // "M", three digits of version, four of creator code, then the login
    // record, property, broadcast and close action separated by TAB.
    if (!message.startsWith('M') || message.size() < 8) {
        // Fewer than eight bytes cannot hold the version and the creator code.
        deliver(i, "MSN1");
        return;
    }
    if (message.mid(1, 3) != acceptedVersion) {
        deliver(i, "MSN0");
        return;
    }
    // E.g. "M210ffffname\x03R-W\tred" gives creator "ffff", login record "name\x03R-W", name
    // "name" and colour "red".
    c.creatorCode = QString::fromUtf8(message.mid(4, 4));
    const QString rest = QString::fromUtf8(message.mid(8));
    c.loginRecord = fieldAt(rest, u'\t', 1);
    c.name = clean(fieldAt(c.loginRecord, QChar(3), 1));
    c.color = clean(fieldAt(rest, u'\t', 2));
    // IDs count up from 1 across all logins and are never reused within one server.
    c.clientId = nextClientId_++;
    c.loggedIn = true;
    deliver(i, "MSOK" + QByteArray::number(serverId) + '\t' + QByteArray::number(c.clientId) + '\t' +
                   QByteArray::number(rankingPort) + '\t');
    // Only the others get MSLI with the newcomer's address; the newcomer learns of them from the
    // member list.
    for (const auto &other : clients_)
        if (other->loggedIn && other->index != i)
            deliver(other->index, "MSLI" + QByteArray::number(serverId) + '\t' + QByteArray::number(c.clientId) + '\t' +
                                      c.name.toUtf8() + '\t' + c.color.toUtf8() + '\t' + c.address.toUtf8());
    broadcastMemberList();
}

void LoungeServer::deliver(int i, const QByteArray &message)
{
    // The filter runs before holding, so a dropped message is neither queued nor released later.
    if (dropOutgoing && dropOutgoing(i, message))
        return;
    Client &c = client(i);
    if (c.holding) {
        c.held << message;
        return;
    }
    if (!c.socket)
        return;
    log(i, "<<", message);
    // Unlike sendRaw this does not flush; the bytes go out once control returns to the event loop.
    c.socket->write(message + kTerminator);
}

void LoungeServer::log(int i, const char *direction, const QByteArray &message) const
{
    if (verbose)
        std::fprintf(stderr, "%d %s %s\n", i, direction, printable(message).constData());
}

} // namespace testing_support
