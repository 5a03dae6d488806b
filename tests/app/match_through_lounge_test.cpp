// A whole match between two copies of the program through the real lounge
// server, every process offscreen: a computer opponent started from the
// command line opens its room, a scripted copy (qvo-program-driver
// challenge) challenges it and lets its own computer player move, and the
// match is played to its end. Both copies record the same result, and the
// ranking service then lists both players with that result.

#include "net/lanking_socket.h"
#include "net/ranking_text.h"
#include "support/real_lounge.h"
#include "support/version_server.h"
#include "support/wait.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <optional>

#include <gtest/gtest.h>

using testing_support::waitFor;

#if defined(QVO_LOUNGE_BINARY) && defined(QVO_PROGRAM) && defined(QVO_PROGRAM_DRIVER)

namespace {

// A match of two quick computer players takes about a minute of the
// players' own move timers; the limit only fails a hung run.
constexpr int kMatchLimitMs = 480000;

struct Counts {
    qint64 wins = -1, losses = -1, draws = -1;
    bool operator==(const Counts &) const = default;
};

// The counts of the row for appId in a results file (AppID, name, games,
// wins, losses, draws, each followed by a comma), when there is one.
std::optional<Counts> resultsRow(const QString &path, const QString &appId)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> cells = line.split(',');
        if (cells.size() >= 6 && QString::fromUtf8(cells[0]) == appId)
            return Counts{cells[3].toLongLong(), cells[4].toLongLong(), cells[5].toLongLong()};
    }
    return std::nullopt;
}

void endBySigterm(QProcess &p, const char *what)
{
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return p.state() == QProcess::NotRunning; }, 30000)) << what;
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << what;
    EXPECT_EQ(p.exitCode(), 0) << what;
}

class MatchThroughLounge : public ::testing::Test {
protected:
    ~MatchThroughLounge() override
    {
        for (QProcess *p : {&computer, &driver})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    // The ranking list as the service answers it now.
    std::optional<QList<net::ranking::RankingRow>> rankingNow()
    {
        net::LankingSocket socket;
        std::optional<QString> list;
        bool failed = false;
        QObject::connect(&socket, &net::LankingSocket::LankingReload, &socket,
                         [&](net::LankingSocket *, const QString &payload) { list = payload; });
        QObject::connect(&socket, &net::LankingSocket::RequestFailed, &socket,
                         [&](net::LankingSocket *, std::int32_t, bool) { failed = true; });
        if (!socket.startRequest(net::ranking::kRankingList, QStringLiteral("127.0.0.1"), lounge.rankingPort(), true) ||
            !waitFor([&] { return list.has_value() || failed; }, 60000) || failed)
            return std::nullopt;
        return net::ranking::rankingRows(*list);
    }

    QTemporaryDir dir;
    testing_support::RealLounge lounge{QStringLiteral(QVO_LOUNGE_BINARY)};
    testing_support::VersionServer version;
    QProcess computer;
    QProcess driver;
};

} // namespace

TEST_F(MatchThroughLounge, AWholeMatchIsRecordedByBothCopiesAndCountedInTheRanking)
{
    ASSERT_TRUE(lounge.start()) << lounge.error().toStdString();
    version.pieces = {testing_support::VersionServer::httpReply("QVO2100\n" + lounge.entry().toUtf8() + "\n")};

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.remove(QStringLiteral("QVO_SERVERS"));
    base.remove(QStringLiteral("DISPLAY"));
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));

    const QString computerHome = dir.path() + QStringLiteral("/computer");
    computer.setProcessEnvironment(base);
    computer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    computer.start(QStringLiteral(QVO_PROGRAM),
                   {QStringLiteral("--computer"), QStringLiteral("1"), QStringLiteral("--lounge"),
                    QStringLiteral("127.0.0.1:%1").arg(lounge.loungePort()), QStringLiteral("--home"), computerHome});

    const QString driverHome = dir.path() + QStringLiteral("/driver");
    QProcessEnvironment env = base;
    env.insert(QStringLiteral("HOME"), driverHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), driverHome + QStringLiteral("/config"));
    env.insert(QStringLiteral("QVO_DOCUMENTS_DIR"), driverHome + QStringLiteral("/documents"));
    env.insert(QStringLiteral("QVO_MAKER_HOST"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("QVO_MAKER_PORT"), QString::number(version.port()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    driver.setProcessEnvironment(env);
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(QStringLiteral(QVO_PROGRAM_DRIVER), {QStringLiteral("challenge")});

    // The servers of this process run their loops while it waits.
    ASSERT_TRUE(waitFor([&] { return driver.canReadLine() || driver.state() == QProcess::NotRunning; }, kMatchLimitMs));
    const QString line = QString::fromUtf8(driver.readLine().trimmed());
    ASSERT_TRUE(line.startsWith(QLatin1String("played "))) << line.toStdString();
    const QString driverId = line.mid(7);

    // Both copies recorded the one match, each from its own side.
    const std::optional<Counts> driverSide = resultsRow(
        driverHome + QStringLiteral("/config/QuelvarOnline/Records/Record"), QStringLiteral("R_COM_LEVEL_01"));
    ASSERT_TRUE(driverSide);
    EXPECT_EQ(driverSide->wins + driverSide->losses + driverSide->draws, 1);
    const Counts mirrored{driverSide->losses, driverSide->wins, driverSide->draws};
    const QString computerResults = computerHome + QStringLiteral("/config/QuelvarOnline/Records/Record");
    ASSERT_TRUE(waitFor([&] { return resultsRow(computerResults, driverId).has_value(); }, 60000));
    EXPECT_EQ(*resultsRow(computerResults, driverId), mirrored);

    // The ranking lists both with that result, once the service has counted
    // the report (it is committed before it shows).
    std::optional<Counts> driverRanked, computerRanked;
    const bool counted = waitFor(
        [&] {
            const std::optional<QList<net::ranking::RankingRow>> rows = rankingNow();
            if (!rows)
                return false;
            driverRanked.reset();
            computerRanked.reset();
            for (const net::ranking::RankingRow &row : *rows) {
                if (row.name == QLatin1String("driver"))
                    driverRanked = Counts{row.wins, row.losses, row.draws};
                else if (row.name == QLatin1String("COM LV.1"))
                    computerRanked = Counts{row.wins, row.losses, row.draws};
            }
            return driverRanked && computerRanked;
        },
        60000);
    ASSERT_TRUE(counted) << "the ranking does not list both players";
    EXPECT_EQ(*driverRanked, *driverSide);
    EXPECT_EQ(*computerRanked, mirrored);

    endBySigterm(driver, "driver");
    endBySigterm(computer, "computer");
    EXPECT_TRUE(lounge.stop()) << lounge.error().toStdString();
}

#else

TEST(MatchThroughLounge, NeedsTheServerAndTheProgramInTheBuild) { GTEST_SKIP() << "built without quelvar-lounge"; }

#endif
