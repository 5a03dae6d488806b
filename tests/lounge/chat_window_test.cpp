// Chat on the real main window against the scripted lounge: the lounge and
// game inputs, the bytes of "CTR" and "TSC", received lounge chat in the log,
// the slash commands and the lounge input's own commands.

#include "mainwindow/window_fixture.h"

#include "core/resources.h"
#include "lounge/chat_commands.h"
#include "lounge/chat_text.h"
#include "match/match_messages.h"
#include "net/lounge_text.h"
#include "support/real_keys.h"
#include "support/session_access.h"
#include "support/wait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>
#include <functional>

using mwtest::waitFor;

namespace {

const QString STX(QChar(2));

class ChatWindow : public mwtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        lounge::CMD::resetForTesting();
        core::Preference &p = core::myGlobal::Pref();
        p.UserColor = QStringLiteral("000128255");
        p.AppID = QStringLiteral("R2026121409050A");
        p.TrueID = QStringLiteral("T2026121409050B");
        p.KiokuUserName = QStringLiteral("tester");
        p.SoundCheck = 1;
        core::myGlobal::g_ServerList() << lounge.server.entry(QStringLiteral("local"));
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        lounge::CMD::resetForTesting();
    }

    mainwindow::MainWindow &loggedIn()
    {
        mainwindow::MainWindow &w = open();
        w.BevelButton5()->setValue(true);
        w.MP_LoginLogout();
        EXPECT_TRUE(
            waitFor([&] { return w.PushButton1()->isEnabled() && !lounge.server.receivedWith(0, "MCPR").isEmpty(); }));
        return w;
    }
    // The data messages sent so far, without "MCDD" and the creator code.
    QStringList sent() const
    {
        QStringList out;
        for (const QByteArray &m : lounge.data())
            out << QString::fromUtf8(m.mid(8));
        return out;
    }
    QList<QByteArray> renames() const { return lounge.server.receivedWith(0, "MCRN"); }
    static void pressReturn(QWidget *field) { QTest::keyClick(field, Qt::Key_Return); }
    int soundsOf(int number) const
    {
        const QString path = core::resources::soundForNumber(number)->path();
        int n = 0;
        for (const auto &p : fakes.sound->played)
            n += p.path == path;
        return n;
    }
    static QColor colourAt(const QTextEdit &log, int i)
    {
        QTextCursor c(log.document());
        c.setPosition(i + 1);
        return c.charFormat().foreground().color();
    }

    mwtest::Lounge lounge;
};

TEST_F(ChatWindow, LoungeChatGoesOutAsCtrAndShowsWhenTheLoungeRelaysIt)
{
    mainwindow::MainWindow &w = loggedIn();
    w.EditField2()->setText(QStringLiteral("<b>hi</b> &amp; \x01"
                                           "bye\x02"));
    pressReturn(w.EditField2());
    EXPECT_TRUE(w.EditField2()->text().isEmpty());
    ASSERT_TRUE(waitFor([&] { return !sent().isEmpty(); }));
    EXPECT_EQ(lounge.data().first(), QByteArray("MCDDffffCTR\x02"
                                                "tester\x02"
                                                "1\b1\x02"
                                                "000128255\x02"
                                                "<b>hi</b> &amp; bye"));
    // Nothing is shown until the relay brings the line back, and then once.
    ASSERT_TRUE(waitFor([&] { return !w.EditField1()->toPlainText().isEmpty(); }));
    EXPECT_EQ(w.EditField1()->toPlainText(), QStringLiteral("[09:05:03] tester :  <b>hi</b> &amp; bye"));
    EXPECT_EQ(colourAt(*w.EditField1(), 10), QColor(120, 120, 120));
    EXPECT_EQ(colourAt(*w.EditField1(), 11), QColor(0, 128, 255));
    EXPECT_EQ(soundsOf(1), 1);
}

