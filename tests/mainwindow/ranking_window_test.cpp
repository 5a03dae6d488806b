// The main window with the scripted lounge and ranking service on
// 127.0.0.1: the special boards and the ranking list a log-in fetches, the
// lounge notices SPC, SPT and LKG, the user registration of page 4, the ID
// recovery of page 5, and what every failure gives back.

#include "mainwindow/window_fixture.h"

#include "app/editorwiring.h"
#include "editor/editorhost.h"
#include "game/boardshape.h"
#include "game/reversi.h"
#include "support/ranking_server.h"
#include "support/wait.h"

#include <QImage>
#include <QPainter>

using mwtest::waitFor;
using testing_support::LoungeServer;
using testing_support::RankingServer;

namespace {

const QChar FS(4), RS(5), STX(2);
const QString kAppId = QStringLiteral("RAAAAAAAAAAAAA");
const QString kTrueId = QStringLiteral("TBBBBBBBBBBBBB");

QString board(const QString &name) { return name + FS + game::boardShape::builtInString(1); }

class RankingWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lounge.listen());
        ASSERT_TRUE(service.listen());
        lounge.rankingPort = service.port();
        mainwindow::MainWindow::appLinks() = mainwindow::MainWindow::AppLinks{};
        mainwindow::MainWindow::appLinks().writePreferences = [this] { ++prefWrites; };
        core::myGlobal::g_ServerList().clear();
        // Registration and recovery use the first entry's port + 1; the
        // lounge is the second entry.
        core::myGlobal::g_ServerList() << QStringLiteral("reg:127.0.0.1:%1").arg(service.port() - 1)
                                       << lounge.entry(QStringLiteral("local"));
        core::Preference &p = core::myGlobal::createPref();
        p.UserName = QStringLiteral("tester");
        p.KiokuUserName = QStringLiteral("tester");
        p.AppID = kAppId;
        p.TrueID = kTrueId;
        p.SoundCheck = 1;
        w = &mainwindow::MainWindow::instance();
    }
    void TearDown() override
    {
        delete mainwindow::MainWindow::existing();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mainwindow::MainWindow::appLinks() = mainwindow::MainWindow::AppLinks{};
        core::myGlobal::releaseAll();
    }

    void logIn()
    {
        w->PopupMenu3()->setListIndex(1);
        w->BevelButton5()->setValue(true);
        w->MP_LoginLogout();
        ASSERT_TRUE(waitFor([&] {
            return !service.requests.isEmpty() && idle() && lounge.clientCount() == 1 &&
                   !lounge.receivedWith(0, "MCPR").isEmpty();
        }));
        w->LankingListGetTimer1()->setMode(0);
    }
    bool idle() const { return !w->LankingSocket1()->isBusy(); }
    QString pending() const { return core::myGlobal::g_MsgTimer() ? core::myGlobal::g_MsgTimer()->MsgText : QString(); }
    void clearPending()
    {
        if (core::myGlobal::g_MsgTimer())
            core::myGlobal::g_MsgTimer()->MsgText.clear();
    }
    // Boxes are counted by their text: the log-in notice is deferred and may
    // come up before or after a reply's box.
    int boxes(const QString &message) const { return fakes.presenter->countOf(message); }
    int sounds() const { return static_cast<int>(fakes.sound->played.size()); }
    const game::reversi::BoardDictionary &specials() const { return *w->p_Reversi->p_SpecialBoard; }
    void fillRegistration(const QString &name, const QString &mail, const QString &pass, const QString &confirm)
    {
        w->allEditfield1()->setText(name);
        w->allEditfield2()->setText(mail);
        w->allEditfield3()->setText(pass);
        w->allEditfield4()->setText(confirm);
    }
    // The reply timer keeps its full length whenever the service answers:
    // a shortened one would race the reply on a loaded machine. It is
    // shortened only for a request the service never answers, whose time-out
    // is what the test waits for; nothing can beat it there.
    //
    // The service will not answer the next request, and its time-out comes
    // soon. fullTimer() puts the length back once that time-out has come.
    void silentNext()
    {
        service.script << RankingServer::Reply{{}, RankingServer::Delivery::Never};
        w->LankingSocket1()->replyTimer()->setInterval(kSilentMs);
    }
    void fullTimer() { w->LankingSocket1()->replyTimer()->setInterval(net::LankingSocket::kReplyTimeoutMs); }
    // Keeps the ranking connection busy with a request the service never
    // answers, until endBusy(): the checks made meanwhile must not race its
    // time-out, so the timer is made longer than any wait of the test.
    void makeBusy()
    {
        w->LankingSocket1()->replyTimer()->setInterval(kBusyMs);
        service.script << RankingServer::Reply{{}, RankingServer::Delivery::Never};
        const auto before = service.requests.size();
        ASSERT_TRUE(w->LankingSocket1()->startRequest(net::ranking::kRankingList, QStringLiteral("127.0.0.1"),
                                                      service.port(), true));
        ASSERT_TRUE(waitFor([&] { return service.requests.size() == before + 1; }));
    }
    // The busy request times out soon; later ones get the full timer again.
    void endBusy()
    {
        w->LankingSocket1()->replyTimer()->setInterval(kSilentMs);
        ASSERT_TRUE(waitFor([&] { return idle(); }));
        fullTimer();
    }
    static constexpr int kSilentMs = 400;
    static constexpr int kBusyMs = 60000;

    testing_support::FakeServices fakes;
    LoungeServer lounge;
    RankingServer service;
    mainwindow::MainWindow *w = nullptr;
    int prefWrites = 0;
};

