// qvo-lounge-server: the scripted lounge server as a program, so two clients
// can be tried against each other by hand. See README.md.
//
//   qvo-lounge-server [--port N] [--any] [--quiet]
//
// Listens on 127.0.0.1 (every address with --any) on port N (8200 by
// default) and logs the traffic to stderr, control characters shown as <n>.

#include "support/lounge_server.h"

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
    std::fprintf(stderr, "lounge server listening on %s:%u (server-list entry \"local:127.0.0.1:%u\")\n",
                 qPrintable(address.toString()), static_cast<unsigned>(server.port()),
                 static_cast<unsigned>(server.port()));
    return app.exec();
}