TEST_F(ChatWindow, ReceivedLinesAreColouredAndTheLogIsBounded)
{
    mainwindow::MainWindow &w = open();
    w.MP_TOWP_DD_CT(QStringLiteral("CTR") + STX + "ann" + STX + "9" + STX + "255000000" + STX + "x http://a.jp y");
    const QString line = QStringLiteral("[09:05:03] ann :  x http://a.jp y");
    EXPECT_EQ(w.EditField1()->toPlainText(), line);
    EXPECT_EQ(colourAt(*w.EditField1(), 11), QColor(255, 0, 0));
    EXPECT_EQ(colourAt(*w.EditField1(), 20), QColor(0, 0, 0));
    EXPECT_EQ(colourAt(*w.EditField1(), static_cast<int>(line.size()) - 1), QColor(255, 0, 0));
    // Other "CT" tags are ignored; letter case of the tag is not.
    w.MP_TOWP_DD_CT(QStringLiteral("CTX") + STX + "ann" + STX + "9" + STX + "" + STX + "no");
    w.MP_TOWP_DD_CT(QStringLiteral("ctr") + STX + "bo" + STX + "9" + STX + "" + STX + "yes");
    EXPECT_EQ(w.EditField1()->toPlainText(), line + QStringLiteral("\n[09:05:03] bo :  yes"));

    // Exactly 102,400 bytes stay; one more and the log is emptied before the line.
    const QString full(102400, QLatin1Char('x'));
    w.EditField1()->setPlainText(full);
    w.MP_TOWP_DD_CT(QStringLiteral("CTR") + STX + "c" + STX + "9" + STX + "" + STX + "t");
    EXPECT_TRUE(w.EditField1()->toPlainText().startsWith(full));
    w.EditField1()->setPlainText(full + QLatin1Char('x'));
    w.MP_TOWP_DD_CT(QStringLiteral("CTR") + STX + "c" + STX + "9" + STX + "" + STX + "t");
    EXPECT_EQ(w.EditField1()->toPlainText(), QStringLiteral("[09:05:03] c :  t"));
}

// A burst of chat lines in one read of the lounge connection: every line is
// in the log, the log bound applied line by line, and the view on the last
// line by the time the read is handled.
TEST_F(ChatWindow, EveryLineOfAReadIsInTheLogAndInViewWhenTheReadIsHandled)
{
    mainwindow::MainWindow &w = open();
    w.show();
    w.PagePanel1()->setValue(1);
    lounge::ContextTextArea &log = *w.EditField1();
    // Two lines short of the bound: the third line of the read empties the log.
    log.setPlainText(QString(102400 - 40, QLatin1Char('x')));
    QByteArray read;
    QStringList shown;
    for (int i = 0; i < 200; ++i) {
        const QString text = QStringLiteral("line %1").arg(i);
        read += "MSDDCTR\x02"
                "ann\x02"
                "9\x02"
                "255000000\x02" +
                text.toUtf8() + "\n\n";
        if (i >= 2)
            shown << QStringLiteral("[09:05:03] ann :  ") + text;
    }
    w.TOWPSocket1()->MP_kiriwake(read);
    EXPECT_EQ(log.toPlainText(), shown.join(u'\n'));
    EXPECT_EQ(log.byteLength(), log.toPlainText().toUtf8().size());
    const QScrollBar &bar = *log.verticalScrollBar();
    EXPECT_GT(bar.maximum(), 0);
    EXPECT_EQ(bar.value(), bar.maximum());
}

// Large chat lines through the lounge, lounge chat and match chat alike:
// each log shows a line cut and marked as cut, and never holds much more
// than its bound plus one line, however many lines come.
TEST_F(ChatWindow, LargeLinesAreCutAndBothLogsStayBounded)
{
    mainwindow::MainWindow &w = loggedIn();
    match::Session &s = testing_support::session(w);
    s.p_SessionID = QStringLiteral("1\b1\x03"
                                   "1\b2");
    s.p_SelectGame = 1;
    s.p_GamePlayCheck = 2;
    const QString big(100000, u'x');
    const struct {
        const char *name;
        lounge::ContextTextArea *log;
        std::function<QString(const QString &)> message;
    } logs[] = {
        {"lounge", w.EditField1(),
         [](const QString &text) { return lounge::loungeChatMessage("ann", "1\b2", "255000000", text); }},
        {"match", w.EditField4(),
         [&](const QString &text) { return match::chatMessage(s.p_SessionID, "ann", "255000000", text); }},
    };
    for (const auto &l : logs) {
        SCOPED_TRACE(l.name);
        int most = 0;
        const QMetaObject::Connection watch = QObject::connect(l.log->document(), &QTextDocument::contentsChanged, [&] {
            most = std::max(most, l.log->document()->characterCount());
        });
        for (int i = 0; i < 40; ++i)
            lounge.server.inject(0, "MSDD" + l.message(big).toUtf8());
        lounge.server.inject(0, "MSDD" + l.message(QStringLiteral("last")).toUtf8());
        // The lines arrive in order: with the last one in, every one was handled.
        ASSERT_TRUE(waitFor([&] { return l.log->toPlainText().endsWith(QStringLiteral(":  last")); }, 60000));
        QObject::disconnect(watch);
        const QString shown = QStringLiteral("[09:05:03] ann :  ") + QString(net::kMaxChatText, u'x') +
                              QChar(net::kChatCutMark) + QLatin1Char('\n');
        EXPECT_TRUE(l.log->toPlainText().contains(shown));
        EXPECT_LE(most, lounge::kChatLogLimit + shown.size() + 1);
        EXPECT_LE(l.log->byteLength(), lounge::kChatLogLimit + shown.toUtf8().size());
    }
}