TEST_F(RankingWindow, LogInFetchesTheSpecialBoardsNowAndTheRankingListLater)
{
    service.specialBoards << board(QStringLiteral("ひろば")) << QStringLiteral("bad") + FS + QStringLiteral("0,");
    service.rankingList = QStringLiteral("1500\tA\tくろ\t3\t1\t5\r\rc\tC\tしろ\t2\t1\t0\r");
    const int before = sounds();
    logIn();
    EXPECT_EQ(service.requests.at(0).bytes, QByteArray("SPC"));
    EXPECT_TRUE(specials().contains(QStringLiteral("ひろば")));
    EXPECT_FALSE(specials().contains(QStringLiteral("bad")));
    EXPECT_GE(w->PopupMenu1()->findText(QStringLiteral("ひろば")), 0);
    EXPECT_EQ(sounds(), before); // the reply adds boards without a sound
    EXPECT_TRUE(w->PushButton7()->isEnabled());

    // The 5 s timer was armed by the log-in; its action asks for the list.
    w->LankingListGetTimer1_Action();
    EXPECT_FALSE(w->PushButton7()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return w->LankingListBox1()->rowCount() == 2 && w->PushButton7()->isEnabled(); }));
    EXPECT_EQ(service.requests.at(1).bytes, QByteArray("LKG"));
    QStringList first, second;
    for (int c = 0; c < 9; ++c) {
        first << w->LankingListBox1()->cell(0, c);
        second << w->LankingListBox1()->cell(1, c);
    }
    EXPECT_EQ(first, (QStringList{"1", "A", "1500", "くろ", "9", "3", "1", "5", "75%"}));
    EXPECT_EQ(second, (QStringList{"3", "C", "c", "しろ", "3", "2", "1", "0", "67%"}));
    EXPECT_FALSE(w->LankingListBox1()->isHidden());
}

TEST_F(RankingWindow, ReloadAndItsFailures)
{
    logIn();
    // A silent service: the time-out gives the reload button back.
    silentNext();
    w->PushButton7_Action();
    EXPECT_FALSE(w->PushButton7()->isEnabled());
    const auto sent = service.requests.size();
    w->PushButton7_Action(); // busy: nothing
    w->MP_Lanking(QStringLiteral("get"));
    ASSERT_TRUE(waitFor([&] { return w->PushButton7()->isEnabled(); }));
    EXPECT_TRUE(idle());
    EXPECT_EQ(service.requests.size(), sent + 1);
    fullTimer();

    // A wrong code gives it back too.
    service.script << RankingServer::Reply{RankingServer::reply("SPC", QString())};
    w->PushButton7_Action();
    ASSERT_TRUE(waitFor([&] { return w->PushButton7()->isEnabled() && idle(); }));

    // Pressed while another request runs: nothing, and the button stays enabled.
    makeBusy();
    w->PushButton7()->setEnabled(true);
    const auto count = service.requests.size();
    w->PushButton7_Action();
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_TRUE(w->PushButton7()->isEnabled());
    EXPECT_EQ(service.requests.size(), count);
}

