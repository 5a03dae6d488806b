// The main window's side of the lounge session against the scripted lounge:
// log-in up to the published status record, the member list, the keep-alive,
// and the reset when the connection ends.

#include "net/net_fixture.h"

#include "core/global.h"
#include "core/seams.h"
#include "mainwindow/mainwindow.h"
#include "net/lounge_session.h"
#include "net/towp_socket.h"
#include "support/fakes.h"
#include "support/lounge_server.h"
#include "support/session_access.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTcpServer>
#include <QUrl>

#include <iterator>

#include <gtest/gtest.h>

using nettest::waitFor;
using testing_support::LoungeServer;

namespace {

const QChar SOH(1);
const QChar ETX(3);
const QChar BS(8);

// Each test runs one MainWindow against the scripted lounge, which is the only server-list entry.
// TearDown deletes the window and flushes deferred deletes before releasing the globals, so the
// next test builds a fresh window.
class LoungeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        mainwindow::MainWindow::appLinks() = mainwindow::MainWindow::AppLinks{};
        core::myGlobal::g_ServerList().clear();
        // Server choice row 0 refers to this entry. The cases below reset the list index to 0 for
        // that reason.
        core::myGlobal::g_ServerList() << server.entry(QStringLiteral("local"));
        // These preferences show up in the login line: the user name is its first field, AppID and
        // TrueID are fields 2 and 5 of the record, and the colour follows after a TAB.
        core::Preference &p = core::myGlobal::createPref();
        p.UserName = QStringLiteral("tester");
        p.UserColor = QStringLiteral("255000000");
        p.AppID = QStringLiteral("R2026121409050A");
        p.TrueID = QStringLiteral("T2026121409050B");
        p.SoundCheck = 1;
        // The window is taken only after the preferences and the server list are in place.
        w = &mainwindow::MainWindow::instance();
    }
    void TearDown() override
    {
        delete mainwindow::MainWindow::existing();
        // Objects queued with deleteLater are destroyed here, while the globals they may use still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mainwindow::MainWindow::appLinks() = mainwindow::MainWindow::AppLinks{};
        core::myGlobal::releaseAll();
    }

    // Presses the log-in toggle as the user would.
    void press(bool down)
    {
        // The toggle's value decides whether MP_LoginLogout logs in or out, so it is set first.
        w->BevelButton5()->setValue(down);
        w->MP_LoginLogout();
    }
    void logIn()
    {
        press(true);
        // Waiting for MCPR means the log-in has run as far as publishing the status record, not
        // merely connected.
        ASSERT_TRUE(waitFor([&] { return server.clientCount() == 1 && !server.receivedWith(0, "MCPR").isEmpty(); }));
    }
    // A second member, "相手", logs in beside the window's, and the window
    // lists both.
    void logInOther(net::TOWPSocket &other)
    {
        // The other member uses a fixed "CPU3" machine ID and a blue-style colour that the list is
        // checked for later.
        other.MP_Start(QStringLiteral("ffff"),
                       net::loginRecord(QStringLiteral("相手"), QStringLiteral("R1"), QStringLiteral("CPU3"),
                                        QStringLiteral("T1")),
                       QStringLiteral("000000255"), 0, 0, server.entry());
        ASSERT_TRUE(waitFor([&] { return w->MemberListBox1()->rowCount() == 2; }));
    }
    QString pendingMessage() const
    {
        // g_MsgTimer can be null, for example before any message; an empty text is returned then.
        return core::myGlobal::g_MsgTimer() ? core::myGlobal::g_MsgTimer()->MsgText : QString();
    }
    int soundsPlayed() const { return static_cast<int>(fakes.sound->played.size()); }

    testing_support::FakeServices fakes;
    LoungeServer server;
    mainwindow::MainWindow *w = nullptr;
};

