#pragma once
// A scripted ranking service on a loopback port, for tests and for trying
// the registration and ranking pages by hand (inside qvo-lounge-server).
//
// Each connection carries one request: the service reads up to the first
// LF CR LF CR, records the request and answers it. A test may script the
// answers (whole, in two pieces, with bytes after the terminator, or never);
// without a script the service answers as a small real one would: a ranking
// list, a special-board list, board registrations, user registrations kept
// by e-mail address, and ID recovery from them.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace testing_support {

class RankingServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray code;  // the first three bytes
        QByteArray bytes; // the whole request without its terminator
    };
    enum class Delivery { Whole, Pieces, Never };
    struct Reply {
        Reply(QByteArray b = {}, Delivery d = Delivery::Whole, QByteArray t = {}, bool close = false)
            : bytes(std::move(b)), delivery(d), trailing(std::move(t)), closeAfter(close)
        {}
        QByteArray bytes; // the reply with its terminator
        Delivery delivery = Delivery::Whole;
        QByteArray trailing; // written right after the reply
        bool closeAfter = false;
    };
    // code + payload + LF CR LF CR.
    static QByteArray reply(const QByteArray &code, const QString &payload);
    static const QByteArray kTerminator;
    // A request larger than this is dropped with its connection.
    static constexpr qsizetype kMaxRequestBytes = 64 * 1024;

    explicit RankingServer(QObject *parent = nullptr);
    ~RankingServer() override;

    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;

    // Every request received, in order.
    QList<Request> requests;
    int connections = 0;

    // Script: the next requests take these replies in order; once spent, the
    // built-in service answers.
    QList<Reply> script;
    bool verbose = false;

    // The built-in service's data.
    QString rankingList;       // lines at CR, fields at TAB
    QStringList specialBoards; // records "name" Chr(4) "shape"
    struct Account {
        QString appId, trueId, pass, name;
    };
    QMap<QString, Account> accounts; // by e-mail address

    // The answer the built-in service gives to a request.
    Reply serve(const Request &request);

Q_SIGNALS:
    void requestReceived(int index);
    // A board was registered with the built-in service.
    void boardRegistered(const QString &name);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Reply &reply);

    QTcpServer *server_ = nullptr;
};

} // namespace testing_support
