#pragma once
// The client end of the lounge protocol: one TCP connection to a lounge
// server carrying UTF-8 messages that each end with two line feeds.
//
// The connection writes the login line as soon as it stands, cuts the byte
// stream into messages, turns every server message into field updates and
// then signals (fields first, so every handler sees the new values), writes
// the client commands and the keep-alive, and reports every end of the
// connection exactly once through Error, after up to eight silent
// reconnection attempts when the server could not be reached (code 101).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QTcpSocket;

namespace net {

class TOWPSocket : public QObject {
    Q_OBJECT

public:
    // Codes carried by Error. 101 alone leads to silent reconnection.
    enum ErrorCode : std::int32_t {
        kOtherSocketError = 100,
        kConnectFailed = 101,  // the server could not be reached
        kConnectionLost = 102, // the server or the network ended the connection
        kHostNotFound = 103,
        kClosedHere = 104,     // this client disconnected
        kMessageTooLong = 105, // no longer raised: an oversized message is skipped
    };
    // A message longer than this is skipped up to its terminator; the
    // connection stays up and never holds more than about this much of it.
    static constexpr qsizetype kMaxMessageBytes = 1024 * 1024;
    // What one read takes from the socket, and what the socket itself may
    // hold while a handler is still busy with earlier messages.
    static constexpr qsizetype kReadChunkBytes = 64 * 1024;
    static constexpr qsizetype kSocketBufferBytes = 256 * 1024;
    static constexpr int kMaxSilentAttempts = 8;
    static constexpr int kDefaultPort = 8200;
    static constexpr int kProgramVersion = 210;

    explicit TOWPSocket(QObject *parent = nullptr);
    ~TOWPSocket() override;

    // Host and port of a server-list entry "label:host:port"; a missing,
    // empty or zero port means the default port.
    struct Endpoint {
        QString host;
        int port = kDefaultPort;
    };
    static Endpoint parseServerEntry(const QString &entry);

    // Starts connecting to the entry's host and port; the outcome arrives as
    // Connected (then the server's answer), or as Error / LinkError.
    void MP_Start(const QString &creatorCode, const QString &loginRecord, const QString &property,
                  std::int32_t broadcast, std::int32_t closeAction, const QString &serverEntry);
    // Closes the socket and clears the connection's fields.
    void MP_initialize();
    // Ends the connection from this side. The end is reported through Error
    // (code kClosedHere) from the event loop, like every other end; nothing
    // happens when no connection is open or being made.
    void MP_Disconnect();

    // True while a connection is open (the login line has been written).
    bool isConnected() const;
    // The local address text of the connection; before one stands, the
    // machine's first outward IPv4 address ("" when it has none).
    QString localAddressText() const;
    // The host given to the last MP_Start.
    QString host() const { return host_; }
    int port() const { return port_; }

    // Client commands. Each writes one message at once; nothing is written
    // (and nothing queued) until the login line of the connection is out.
    void MP_MCSR(const QString &s);
    void MP_MCSC(std::int32_t n);
    void MP_MCCR(const QString &s);
    void MP_MCCC(std::int32_t n);
    void MP_MCMN(std::int32_t n);
    void MP_MCNR();
    void MP_MCCN();
    void MP_MCRA();
    void MP_MCCM(const QString &s);
    void MP_MCMR();
    void MP_MCMC(std::int32_t n);
    void MP_MCDR(const QString &s);
    void MP_MCAR(std::int32_t n, const QString &s1, const QString &s2);
    void MP_MCDD(const QString &data);
    void MP_MCSN();
    void MP_MCPR(const QString &record);
    void MP_MCBC(std::int32_t n);
    void MP_MCLC(std::int32_t n);
    void MP_MCMM();
    void MP_MCRN(const QString &s);
    void MP_MCRS(const QString &s);
    void MP_MCCL();
    void MP_MCOC(std::int32_t n, std::int32_t kind, const QString &s);
    void MP_MCBA(const QString &s);
    void MP_MCMS(const QString &s);
    // The keep-alive message.
    void MP_Ping();

    // The receive path, public for the tests of framing and dispatch: the
    // bytes of one read, and one cut message without its terminator.
    void MP_kiriwake(const QByteArray &bytes);
    void MP_MainTask(const QByteArray &message);

    // Bytes received and not yet cut into messages.
    qsizetype bufferedBytes() const { return myBuffer.size(); }
    // Messages skipped for their size since the connection began.
    int skippedMessages() const { return skippedMessages_; }
    int connectCount() const { return p_ConnectCount; }
    bool startCheck() const { return p_startcheck; }