TEST_F(ChatWindow, WithoutAConnectionNothingIsSent)
{
    mainwindow::MainWindow &w = open();
    w.EditField2()->setText(QStringLiteral("hello"));
    w.PushButton1_Action();
    EXPECT_EQ(w.EditField2()->text(), QStringLiteral("hello")); // the send button leaves it
    pressReturn(w.EditField2());
    EXPECT_TRUE(w.EditField2()->text().isEmpty()); // Return always empties it
    // The game input takes no typing at all.
    QTest::keyClicks(w.EditField3(), QStringLiteral("abc"));
    EXPECT_TRUE(w.EditField3()->text().isEmpty());
    EXPECT_TRUE(lounge.server.clientCount() == 0);
}

TEST_F(ChatWindow, MatchChatGoesOutAsTscOnlyDuringAMatch)
{
    mainwindow::MainWindow &w = loggedIn();
    testing_support::session(w).p_SessionID = QStringLiteral("1\b1\x03"
                                                             "1\b2");
    testing_support::session(w).p_SelectGame = 1;
    // In the lounge, Return empties the game input without sending.
    QTest::keyClicks(w.EditField3(), QStringLiteral("early"));
    pressReturn(w.EditField3());
    EXPECT_TRUE(w.EditField3()->text().isEmpty());

    testing_support::session(w).p_GamePlayCheck = 2;
    w.EditField3()->setText(QStringLiteral("good game\x01"));
    pressReturn(w.EditField3());
    ASSERT_TRUE(waitFor([&] { return !lounge.data().isEmpty(); }));
    ASSERT_EQ(lounge.data().size(), 1);
    EXPECT_EQ(lounge.data().first(), QByteArray("MCDDffffTSC\x02"
                                                "1\b1\x03"
                                                "1\b2\x02"
                                                "tester\x02"
                                                "000128255\x02"
                                                "good game"));
    // A board outside 1 to 99 sends nothing and keeps the text.
    testing_support::session(w).p_SelectGame = 0;
    w.EditField3()->setText(QStringLiteral("x"));
    w.PushButton4_Action();
    EXPECT_EQ(w.EditField3()->text(), QStringLiteral("x"));
    // /CMD from the game input writes the command list into the lounge log.
    testing_support::session(w).p_SelectGame = 3;
    testing_support::session(w).p_GamePlayCheck = 3;
    w.EditField1()->setPlainText(QStringLiteral("before"));
    w.EditField3()->setText(QStringLiteral("/CMD"));
    w.PushButton4_Action();
    EXPECT_TRUE(w.EditField3()->text().isEmpty());
    EXPECT_EQ(w.EditField1()->toPlainText(),
              QStringLiteral("before\n/EXIT---------退出\n/CMD--------コマンドリスト表示\n"));
    EXPECT_EQ(w.EditField1()->textCursor().position(), w.EditField1()->document()->characterCount() - 1);
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(lounge.data().size(), 1);
}

