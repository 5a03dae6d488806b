/*
 * Serves one request per TCP connection on a loopback port. onNewConnection parents each socket to
 * the server and keeps its partial input in the dynamic property "buffer". onReadyRead cuts the
 * request at the terminator, records it and marks the socket "answered", and answer writes the
 * reply taken from script or, once script is empty, from serve. Bytes that arrive after the answer
 * are read and discarded. serve keeps the ranking list, special boards and accounts in public
 * members, and it changes them on board and user registration.
 */
#include "support/ranking_server.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace testing_support {

namespace {

const QChar kTab(9);
const QChar kStx(2);

// 1-based field n of text split at sep, or empty when n is out of range.
QString field(const QString &text, QChar sep, int n)
{
    const QStringList parts = text.split(sep);
    return n >= 1 && n <= parts.size() ? parts.at(n - 1) : QString();
}

QByteArray printable(const QByteArray &bytes)
{
    QByteArray out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Each control byte becomes its decimal value in brackets for the log.
        out += u < 0x20 ? "<" + QByteArray::number(u) + ">" : QByteArray(1, c);
    }
    return out;
}

} // namespace

const QByteArray RankingServer::kTerminator("\n\r\n\r");

QByteArray RankingServer::reply(const QByteArray &code, const QString &payload)
{
    // reply("GID", "NG") gives "GIDNG" followed by LF CR LF CR; the payload is encoded as UTF-8.
    return code + payload.toUtf8() + kTerminator;
}

RankingServer::RankingServer(QObject *parent) : QObject(parent), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &RankingServer::onNewConnection);
}

RankingServer::~RankingServer() = default;

bool RankingServer::listen(const QHostAddress &address, quint16 port) { return server_->listen(address, port); }

quint16 RankingServer::port() const { return server_->serverPort(); }