TEST_F(RankingWindow, LoungeNoticesSpcSptAndLkg)
{
    logIn();
    // SPC from any member: good boards are added with sound 11; malformed
    // and over-long ones are refused.
    int before = sounds();
    lounge.broadcast("MSDD" +
                     (QStringLiteral("SPC") + STX + board(QStringLiteral("つどい")) + RS +
                      board(QStringLiteral("ながすぎるなまえのばん")) + RS + QStringLiteral("x\x01y") + FS +
                      game::boardShape::builtInString(1) + RS + QStringLiteral("broken") + FS + QStringLiteral("0,0,"))
                         .toUtf8());
    ASSERT_TRUE(waitFor([&] { return specials().contains(QStringLiteral("つどい")); }));
    EXPECT_EQ(specials().size(), 1);
    EXPECT_EQ(sounds(), before + 1);

    // SPT while idle: the special-board list is fetched, the ranking list armed, sound 11.
    before = sounds();
    const auto sent = service.requests.size();
    lounge.broadcast("MSDDSPT");
    ASSERT_TRUE(waitFor([&] { return service.requests.size() == sent + 1 && idle(); }));
    EXPECT_EQ(service.requests.back().bytes, QByteArray("SPC"));
    EXPECT_EQ(w->LankingListGetTimer1()->Mode(), 1);
    EXPECT_EQ(sounds(), before + 1);
    w->LankingListGetTimer1()->setMode(0);

    // LKG while idle: the list is fetched.
    lounge.broadcast("MSDDLKG");
    ASSERT_TRUE(waitFor([&] { return service.requests.size() == sent + 2 && idle(); }));
    EXPECT_EQ(service.requests.back().bytes, QByteArray("LKG"));

    // While busy, SPT and LKG do nothing at all; SPC still adds its board.
    makeBusy();
    const auto busyCount = service.requests.size();
    before = sounds();
    lounge.broadcast("MSDDSPT");
    lounge.broadcast("MSDDLKG");
    lounge.broadcast("MSDD" + (QStringLiteral("SPC") + STX + board(QStringLiteral("あと"))).toUtf8());
    ASSERT_TRUE(waitFor([&] { return specials().contains(QStringLiteral("あと")); }));
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(service.requests.size(), busyCount);
    EXPECT_EQ(sounds(), before + 1);
    EXPECT_EQ(w->LankingListGetTimer1()->Mode(), 0);
}

TEST_F(RankingWindow, NewSpecialBoardsNeverMoveAnOpenRoom)
{
    logIn();
    const int chosen = 5;
    w->PopupMenu1()->setListIndex(chosen);
    const QString name = w->PopupMenu1()->currentText();
    w->BevelButton1()->setValue(true); // an open room on that board
    int changes = 0;
    QObject::connect(w->PopupMenu1(), &QComboBox::currentIndexChanged, w, [&] { ++changes; });
    const auto statusSent = lounge.receivedWith(0, "MCPR").size();
    lounge.broadcast("MSDD" + (QStringLiteral("SPC") + STX + board(QStringLiteral("あたらし"))).toUtf8());
    ASSERT_TRUE(waitFor([&] { return w->PopupMenu1()->findText(QStringLiteral("あたらし")) >= 0; }));
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(w->PopupMenu1()->currentText(), name);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(lounge.receivedWith(0, "MCPR").size(), statusSent);
}

TEST_F(RankingWindow, RegistrationChecksInOrder)
{
    struct Case {
        QString name, mail, pass, confirm;
        QString message;
    };
    const QString twelve = QStringLiteral("あいうえおかきくけこさし");
    const Case cases[] = {
        {"", "a@b", "abcd", "abcd", "ニックネームを入力してください"},
        {twelve + "す", "", "", "", "ニックネームは12文字以内にしてください"},
        {"a\tb", "x", "", "", "正しいメールアドレスを入力してください"},
        {twelve, "a@b", "", "", "パスワードを入力してください"},
        {"n", "a@b", "abc", "abc", "パスワードは4桁以上にしてください"},
        {"n", "a@b", "abcd", "abce", "パスワードが一致しません"},
    };
    for (const Case &c : cases) {
        clearPending();
        fillRegistration(c.name, c.mail, c.pass, c.confirm);
        w->PushButton10_Action();
        EXPECT_EQ(pending(), c.message) << c.message.toStdString();
        EXPECT_TRUE(core::myGlobal::Pref().Mail.isEmpty());
        EXPECT_TRUE(core::myGlobal::Pref().Pass.isEmpty());
    }
    // The TAB was counted, then taken out of the field and the stored name.
    EXPECT_EQ(service.requests.size(), 0);
    EXPECT_EQ(prefWrites, 0);
    fillRegistration(QStringLiteral("a\tb"), QString(), QString(), QString());
    w->PushButton10_Action();
    EXPECT_EQ(w->allEditfield1()->text(), QStringLiteral("ab"));
    EXPECT_EQ(core::myGlobal::Pref().UserName, QStringLiteral("ab"));
}