TEST_F(ChatWindow, AutoCpuSwitchesComputerModeOnAndStopAutoCpuOff)
{
    mainwindow::MainWindow &w = loggedIn();
    QTest::keyClicks(w.EditField2(), QStringLiteral("/autocpu5r"));
    pressReturn(w.EditField2());
    EXPECT_TRUE(w.EditField2()->text().isEmpty());
    EXPECT_TRUE(w.session().p_CPUCheck);
    EXPECT_EQ(w.session().p_CPULevel, 5);
    EXPECT_TRUE(MainWindowTestAccess::cpuRandamCheck(w));
    EXPECT_EQ(w.EditField1()->toPlainText(), QStringLiteral("CPU Set Level = 5 Random"));
    EXPECT_TRUE(w.CPUTaikiTimer()->isActive());
    ASSERT_TRUE(waitFor([&] { return renames().size() == 1; }));
    EXPECT_EQ(renames().first(), QByteArray("MCRNCOM LV.5\x02"
                                            "000128255\x02"
                                            "CPU\x02"
                                            "R_COM_LEVEL_05"));

    QTest::keyClicks(w.EditField2(), QStringLiteral("/stopautocpu"));
    pressReturn(w.EditField2());
    EXPECT_FALSE(w.session().p_CPUCheck);
    EXPECT_EQ(w.EditField1()->toPlainText(), QStringLiteral("CPU Stop"));
    EXPECT_FALSE(w.CPUTaikiTimer()->isActive());
    ASSERT_TRUE(waitFor([&] { return renames().size() == 2; }));
    EXPECT_EQ(renames().at(1), QByteArray("MCRNtester\x02"
                                          "000128255\x02"
                                          "T2026121409050B\x02"
                                          "R2026121409050A"));

    // Sent with the button instead, it is an unknown command: dropped silently.
    w.EditField2()->setText(QStringLiteral("/autocpu5r"));
    w.PushButton1()->click();
    EXPECT_TRUE(w.EditField2()->text().isEmpty());
    EXPECT_FALSE(w.session().p_CPUCheck);
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_TRUE(lounge.data().isEmpty());
}

TEST_F(ChatWindow, ComLvReLevelsOnlyAWaitingRandomLevelAccount)
{
    mainwindow::MainWindow &w = open();
    auto chat = [&](const QString &text) {
        w.MP_TOWP_DD_CT(QStringLiteral("CTR") + STX + "fan" + STX + "9" + STX + "" + STX + text);
    };
    struct Case {
        const char *command; // how computer mode was switched on
        int playState;
        const char *text;
        int level; // the level afterwards
    };
    const Case cases[] = {
        {"/autocpu3r", 1, "COM Lv.7", 7}, {"/autocpu3r", 1, "com lv.9!", 9}, {"/autocpu3r", 1, "COM Lv.12", 3},
        {"/autocpu3r", 1, "COM Lv.0", 3}, {"/autocpu3r", 2, "COM Lv.7", 3},  {"/autocpu3r", 0, "COM Lv.7", 3},
        {"/autocpu3", 1, "COM Lv.7", 3},
    };
    for (const Case &c : cases) {
        testing_support::session(w).p_GamePlayCheck = 0;
        w.MP_CPU(QString::fromLatin1(c.command), true);
        testing_support::session(w).p_GamePlayCheck = c.playState;
        chat(QString::fromLatin1(c.text));
        EXPECT_EQ(w.session().p_CPULevel, c.level) << c.command << " " << c.playState << " " << c.text;
        // The line is shown either way.
        EXPECT_TRUE(w.EditField1()->toPlainText().endsWith(QString::fromLatin1(c.text))) << c.text;
    }
    // Re-levelled, the account keeps choosing random levels.
    w.MP_CPU(QStringLiteral("/autocpu3r"), true);
    testing_support::session(w).p_GamePlayCheck = 1;
    chat(QStringLiteral("COM Lv.6"));
    EXPECT_TRUE(MainWindowTestAccess::cpuRandamCheck(w));
    EXPECT_TRUE(w.EditField1()->toPlainText().startsWith(QStringLiteral("CPU Set Level = 6 Random\n")));
    // Not in computer mode at all: nothing.
    w.MP_CPU(QString(), false);
    chat(QStringLiteral("COM Lv.6"));
    EXPECT_FALSE(w.session().p_CPUCheck);
}

