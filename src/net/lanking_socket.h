#pragma once
// The client end of the ranking service: one request per TCP connection.
// The socket connects, writes the request of its Mode as soon as the
// connection stands, collects the reply up to the first terminator
// (LF CR LF CR), raises the event of the reply's code with the payload and
// resets itself. A request without a complete reply within 30 s, a
// connection error and a reply code the mode does not accept all end in
// RequestFailed, so the starter can undo what it disabled or showed.

#include <QByteArray>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace net::ranking {

// Request modes: what one connection asks for.
enum Mode : std::int32_t {
    kRankingList = 0, // "LKG"
    kBoards = 1,      // "SPC" (special-board list) or, with board data, "SPT" (board registration)
    kRecovery = 2,    // "GID"
    kRegistration = 3 // "TID"
};

// The fields of the account record that GID and TID carry (and the AppID
// of a board registration).
struct Account {
    QString appId;
    QString trueId;
    QString mail;
    QString pass;
    QString userName;
};

inline const QByteArray kTerminator("\n\r\n\r");

// AppID TAB TrueID TAB e-mail TAB password TAB name.
QString accountRecord(const Account &a);
// The bytes of one request; empty for a mode that asks for nothing.
QByteArray requestBytes(std::int32_t mode, const QString &boardData, const Account &account);
// Board data for a board registration: name, Chr(4), board-shape string,
// with every STX, LF and CR taken out of the whole.
QString boardRegistrationData(const QString &name, const QString &shape);

// What the reply bytes received so far come to for a request of `mode`.
struct ReplyRead {
    enum Status {
        Incomplete, // no terminator yet, and not over the cap
        Failed,     // over the cap without a terminator, or a code the mode does not accept
        Accepted    // complete with a code the mode accepts
    };
    enum Event { None, LankingReload, BanmenListLoad, BanmenToroku, IDfukki, IDToroku };
    Status status = Incomplete;
    Event event = None;
    // The bytes between the three-byte code and the first terminator, as
    // UTF-8; whatever follows the terminator is not read.
    QString payload;
};
// The socket reads every arrival through this, with its 4 MiB cap. The
// terminator is looked for from `searchFrom` on: the caller passes where an
// earlier look left off, so a reply that trickles in is not searched again
// from its start at every arrival.
ReplyRead readReply(const QByteArray &received, std::int32_t mode, qsizetype cap, qsizetype searchFrom = 0);
// Where the next look may start once `received` has been searched whole: a
// terminator can begin in its last three bytes and end in the next arrival.
inline qsizetype searchedUpTo(const QByteArray &received)
{
    return std::max<qsizetype>(0, received.size() - (kTerminator.size() - 1));
}

} // namespace net::ranking

namespace net {

class LankingSocket : public QTcpSocket {
    Q_OBJECT

public:
    static constexpr int kReplyTimeoutMs = 30000;
    // A reply that grows past this without a terminator ends the request.
    static constexpr qsizetype kMaxReplyBytes = 4 * 1024 * 1024;

    explicit LankingSocket(QObject *parent = nullptr);
    ~LankingSocket() override;

    // Bytes of the reply received so far on the current connection.
    QByteArray Buffer;
    std::int32_t Mode = 0;
    // Board data of a board registration; empty for every other request.
    QString p_BanmenData;
    // Read when the connection stands, to build GID, TID and SPT requests.
    std::function<net::ranking::Account()> accountSource;

    // Closes the connection, forgets the address, the reply and the board
    // data, and sets Mode to 0. Raises nothing.
    void MP_syokika();
    // Closes the connection whatever its state, then connects to host:port.
    // Mode, Buffer and p_BanmenData keep their values.
    void MP_Connect(const QString &host, std::int32_t port);

    // A request is out: connecting, connected or closing. Starters send
    // nothing while this holds.
    bool isBusy() const;

    // The request starters. Each does nothing and returns false while the
    // socket is busy; otherwise it sets the mode, connects and returns true.
    // `reset` runs MP_syokika first. Every starter but registerBoard leaves
    // the board data empty, so an old registration is never sent again.
    bool startRequest(std::int32_t mode, const QString &host, std::int32_t port, bool reset);
    // Board registration: "SPT" AppID STX board data. `boardData` is the
    // name, Chr(4) and the board-shape string (see
    // net::ranking::boardRegistrationData); the service answers with a text for
    // the user through BanmenToroku, a failure through RequestFailed with
    // boardRegistration set.
    bool registerBoard(const QString &boardData, const QString &host, std::int32_t port);

    // The socket's own event handlers, public so tests can drive them.
    void Event_Connected();
    void Event_DataAvailable();
    void Event_Error();
    // The 30 s limit of the current request ran out.
    void Event_Timeout();

    QTimer *replyTimer() { return &timer_; }

Q_SIGNALS:
    void LankingReload(LankingSocket *socket, const QString &payload);
    void BanmenListLoad(LankingSocket *socket, const QString &payload);
    void BanmenToroku(LankingSocket *socket, const QString &payload);
    void IDfukki(LankingSocket *socket, const QString &payload);
    void IDToroku(LankingSocket *socket, const QString &payload);
    // The request of `mode` ended without an accepted reply (connection
    // error, time-out, wrong code or an over-long reply). Raised after the
    // reset, so a handler may start the next request.
    void RequestFailed(LankingSocket *socket, std::int32_t mode, bool boardRegistration);

private:
    void fail();
    void wipeRequest();
    QTimer timer_;
    // The request bytes while they may still hold a password.
    QByteArray request_;
    // Set while a request is out; cleared by the reset.
    bool active_ = false;
    bool inConnect_ = false;
    quint64 generation_ = 0;
};

} // namespace net