TEST_F(RankingWindow, RegistrationTakesC0DelAndC1ControlsOutOfTheName)
{
    for (char16_t c : {u'\x01', u'\x1f', u'\x7f', u'\x80', u'\x85', u'\x9f'}) {
        SCOPED_TRACE(int(c));
        clearPending();
        fillRegistration(QStringLiteral("な") + QChar(c) + QStringLiteral("まえ"), QString(), QString(), QString());
        w->PushButton10_Action();
        EXPECT_EQ(pending(), QStringLiteral("登録が完了しました"));
        EXPECT_EQ(w->allEditfield1()->text(), QStringLiteral("なまえ"));
        EXPECT_EQ(core::myGlobal::Pref().UserName, QStringLiteral("なまえ"));
    }
}

TEST_F(RankingWindow, NameOnlyRegistersHereAndOpensTheLounge)
{
    w->PagePanel1()->setValue(4);
    fillRegistration(QStringLiteral("なまえ"), QString(), QString(), QString());
    w->PushButton10_Action();
    EXPECT_EQ(pending(), QStringLiteral("登録が完了しました"));
    EXPECT_EQ(prefWrites, 1);
    EXPECT_EQ(w->PagePanel1()->value(), 1);
    EXPECT_EQ(core::myGlobal::Pref().UserName, QStringLiteral("なまえ"));
    EXPECT_EQ(core::myGlobal::Pref().KiokuUserName, QStringLiteral("なまえ"));
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(service.connections, 0);
}

TEST_F(RankingWindow, RegistrationWithAnEmailAddress)
{
    struct Case {
        QByteArray reply; // empty: the built-in service answers
        QString box;
        int page;
    };
    const Case cases[] = {
        {{}, QStringLiteral("ユーザー登録が完了しました"), 1},
        {RankingServer::reply("TID", QStringLiteral("NGだめです")), QStringLiteral("だめです"), 4},
        {RankingServer::reply("TID", QStringLiteral("??なにか")), QStringLiteral("なにか"), 4},
    };
    for (const Case &c : cases) {
        w->PagePanel1()->setValue(4);
        prefWrites = 0;
        if (!c.reply.isEmpty())
            service.script << RankingServer::Reply{c.reply};
        fillRegistration(QStringLiteral("なまえ"), QStringLiteral("me@example.jp"), QStringLiteral("pass12"),
                         QStringLiteral("pass12"));
        w->PushButton10_Action();
        EXPECT_TRUE(w->ProgressWheel1()->isVisibleTo(w->PagePanel1()));
        EXPECT_FALSE(w->PushButton10()->isEnabled());
        ASSERT_TRUE(waitFor([&] { return w->PushButton10()->isEnabled(); }));
        EXPECT_EQ(service.requests.back().bytes,
                  ("TID" + kAppId + "\t" + kTrueId + "\tme@example.jp\tpass12\tなまえ").toUtf8());
        EXPECT_EQ(boxes(c.box), 1);
        EXPECT_EQ(w->PagePanel1()->value(), c.page);
        EXPECT_EQ(prefWrites, c.page == 1 ? 1 : 0);
        EXPECT_FALSE(w->ProgressWheel1()->isVisibleTo(w->PagePanel1()));
        // Never kept past the reply.
        EXPECT_TRUE(core::myGlobal::Pref().Mail.isEmpty());
        EXPECT_TRUE(core::myGlobal::Pref().Pass.isEmpty());
        EXPECT_TRUE(w->allEditfield3()->text().isEmpty());
    }
    EXPECT_EQ(service.requests.size(), 3);
    EXPECT_EQ(service.accounts.value(QStringLiteral("me@example.jp")).appId, kAppId);
}