TEST_F(ChatWindow, AddServerAppendsACustomEntryAndRefusesABadHost)
{
    mainwindow::MainWindow &w = open();
    w.EditField1()->setPlainText(QStringLiteral("old line"));
    QTest::keyClicks(w.EditField2(), QStringLiteral("/addserver   play.example.org  "));
    pressReturn(w.EditField2());
    EXPECT_TRUE(w.EditField2()->text().isEmpty());
    ASSERT_EQ(core::myGlobal::g_ServerList().size(), 2);
    EXPECT_EQ(core::myGlobal::g_ServerList().last(), QStringLiteral("カスタム:play.example.org:8200"));
    ASSERT_EQ(w.PopupMenu3()->rowCount(), 2);
    EXPECT_EQ(w.PopupMenu3()->rowText(0), QStringLiteral("local"));
    EXPECT_EQ(w.PopupMenu3()->rowText(1), QStringLiteral("カスタム"));
    EXPECT_EQ(w.PopupMenu3()->listIndex(), 0);
    EXPECT_EQ(w.EditField1()->toPlainText(), QStringLiteral("Add Server: play.example.org"));

    for (const char *bad : {"/addserver a:1", "/addserver   "}) {
        const size_t boxes = fakes.presenter->shown.size();
        w.EditField2()->setText(QString::fromLatin1(bad));
        pressReturn(w.EditField2());
        EXPECT_EQ(fakes.presenter->shown.size(), boxes + 1) << bad;
        EXPECT_TRUE(w.EditField2()->text().isEmpty());
    }
    EXPECT_EQ(core::myGlobal::g_ServerList().size(), 2);
    EXPECT_EQ(w.PopupMenu3()->rowCount(), 2);
}

TEST_F(ChatWindow, NameCommandsWorkOnlyBeforeTheLogInIsAccepted)
{
    lounge.server.answerLogin = false;
    mainwindow::MainWindow &w = open();
    w.BevelButton5()->setValue(true);
    w.MP_LoginLogout();
    ASSERT_TRUE(waitFor([&] { return w.loungeConnected(); }));
    ASSERT_FALSE(w.PushButton1()->isEnabled());
    w.EditField2()->setText(QStringLiteral("/sname abc"));
    pressReturn(w.EditField2());
    EXPECT_EQ(core::myGlobal::Pref().UserName, QStringLiteral("tester abc"));
    ASSERT_TRUE(waitFor([&] { return renames().size() == 1; }));
    EXPECT_EQ(renames().first(), QByteArray("MCRNtester abc\x02"
                                            "000128255"));
    w.EditField2()->setText(QStringLiteral("/rname"));
    pressReturn(w.EditField2());
    EXPECT_EQ(core::myGlobal::Pref().UserName, QStringLiteral("tester"));
}

// Once logged in a name command is refused with a beep, from either input,
// and never goes out as chat: the lounge and the opponent would only read
// the command.
TEST_F(ChatWindow, ANameCommandWhileLoggedInBeepsAndIsNeverSent)
{
    mainwindow::MainWindow &w = loggedIn();
    match::Session &s = testing_support::session(w);
    s.p_SessionID = QStringLiteral("1\b1\x03"
                                   "1\b2");
    s.p_SelectGame = 1;
    s.p_GamePlayCheck = 2;
    const char *commands[] = {"/name Zed", "/NAME", "/sname x", "/rname"};
    for (QLineEdit *input : {static_cast<QLineEdit *>(w.EditField2()), static_cast<QLineEdit *>(w.EditField3())})
        for (const char *command : commands) {
            input->setText(QString::fromLatin1(command));
            pressReturn(input);
            EXPECT_TRUE(input->text().isEmpty()) << command;
        }
    EXPECT_EQ(fakes.beeper->beeps, 8);
    EXPECT_EQ(core::myGlobal::Pref().UserName, QStringLiteral("tester"));
    // The lounge takes the data in order: with the last line in, nothing
    // else came before it.
    w.EditField2()->setText(QStringLiteral("last"));
    pressReturn(w.EditField2());
    ASSERT_TRUE(waitFor([&] { return !sent().isEmpty(); }));
    ASSERT_EQ(sent().size(), 1) << sent().join(u'|').toStdString();
    EXPECT_TRUE(sent().first().endsWith(STX + QStringLiteral("last")));
    EXPECT_TRUE(renames().isEmpty());
}

