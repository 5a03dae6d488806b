/*
 * Runs one TCP connection to the lounge relay. MP_Start stores the login fields and opens a
 * socket, onConnected writes the login line, and each read is appended to myBuffer, cut at the
 * terminator by MP_kiriwake and dispatched by its four-byte code as signals. Every socket hookup
 * and every queued call captures generation_, and dropSocket bumps it, so late signals of an old
 * socket and stale queued calls do nothing. Each end is queued and reported once through
 * endConnection. During a start, endConnection retries failed connects silently; every end then
 * clears all state through MP_initialize.
 */
#include "net/towp_socket.h"

#include "core/errors.h"
#include "net/lounge_text.h"

#include <QMetaObject>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTimer>

namespace net {

namespace {

// Messages in both directions end with this LF pair, and the receive side cuts only at it.
const QByteArray kTerminator("\n\n");

QString number(std::int32_t n) { return QString::number(n); }

} // namespace

TOWPSocket::TOWPSocket(QObject *parent) : QObject(parent) {}

TOWPSocket::~TOWPSocket()
{
    // The socket is our child; make sure its last signals never reach a
    // half-destroyed object.
    if (socket_)
        socket_->disconnect(this);
}

// Takes fields 2 and 3 of a colon-separated entry as host and port. For example, "a:h:7000" gives
// host "h" and port 7000. A missing, non-numeric, zero or over-65535 port reads as kDefaultPort.
TOWPSocket::Endpoint TOWPSocket::parseServerEntry(const QString &entry)
{
    Endpoint e;
    e.host = net::nthField(entry, QStringLiteral(":"), 2);
    const int port = net::toNumber(net::nthField(entry, QStringLiteral(":"), 3));
    e.port = (port <= 0 || port > 65535) ? kDefaultPort : port;
    return e;
}

void TOWPSocket::MP_Start(const QString &creatorCode, const QString &loginRecord, const QString &property,
                          std::int32_t broadcast, std::int32_t closeAction, const QString &serverEntry)
{
    const Endpoint e = parseServerEntry(serverEntry);
    // The old socket is dropped before the new fields are set, so its late signals, now of an
    // older generation, cannot act on them.
    dropSocket();
    host_ = e.host;
    p_CreatorCode = creatorCode;
    p_AppName = loginRecord;
    p_Property = property;
    p_BroadCast = broadcast;
    p_CloseAction = closeAction;
    port_ = e.port;
    // Marks a start in progress, which lets endConnection retry a failed connect without reporting
    // it.
    p_startcheck = true;
    openSocket();
}

// Forgets any partial message and any skip in progress. It runs for each new socket, on reset, and
// after cutting failed.
void TOWPSocket::resetReceive()
{
    myBuffer.clear();
    skipping_ = false;
    skipTailLf_ = false;
}

void TOWPSocket::MP_initialize()
{
    // Dropping the socket first bumps the generation, so no queued retry or end report of the old
    // connection runs after the reset. Both IDs go back to -1.
    dropSocket();
    resetReceive();
    p_CreatorCode.clear();
    p_AppName.clear();
    p_Property.clear();
    p_MemberName.clear();
    p_remoteIP.clear();
    p_MemberColor.clear();
    p_ServerName.clear();
    p_ClientMemberList.clear();
    Connectioncheck = false;
    p_startcheck = false;
    p_ConnectCount = 0;
    p_ServerID = -1;
    p_ClientID = -1;
}

void TOWPSocket::MP_Disconnect()
{
    // One close per socket: a repeated call, or a call with no socket, does nothing.
    if (!socket_ || closingHere_)
        return;
    closingHere_ = true;
    // Let what was written (an end message, say) leave before the close.
    socket_->flush();
    socket_->disconnectFromHost();
    // disconnectFromHost may finish at once or after the write buffer
    // drains; either way the disconnected signal reports the end. A socket
    // still looking up or connecting never emits it, so report from here.
    if (socket_ && socket_->state() == QAbstractSocket::UnconnectedState) {
        // The generation test drops this report if the socket was replaced or had already ended
        // before the queued call runs.
        const auto gen = generation_;
        QMetaObject::invokeMethod(
            this,
            [this, gen] {
                if (gen == generation_)
                    endConnection(kClosedHere);
            },
            Qt::QueuedConnection);
    }
}

bool TOWPSocket::isConnected() const
{
    // Counts as connected only between the written login line and a local close. The socket state
    // alone would also count the moment before onConnected.
    return socket_ && loginSent_ && !closingHere_ && socket_->state() == QAbstractSocket::ConnectedState;
}

QString TOWPSocket::localAddressText() const
{
    if (socket_ && socket_->state() == QAbstractSocket::ConnectedState)
        return socket_->localAddress().toString();
    // Before a connection the socket has no address of its own; the
    // machine's first outward IPv4 address stands for it, so the text still
    // tells one machine from another.
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    return {};
}

void TOWPSocket::openSocket()
{
    // The socket is a child of this object. Both callers drop any previous socket first, and the
    // read buffer size bounds how much Qt holds unread.
    auto *s = new QTcpSocket(this);
    // Bounded: while a handler is busy, the rest waits in the network.
    s->setReadBufferSize(kSocketBufferBytes);
    socket_ = s;
    resetReceive();
    skippedMessages_ = 0;
    loginSent_ = false;
    closingHere_ = false;
    // Each hookup captures the generation at opening; once dropSocket bumps it, the socket's
    // remaining signals are ignored even if delivered.
    const auto gen = generation_;
    connect(s, &QTcpSocket::connected, this, [this, gen] {
        if (gen == generation_)
            onConnected();
    });
    connect(s, &QTcpSocket::readyRead, this, [this, gen] {
        if (gen == generation_)
            onReadyRead();
    });
    connect(s, &QTcpSocket::errorOccurred, this, [this, gen](QAbstractSocket::SocketError err) {
        if (gen == generation_)
            onSocketError(static_cast<int>(err));
    });
    connect(s, &QTcpSocket::disconnected, this, [this, gen] {
        if (gen == generation_)
            onDisconnected();
    });
    // Connecting is asynchronous; the login line waits for onConnected.
    s->connectToHost(host_, static_cast<quint16>(port_));
}

void TOWPSocket::dropSocket()
{
    // The generation is bumped before anything else, which voids every pending queued call of the
    // old socket. The socket is unhooked and aborted, and deleteLater is used because the drop may
    // come from inside one of its own signals.
    ++generation_;
    loginSent_ = false;
    closingHere_ = false;
    if (QTcpSocket *s = socket_) {
        socket_ = nullptr;
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

void TOWPSocket::onConnected()
{
    LF2 = kTerminator;
    Connectioncheck = true;
    // The login line is "M", the version number, the creator code and the login record run
    // together, then property, broadcast and close action separated by TAB. It is written directly
    // because send refuses everything until loginSent_ is set just after.
    QByteArray line = "M";
    line += QByteArray::number(kProgramVersion);
    line += p_CreatorCode.toUtf8();
    line += p_AppName.toUtf8();
    line += '\t';
    line += p_Property.toUtf8();
    line += '\t';
    line += QByteArray::number(p_BroadCast);
    line += '\t';
    line += QByteArray::number(p_CloseAction);
    line += kTerminator;
    socket_->write(line);
    loginSent_ = true;
    Q_EMIT Connected(this, QStringLiteral("OK"));
}

void TOWPSocket::onReadyRead()
{
    // A handler still cutting earlier messages (a nested event loop) leaves
    // the new bytes in the socket; the loop below takes them once it is done,
    // without waiting for another packet.
    if (!socket_ || closingHere_ || cutting_)
        return;
    const auto gen = generation_;
    // Reads in kReadChunkBytes chunks until the socket is empty. The loop stops as soon as a
    // handler dropped the socket (the generation changed) or began a local close.
    while (gen == generation_ && socket_ && !closingHere_ && socket_->bytesAvailable() > 0) {
        const QByteArray bytes = socket_->read(kReadChunkBytes);
        if (bytes.isEmpty())
            break;
        core::errors::catchAll(QStringLiteral("TOWP DataAvailable error"), [&] { MP_kiriwake(bytes); });
    }
}

void TOWPSocket::onSocketError(int qtError)
{
    // A local close comes first, and after login any error is a lost connection. Only before login
    // does the Qt error pick between host not found, connect failed and other. For example, a
    // refused connect before login gives kConnectFailed, which endConnection may retry.
    std::int32_t code = kOtherSocketError;
    const auto err = static_cast<QAbstractSocket::SocketError>(qtError);
    if (closingHere_)
        code = kClosedHere;
    else if (loginSent_)
        code = kConnectionLost;
    else if (err == QAbstractSocket::HostNotFoundError)
        code = kHostNotFound;
    else if (err == QAbstractSocket::ConnectionRefusedError || err == QAbstractSocket::SocketTimeoutError ||
             err == QAbstractSocket::NetworkError || err == QAbstractSocket::RemoteHostClosedError)
        code = kConnectFailed;
    // Reported from the event loop: Qt may raise the error from inside
    // connectToHost or a read, and the socket may report the same end once
    // more through disconnected; the generation keeps it to one report.
    queueEnd(code);
}

void TOWPSocket::onDisconnected()
{
    // A disconnect this side did not start reads as a lost connection.
    const std::int32_t code = closingHere_ ? kClosedHere : kConnectionLost;
    queueEnd(code);
}

void TOWPSocket::queueEnd(std::int32_t code)
{
    // The end is handled from the event loop. Since endConnection always drops the socket and so
    // bumps the generation, only the first queued report of a socket gets through.
    const auto gen = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, gen, code] {
            if (gen == generation_)
                endConnection(code);
        },
        Qt::QueuedConnection);
}

void TOWPSocket::endConnection(std::int32_t code)
{
    // During a start, a failed connect drops the socket and reopens it after a queued hop, up to
    // kMaxSilentAttempts times. The next failure emits LinkError and then falls through to the
    // ordinary end report.
    if (p_startcheck && code == kConnectFailed) {
        ++p_ConnectCount;
        dropSocket();
        if (p_ConnectCount <= kMaxSilentAttempts) {
            const auto gen = generation_;
            QMetaObject::invokeMethod(
                this,
                [this, gen] {
                    // A reset or new start in between changes the generation or clears
                    // p_startcheck, and either one cancels the retry.
                    if (gen == generation_ && p_startcheck)
                        openSocket();
                },
                Qt::QueuedConnection);
            return;
        }
        Q_EMIT LinkError(this);
    }
    // Every end drops the socket, so later signals and queued reports of this connection are
    // ignored.
    dropSocket();
    // Before the reset, so handlers still see the ended connection's fields.
    Q_EMIT Error(this, code);
    // Clears every field and p_startcheck, so a later failure of a new connection is not retried
    // unless MP_Start runs again.
    MP_initialize();
}

// Normally the bytes just join the buffer. While an oversized message is being skipped, bytes up
// to and including the next terminator are thrown away and only what follows is kept. skipTailLf_
// remembers that the previous chunk ended in LF, so an LF that opens this chunk completes a
// terminator split across two reads.
void TOWPSocket::takeBytes(const QByteArray &bytes)
{
    if (!skipping_) {
        myBuffer += bytes;
        return;
    }
    // Skipping: only the terminator matters, and it may straddle two reads.
    qsizetype from = 0;
    if (skipTailLf_ && bytes.startsWith('\n')) {
        from = 1;
    } else {
        const qsizetype end = bytes.indexOf(kTerminator);
        if (end < 0) {
            // An empty chunk keeps the flag as it was; any other chunk without a terminator sets
            // it from its own last byte.
            skipTailLf_ = bytes.endsWith('\n') || (bytes.isEmpty() && skipTailLf_);
            return;
        }
        from = end + kTerminator.size();
    }
    skipping_ = false;
    skipTailLf_ = false;
    // The skipped message is counted once its end has been found.
    ++skippedMessages_;
    myBuffer += bytes.mid(from);
}

// What is left after cutting is one unfinished message. Once it is longer than kMaxMessageBytes it
// would be dropped anyway, so it is cleared and the rest of it is skipped as bytes arrive, which
// keeps the buffer bounded. A trailing LF is remembered in case the terminator straddles the next
// read.
void TOWPSocket::boundRemainder()
{
    if (myBuffer.size() <= kMaxMessageBytes)
        return;
    skipping_ = true;
    skipTailLf_ = myBuffer.endsWith('\n');
    myBuffer.clear();
}

void TOWPSocket::MP_kiriwake(const QByteArray &bytes)
{
    const core::errors::ReceivePath receiving;
    takeBytes(bytes);
    // A handler running a nested event loop may hand in more bytes; they
    // wait at the end of the buffer for the loop below.
    if (cutting_)
        return;
    cutting_ = true;
    const auto gen = generation_;
    // pos walks the buffer, and the consumed bytes are removed once after the loop, so a burst of
    // many messages costs one shift of the buffer rather than one per message.
    qsizetype pos = 0;
    Q_EMIT ReadBegins(this);
    const bool ok = core::errors::catchAll(QStringLiteral("TOWP MP_kiri error"), [&] {
        for (;;) {
            const qsizetype end = myBuffer.indexOf(kTerminator, pos);
            if (end < 0)
                break;
            const QByteArray piece = myBuffer.mid(pos, end - pos);
            pos = end + kTerminator.size();
            // An empty piece comes from extra LFs between messages. For example, "A" followed by
            // four LFs gives "A" and then one empty piece.
            if (piece.isEmpty())
                continue;
            // Any member can make the relay send anything: an oversized
            // message is dropped, the connection and what follows stay.
            if (piece.size() > kMaxMessageBytes) {
                ++skippedMessages_;
                continue;
            }
            if (piece.startsWith('P'))
                continue; // keep-alive
            MP_MainTask(piece);
            if (gen != generation_)
                return; // a handler ended the connection
        }
    });
    Q_EMIT ReadEnds(this);
    cutting_ = false;
    // If the connection changed during a handler, the buffer is left as it is; the next socket
    // starts from resetReceive.
    if (gen != generation_)
        return;
    // After an exception, pos may point into the middle of a message. The whole buffer and any
    // skip state are dropped instead of guessing where the next message begins.
    if (!ok) {
        resetReceive();
        return;
    }
    myBuffer.remove(0, pos);
    boundRemainder();
}

// Runs one event handler and lets nothing escape. Inside a dispatch a failure is only flagged, so
// raise stops the message's later events; outside a dispatch it is reported at once.
void TOWPSocket::guardHandler(const std::function<void()> &handler) noexcept
{
    try {
        handler();
    } catch (const std::exception &e) {
        if (dispatching_)
            handlerFailed_ = true;
        else
            core::errors::reportUnhandled(e);
    } catch (...) {
        if (dispatching_)
            handlerFailed_ = true;
        else
            core::errors::reportUnhandled(core::errors::RuntimeException("unknown"));
    }
}

// Saves and restores the dispatch flags, so a message dispatched from a handler's nested event
// loop neither clears nor inherits the outer message's failure.
void TOWPSocket::MP_MainTask(const QByteArray &message)
{
    const bool wasDispatching = dispatching_;
    const bool wasFailed = handlerFailed_;
    dispatching_ = true;
    handlerFailed_ = false;
    core::errors::catchAll(QStringLiteral("TOWP MP_MainTask error"), [&] {
        dispatch(message);
        // A failure flagged by the last event becomes an exception here, inside catchAll.
        if (handlerFailed_)
            throw core::errors::RuntimeException("event handler failed");
    });
    dispatching_ = wasDispatching;
    handlerFailed_ = wasFailed;
}

void TOWPSocket::dispatch(const QByteArray &message)
{
    // The first four bytes are the code, read as Latin-1, and the rest is the payload, decoded as
    // UTF-8. A message of four bytes or fewer gets an empty payload, and one shorter than four
    // bytes matches no code.
    const QByteArray codeBytes = message.left(4);
    const QByteArray payloadBytes = message.size() > 4 ? message.mid(4) : QByteArray();
    const QString code = QString::fromLatin1(codeBytes);
    const QString payload = QString::fromUtf8(payloadBytes);
    const QString tab = QStringLiteral("\t");
    auto field = [&](int n) { return net::nthField(payload, tab, n); };
    auto num = [&](int n) { return net::toNumber(field(n)); };
    // Raises one event; a failed handler stops the message's later events.
    auto raise = [&](auto &&emitter) {
        if (handlerFailed_)
            throw core::errors::RuntimeException("event handler failed");
        emitter();
        if (handlerFailed_)
            throw core::errors::RuntimeException("event handler failed");
    };
    // Every recognised message also raises DataAvailable, and its order relative to the specific
    // signal is set per code below. For example, MSOK raises DataAvailable first, while MSDD
    // raises its own signal first.
    auto data = [&](const QString &text) { raise([&] { Q_EMIT DataAvailable(this, code, text); }); };

    if (codeBytes == "MSOK") {
        // The IDs are stored before either event, so the handlers of both see them.
        p_ServerID = num(1);
        p_ClientID = num(2);
        data(payload);
        raise([&] { Q_EMIT MSOK(this, p_ServerID, p_ClientID, num(3), field(4)); });
    } else if (codeBytes == "MSDD") {
        raise([&] { Q_EMIT MSDD(this, payload); });
        data(payload);
    } else if (codeBytes == "MSLI") {
        raise([&] { Q_EMIT MSLI(this, num(1), num(2), field(3), field(4), field(5)); });
        data(payload);
    } else if (codeBytes == "MSLO") {
        raise([&] { Q_EMIT MSLO(this, num(1), num(2), field(3)); });
        data(payload);
    } else if (codeBytes == "MSDA") {
        data(payload);
        raise([&] { Q_EMIT MSDA(this, payload); });
    } else if (codeBytes == "MSMM") {
        p_ClientMemberList = payload;
        data(payload);
        raise([&] { Q_EMIT MSMM(this, payload); });
    } else if (codeBytes == "MSOC") {
        // The first payload byte is passed as its unsigned value (0 when there is none), and the
        // bytes after it are decoded as the rest. For example, bytes 0x41 and 'x' give first 65
        // and rest "x".
        const int first = payloadBytes.isEmpty() ? 0 : static_cast<unsigned char>(payloadBytes.at(0));
        const QString rest = QString::fromUtf8(payloadBytes.mid(1));
        data(payload);
        raise([&] { Q_EMIT MSOC(this, first, rest); });
    } else if (codeBytes == "MSMN") {
        // Peer texts are stored only after peerText strips their control characters and cuts them
        // to kMaxPeerText, while DataAvailable still gets the raw payload.
        p_MemberName = net::peerText(payload);
        data(payload);
        raise([&] { Q_EMIT MSMN(this, p_MemberName); });
    } else if (codeBytes == "MSMR") {
        data(payload);
        raise([&] { Q_EMIT MSMR(this, payload); });
    } else if (codeBytes == "MSAR") {
        data(payload);
        raise([&] { Q_EMIT MSAR(this, payload); });
    } else if (codeBytes == "MSDR") {
        raise([&] { Q_EMIT MSDR(this, payload); });
        data(payload);
    } else if (codeBytes == "MSNR") {
        // The payload is read leniently and DataAvailable gets the number written back. For
        // example, "12abc" sets p_ServerID to 12 and passes the text "12".
        const std::int32_t n = net::toNumber(payload);
        p_ServerID = n;
        data(number(n));
        raise([&] { Q_EMIT MSNR(this, n); });
    } else if (codeBytes == "MSSI") {
        raise([&] { Q_EMIT MSSI(this, payload); });
        data(payload);
    } else if (codeBytes == "MSSO") {
        raise([&] { Q_EMIT MSSO(this, payload); });
        data(payload);
    } else if (codeBytes == "MSSC") {
        data(payload);
        raise([&] { Q_EMIT MSSC(this, payload); });
    } else if (codeBytes == "MSCC") {
        data(payload);
        raise([&] { Q_EMIT MSCC(this, payload); });
    } else if (codeBytes == "MSLC") {
        data(payload);
        raise([&] { Q_EMIT MSLC(this, payload); });
    } else if (codeBytes == "MSRA") {
        p_remoteIP = net::peerText(payload);
        data(payload);
        raise([&] { Q_EMIT MSRA(this, p_remoteIP); });
    } else if (codeBytes == "MSCL") {
        p_MemberColor = net::peerText(payload);
        data(payload);
        raise([&] { Q_EMIT MSCL(this, p_MemberColor); });
    } else if (codeBytes == "MSSN") {
        p_ServerName = net::peerText(payload);
        data(payload);
        raise([&] { Q_EMIT MSSN(this, p_ServerName); });
    } else if (codeBytes == "MSCN") {
        const std::int32_t n = net::toNumber(payload);
        p_ClientID = n;
        data(payload);
        raise([&] { Q_EMIT MSCN(this, n); });
    } else if (codeBytes == "MSBA") {
        data(payload);
        raise([&] { Q_EMIT MSBA(this, payload); });
    } else if (codeBytes == "MSN0") {
        // These two codes pass fixed texts to DataAvailable instead of their payload.
        data(QStringLiteral("バージョンエラー"));
        raise([&] { Q_EMIT MSN0(this); });
    } else if (codeBytes == "MSN1") {
        data(QStringLiteral("プロトコルエラー"));
        raise([&] { Q_EMIT MSN1(this); });
    }
    // Any other code is not ours to act on.
}

void TOWPSocket::send(const QByteArray &message)
{
    // Nothing may reach the server ahead of the login line, nor after this
    // side has started to close.
    if (!socket_ || !loginSent_ || closingHere_)
        return;
    // The terminator is added here, so callers pass the bare message.
    socket_->write(message + kTerminator);
}

void TOWPSocket::MP_MCSR(const QString &s) { sendText(QStringLiteral("MCSR") + s); }
void TOWPSocket::MP_MCSC(std::int32_t n) { sendText(QStringLiteral("MCSC") + number(n)); }
void TOWPSocket::MP_MCCR(const QString &s) { sendText(QStringLiteral("MCCR") + s); }
void TOWPSocket::MP_MCCC(std::int32_t n) { sendText(QStringLiteral("MCCC") + number(n)); }
void TOWPSocket::MP_MCMN(std::int32_t n)
{
    // n of -1 sends the bare code with no number.
    sendText(n == -1 ? QStringLiteral("MCMN") : QStringLiteral("MCMN") + number(n));
}
void TOWPSocket::MP_MCNR() { sendText(QStringLiteral("MCNR")); }
void TOWPSocket::MP_MCCN() { sendText(QStringLiteral("MCCN")); }
void TOWPSocket::MP_MCRA() { sendText(QStringLiteral("MCRA")); }
void TOWPSocket::MP_MCCM(const QString &s) { sendText(QStringLiteral("MCCM") + s); }
void TOWPSocket::MP_MCMR() { sendText(QStringLiteral("MCMR")); }
void TOWPSocket::MP_MCMC(std::int32_t n) { sendText(QStringLiteral("MCMC") + number(n)); }
// MCDR, MCAR, MCDD and MCOC put p_CreatorCode ahead of the caller's text.
void TOWPSocket::MP_MCDR(const QString &s) { sendText(QStringLiteral("MCDR") + p_CreatorCode + s); }
void TOWPSocket::MP_MCAR(std::int32_t n, const QString &s1, const QString &s2)
{
    // n becomes one character, and a value that is no character adds nothing, so the message then
    // goes straight on with s1.
    sendText(QStringLiteral("MCAR") + net::charFromCode(n) + s1 + QLatin1Char('\n') + p_CreatorCode + s2);
}
void TOWPSocket::MP_MCDD(const QString &data) { sendText(QStringLiteral("MCDD") + p_CreatorCode + data); }
void TOWPSocket::MP_MCSN() { sendText(QStringLiteral("MCSN")); }
void TOWPSocket::MP_MCPR(const QString &record) { sendText(QStringLiteral("MCPR") + record); }
void TOWPSocket::MP_MCBC(std::int32_t n) { sendText(QStringLiteral("MCBC") + number(n)); }
void TOWPSocket::MP_MCLC(std::int32_t n) { sendText(QStringLiteral("MCLC") + number(n)); }
void TOWPSocket::MP_MCMM() { sendText(QStringLiteral("MCMM")); }
void TOWPSocket::MP_MCRN(const QString &s) { sendText(QStringLiteral("MCRN") + s); }
void TOWPSocket::MP_MCRS(const QString &s) { sendText(QStringLiteral("MCRS") + s); }
void TOWPSocket::MP_MCCL() { sendText(QStringLiteral("MCCL")); }
void TOWPSocket::MP_MCOC(std::int32_t n, std::int32_t kind, const QString &s)
{
    // Only kinds 0 to 4 are sent, and only kinds 1 to 3 carry s. For example, kind 0 sends the
    // code, the creator code, the character for n and "0".
    if (kind < 0 || kind > 4)
        return;
    QString m = QStringLiteral("MCOC") + p_CreatorCode + net::charFromCode(n) + number(kind);
    if (kind >= 1 && kind <= 3)
        m += s;
    sendText(m);
}
void TOWPSocket::MP_MCBA(const QString &s) { sendText(QStringLiteral("MCBA") + s); }
void TOWPSocket::MP_MCMS(const QString &s) { sendText(QStringLiteral("MCMS") + s); }
// This is the same "P" that the receive side passes over as a keep-alive.
void TOWPSocket::MP_Ping() { sendText(QStringLiteral("P")); }

} // namespace net