TEST_F(RankingWindow, ABusyOrSilentServiceNeverReportsARegistration)
{
    makeBusy();
    w->PagePanel1()->setValue(4);
    fillRegistration(QStringLiteral("なまえ"), QStringLiteral("me@example.jp"), QStringLiteral("pass12"),
                     QStringLiteral("pass12"));
    clearPending();
    w->PushButton10_Action();
    EXPECT_EQ(pending(), QStringLiteral("ただいまサーバーと通信中です"));
    EXPECT_EQ(w->PagePanel1()->value(), 4);
    EXPECT_EQ(core::myGlobal::Pref().UserName, QStringLiteral("なまえ"));
    EXPECT_TRUE(core::myGlobal::Pref().Pass.isEmpty());
    endBusy();

    // A registration that gets no answer: wheel and button come back, and the user is told.
    silentNext();
    w->PushButton10_Action();
    EXPECT_FALSE(w->PushButton10()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return w->PushButton10()->isEnabled(); }));
    EXPECT_FALSE(w->ProgressWheel1()->isVisibleTo(w->PagePanel1()));
    EXPECT_EQ(pending(), QStringLiteral("ユーザー登録に失敗しました"));
    EXPECT_EQ(w->PagePanel1()->value(), 4);
    EXPECT_TRUE(core::myGlobal::Pref().Pass.isEmpty());
}

TEST_F(RankingWindow, IdRecovery)
{
    service.accounts.insert(QStringLiteral("me@example.jp"),
                            {QStringLiteral("RZZZZZZZZZZZZZ"), kTrueId, QStringLiteral("pass12"), QStringLiteral("n")});
    service.accounts.insert(QStringLiteral("odd@example.jp"), {QStringLiteral("R\x01"
                                                                              "bad\tid"),
                                                               kTrueId, QStringLiteral("pass12"), QStringLiteral("n")});
    struct Case {
        QString mail, pass;
        QString message;
        QString appId;
    };
    const Case cases[] = {
        {"me@example.jp", "wrong", "メールアドレスもしくはパスワード間違いのため、ID復帰に失敗しました", kAppId},
        {"who@example.jp", "pass12", "メールアドレスとパスワードが登録されていないため、ID復帰に失敗しました", kAppId},
        {"odd@example.jp", "pass12", "ID復帰に失敗しました", kAppId},
        {"me@\texample.jp", "pass12", "ID復帰に成功しました", "RZZZZZZZZZZZZZ"},
    };
    for (const Case &c : cases) {
        w->PagePanel1()->setValue(5);
        clearPending();
        w->allEditfield6()->setText(c.mail);
        w->allEditfield5()->setText(c.pass);
        w->PushButton11_Action();
        EXPECT_TRUE(w->ProgressWheel2()->isVisibleTo(w->PagePanel1()));
        EXPECT_FALSE(w->PushButton11()->isEnabled());
        ASSERT_TRUE(waitFor([&] { return w->PushButton11()->isEnabled(); }));
        EXPECT_EQ(pending(), c.message);
        EXPECT_EQ(core::myGlobal::Pref().AppID, c.appId);
        EXPECT_EQ(w->PagePanel1()->value(), 1);
        EXPECT_TRUE(core::myGlobal::Pref().Pass.isEmpty());
        EXPECT_FALSE(w->ProgressWheel2()->isVisibleTo(w->PagePanel1()));
    }
    EXPECT_EQ(service.requests.at(0).bytes,
              ("GID" + kAppId + "\t" + kTrueId + "\tme@example.jp\twrong\ttester").toUtf8());
    EXPECT_EQ(w->allEditfield6()->text(), QStringLiteral("me@example.jp")); // the TAB is gone

    // No at sign: the request goes out without e-mail and password.
    w->allEditfield6()->setText(QStringLiteral("nobody"));
    w->allEditfield5()->setText(QStringLiteral("pass12"));
    w->PushButton11_Action();
    ASSERT_TRUE(waitFor([&] { return w->PushButton11()->isEnabled(); }));
    EXPECT_EQ(service.requests.back().bytes, ("GIDRZZZZZZZZZZZZZ\t" + kTrueId + "\t\t\ttester").toUtf8());

    // An address and no password: asked for, nothing sent.
    const auto count = service.requests.size();
    w->allEditfield6()->setText(QStringLiteral("me@example.jp"));
    w->allEditfield5()->clear();
    w->PushButton11_Action();
    EXPECT_EQ(pending(), QStringLiteral("パスワードを入力してください"));
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(service.requests.size(), count);
}

