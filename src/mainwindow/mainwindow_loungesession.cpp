// The window's side of the lounge connection: log-in and log-out, the
// connection's events and what they do to the lounge page, the member table
// with the lounge's member list, and the own member status record.
#include "mainwindow/mainwindow.h"

#include "core/errors.h"
#include "core/global.h"
#include "core/play_state.h"
#include "core/seams.h"
#include "core/sound_number.h"
#include "game/reversi.h"
#include "match/match_controller.h"
#include "net/lounge_session.h"
#include "net/lounge_text.h"
#include "net/towp_socket.h"

#include <cstdio>
#include <exception>

namespace mainwindow {

namespace {

const QString kCreatorCode = QStringLiteral("ffff");

} // namespace

// ------------------------------------------------------------------ log-in and log-out

void MainWindow::MP_LoginLogout()
{
    if (m_BevelButton5->Value()) {
        if (!m_TOWPSocket1->isConnected() && !startLogin()) {
            // A login that cannot start is told the way one that does not
            // get through is.
            tellLoginFailed();
            core::seams::services().beeper->beep();
            m_BevelButton5->setValue(false);
        }
    } else {
        const bool ok = core::errors::catchAll(QStringLiteral("Server Connect Error"), [this] {
            MP_Sound(core::SoundNumber::MemberLeft);
            disconnectLounge();
        });
        if (!ok)
            return;
    }
    m_BevelButton5->setEnabled(false);
    m_Timer2->setMode(controls::TimerMode::Single);
}

bool MainWindow::startLogin()
{
    const QStringList &servers = core::myGlobal::g_ServerList();
    const int index = m_PopupMenu3->listIndex();
    if (index < 0 || index >= servers.size())
        return false;
    const QString entry = servers.at(index);
    // A built-in placeholder names no lounge: nothing is begun.
    if (entry.isEmpty() || core::seams::SiteSettings::isPlaceholderHost(net::TOWPSocket::parseServerEntry(entry).host))
        return false;
    // An error on the way is a login that did not start, told by the
    // caller's box; only its kind goes to standard error.
    try {
        core::Preference &pref = core::myGlobal::Pref();
        match_->useHandle(pref.UserName);
        // What the user typed goes on the wire without control
        // characters, which would add fields to the login line.
        m_TOWPSocket1->p_MemberName = net::stripControl(session().p_HandleName);
        m_TOWPSocket1->p_MemberColor = net::stripControl(pref.UserColor);
        const QString machine = net::machineId(m_TOWPSocket1->localAddressText(), session().p_CPUCheck,
                                               session().p_CPULevel);
        const QString record = net::loginRecord(session().p_HandleName, pref.AppID, machine, pref.TrueID);
        m_TOWPSocket1->MP_Start(kCreatorCode, record, net::stripControl(pref.UserColor), 0, 0, entry);
        m_LankingRQTimer1->p_Adress = m_TOWPSocket1->host();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "login not started: %s\n", qUtf8Printable(core::errors::reportText(e)));
        return false;
    }
    return true;
}

void MainWindow::TOWPSocket1_Connected(const QString &)
{
    m_BevelButton5->setText(QStringLiteral("ログアウト"));
    m_PingTimer->setMode(controls::TimerMode::Multiple);
    newsLineRestart(false);
}

void MainWindow::PingTimer_Action()
{
    if (loungeConnected())
        m_TOWPSocket1->MP_Ping();
}

// Created off and never started; kept for its place in the form.
void MainWindow::Timer4_Action()
{
    MP_Sound(core::SoundNumber::MemberLeft);
    disconnectLounge();
    m_BevelButton5->setValue(false);
}

void MainWindow::TOWPSocket1_MSOK(qint32 serverId, qint32 clientId, qint32 rankingPort, const QString &)
{
    match_->loggedIn(net::memberId(serverId, clientId));
    m_TOWPSocket1->MP_MCRA();
    m_PushButton1->setEnabled(true);
    m_BevelButton1->setEnabled(true);
    m_BevelButton2->setEnabled(true);
    m_BevelButton4->setEnabled(true);
    m_PopupMenu1->setEnabled(true);
    m_PopupMenu3->setEnabled(false);
    m_LankingRQTimer1->p_Port = rankingPort;
    // An idle ranking connection fetches the special-board list now and
    // the ranking list 5 s later.
    startSpecialBoardFetch();
    if (!session().p_CPUCheck)
        core::myGlobal::MG_MsgPrint(QStringLiteral("ログインしました"), QStringLiteral("ラウンジに入室しています"));
}

void MainWindow::TOWPSocket1_MSRA(const QString &address)
{
    p_IPadress = address;
    MP_PropertyChange(false);
}

