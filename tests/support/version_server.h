#pragma once
// A scripted web host on 127.0.0.1 for the version check: it records the
// request bytes of each connection and answers with a scripted reply, sent
// whole or in pieces with a pause between them, then closes (or stays open).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include "support/wait.h"

#include <functional>

namespace testing_support {

class VersionServer : public QObject {
    Q_OBJECT
public:
    VersionServer();
    quint16 port() const { return server_.serverPort(); }

    // The reply's pieces, written in order; empty means no reply at all.
    QList<QByteArray> pieces;
    // Pause between two pieces, so they arrive as separate reads.
    int pauseMs = 40;
    // Close the connection after the last piece.
    bool closeAfterReply = true;
    // Reply only once the request's empty line has arrived.
    bool waitForRequest = true;

    // Everything the client sent, per connection.
    QList<QByteArray> requests;
    int connections = 0;
    bool finished = false; // the last piece went out (and the close, if any)

    // A complete HTTP/1.0 reply around a body.
    static QByteArray httpReply(const QByteArray &body);

private:
    void onConnection();
    void sendFrom(QPointer<QTcpSocket> s, int index);

    QTcpServer server_;
};

} // namespace testing_support
