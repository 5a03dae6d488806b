/*
 * Accepts loopback connections, appends each connection's incoming bytes to its own slot in
 * requests, and answers through sendFrom, which writes pieces in order with one timer hop between
 * them. The reply starts once the request's blank line has arrived, or at once when waitForRequest
 * is off. A heap flag per connection makes sure the reply starts only once, and it is freed when
 * that socket is destroyed.
 */
#include "support/version_server.h"

#include <QTimer>

namespace testing_support {

VersionServer::VersionServer()
{
    // Port 0 lets the system choose a free port, which port() reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &VersionServer::onConnection);
}

QByteArray VersionServer::httpReply(const QByteArray &body)
{
    return QByteArrayLiteral("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: ") +
           QByteArray::number(body.size()) + QByteArrayLiteral("\r\n\r\n") + body;
}

void VersionServer::onConnection()
{
    while (QTcpSocket *raw = server_.nextPendingConnection()) {
        QPointer<QTcpSocket> s(raw);
        const int index = static_cast<int>(requests.size());
        requests.append(QByteArray());
        ++connections;
        // Both lambdas share this flag, so further readyRead signals after the reply began do not
        // start a second one.
        bool *started = new bool(false);
        auto maybeStart = [this, s, index, started] {
            if (*started || !s)
                return;
            if (waitForRequest && !requests[index].contains("\r\n\r\n"))
                return;
            *started = true;
            sendFrom(s, 0);
        };
        connect(raw, &QTcpSocket::readyRead, this, [this, s, index, maybeStart] {
            if (!s)
                return;
            requests[index] += s->readAll();
            maybeStart();
        });
        connect(raw, &QObject::destroyed, this, [started] { delete started; });
        // Also tried here, so a connection with waitForRequest off is answered without waiting for
        // any bytes.
        maybeStart();
    }
}

void VersionServer::sendFrom(QPointer<QTcpSocket> s, int index)
{
    if (!s)
        return;
    // With pieces empty this runs on the first call: nothing is written, but the close and
    // finished still happen.
    if (index >= pieces.size()) {
        if (closeAfterReply)
            s->disconnectFromHost();
        finished = true;
        return;
    }
    s->write(pieces[index]);
    s->flush();
    // There is no pause after the last piece: with three pieces and pauseMs 40, they go out at
    // about 0, 40 and 80 ms, and sendFrom(3) follows at once to close.
    QTimer::singleShot(index + 1 < pieces.size() ? pauseMs : 0, this, [this, s, index] { sendFrom(s, index + 1); });
}

} // namespace testing_support