TEST_F(RankingWindow, ASilentRecoveryIsReportedAndGivesTheButtonBack)
{
    silentNext();
    w->allEditfield6()->setText(QStringLiteral("me@example.jp"));
    w->allEditfield5()->setText(QStringLiteral("pass12"));
    w->PushButton11_Action();
    ASSERT_TRUE(waitFor([&] { return w->PushButton11()->isEnabled(); }));
    EXPECT_EQ(pending(), QStringLiteral("ID復帰に失敗しました"));
    EXPECT_FALSE(w->ProgressWheel2()->isVisibleTo(w->PagePanel1()));
    EXPECT_EQ(core::myGlobal::Pref().AppID, kAppId);
    EXPECT_TRUE(core::myGlobal::Pref().Mail.isEmpty());
}

TEST_F(RankingWindow, BoardRegistrationEntryPoint)
{
    logIn();
    EXPECT_FALSE(w->startBoardRegistration(QString(), game::boardShape::builtInString(1)));
    ASSERT_TRUE(w->startBoardRegistration(QStringLiteral("わたしの\n盤"), game::boardShape::builtInString(1)));
    EXPECT_FALSE(w->PushButton7()->isEnabled());
    EXPECT_FALSE(w->startBoardRegistration(QStringLiteral("again"), game::boardShape::builtInString(1))); // busy
    ASSERT_TRUE(waitFor([&] { return w->PushButton7()->isEnabled() && idle(); }));
    EXPECT_EQ(service.requests.back().bytes,
              ("SPT" + kAppId + STX + QStringLiteral("わたしの盤") + FS + game::boardShape::builtInString(1)).toUtf8());
    EXPECT_EQ(boxes(QStringLiteral("「わたしの盤」を公式登録しました")), 1);

    // A failed registration is said to have failed.
    clearPending();
    silentNext();
    ASSERT_TRUE(w->startBoardRegistration(QStringLiteral("x"), game::boardShape::builtInString(1)));
    ASSERT_TRUE(waitFor([&] { return w->PushButton7()->isEnabled() && idle(); }));
    EXPECT_EQ(pending(), QStringLiteral("盤面の公式登録に失敗しました"));
}

// The board shape editor's way in: name and shape go through the program's
// host to the window unchanged, and the host says what became of them.
TEST_F(RankingWindow, TheEditorsHostRegistersOrSaysWhyNot)
{
    using Registration = editor::EditorHost::Registration;
    logIn();
    const std::shared_ptr<editor::EditorHost> host = app::makeEditorHost();
    const QString shape = game::boardShape::builtInString(1);
    EXPECT_EQ(host->registerBoard(QString(), shape), Registration::NothingToRegister);
    EXPECT_EQ(host->registerBoard(QStringLiteral("盤"), QString()), Registration::NothingToRegister);

    // Another request under way is left alone.
    makeBusy();
    const auto busyCount = service.requests.size();
    EXPECT_EQ(host->registerBoard(QStringLiteral("盤"), shape), Registration::Busy);
    endBusy();
    EXPECT_EQ(service.requests.size(), busyCount);

    ASSERT_EQ(host->registerBoard(QStringLiteral("盤"), shape), Registration::Started);
    EXPECT_FALSE(w->PushButton7()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return w->PushButton7()->isEnabled() && idle(); }));
    EXPECT_EQ(service.requests.back().bytes, ("SPT" + kAppId + STX + QStringLiteral("盤") + FS + shape).toUtf8());
    EXPECT_EQ(boxes(QStringLiteral("「盤」を公式登録しました")), 1);
}

TEST_F(RankingWindow, TheOffViewButtonTakesNoFocusAndListsAreStriped)
{
    EXPECT_EQ(w->PushButton9()->focusPolicy(), Qt::NoFocus);
    EXPECT_GE(w->PushButton9()->x(), 500);

    QImage image(10, 10, QImage::Format_RGB32);
    for (int row : {0, 1, 2}) {
        for (bool ranking : {true, false}) {
            image.fill(Qt::white);
            QPainter g(&image);
            const bool done = ranking ? w->LankingListBox1_CellBackgroundPaint(g, image.rect(), row, 3)
                                      : w->SeisekiListBox1_CellBackgroundPaint(g, image.rect(), row, 0);
            g.end();
            EXPECT_FALSE(done);
            EXPECT_EQ(image.pixelColor(5, 5), row % 2 == 0 ? QColor(220, 255, 255) : QColor(Qt::white)) << row;
        }
    }
}

} // namespace