TEST_F(LoungeWindow, LogInRunsUpToThePublishedStatusRecord)
{
    // The machine ID is worked out from the window socket's local address with the CPU flag off,
    // which gives the 32-digit form checked below.
    const QString machine = net::machineId(w->TOWPSocket1()->localAddressText(), false, 0);
    logIn();
    const QList<QByteArray> got = server.client(0).received;
    ASSERT_GE(got.size(), 3);
    // The login line is "M210", then "ffff", then the login record, then the TAB-separated colour
    // and two zeros.
    EXPECT_EQ(got[0], ("M210ffff" + QStringLiteral("tester") + ETX + "R2026121409050A" + ETX + "MacOSX" + ETX +
                       machine + ETX + "T2026121409050B\t255000000\t0\t0")
                          .toUtf8());
    EXPECT_EQ(machine.size(), 32);
    EXPECT_EQ(got[1], "MCRA");
    // At log-in, board, state and flag are 0 and the opponent and session are empty; only the time
    // limit and its mode come from the session.
    const QString status = QStringLiteral("0") + SOH + "0" + SOH + SOH + SOH + "0" + SOH +
                           QString::number(w->session().p_TimeLimit) + SOH +
                           QString::number(w->session().p_TimeLimitMode) + SOH;
    EXPECT_EQ(got[2], "MCPR" + status.toUtf8());

    // The first client gets ID "1" + BS + "1".
    EXPECT_EQ(w->session().p_JibunID, QStringLiteral("1") + BS + "1");
    EXPECT_EQ(w->session().p_HandleName, QStringLiteral("tester"));
    EXPECT_EQ(w->p_IPadress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(w->BevelButton5()->text(), QStringLiteral("ログアウト"));
    EXPECT_TRUE(w->BevelButton5()->Value());
    // The toggle shows log-out and is pressed, but is disabled while Timer2 rests in mode 1.
    EXPECT_FALSE(w->BevelButton5()->isEnabled());
    EXPECT_EQ(w->Timer2()->Mode(), 1);
    EXPECT_EQ(w->PingTimer()->Mode(), 2);
    EXPECT_TRUE(w->PushButton1()->isEnabled());
    EXPECT_TRUE(w->BevelButton1()->isEnabled());
    EXPECT_TRUE(w->BevelButton2()->isEnabled());
    EXPECT_TRUE(w->BevelButton4()->isEnabled());
    EXPECT_TRUE(w->PopupMenu1()->isEnabled());
    // The server choice stays locked while logged in.
    EXPECT_FALSE(w->PopupMenu3()->isEnabled());
    EXPECT_EQ(pendingMessage(), QStringLiteral("ログインしました"));

    // The keep-alive goes out while the connection stands.
    w->PingTimer_Action();
    ASSERT_TRUE(waitFor([&] { return server.client(0).pings == 1; }));
}

TEST_F(LoungeWindow, ComputerModeSendsTheCpuLevelAndNoNotice)
{
    testing_support::session(*w).p_CPUCheck = true;
    testing_support::session(*w).p_CPULevel = 7;
    logIn();
    const QByteArray line = server.client(0).received.at(0);
    // With the CPU flag on, the machine field becomes "CPU7" in place of the digest, and the
    // log-in notice checked below is not queued.
    EXPECT_TRUE(line.contains(("MacOSX" + QString(ETX) + "CPU7" + QString(ETX)).toUtf8())) << line.toStdString();
    EXPECT_NE(pendingMessage(), QStringLiteral("ログインしました"));
}

TEST_F(LoungeWindow, TwoMembersSeeEachOtherInTheTableAndTheList)
{
    logIn();
    net::TOWPSocket other;
    ASSERT_NO_FATAL_FAILURE(logInOther(other));
    EXPECT_EQ(w->MemberListBox1()->cell(0, 0), QStringLiteral("tester"));
    EXPECT_EQ(w->MemberListBox1()->cell(1, 0), QStringLiteral("相手"));
    EXPECT_EQ(w->MemberListBox1()->cell(1, 2), QStringLiteral("000000255"));
    // p_Member holds the raw member table, whose first column is the joined ID "1" + BS + "2".
    EXPECT_EQ(w->p_Member.rowCount(), 2);
    EXPECT_EQ(w->p_Member.cell(1, 0), QStringLiteral("1") + BS + "2");
    EXPECT_GE(soundsPlayed(), 1); // the entering member's sound

    // The other member opens a room: the next list shows it.
    other.MP_MCPR(net::statusRecord(12, 1, QString(), QString(), false, 300, 1));
    ASSERT_TRUE(waitFor([&] {
        return w->MemberListBox1()->rowCount() == 2 && w->MemberListBox1()->cell(1, 1) == QStringLiteral("リバ");
    }));
    // Column 3 of the list shows the state "1", and column 8 of the raw table holds the time limit
    // 300.
    EXPECT_EQ(w->MemberListBox1()->cell(1, 3), QStringLiteral("1"));
    EXPECT_EQ(w->p_Member.cell(1, 8), QStringLiteral("300"));
}

TEST_F(LoungeWindow, LogOutResetsThePageButKeepsTheMemberTable)
{
    logIn();
    ASSERT_TRUE(waitFor([&] { return w->MemberListBox1()->rowCount() == 1; }));
    // Timer2's action is run at once, in place of waiting out the rest that started with the
    // log-in press, before pressing again.
    w->Timer2_Action();
    press(false);
    ASSERT_TRUE(waitFor([&] { return w->session().p_JibunID.isEmpty(); }));
    EXPECT_EQ(pendingMessage(), QStringLiteral("ログアウトしました"));
    // A log-out the user asked for gives the message but no beep.
    EXPECT_EQ(fakes.beeper->beeps, 0);
    EXPECT_EQ(w->BevelButton5()->text(), QStringLiteral("ログイン"));
    EXPECT_FALSE(w->BevelButton5()->Value());
    EXPECT_EQ(w->PingTimer()->Mode(), 0);
    EXPECT_FALSE(w->PushButton1()->isEnabled());
    EXPECT_FALSE(w->PushButton2()->isEnabled());
    EXPECT_FALSE(w->BevelButton1()->isEnabled());
    EXPECT_FALSE(w->BevelButton2()->isEnabled());
    EXPECT_FALSE(w->BevelButton4()->isEnabled());
    EXPECT_FALSE(w->BevelButton7()->isEnabled());
    EXPECT_FALSE(w->PopupMenu1()->isEnabled());
    EXPECT_TRUE(w->PopupMenu3()->isEnabled());
    EXPECT_EQ(w->MemberListBox1()->rowCount(), 0);
    EXPECT_EQ(w->ReversiListBox1()->rowCount(), 0);
    EXPECT_EQ(w->session().p_GamePlayCheck, 0);
    // Kept until the next member list.
    EXPECT_EQ(w->p_Member.rowCount(), 1);
    EXPECT_EQ(w->session().p_HandleName, QStringLiteral("tester"));
    EXPECT_EQ(w->p_IPadress, QStringLiteral("127.0.0.1"));
    // The server side of the connection is expected to be closed as well.
    ASSERT_TRUE(waitFor([&] { return !server.client(0).socket; }));
}

// 誰でも対戦 is enabled by a waiting room in the list; the log-out takes it
// down with the other lounge buttons, as at the first start.
TEST_F(LoungeWindow, LogOutDisablesPlayWithAnyone)
{
    ASSERT_FALSE(w->BevelButton7()->isEnabled());
    logIn();
    net::TOWPSocket other;
    ASSERT_NO_FATAL_FAILURE(logInOther(other));
    other.MP_MCPR(net::statusRecord(12, 1, QString(), QString(), false, 300, 1));
    // The other member's room, board 12 and state 1, is what enables this button.
    ASSERT_TRUE(waitFor([&] { return w->BevelButton7()->isEnabled(); }));
    w->Timer2_Action();
    press(false);
    ASSERT_TRUE(waitFor([&] { return w->session().p_JibunID.isEmpty(); }));
    EXPECT_FALSE(w->BevelButton7()->isEnabled());
    EXPECT_EQ(w->ReversiListBox1()->rowCount(), 0);
}

TEST_F(LoungeWindow, TheServerEndingTheConnectionResetsToo)
{
    logIn();
    // A cut from the server side takes the same reset path as the user's log-out, including its
    // message.
    server.cutOff(0);
    ASSERT_TRUE(waitFor([&] { return w->session().p_JibunID.isEmpty(); }));
    EXPECT_EQ(pendingMessage(), QStringLiteral("ログアウトしました"));
    EXPECT_FALSE(w->BevelButton5()->Value());
    EXPECT_TRUE(w->PopupMenu3()->isEnabled());
}

TEST_F(LoungeWindow, AnUnreachableServerGivesUpWithTheBoxThenTheBeep)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    // Server entries take the form name:host:port; this one points at the freed port.
    core::myGlobal::g_ServerList()[0] = QStringLiteral("dead:127.0.0.1:") + QString::number(port);
    press(true);
    ASSERT_TRUE(waitFor([&] { return fakes.beeper->beeps == 1; }));
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    EXPECT_EQ(fakes.presenter->shown[0].box.message, QStringLiteral("サーバーにログインできませんでした"));
    // The log-out message is not shown, because no log-in ever succeeded.
    EXPECT_NE(pendingMessage(), QStringLiteral("ログアウトしました"));
    EXPECT_FALSE(w->BevelButton5()->Value());
    EXPECT_EQ(w->BevelButton5()->text(), QStringLiteral("ログイン"));
}