void MainWindow::TOWPSocket1_MSN0()
{
    core::seams::services().beeper->beep();
    core::myGlobal::MG_MsgPrint(QStringLiteral("最新版でログインし直してください"),
                                QStringLiteral("古いバージョンは一旦終了してください"));
}

void MainWindow::TOWPSocket1_MSLO(qint32, qint32, const QString &) { MP_Sound(core::SoundNumber::MemberLeft); }

void MainWindow::TOWPSocket1_MSLI(qint32, qint32, const QString &, const QString &, const QString &)
{
    MP_Sound(core::SoundNumber::MemberEntered);
}

void MainWindow::TOWPSocket1_MSDD(const QString &data)
{
    if (data.startsWith(QLatin1String("CT")))
        MP_TOWP_DD_CT(data);
    else
        MP_TOWP_DD_TS(data);
}

void MainWindow::tellLoginFailed()
{
    core::seams::Box box;
    box.icon = core::seams::BoxIcon::Caution;
    box.message = QStringLiteral("サーバーにログインできませんでした");
    core::seams::presenter().show(this, box);
}

void MainWindow::TOWPSocket1_LinkError()
{
    tellLoginFailed();
    loginFailureTold_ = true;
    m_PushButton2->setEnabled(false);
    m_BevelButton5->setValue(false);
    m_BevelButton2->setEnabled(false);
}

void MainWindow::TOWPSocket1_Error(qint32 code)
{
    // The connection raises this before it resets itself, so its flag still
    // tells a connection that stood from one that never did.
    if (!m_TOWPSocket1->Connectioncheck) {
        // A host that does not resolve, or any other end before the
        // connection stood, is told like the silent retries' end; a login
        // called off here is not.
        if (!loginFailureTold_ && code != net::TOWPSocket::kClosedHere && !closing_)
            tellLoginFailed();
        core::seams::services().beeper->beep();
    } else if (!session().p_CPUCheck && !closing_) {
        core::myGlobal::MG_MsgPrint(QStringLiteral("ログアウトしました"), QStringLiteral("ラウンジから退出しました"));
    }
    loginFailureTold_ = false;
    MP_SessionEnd();
    m_PingTimer->setMode(controls::TimerMode::Off);
    match_->loggedOut();
    m_PushButton1->setEnabled(false);
    m_PushButton2->setEnabled(false);
    m_BevelButton1->setEnabled(false);
    m_BevelButton1->setValue(false);
    m_BevelButton2->setEnabled(false);
    m_BevelButton4->setEnabled(false);
    m_BevelButton4->setValue(false);
    m_BevelButton7->setEnabled(false);
    m_PopupMenu1->setEnabled(false);
    m_PopupMenu3->setEnabled(true);
    m_BevelButton5->setText(QStringLiteral("ログイン"));
    m_BevelButton5->setValue(false);
    m_MemberListBox1->deleteAllRows();
    m_ReversiListBox1->deleteAllRows();
    m_LankingListBox1->deleteAllRows();
    newsLineRestart(true);
    // The special boards of this session go with it.
    if (p_Reversi) {
        p_Reversi->MP_AllInitialize();
        p_Reversi->p_ReversiGameIDList.clear();
        if (p_Reversi->p_SpecialBoard)
            p_Reversi->p_SpecialBoard->clear();
        p_Reversi->MP_CreateReversiGameListMenu();
    }
}

// ------------------------------------------------------------------ member list and status

void MainWindow::TOWPSocket1_MSMM(const QString &list)
{
    const bool ok = core::errors::catchAll(QStringLiteral("MSMM List Error"), [&] {
        const QList<net::MemberRow> rows = net::memberTable(list);
        m_MemberListBox1->deleteAllRows();
        p_Member.reset(static_cast<int>(rows.size()));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < mainwindow::MemberTable::Columns; ++c)
                p_Member.setCell(r, c, rows[r][static_cast<size_t>(c)]);
    });
    if (ok)
        MP_Memberlist();
}

void MainWindow::MP_Memberlist()
{
    core::errors::catchAll(QStringLiteral("MP_Memberlist,error"), [this] {
        m_MemberListBox1->deleteAllRows();
        for (const net::MemberListRow &row : net::memberListRows(p_Member.rows()))
            m_MemberListBox1->addRow({row.name, row.game, row.color, row.state});
        rebuildRoomList();
    });
}

void MainWindow::MP_PropertyChange(bool hide)
{
    m_TOWPSocket1->MP_MCPR(net::statusRecord(session().p_SelectGame, session().p_GamePlayCheck, session().p_AiteName,
                                             session().p_SessionID, hide, session().p_TimeLimit,
                                             session().p_TimeLimitMode));
}

} // namespace mainwindow