// The keys as a real keyboard sends them: Return and the keypad's Enter
// send the line; Ctrl+C (whose text is ETX under X11) copies and sends
// nothing, and Ctrl+M (whose text is CR) is no Return either.
TEST_F(ChatWindow, ReturnAndEnterSendButControlKeysNeverDo)
{
    using testing_support::realKeyClick;
    mainwindow::MainWindow &w = loggedIn();
    match::Session &s = testing_support::session(w);
    s.p_SessionID = QStringLiteral("1\b1\x03"
                                   "1\b2");
    s.p_SelectGame = 1;
    s.p_GamePlayCheck = 2;
    QClipboard *clip = QGuiApplication::clipboard();
    int lines = 0;
    for (QLineEdit *input : {static_cast<QLineEdit *>(w.EditField2()), static_cast<QLineEdit *>(w.EditField3())}) {
        SCOPED_TRACE(input->objectName().toStdString());
        input->setText(QStringLiteral("copied"));
        input->selectAll();
        clip->clear();
        realKeyClick(input, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clip->text(), QStringLiteral("copied"));
        input->end(false);
        realKeyClick(input, Qt::Key_M, Qt::ControlModifier);
        EXPECT_EQ(input->text(), QStringLiteral("copied"));
        for (Qt::Key send : {Qt::Key_Return, Qt::Key_Enter}) {
            input->setText(QStringLiteral("line %1").arg(++lines));
            realKeyClick(input, send);
            EXPECT_TRUE(input->text().isEmpty()) << send;
        }
    }
    ASSERT_TRUE(waitFor([&] { return lounge.data().size() == lines; }));
    // Sent in order, each once, and no "copied" among them.
    for (int i = 0; i < lines; ++i)
        EXPECT_TRUE(QString::fromUtf8(lounge.data().at(i)).endsWith(QStringLiteral("line %1").arg(i + 1))) << i;
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(lounge.data().size(), lines);
}

TEST_F(ChatWindow, ExitLogsOutWithTheLogOutSound)
{
    mainwindow::MainWindow &w = loggedIn();
    w.EditField2()->setText(QStringLiteral("/exit"));
    pressReturn(w.EditField2());
    EXPECT_FALSE(w.BevelButton5()->Value());
    EXPECT_EQ(soundsOf(12), 1);
    ASSERT_TRUE(waitFor([&] { return !w.loungeConnected() && w.session().p_JibunID.isEmpty(); }));
    EXPECT_TRUE(lounge.data().isEmpty());
}

TEST_F(ChatWindow, CommandPeriodCyclesTheShortcutList)
{
    using testing_support::realKeyClick;
    mainwindow::MainWindow &w = open();
    // With Shift the keyboard sends Key_Greater and ">".
    realKeyClick(w.EditField2(), Qt::Key_Period, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.EditField2()->text(), QStringLiteral("/NAME "));
    realKeyClick(w.EditField2(), Qt::Key_Period, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.EditField2()->text(), QStringLiteral("/CMD"));
    realKeyClick(w.EditField2(), Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(w.EditField2()->text(), QStringLiteral("/NAME "));
    EXPECT_EQ(w.EditField2()->cursorPosition(), 6);
    // A plain period and a plain ">" are typed.
    realKeyClick(w.EditField2(), Qt::Key_Period);
    realKeyClick(w.EditField2(), Qt::Key_Period, Qt::ShiftModifier);
    EXPECT_EQ(w.EditField2()->text(), QStringLiteral("/NAME .>"));
}

TEST_F(ChatWindow, AContextualClickInAChatInputOpensTheEditMenu)
{
    mainwindow::MainWindow &w = open();
    w.show();
    w.EditField2()->setText(QStringLiteral("abc"));
    QTest::mouseClick(w.EditField2(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(w.EditCMenu1()->isVisible());
    QTest::mouseClick(w.EditField2(), Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_TRUE(w.EditCMenu1()->isVisible());
    EXPECT_EQ(w.EditCMenu1()->CMEditfield, w.EditField2());
    EXPECT_TRUE(w.EditCMenu1()->rows().endsWith(QStringLiteral("すべて選択")));
    w.EditCMenu1()->hide();
}

} // namespace