// Every login that does not get through, or cannot even start, says so in
// the same box, then beeps, and leaves the toggle up: a built-in placeholder
// server (never looked up), a host name that does not resolve, an entry with
// no host, an empty entry and no row chosen in the server choice.
//
// The name that does not resolve is one the toolkit refuses before any
// lookup, so the connection ends with the same "host not found" as a name
// the resolver does not know, and nothing leaves this machine.
TEST_F(LoungeWindow, EveryLoginThatFailsShowsTheSameBox)
{
    // The empty label between the two dots makes QUrl::toAce return an empty result, which the
    // next line checks.
    const QString unresolvable = QStringLiteral("quelvar-lounge..invalid");
    ASSERT_TRUE(QUrl::toAce(unresolvable).isEmpty()) << "the name would be looked up";
    const struct {
        const char *what;
        QString entry;
        bool rowChosen;
        bool connectionTried;
    } cases[] = {
        {"placeholder server", core::seams::SiteSettings::builtIn().builtInServers.value(0), true, false},
        {"host that does not resolve", QStringLiteral("nowhere:") + unresolvable + QStringLiteral(":8200"), true, true},
        {"entry with no host", QStringLiteral("My lounge"), true, true},
        {"empty entry", QString(), true, false},
        {"no row chosen", server.entry(QStringLiteral("local")), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fakes.presenter->shown.clear();
        fakes.beeper->beeps = 0;
        // Each press leaves the toggle disabled and Timer2 in mode 1, so every case restores them
        // before pressing.
        w->BevelButton5()->setEnabled(true);
        w->Timer2()->setMode(0);
        w->PopupMenu3()->setListIndex(0);
        core::myGlobal::g_ServerList()[0] = c.entry;
        // The entry is set first and the row is unchosen afterwards, so the list still holds a
        // valid entry that is simply not selected.
        if (!c.rowChosen)
            w->PopupMenu3()->setListIndex(-1);
        press(true);
        ASSERT_TRUE(waitFor([&] { return fakes.beeper->beeps == 1; }));
        ASSERT_EQ(fakes.presenter->shown.size(), 1u);
        EXPECT_EQ(fakes.presenter->shown[0].box.message, QStringLiteral("サーバーにログインできませんでした"));
        EXPECT_FALSE(w->BevelButton5()->Value());
        EXPECT_EQ(w->BevelButton5()->text(), QStringLiteral("ログイン"));
        EXPECT_TRUE(w->PopupMenu3()->isEnabled());
        EXPECT_NE(pendingMessage(), QStringLiteral("ログアウトしました"));
        // Cases with no usable entry or no row never give the window socket a host.
        if (!c.connectionTried) {
            EXPECT_TRUE(w->TOWPSocket1()->host().isEmpty()) << w->TOWPSocket1()->host().toStdString();
        }
        // After pending events run, the counts must not grow: each failure shows one box and one
        // beep.
        ASSERT_TRUE(testing_support::drainEvents());
        EXPECT_EQ(fakes.presenter->shown.size(), 1u); // told once
        EXPECT_EQ(fakes.beeper->beeps, 1);
    }
    // No case reaches the scripted server; the only case naming it has no row chosen.
    EXPECT_EQ(server.clientCount(), 0);
}

TEST_F(LoungeWindow, ARefusedVersionBeepsAndAsksForTheNewest)
{
    // The window's login line carries 210, so a server that accepts only "999" refuses it.
    server.acceptedVersion = "999";
    press(true);
    ASSERT_TRUE(waitFor([&] { return fakes.beeper->beeps == 1; }));
    EXPECT_EQ(pendingMessage(), QStringLiteral("最新版でログインし直してください"));
    EXPECT_TRUE(w->session().p_JibunID.isEmpty());
}

// A press that cannot log in sends nothing, leaves the toggle up and rests
// 5 s like any other press.
TEST_F(LoungeWindow, PressesThatCannotLogInSendNothing)
{
    // The third case keeps row 0 selected over an empty server list.
    const struct {
        const char *what;
        QStringList servers;
        int row;
    } cases[] = {
        {"empty entry", {QString()}, 0},
        {"no row chosen", {server.entry(QStringLiteral("local"))}, -1},
        {"the chosen row gone from the list", {}, 0},
    };
    // The counts are cleared once, because the totals after the loop are expected to equal the
    // number of cases.
    fakes.presenter->shown.clear();
    fakes.beeper->beeps = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        w->BevelButton5()->setEnabled(true);
        w->Timer2()->setMode(0);
        w->PopupMenu3()->setListIndex(c.row);
        core::myGlobal::g_ServerList() = c.servers;
        press(true);
        EXPECT_FALSE(w->BevelButton5()->isEnabled());
        // Even a press that sends nothing disables the toggle and starts Timer2's rest.
        EXPECT_EQ(w->Timer2()->Mode(), 1);
        EXPECT_FALSE(w->BevelButton5()->Value());
        EXPECT_EQ(w->BevelButton5()->text(), QStringLiteral("ログイン"));
        ASSERT_TRUE(testing_support::drainEvents());
        EXPECT_EQ(server.clientCount(), 0);
    }
    ASSERT_EQ(fakes.presenter->shown.size(), std::size(cases));
    for (const testing_support::RecordingPresenter::Shown &s : fakes.presenter->shown)
        EXPECT_EQ(s.box.message, QStringLiteral("サーバーにログインできませんでした"));
    EXPECT_EQ(fakes.beeper->beeps, static_cast<int>(std::size(cases)));
}

TEST_F(LoungeWindow, StatusRecordCarriesTheWindowsFields)
{
    logIn();
    testing_support::session(*w).p_SelectGame = 12;
    testing_support::session(*w).p_GamePlayCheck = 1;
    testing_support::session(*w).p_TimeLimit = 300;
    testing_support::session(*w).p_TimeLimitMode = 1;
    // Changing session fields sends nothing by itself; MP_PropertyChange(true) publishes a second
    // MCPR built from them.
    w->MP_PropertyChange(true);
    ASSERT_TRUE(waitFor([&] { return server.receivedWith(0, "MCPR").size() == 2; }));
    EXPECT_EQ(server.receivedWith(0, "MCPR").last(),
              ("MCPR12" + QString(SOH) + "1" + SOH + SOH + SOH + "1" + SOH + "300" + SOH + "1" + SOH).toUtf8());
}

} // namespace
