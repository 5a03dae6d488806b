#pragma once
// A fresh main window over temp folders for each test, plus a loopback
// lounge server that records what the window writes to it.

#include "core/errors.h"
#include "core/global.h"
#include "core/resources.h"
#include "mainwindow/mainwindow.h"
#include "net/lounge_session.h"
#include "support/fakes.h"
#include "support/lounge_server.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Reads the window's protected properties.
class MainWindowTestAccess {
public:
    static qint32 &aiteRate(mainwindow::MainWindow &w) { return w.p_AiteRate; }
    static bool &cpuRandamCheck(mainwindow::MainWindow &w) { return w.p_CPURandamCheck; }
    static qint32 cpuLevelFor(mainwindow::MainWindow &w, qint32 rating) { return w.MP_CPULevel(rating); }
    static void aiteRateOf(mainwindow::MainWindow &w, const QString &memberId) { w.MP_AiteRate(memberId); }
};

namespace mwtest {

using testing_support::waitFor;

// The scripted lounge server on 127.0.0.1 with the window logged in to it.
class Lounge {
public:
    Lounge() { server.listen(); }
    bool login(mainwindow::MainWindow &w)
    {
        const QString record = QStringLiteral("tester\x03R20261214A\x03MacOSX\x03") + QString(32, u'a') +
                               QStringLiteral("\x03T20261214B");
        w.TOWPSocket1()->MP_Start(QStringLiteral("ffff"), record, QString(), 0, 0, server.entry());
        // The server counts the login before its answer reaches the window,
        // and a test that sets the session up in between would have it
        // overwritten when the answer lands: done once the window itself
        // has taken its member ID from the answer.
        return waitFor([&] {
            return w.loungeConnected() && server.loggedInCount() == 1 &&
                   w.session().p_JibunID == net::memberId(server.serverId, server.client(0).clientId);
        });
    }
    // The data messages the window sent, as the server received them.
    QList<QByteArray> data() const { return server.receivedWith(0, "MCDD"); }
    static QByteArray expected(const QString &text) { return (QStringLiteral("MCDDffff") + text).toUtf8(); }
    bool clientGone() const
    {
        if (server.clientCount() == 0)
            return false;
        const auto &c = server.client(0);
        return !c.socket || c.socket->state() == QAbstractSocket::UnconnectedState;
    }
    testing_support::LoungeServer server;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mainwindow::MainWindow::appLinks() = mainwindow::MainWindow::AppLinks{};
        core::myGlobal::g_ServerList().clear();
        core::resources::resetForTesting();
        core::Preference &p = core::myGlobal::createPref();
        p.UserName = QStringLiteral("tester");
        p.SoundCheck = 0;
    }
    void TearDown() override
    {
        delete mainwindow::MainWindow::existing();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mainwindow::MainWindow::appLinks() = mainwindow::MainWindow::AppLinks{};
        core::myGlobal::g_ServerList().clear();
        core::myGlobal::releasePref();
        core::resources::resetForTesting();
    }
    mainwindow::MainWindow &open() { return mainwindow::MainWindow::instance(); }

    testing_support::FakeServices fakes;
};

} // namespace mwtest
