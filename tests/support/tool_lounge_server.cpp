// qvo-lounge-server: the scripted lounge server as a program, so two clients
// can be tried against each other by hand. See README.md.
//
//   qvo-lounge-server [--port N] [--any] [--quiet]
//
// Listens on 127.0.0.1 (every address with --any) on port N (8200 by
// default) and logs the traffic to stderr, control characters shown as <n>.
// The ranking service listens on port N + 1: the log-in answer names it,
// and registration and ID recovery find it there from the server-list
// entry. It starts with a small ranking list and one special board; a
// board registered with it is announced to the lounge ("SPT").

#include "game/boardshape.h"
#include "support/lounge_server.h"
#include "support/ranking_server.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quint16 port = 8200;
    QHostAddress address = QHostAddress::LocalHost;
    bool quiet = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--port") && i + 1 < args.size()) {
            bool ok = false;
            const uint p = args.at(++i).toUInt(&ok);
            if (!ok || p == 0 || p > 65535) {
                std::fprintf(stderr, "bad port: %s\n", qPrintable(args.at(i)));
                return 2;
            }
            port = static_cast<quint16>(p);
        } else if (a == QLatin1String("--any")) {
            address = QHostAddress::Any;
        } else if (a == QLatin1String("--quiet")) {
            quiet = true;
        } else {
            std::fprintf(stderr, "usage: qvo-lounge-server [--port N] [--any] [--quiet]\n");
            return 2;
        }
    }
    testing_support::LoungeServer server;
    server.verbose = !quiet;
    server.rankingPort = port + 1;
    if (!server.listen(address, port)) {
        std::fprintf(stderr, "cannot listen on port %u\n", static_cast<unsigned>(port));
        return 1;
    }
    if (port == 65535) {
        std::fprintf(stderr, "no port left for the ranking service\n");
        return 1;
    }
    testing_support::RankingServer ranking;
    ranking.verbose = !quiet;
    ranking.rankingList = QString::fromUtf8("1820\tS\tくろいし\t30\t10\t2\r"
                                            "1650\tA\tしろいし\t3\t1\t5\r"
                                            "\r"
                                            "1500\tB\tみならい\t0\t0\t0");
    ranking.specialBoards << QStringLiteral("ひろば") + QChar(4) + game::boardShape::builtInString(1);
    if (!ranking.listen(address, static_cast<quint16>(port + 1))) {
        std::fprintf(stderr, "cannot listen on port %u\n", static_cast<unsigned>(port + 1));
        return 1;
    }
    QObject::connect(&ranking, &testing_support::RankingServer::boardRegistered, &server,
                     [&server] { server.broadcast("MSDDSPT"); });
    std::fprintf(stderr,
                 "lounge server listening on %s:%u (server-list entry \"local:127.0.0.1:%u\"), ranking service on "
                 "port %u\n",
                 qPrintable(address.toString()), static_cast<unsigned>(server.port()),
                 static_cast<unsigned>(server.port()), static_cast<unsigned>(ranking.port()));
    return app.exec();
}
