// The window's side of the ranking service: who starts which request, what
// each reply does to the pages (the ranking list, the special boards, the
// user registration of page 4 and the ID recovery of page 5), and how a
// failed request gives back what its starter disabled or showed.
#include "mainwindow/mainwindow.h"

#include "core/control_chars.h"
#include "core/errors.h"
#include "core/global.h"
#include "core/player_id.h"
#include "core/seams.h"
#include "core/sound_number.h"
#include "game/reversi.h"
#include "game/specialboards.h"
#include "net/ranking_text.h"

#include <QPainter>

namespace mainwindow {

namespace {

// TABs would split the account record's fields, and no control character
// typed or pasted into a field goes to the service.
QString withoutControls(const QString &text) { return core::controlChars::withoutControl(text); }

// Length as the user counts it: characters, not UTF-16 units.
qsizetype characters(const QString &text) { return text.toUcs4().size(); }

void showNote(QWidget *parent, const QString &text)
{
    core::seams::Box box;
    box.icon = core::seams::BoxIcon::Note;
    box.message = text;
    core::seams::presenter().show(parent, box);
}

// Registration and recovery go to the first server-list entry's host, on
// the port after its lounge port, so they work without a log-in.
bool accountServiceEndpoint(QString &host, qint32 &port)
{
    const QStringList &servers = core::myGlobal::g_ServerList();
    if (servers.isEmpty())
        return false;
    const net::TOWPSocket::Endpoint e = net::TOWPSocket::parseServerEntry(servers.first());
    if (e.host.isEmpty())
        return false;
    host = e.host;
    port = e.port + 1;
    return true;
}

const QString kServiceUnreachable = QStringLiteral(
    "サーバーと通信できませんでした。しばらくしてからもう一度お試しください");

} // namespace

// ------------------------------------------------------------------ the connection

void MainWindow::bindRankingConnection()
{
    net::LankingSocket *s = m_LankingSocket1;
    s->accountSource = [] {
        const core::Preference &p = core::myGlobal::Pref();
        return net::ranking::Account{p.AppID, p.TrueID, p.Mail, p.Pass, p.KiokuUserName};
    };
    auto bind = [this, s](auto signal, void (MainWindow::*handler)(const QString &)) {
        connect(s, signal, this, [this, handler](net::LankingSocket *, const QString &payload) {
            core::errors::guard([&] { (this->*handler)(payload); });
        });
    };
    bind(&net::LankingSocket::BanmenListLoad, &MainWindow::LankingSocket1_BanmenListLoad);
    bind(&net::LankingSocket::BanmenToroku, &MainWindow::LankingSocket1_BanmenToroku);
    bind(&net::LankingSocket::IDfukki, &MainWindow::LankingSocket1_IDfukki);
    bind(&net::LankingSocket::IDToroku, &MainWindow::LankingSocket1_IDToroku);
    bind(&net::LankingSocket::LankingReload, &MainWindow::LankingSocket1_LankingReload);
    connect(s, &net::LankingSocket::RequestFailed, this,
            [this](net::LankingSocket *, qint32 mode, bool boardRegistration) {
                core::errors::guard([&] { LankingSocket1_RequestFailed(mode, boardRegistration); });
            });
}

// The e-mail address and the password live only as long as their request.
void MainWindow::forgetAccountSecrets()
{
    core::Preference &p = core::myGlobal::Pref();
    p.Mail.fill(QChar(0));
    p.Mail.clear();
    p.Pass.fill(QChar(0));
    p.Pass.clear();
}

// Every failure gives back what the starter of that mode took away, and a
// registration or recovery the user asked for is reported as failed.
void MainWindow::LankingSocket1_RequestFailed(qint32 mode, bool boardRegistration)
{
    switch (mode) {
    case net::ranking::kRankingList: m_PushButton7->setEnabled(true); break;
    case net::ranking::kBoards:
        m_PushButton7->setEnabled(true);
        m_PushButton9->setEnabled(true);
        if (boardRegistration)
            core::myGlobal::MG_MsgPrint(QStringLiteral("盤面の公式登録に失敗しました"), kServiceUnreachable);
        break;
    case net::ranking::kRecovery:
        m_ProgressWheel2->setVisible(false);
        m_PushButton11->setEnabled(true);
        m_PushButton7->setEnabled(true);
        m_PushButton9->setEnabled(true);
        m_allEditfield5->clear();
        forgetAccountSecrets();
        core::myGlobal::MG_MsgPrint(QStringLiteral("ID復帰に失敗しました"), kServiceUnreachable);
        break;
    case net::ranking::kRegistration:
        m_ProgressWheel1->setVisible(false);
        m_PushButton10->setEnabled(true);
        m_allEditfield3->clear();
        m_allEditfield4->clear();
        forgetAccountSecrets();
        core::myGlobal::MG_MsgPrint(QStringLiteral("ユーザー登録に失敗しました"), kServiceUnreachable);
        break;
    default: break;
    }
}

// The log-in confirmation's and the SPT notice's fetch: the special-board
// list now, the ranking list 5 s later.
bool MainWindow::startSpecialBoardFetch()
{
    if (!m_LankingSocket1->startRequest(net::ranking::kBoards, m_LankingRQTimer1->p_Adress, m_LankingRQTimer1->p_Port,
                                        false))
        return false;
    m_LankingListGetTimer1->setMode(controls::TimerMode::Single);
    m_PushButton7->setEnabled(false);
    return true;
}

void MainWindow::MP_SpecialBoardNotice(const QString &)
{
    if (startSpecialBoardFetch())
        MP_Sound(core::SoundNumber::SpecialBoard);
}

bool MainWindow::startBoardRegistration(const QString &boardName, const QString &boardShape)
{
    const QString data = net::ranking::boardRegistrationData(boardName, boardShape);
    if (boardName.isEmpty() || boardShape.isEmpty())
        return false;
    if (!m_LankingSocket1->registerBoard(data, m_LankingRQTimer1->p_Adress, m_LankingRQTimer1->p_Port))
        return false;
    m_PushButton7->setEnabled(false);
    return true;
}

// Never started: the timer only holds the ranking endpoint.
void MainWindow::LankingRQTimer1_Action()
{
    m_LankingSocket1->MP_Connect(m_LankingRQTimer1->p_Adress, m_LankingRQTimer1->p_Port);
}

// ------------------------------------------------------------------ special boards

void MainWindow::MP_SpecialBoard(const QString &data, bool sound)
{
    if (data.isEmpty())
        return;
    core::errors::catchAll(QStringLiteral("Error"), [&] {
        if (!p_Reversi)
            return;
        const QString accepted = game::specialBoards::acceptedList(
            game::specialBoards::listOf(data), p_Reversi->p_SpecialBoard ? &*p_Reversi->p_SpecialBoard : nullptr,
            p_Reversi->p_OriginalBoard ? &*p_Reversi->p_OriginalBoard : nullptr);
        p_Reversi->MP_SpecialBoardAdd(accepted);
        if (sound)
            MP_Sound(core::SoundNumber::SpecialBoard);
    });
}

void MainWindow::LankingSocket1_BanmenListLoad(const QString &text)
{
    MP_SpecialBoard(text, false);
    m_PushButton7->setEnabled(true);
    m_PushButton9->setEnabled(true);
}

void MainWindow::LankingSocket1_BanmenToroku(const QString &text)
{
    m_PushButton7->setEnabled(true);
    m_PushButton9->setEnabled(true);
    showNote(this, text);
}

// ------------------------------------------------------------------ ranking list

void MainWindow::MP_Lanking(const QString &request)
{
    if (request.isEmpty())
        return;
    if (m_LankingSocket1->startRequest(net::ranking::kRankingList, m_LankingRQTimer1->p_Adress,
                                       m_LankingRQTimer1->p_Port, true))
        m_PushButton7->setEnabled(false);
}

void MainWindow::LankingListGetTimer1_Action() { MP_Lanking(QStringLiteral("get")); }

void MainWindow::PushButton7_Action()
{
    if (m_LankingSocket1->startRequest(net::ranking::kRankingList, m_LankingRQTimer1->p_Adress,
                                       m_LankingRQTimer1->p_Port, false))
        m_PushButton7->setEnabled(false);
}

// A reply that comes while a fill is still pending replaces the text the
// fill will read, so the newest list is the one shown.
void MainWindow::LankingSocket1_LankingReload(const QString &text)
{
    m_myThread1->LankingData = text;
    if (m_myThread1->state() != mainwindow::myThread::Running)
        m_myThread1->Run();
}

// One step of the event loop: the list is hidden and its painting off while
// it is refilled, so even a long list is drawn once.
void MainWindow::myThread1_Run()
{
    controls::ListBox *list = m_LankingListBox1;
    const bool ok = core::errors::catchAll(QStringLiteral("Error LankingReload"), [&] {
        list->setVisible(false);
        list->setUpdatesEnabled(false);
        list->deleteAllRows();
        for (const net::ranking::RankingRow &row : net::ranking::rankingRows(m_myThread1->LankingData))
            list->addRow(row.cells());
        list->setUpdatesEnabled(true);
        list->setVisible(true);
        m_PushButton7->setEnabled(true);
        m_PushButton9->setEnabled(true);
    });
    if (!ok) {
        list->setUpdatesEnabled(true);
        list->setVisible(false);
        m_PushButton7->setEnabled(false);
        m_PushButton9->setEnabled(false);
    }
}

// ------------------------------------------------------------------ user registration (page 4)

void MainWindow::PushButton10_Action()
{
    core::Preference &pref = core::myGlobal::Pref();
    const QString typedName = m_allEditfield1->text();
    if (typedName.isEmpty()) {
        core::myGlobal::MG_MsgPrint(QStringLiteral("ニックネームを入力してください"), QString());
        return;
    }
    if (characters(typedName) >= 13) {
        core::myGlobal::MG_MsgPrint(QStringLiteral("ニックネームは12文字以内にしてください"), QString());
        return;
    }
    for (mainwindow::InputField *field : {m_allEditfield1, m_allEditfield2, m_allEditfield3, m_allEditfield4})
        field->setText(withoutControls(field->text()));
    const QString name = m_allEditfield1->text();
    const QString mail = m_allEditfield2->text();
    const QString pass = m_allEditfield3->text();
    pref.UserName = name;
    pref.KiokuUserName = name;

    auto writePreferences = [] {
        if (appLinks().writePreferences)
            appLinks().writePreferences();
    };
    auto localRegistration = [&] {
        writePreferences();
        core::myGlobal::MG_MsgPrint(QStringLiteral("登録が完了しました"), QString());
        m_PagePanel1->setValue(1);
    };

    if (mail.isEmpty()) {
        localRegistration();
        return;
    }
    if (!mail.contains(QLatin1Char('@'))) {
        core::myGlobal::MG_MsgPrint(QStringLiteral("正しいメールアドレスを入力してください"), QString());
        return;
    }
    if (pass.isEmpty()) {
        core::myGlobal::MG_MsgPrint(QStringLiteral("パスワードを入力してください"), QString());
        return;
    }
    if (characters(pass) <= 3) {
        core::myGlobal::MG_MsgPrint(QStringLiteral("パスワードは4桁以上にしてください"), QString());
        return;
    }
    if (pass != m_allEditfield4->text()) {
        core::myGlobal::MG_MsgPrint(QStringLiteral("パスワードが一致しません"), QString());
        return;
    }

    QString host;
    qint32 port = 0;
    if (m_LankingSocket1->isBusy() || !accountServiceEndpoint(host, port)) {
        // Nothing went to the service, so the registration is not complete;
        // the name is kept here all the same.
        writePreferences();
        if (m_LankingSocket1->isBusy())
            core::myGlobal::MG_MsgPrint(QStringLiteral("ただいまサーバーと通信中です"),
                                        QStringLiteral("しばらくしてからもう一度「登録する」を押してください"));
        else
            core::myGlobal::MG_MsgPrint(QStringLiteral("ユーザー登録に失敗しました"), kServiceUnreachable);
        return;
    }
    pref.Mail = mail;
    pref.Pass = pass;
    m_LankingSocket1->startRequest(net::ranking::kRegistration, host, port, true);
    m_ProgressWheel1->setVisible(true);
    m_PushButton10->setEnabled(false);
}

void MainWindow::LankingSocket1_IDToroku(const QString &text)
{
    core::Preference &pref = core::myGlobal::Pref();
    m_ProgressWheel1->setVisible(false);
    m_PushButton10->setEnabled(true);
    m_allEditfield3->clear();
    m_allEditfield4->clear();
    forgetAccountSecrets();
    const QString code = text.left(2);
    showNote(this, text.mid(2));
    if (code == QLatin1String("OK")) {
        pref.UserName = m_allEditfield1->text();
        pref.KiokuUserName = m_allEditfield1->text();
        if (appLinks().writePreferences)
            appLinks().writePreferences();
        m_PagePanel1->setValue(1);
    }
}

// ------------------------------------------------------------------ ID recovery (page 5)

void MainWindow::PushButton11_Action()
{
    m_allEditfield6->setText(withoutControls(m_allEditfield6->text()));
    m_allEditfield5->setText(withoutControls(m_allEditfield5->text()));
    const QString mail = m_allEditfield6->text();
    const QString pass = m_allEditfield5->text();
    core::Preference &pref = core::myGlobal::Pref();

    if (mail.contains(QLatin1Char('@')) && pass.isEmpty()) {
        core::myGlobal::MG_MsgPrint(QStringLiteral("パスワードを入力してください"), QString());
        return;
    }
    QString host;
    qint32 port = 0;
    if (m_LankingSocket1->isBusy())
        return;
    if (!accountServiceEndpoint(host, port)) {
        core::myGlobal::MG_MsgPrint(QStringLiteral("ID復帰に失敗しました"), kServiceUnreachable);
        return;
    }
    m_LankingSocket1->MP_syokika();
    // Without an at sign the request goes out with no e-mail and no password.
    if (mail.contains(QLatin1Char('@'))) {
        pref.Mail = mail;
        pref.Pass = pass;
    } else {
        forgetAccountSecrets();
    }
    m_LankingSocket1->startRequest(net::ranking::kRecovery, host, port, false);
    m_ProgressWheel2->setVisible(true);
    m_PushButton11->setEnabled(false);
}

// The off-view button: recovery with what the settings hold, at the
// ranking endpoint.
void MainWindow::PushButton9_Action()
{
    if (!m_LankingSocket1->startRequest(net::ranking::kRecovery, m_LankingRQTimer1->p_Adress, m_LankingRQTimer1->p_Port,
                                        false))
        return;
    m_PushButton9->setEnabled(false);
    m_PushButton7->setEnabled(false);
}

void MainWindow::LankingSocket1_IDfukki(const QString &text)
{
    m_ProgressWheel2->setVisible(false);
    m_PushButton11->setEnabled(true);
    m_allEditfield5->clear();
    forgetAccountSecrets();
    if (text.isEmpty()) {
        core::myGlobal::MG_MsgPrint(
            QStringLiteral("メールアドレスもしくはパスワード間違いのため、ID復帰に失敗しました"), QString());
    } else if (text == QLatin1String("NG")) {
        core::myGlobal::MG_MsgPrint(
            QStringLiteral("メールアドレスとパスワードが登録されていないため、ID復帰に失敗しました"), QString());
    } else if (core::playerid::isWellFormed(text)) {
        core::myGlobal::Pref().AppID = text;
        core::myGlobal::MG_MsgPrint(QStringLiteral("ID復帰に成功しました"), QString());
    } else {
        core::myGlobal::MG_MsgPrint(QStringLiteral("ID復帰に失敗しました"),
                                    QStringLiteral("サーバーから正しいIDが届きませんでした"));
    }
    m_PushButton7->setEnabled(true);
    m_PushButton9->setEnabled(true);
    m_PagePanel1->setValue(1);
}

} // namespace mainwindow
