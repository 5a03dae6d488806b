// The two chat inputs and their send buttons, the slash commands, the
// lounge input's own commands, and the reader of the chat data messages
// (lounge chat "CTR" and news "CTI").
#include "mainwindow/mainwindow.h"

#include "core/errors.h"
#include "core/global.h"
#include "core/play_state.h"
#include "core/seams.h"
#include "core/sound_number.h"
#include "lounge/chat_commands.h"
#include "lounge/chat_text.h"
#include "lounge/news_line.h"
#include "match/spectate.h"

namespace mainwindow {

namespace {

const QString kReturn = QStringLiteral("\r");
const QString kEnter = QString(QChar(3));

bool isReturn(const QString &key) { return key == kReturn || key == kEnter; }

void showCaution(QWidget *parent, const QString &message, const QString &explanation = QString())
{
    core::seams::Box box;
    box.icon = core::seams::BoxIcon::Caution;
    box.message = message;
    box.explanation = explanation;
    core::seams::presenter().show(parent, box);
}

// The window as the chat commands see it.
class ChatCommandHost final : public lounge::CMD::Host {
public:
    explicit ChatCommandHost(MainWindow &w) : w_(w) {}
    bool loggedIn() override { return w_.PushButton1()->isEnabled(); }
    void beep() override { core::seams::services().beeper->beep(); }
    void refuse(const QString &message) override { showCaution(&w_, message); }
    void sendRename(const QString &text) override { w_.TOWPSocket1()->MP_MCRN(text); }
    void exitLounge() override
    {
        w_.BevelButton5()->setValue(false);
        w_.disconnectLounge();
        w_.MP_Sound(core::SoundNumber::MemberLeft);
    }
    void appendToLoungeLog(const QString &text) override { w_.EditField1()->appendPlain(text); }

private:
    MainWindow &w_;
};

} // namespace

// ------------------------------------------------------------------ lounge input

bool MainWindow::EditField2_MouseDown(int, int) { return controls::MG_EditMenu(m_EditField2, m_EditCMenu1); }

// The lounge input's own commands work also while logged out; Return or
// Enter always leaves the input empty, whether or not anything was sent.
bool MainWindow::EditField2_KeyDown(const QString &key)
{
    if (isReturn(key)) {
        const QString text = m_EditField2->text();
        switch (lounge::loungeInputCommand(text)) {
        case lounge::LoungeInputCommand::AutoCpu:
            MP_CPU(text, true);
            m_EditField2->clear();
            return true;
        case lounge::LoungeInputCommand::StopAutoCpu:
            MP_CPU(text, false);
            m_EditField2->clear();
            return true;
        case lounge::LoungeInputCommand::AddServer: {
            const std::optional<QString> host = lounge::addServerHost(text);
            if (!host) {
                // A host with ":" or a control character would corrupt the list.
                showCaution(this, QStringLiteral("サーバーを追加できません"),
                            QStringLiteral("ホスト名を正しく入力してください"));
                m_EditField2->clear();
                return true;
            }
            core::myGlobal::g_ServerList().append(lounge::addedServerEntry(*host));
            m_PopupMenu3->deleteAllRows();
            for (const QString &entry : std::as_const(core::myGlobal::g_ServerList()))
                m_PopupMenu3->addRow(entry.section(QLatin1Char(':'), 0, 0));
            m_PopupMenu3->setListIndex(0);
            m_EditField1->setPlainText(QStringLiteral("Add Server: ") + *host);
            break;
        }
        case lounge::LoungeInputCommand::None: break;
        }
        PushButton1_Action();
        m_EditField2->clear();
        return true;
    }
    const Qt::KeyboardModifiers mods = controls::currentModifiers();
    // With Shift the key's text is the shifted character: ">" on the
    // keyboards this program meets.
    const bool period = key == QLatin1String(".") || key == QLatin1String(">");
    if (period && (mods & Qt::ControlModifier)) {
        lounge::CMD::MG_CMDshort(m_EditField2, mods & Qt::ShiftModifier);
        return true;
    }
    return false;
}

void MainWindow::PushButton1_Action()
{
    if (!loungeConnected())
        return;
    const QString text = lounge::typedText(m_EditField2->text());
    if (text.isEmpty())
        return;
    ChatCommandHost host(*this);
    if (lounge::CMD::MG_CMD(text, host)) {
        m_EditField2->clear();
        return;
    }
    // The own line shows when the lounge relays it back.
    if (loungeConnected()) {
        sendDataMessage(lounge::loungeChatMessage(m_TOWPSocket1->p_MemberName, session().p_JibunID,
                                                  m_TOWPSocket1->p_MemberColor, text));
        m_EditField2->clear();
    }
}

// ------------------------------------------------------------------ game input

bool MainWindow::EditField3_MouseDown(int, int) { return controls::MG_EditMenu(m_EditField3, m_EditCMenu1); }

bool MainWindow::EditField3_KeyDown(const QString &key)
{
    // Without a connection the game input takes no typing at all.
    if (!loungeConnected())
        return true;
    if (isReturn(key)) {
        PushButton4_Action();
        m_EditField3->clear();
        return true;
    }
    return false;
}

void MainWindow::PushButton4_Action()
{
    if (!loungeConnected() || (session().p_GamePlayCheck != core::PlayState::Playing &&
                               session().p_GamePlayCheck != core::PlayState::Spectating))
        return;
    if (session().p_SelectGame < 1 || session().p_SelectGame > 99)
        return;
    const QString text = lounge::typedText(m_EditField3->text());
    if (text.isEmpty())
        return;
    ChatCommandHost host(*this);
    if (lounge::CMD::MG_CMD(text, host)) {
        m_EditField3->clear();
        return;
    }
    if (spectate_->sendChat(text))
        m_EditField3->clear();
}

// ------------------------------------------------------------------ chat messages

void MainWindow::MP_TOWP_DD_CT(const QString &data)
{
    const QString tag = QString::fromUtf8(data.toUtf8().left(3));
    if (tag.compare(QLatin1String("CTR"), Qt::CaseInsensitive) == 0) {
        const lounge::LoungeChat chat = lounge::readLoungeChat(data);
        // A waiting computer account with random levels takes the level a
        // lounge member asks for, and keeps choosing random levels after it.
        if (session().p_CPUCheck && p_CPURandamCheck && session().p_GamePlayCheck == core::PlayState::RoomWaiting) {
            if (const std::optional<int> level = lounge::comLevelRequest(chat.text))
                MP_CPU(QStringLiteral("/autocpu") + QString::number(*level) + QStringLiteral("r"), true);
        }
        m_EditField1->appendChatLine(chat.name, chat.colour, chat.text);
        MP_Sound(core::SoundNumber::LoungeChat);
    } else if (tag.compare(QLatin1String("CTI"), Qt::CaseInsensitive) == 0) {
        lounge::appendNews(m_LoungeInfoCanvas1->InfoText, lounge::newsLines(data));
        updateNewsTimer();
    }
}

// ------------------------------------------------------------------ news line

void MainWindow::Timer1_Action() { m_LoungeInfoCanvas1->MP_Print(); }

// A press pauses the strip as last drawn; the next press goes on from there.
bool MainWindow::LoungeInfoCanvas1_MouseDown(int, int)
{
    m_LoungeInfoCanvas1->SclStop = !m_LoungeInfoCanvas1->SclStop;
    return true;
}

void MainWindow::updateNewsTimer()
{
    if (!m_Timer1 || !m_PagePanel1 || !m_LoungeInfoCanvas1)
        return;
    const bool run = m_PagePanel1->value() == 1 || !m_LoungeInfoCanvas1->InfoText.isEmpty();
    const int mode = run ? controls::TimerMode::Multiple : controls::TimerMode::Off;
    if (m_Timer1->Mode() != mode)
        m_Timer1->setMode(mode);
}

void MainWindow::newsLineRestart(bool emptyQueue)
{
    if (!m_LoungeInfoCanvas1)
        return;
    if (emptyQueue)
        m_LoungeInfoCanvas1->InfoText.clear();
    m_LoungeInfoCanvas1->SclCount = 0;
    updateNewsTimer();
}

} // namespace mainwindow
