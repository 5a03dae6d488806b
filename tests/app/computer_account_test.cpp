// A computer account started from the command line, in this process, against
// the scripted lounge: it keeps its files in its own home, logs in as the
// computer of its level (or under the name given), opens its room with no
// click and no box, and logs in again by itself whenever the lounge is gone.

#include "app/app.h"
#include "app/computeraccount.h"
#include "app/shellhost.h"
#include "core/global.h"
#include "core/resources.h"
#include "core/seams.h"
#include "mainwindow/mainwindow.h"
#include "net/lounge_session.h"
#include "support/fakes.h"
#include "support/lounge_server.h"
#include "support/wait.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>

#include <gtest/gtest.h>

using testing_support::FakeServices;
using testing_support::LoungeServer;
using testing_support::waitFor;

namespace {

class ComputerAccountTest : public ::testing::Test {
protected:
    ComputerAccountTest()
    {
        mainwindow::MainWindow::appLinks() = mainwindow::MainWindow::AppLinks{};
        core::myGlobal::g_ServerList().clear();
        core::resources::resetForTesting();
        app::wireMainWindow(application);
        home = fakes.dir.path() + QStringLiteral("/computer home");
    }
    ~ComputerAccountTest() override
    {
        account.reset();
        delete mainwindow::MainWindow::existing();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core::seams::setNoOneAtScreen(false);
        mainwindow::MainWindow::appLinks() = mainwindow::MainWindow::AppLinks{};
        core::myGlobal::g_ServerList().clear();
        core::myGlobal::releasePref();
        core::resources::resetForTesting();
    }

    // Starts an account of that level on the scripted lounge's port.
    void start(const QString &level, const QString &name, quint16 port)
    {
        app::options::Computer c;
        c.level = level;
        c.host = QStringLiteral("127.0.0.1");
        c.port = port;
        c.name = name;
        c.home = home;
        account = std::make_unique<app::ComputerAccount>(application, c);
        ASSERT_TRUE(account->prepare());
        ASSERT_TRUE(account->start());
    }

    // The play state of client i's latest status record.
    QString playState(int i) const { return lounge.client(i).status.section(QChar(net::kSoh), 1, 1); }

    FakeServices fakes;
    app::App application;
    LoungeServer lounge;
    QString home;
    std::unique_ptr<app::ComputerAccount> account;
};

} // namespace

TEST_F(ComputerAccountTest, FirstStartMakesItsIdsAtHomeLogsInAsTheComputerAndOpensItsRoom)
{
    ASSERT_TRUE(lounge.listen());
    start(QStringLiteral("3"), QString(), lounge.port());
    ASSERT_TRUE(waitFor([&] { return lounge.loggedInCount() == 1 && playState(0) == QLatin1String("1"); }));
    // The login names the level's computer account, its own name and ID.
    const QStringList record = lounge.client(0).loginRecord.split(QChar(net::kEtx));
    ASSERT_GE(record.size(), 5);
    EXPECT_EQ(record[0], QStringLiteral("COM LV.3"));
    EXPECT_EQ(record[1], QStringLiteral("R_COM_LEVEL_03"));
    EXPECT_EQ(record[3], QStringLiteral("CPU3"));
    EXPECT_EQ(record[4], QStringLiteral("CPU"));
    EXPECT_EQ(account->logins(), 1);

    // Its install ID is made in its own home, never in the user's folders.
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/config/QVO")).isFile());
    EXPECT_TRUE(QDir(fakes.folders->prefs).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries));
    // Nothing waited for a click, and nothing was heard.
    testing_support::showDeferredBox();
    EXPECT_TRUE(fakes.presenter->shown.empty());
    EXPECT_TRUE(fakes.sound->played.empty());
    EXPECT_EQ(fakes.beeper->beeps, 0);
    EXPECT_TRUE(core::seams::noOneAtScreen());
}

TEST_F(ComputerAccountTest, ShowsTheNameGivenInPlaceOfTheLevelsName)
{
    ASSERT_TRUE(lounge.listen());
    start(QStringLiteral("20"), QStringLiteral("Strong one"), lounge.port());
    ASSERT_TRUE(waitFor([&] { return lounge.loggedInCount() == 1 && playState(0) == QLatin1String("1"); }));
    const QStringList record = lounge.client(0).loginRecord.split(QChar(net::kEtx));
    ASSERT_GE(record.size(), 2);
    EXPECT_EQ(record[0], QStringLiteral("Strong one"));
    EXPECT_EQ(record[1], QStringLiteral("R_COM_ZEMOR000"));
    EXPECT_EQ(lounge.client(0).name, QStringLiteral("Strong one"));
}

TEST_F(ComputerAccountTest, LogsInAgainWhenTheLoungeDropsIt)
{
    ASSERT_TRUE(lounge.listen());
    start(QStringLiteral("2"), QString(), lounge.port());
    // Only the wait before the next try is shortened: nothing races it.
    account->setRetryWaits(10, 10);
    // Each cut comes only once the account itself has taken the login: the
    // lounge counts it before the answer reaches the account, and a cut in
    // between is a login the account never had.
    ASSERT_TRUE(waitFor([&] { return account->logins() == 1; }));
    for (int drop = 1; drop <= 2; ++drop) {
        lounge.cutOff(drop - 1);
        ASSERT_TRUE(waitFor([&] {
            return account->logins() == drop + 1 && lounge.clientCount() == drop + 1 && lounge.loggedInCount() == 1;
        })) << "drop "
            << drop;
        ASSERT_TRUE(waitFor([&] { return playState(drop) == QLatin1String("1"); })) << "drop " << drop;
    }
    EXPECT_EQ(account->logins(), 3);
    testing_support::showDeferredBox();
    EXPECT_TRUE(fakes.presenter->shown.empty());
}

TEST_F(ComputerAccountTest, KeepsTryingUntilTheLoungeIsThere)
{
    // A port that nothing listens on until the lounge starts there.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    start(QStringLiteral("2"), QString(), port);
    account->setRetryWaits(10, 40);
    // The connection's own silent tries end before the account's wait begins.
    ASSERT_TRUE(waitFor([&] { return account->pendingRetryMs() > 0; }));
    EXPECT_EQ(account->logins(), 0);
    ASSERT_TRUE(lounge.listen(QHostAddress::LocalHost, port));
    ASSERT_TRUE(waitFor([&] { return lounge.loggedInCount() == 1 && playState(0) == QLatin1String("1"); }));
    EXPECT_EQ(account->logins(), 1);
}