    // Every handler of this class's signals runs its body through here, so
    // no error unwinds through Qt. An error while a server message is being
    // dispatched stops that message's later events and shows
    // "TOWP MP_MainTask error"; elsewhere it goes to the unhandled-error
    // report.
    void guardHandler(const std::function<void()> &handler) noexcept;

    // Public fields, as the rest of the program reads and writes them.
    QByteArray LF2;
    bool Connectioncheck = false;
    QString p_CreatorCode;
    QString p_AppName;
    std::int32_t p_ClientID = 0;
    std::int32_t p_ServerID = 0;
    QString p_MemberName;
    QString p_remoteIP;
    std::int32_t p_BroadCast = 0;
    std::int32_t p_CloseAction = 0;
    QString p_MemberColor;
    QString p_ServerName;
    QString p_ClientMemberList;

Q_SIGNALS:
    void Connected(TOWPSocket *socket, const QString &ok);
    void DataAvailable(TOWPSocket *socket, const QString &code, const QString &payload);
    void Error(TOWPSocket *socket, std::int32_t code);
    void MSOK(TOWPSocket *socket, std::int32_t serverId, std::int32_t clientId, std::int32_t port, const QString &text);
    void MSN0(TOWPSocket *socket);
    void MSN1(TOWPSocket *socket);
    void MSMR(TOWPSocket *socket, const QString &payload);
    void MSNR(TOWPSocket *socket, std::int32_t number);
    void MSCN(TOWPSocket *socket, std::int32_t number);
    void MSRA(TOWPSocket *socket, const QString &address);
    void MSSC(TOWPSocket *socket, const QString &payload);
    void MSCC(TOWPSocket *socket, const QString &payload);
    void MSMN(TOWPSocket *socket, const QString &name);
    void MSDR(TOWPSocket *socket, const QString &payload);
    void MSAR(TOWPSocket *socket, const QString &payload);
    void LinkError(TOWPSocket *socket);
    void MSDD(TOWPSocket *socket, const QString &data);
    void MSMM(TOWPSocket *socket, const QString &memberList);
    void MSCL(TOWPSocket *socket, const QString &color);
    void MSSN(TOWPSocket *socket, const QString &serverName);
    void MSLC(TOWPSocket *socket, const QString &payload);
    void MSSI(TOWPSocket *socket, const QString &payload);
    void MSSO(TOWPSocket *socket, const QString &payload);
    void MSLI(TOWPSocket *socket, std::int32_t field1, std::int32_t field2, const QString &field3,
              const QString &field4, const QString &field5);
    void MSLO(TOWPSocket *socket, std::int32_t field1, std::int32_t field2, const QString &field3);
    void MSDA(TOWPSocket *socket, const QString &payload);
    void MSOC(TOWPSocket *socket, std::int32_t firstByte, const QString &rest);
    void MSBA(TOWPSocket *socket, const QString &payload);
    // Around the messages cut from one read: every message the read
    // completes is dispatched between the two, so a handler can group what
    // a burst costs it.
    void ReadBegins(TOWPSocket *socket);
    void ReadEnds(TOWPSocket *socket);

private:
    void openSocket();
    void dropSocket();
    void onConnected();
    void onReadyRead();
    void onSocketError(int qtError);
    void onDisconnected();
    // Every end of the connection goes through here, once per socket.
    // Reports the end from the event loop, once per connection generation.
    void queueEnd(std::int32_t code);
    void endConnection(std::int32_t code);
    void dispatch(const QByteArray &message);
    // Adds received bytes to the buffer, or drops them while the rest of an
    // oversized message is being skipped.
    void takeBytes(const QByteArray &bytes);
    // Starts skipping when the unfinished remainder has outgrown the limit.
    void boundRemainder();
    void resetReceive();
    void send(const QByteArray &message);
    void sendText(const QString &text) { send(text.toUtf8()); }

    QByteArray myBuffer;
    bool p_startcheck = false;
    std::int32_t p_ConnectCount = 0;
    QString p_Property;

    QString host_;
    int port_ = kDefaultPort;
    QPointer<QTcpSocket> socket_;
    bool loginSent_ = false;
    bool closingHere_ = false;
    bool cutting_ = false;
    bool skipping_ = false;   // dropping bytes up to the next terminator
    bool skipTailLf_ = false; // the dropped bytes ended in half a terminator
    int skippedMessages_ = 0;
    bool dispatching_ = false;
    bool handlerFailed_ = false;
    // Bumped whenever the socket is dropped, so a receive loop or a queued
    // report that belongs to an ended connection stops.
    std::uint64_t generation_ = 0;
};

} // namespace net