void RankingServer::onNewConnection()
{
    while (QTcpSocket *s = server_->nextPendingConnection()) {
        ++connections;
        // Parenting to the server frees sockets still open when it is destroyed; a socket that
        // disconnects deletes itself.
        s->setParent(this);
        s->setProperty("buffer", QByteArray());
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
}

void RankingServer::onReadyRead(QTcpSocket *s)
{
    // The connection carries only one answer, so later bytes are drained and ignored.
    if (s->property("answered").toBool()) {
        s->readAll();
        return;
    }
    QByteArray buffer = s->property("buffer").toByteArray() + s->readAll();
    const qsizetype end = buffer.indexOf(kTerminator);
    if (end < 0) {
        // The size limit applies only while no terminator has arrived; beyond it the connection is
        // aborted without a recorded request.
        if (buffer.size() > kMaxRequestBytes)
            s->abort();
        else
            s->setProperty("buffer", buffer);
        return;
    }
    s->setProperty("answered", true);
    // code is the first three bytes even when the request is shorter; anything after the first
    // terminator is discarded with the buffer.
    Request request{buffer.left(3), buffer.left(end)};
    requests << request;
    if (verbose) {
        // The log never shows an e-mail address or a password.
        QByteArray shown = request.bytes;
        if (request.code == "GID" || request.code == "TID") {
            QList<QByteArray> fields = shown.mid(3).split('\t');
            // Fields 2 and 3, counted from 0 after the code, are the third and fourth TAB fields,
            // where serve reads the e-mail address and the password.
            for (int i : {2, 3})
                if (i < fields.size() && !fields[i].isEmpty())
                    fields[i] = "***";
            shown = request.code + fields.join('\t');
        }
        std::fprintf(stderr, "ranking >> %s\n", printable(shown).constData());
    }
    // Emitted before the reply is chosen, so a slot may append to script to shape the answer to
    // this very request.
    Q_EMIT requestReceived(static_cast<int>(requests.size() - 1));
    const Reply r = script.isEmpty() ? serve(request) : script.takeFirst();
    answer(s, r);
}

void RankingServer::answer(QTcpSocket *s, const Reply &r)
{
    // Never leaves the connection open and silent.
    if (r.delivery == Delivery::Never)
        return;
    if (verbose)
        std::fprintf(stderr, "ranking << %s\n", printable(r.bytes + r.trailing).constData());
    if (r.delivery == Delivery::Whole) {
        s->write(r.bytes + r.trailing);
        // disconnectFromHost closes only after the pending data has been written.
        if (r.closeAfter)
            s->disconnectFromHost();
        return;
    }
    // In two pieces, the second a little later, so the client sees two reads.
    const qsizetype half = r.bytes.size() / 2;
    s->write(r.bytes.left(half));
    s->flush();
    // The socket may disconnect and be deleted before the timer fires, and the guard then skips
    // the second write; with this as the context, the timer does not fire once the server is gone.
    QPointer<QTcpSocket> guard(s);
    const QByteArray rest = r.bytes.mid(half) + r.trailing;
    const bool close = r.closeAfter;
    QTimer::singleShot(50, this, [guard, rest, close] {
        if (!guard)
            return;
        guard->write(rest);
        if (close)
            guard->disconnectFromHost();
    });
}

RankingServer::Reply RankingServer::serve(const Request &request)
{
    const QString body = QString::fromUtf8(request.bytes.mid(3));
    Reply r;
    if (request.code == "LKG") {
        r.bytes = reply("LKG", rankingList);
    } else if (request.code == "SPC") {
        r.bytes = reply("SPC", QString(kStx) + specialBoards.join(QChar(5)));
    } else if (request.code == "SPT") {
        // The board is the second STX field of the body and must carry both a name and a shape,
        // separated by Chr(4).
        const QString board = field(body, kStx, 2);
        const QString name = field(board, QChar(4), 1);
        if (name.isEmpty() || field(board, QChar(4), 2).isEmpty()) {
            r.bytes = reply("SPT", QStringLiteral("盤面データが正しくありません"));
        } else {
            // Walks backwards so removeAt skips no record; any board with the same name is
            // replaced, and the new one goes last.
            for (qsizetype i = specialBoards.size() - 1; i >= 0; --i)
                if (field(specialBoards.at(i), QChar(4), 1) == name)
                    specialBoards.removeAt(i);
            specialBoards << board;
            r.bytes = reply("SPT", QStringLiteral("「%1」を公式登録しました").arg(name));
            Q_EMIT boardRegistered(name);
        }
    } else if (request.code == "TID") {
        // Body fields at TAB are appId, trueId, e-mail, password and name; accounts are keyed by
        // the e-mail.
        const QString mail = field(body, kTab, 3);
        const Account incoming{field(body, kTab, 1), field(body, kTab, 2), field(body, kTab, 4), field(body, kTab, 5)};
        // A known address with the same password is overwritten and answered OK, so repeating a
        // registration succeeds.
        if (accounts.contains(mail) && accounts.value(mail).pass != incoming.pass) {
            r.bytes = reply("TID", QStringLiteral("NGこのメールアドレスは既に登録されています"));
        } else {
            accounts.insert(mail, incoming);
            r.bytes = reply("TID", QStringLiteral("OKユーザー登録が完了しました"));
        }
    } else if (request.code == "GID") {
        const QString mail = field(body, kTab, 3);
        const QString pass = field(body, kTab, 4);
        // An unknown address answers NG, a wrong password an empty payload, and a match the stored
        // appId.
        if (!accounts.contains(mail))
            r.bytes = reply("GID", QStringLiteral("NG"));
        else if (accounts.value(mail).pass != pass)
            r.bytes = reply("GID", QString());
        else
            r.bytes = reply("GID", accounts.value(mail).appId);
    } else {
        // Any other code is echoed back with an empty payload.
        r.bytes = reply(request.code, QString());
    }
    return r;
}

} // namespace testing_support
