#pragma once
// A scripted lounge server on a loopback port, for tests and for trying two
// clients by hand (the qvo-lounge-server program).
//
// It accepts the login line and answers MSOK (MSN0 for another program
// version, MSN1 for anything that is no login line), answers MCRA with MSRA,
// keeps each member's status record (MCPR), name and colour (MCRN) and
// sends every logged-in client the member list whenever it changes, and
// relays every data message (MCDD) to every logged-in client, the sender
// included. A test can record what each client sent, drop or hold back
// messages, inject messages or raw bytes, and cut a client off.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace testing_support {

class LoungeServer : public QObject {
    Q_OBJECT

public:
    struct Client {
        int index = 0;
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool loggedIn = false;
        int clientId = 0;
        QString creatorCode;
        QString loginRecord;
        QString name;
        QString color;
        QString status;
        QString address;
        // Every message received from this client, without its terminator, in order.
        QList<QByteArray> received;
        // Every byte received from this client.
        QByteArray raw;
        int pings = 0;
        bool holding = false;
        QList<QByteArray> held;
    };

    explicit LoungeServer(QObject *parent = nullptr);
    ~LoungeServer() override;

    // Listens on the address and port (0 = any free port).
    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    // A server-list entry that points at this server.
    QString entry(const QString &label = QStringLiteral("test")) const;

    // Clients in the order they connected; a client that left stays listed.
    int clientCount() const { return static_cast<int>(clients_.size()); }
    const Client &client(int i) const;
    Client &client(int i);
    int loggedInCount() const;
    // The messages of client i whose first bytes are prefix.
    QList<QByteArray> receivedWith(int i, const QByteArray &prefix) const;

    // The member list payload as it would be sent now.
    QByteArray memberList() const;
    void broadcastMemberList();

    // Script.
    int serverId = 1;
    int rankingPort = 8201;
    QByteArray acceptedVersion = "210";
    bool answerLogin = true; // false: the login line is recorded, not answered
    bool verbose = false;    // log the traffic to stderr
    // Messages from a client for which this returns true are recorded but not acted on.
    std::function<bool(int client, const QByteArray &message)> dropIncoming;
    // Messages to a client for which this returns true are never sent.
    std::function<bool(int client, const QByteArray &message)> dropOutgoing;

    // Holds back every message to client i until release.
    void hold(int i);
    void release(int i);
    // Sends a message (the terminator is added) or raw bytes to client i.
    void inject(int i, const QByteArray &message);
    void sendRaw(int i, const QByteArray &bytes);
    // Sends a message to every logged-in client.
    void broadcast(const QByteArray &message);
    // Ends client i's connection at once.
    void cutOff(int i);

Q_SIGNALS:
    void clientAccepted(int client);
    void messageReceived(int client, const QByteArray &message);
    void clientGone(int client);

private:
    void onNewConnection();
    void onReadyRead(int i);
    void onGone(int i);
    void handle(int i, const QByteArray &message);
    void handleLogin(int i, const QByteArray &message);
    void deliver(int i, const QByteArray &message);
    void log(int i, const char *direction, const QByteArray &message) const;

    QTcpServer *server_ = nullptr;
    std::vector<std::unique_ptr<Client>> clients_;
    int nextClientId_ = 1;
};

} // namespace testing_support
