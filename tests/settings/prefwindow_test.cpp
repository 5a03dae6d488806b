/*
 * Drives the settings sheet settings::PrefWindow against the global core::Preference held by
 * core::myGlobal and a ScopedFakeHost main window. open() shows the single sheet and tests then
 * change its controls. PushButton1 or MP_Setting applies the controls to the Preference and sends
 * changes to the host; PushButton2 closes without storing. The fixture fills a known Preference
 * first and afterwards closes any sheet, runs deferred deletes and releases the globals, so every
 * test starts with no sheet. MP_color and clampedTimeLimit are static rules checked on their own,
 * and messages are read from the pending g_MsgTimer.
 */
#include "core/global.h"
#include "settings/prefwindow.h"
#include "support/edit_menu_check.h"
#include "support/fake_shell_host.h"
#include "support/fakes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using testing_support::FakeServices;
using testing_support::ScopedFakeHost;

namespace {

class Prefs : public ::testing::Test {
protected:
    Prefs()
    {
        // createPref makes the global that pref() returns. The values let tests spot changes: blue
        // user colour, green board, mode 0 with 600.
        core::Preference &p = core::myGlobal::createPref();
        p.SoundCheck = 1;
        p.Anime = 0;
        p.UserName = QStringLiteral("Alice");
        p.KiokuUserName = QStringLiteral("Alice");
        p.UserColor = QStringLiteral("000000255");
        p.TimeLimit = 600;
        p.TimeLimitMode = 0;
        p.NokorijikanBar = 1;
        p.BoardColorR = 0;
        p.BoardColorG = 140;
        p.BoardColorB = 0;
    }
    ~Prefs() override
    {
        // Closes any open sheet and runs the deferred delete before the globals are released, so
        // the next test's instance() builds a new sheet.
        if (settings::PrefWindow *w = settings::PrefWindow::existing())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core::myGlobal::releaseAll();
    }
    core::Preference &pref() { return core::myGlobal::Pref(); }
    settings::PrefWindow *open()
    {
        // The controls show the Preference as it is at opening, so tests set pref() before calling
        // open().
        settings::PrefWindow *w = settings::PrefWindow::instance(host->mainWindow());
        w->showSheet();
        return w;
    }
    // The text of the deferred box that is pending, or empty.
    QString pendingMessage() const
    {
        // g_MsgTimer may be null before any message is posted; only an active timer counts as a
        // pending message.
        return core::myGlobal::g_MsgTimer() && core::myGlobal::g_MsgTimer()->isActive()
                   ? core::myGlobal::g_MsgTimer()->MsgText
                   : QString();
    }

    FakeServices fakes;
    ScopedFakeHost host;
};

TEST_F(Prefs, OpensFilledFromTheSettings)
{
    pref().SoundCheck = 0;
    pref().Anime = 1;
    pref().UserColor = QStringLiteral("010200255");
    pref().BoardColorR = 200;
    pref().BoardColorG = 0;
    pref().BoardColorB = 0;
    pref().TimeLimit = 900;
    pref().NokorijikanBar = 0;
    pref().OkerubashoColorJibun = 1;
    pref().KifuKiroku = 2;
    settings::PrefWindow *w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("環境設定"));
    EXPECT_EQ(w->size(), QSize(500, 400));
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(w->CheckBox1()->isChecked());
    EXPECT_FALSE(w->CheckBox2()->isChecked());
    EXPECT_EQ(w->EditField1()->text(), "Alice");
    EXPECT_TRUE(w->EditField1()->isEnabled());
    // Three 3-digit parts: 010, 200 and 255 give QColor(10,200,255).
    EXPECT_EQ(w->Rectangle1()->color(), QColor(10, 200, 255));
    EXPECT_EQ(w->Rectangle2()->color(), QColor(200, 0, 0));
    // Mode 0 with 900 stored: the stored value wins over the box's "600".
    EXPECT_TRUE(w->CheckBox3()->isChecked());
    EXPECT_TRUE(w->PopupMenu1()->isEnabled());
    EXPECT_EQ(w->PopupMenu1()->currentIndex(), 0);
    EXPECT_EQ(w->StaticText5()->text(), QStringLiteral("※最大1800秒（30分）"));
    EXPECT_EQ(w->EditField2()->text(), "900");
    EXPECT_FALSE(w->CheckBox6()->isChecked());
    EXPECT_TRUE(w->CheckBox4()->isChecked());
    EXPECT_FALSE(w->CheckBox5()->isChecked());
    // KifuKiroku 2 ticks both CheckBox7 and CheckBox8, matching the mapping checked in
    // SavingModeFollowsTheTwoBoxes.
    EXPECT_TRUE(w->CheckBox7()->isChecked());
    EXPECT_TRUE(w->CheckBox8()->isChecked());
}

TEST_F(Prefs, BothTextFieldsOpenTheWindowsEditMenu)
{
    settings::PrefWindow *w = open();
    // Both fields are allEditfield controls that share the single EditCMenu1.
    EXPECT_NE(qobject_cast<controls::allEditfield *>(w->EditField1()), nullptr);
    EXPECT_NE(qobject_cast<controls::allEditfield *>(w->EditField2()), nullptr);
    testing_support::expectContextualEditMenu(w->EditField1(), w->EditCMenu1());
    testing_support::expectContextualEditMenu(w->EditField2(), w->EditCMenu1());
}

TEST_F(Prefs, OpenStates)
{
    struct Case {
        bool loggedIn;
        int state;
        int mode;
    };
    // Logged in disables the name field, and state 2 disables the time controls. The minutes popup
    // also needs mode 0. The maximum label follows only the mode.
    const Case cases[] = {{false, 0, 0}, {true, 0, 0}, {false, 2, 0}, {true, 2, 1}, {false, 3, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.loggedIn << " " << c.state << " " << c.mode);
        host->loggedInFlag = c.loggedIn;
        host->state = c.state;
        pref().TimeLimitMode = c.mode;
        pref().TimeLimit = 300;
        settings::PrefWindow *w = open();
        EXPECT_EQ(w->EditField1()->isEnabled(), !c.loggedIn);
        const bool match = c.state == 2;
        EXPECT_EQ(w->CheckBox3()->isEnabled(), !match);
        EXPECT_EQ(w->EditField2()->isEnabled(), !match);
        EXPECT_EQ(w->PopupMenu1()->isEnabled(), !match && c.mode == 0);
        EXPECT_EQ(w->StaticText5()->text(),
                  c.mode == 0 ? QStringLiteral("※最大1800秒（30分）") : QStringLiteral("※最大600秒（10分）"));
        EXPECT_EQ(w->EditField2()->text(), "300");
        // Cancel clears existing() at once, but the deferred delete must run before the next
        // open().
        w->PushButton2()->click();
        EXPECT_EQ(settings::PrefWindow::existing(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Prefs, ColourTextsReadAtOpening)
{
    // Each three-digit part is read by its leading number and capped at 255, and missing parts
    // read as 0. For example, abc045xyz gives abc→0, 045→45, xyz→0.
    const std::pair<const char *, QColor> cases[] = {
        {"000000255", QColor(0, 0, 255)},
        {"255128001", QColor(255, 128, 1)},
        {"12", QColor(12, 0, 0)},
        {"abc045xyz", QColor(0, 45, 0)},
        {"", QColor(0, 0, 0)},
        {"999999999", QColor(255, 255, 255)},
    };
    for (const auto &[text, colour] : cases) {
        SCOPED_TRACE(text);
        pref().UserColor = QString::fromLatin1(text);
        settings::PrefWindow *w = open();
        EXPECT_EQ(w->Rectangle1()->color(), colour);
        w->PushButton2()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Prefs, TotalTimeBoxAndMinutesPopup)
{
    settings::PrefWindow *w = open();
    w->EditField2()->setText("77");
    // Clearing CheckBox3 switches to mode 1: 77 is replaced by 180, the popup is disabled and the
    // label shows the 600-second maximum.
    w->CheckBox3()->setChecked(false);
    EXPECT_EQ(w->EditField2()->text(), "180");
    EXPECT_FALSE(w->PopupMenu1()->isEnabled());
    EXPECT_EQ(w->StaticText5()->text(), QStringLiteral("※最大600秒（10分）"));
    // The popup writes nothing while the box is cleared.
    w->PopupMenu1()->setCurrentIndex(3);
    EXPECT_EQ(w->EditField2()->text(), "180");
    // Ticking it again switches back to mode 0: the field resets to 600 and the popup to item 0.
    w->CheckBox3()->setChecked(true);
    EXPECT_EQ(w->EditField2()->text(), "600");
    EXPECT_EQ(w->PopupMenu1()->currentIndex(), 0);
    EXPECT_TRUE(w->PopupMenu1()->isEnabled());
    // Index 1 gives 60, and indexes 10 to 14 give 600 to 1800 in 300-second steps.
    const std::pair<int, const char *> items[] = {{1, "60"},    {10, "600"},  {11, "900"},
                                                  {12, "1200"}, {13, "1500"}, {14, "1800"}};
    for (const auto &[index, text] : items) {
        w->PopupMenu1()->setCurrentIndex(index);
        EXPECT_EQ(w->EditField2()->text(), text);
    }
    EXPECT_EQ(w->PopupMenu1()->itemText(11), QStringLiteral("15分"));
    w->EditField2()->setText("42");
    // Item 0 writes nothing, so typed text survives.
    w->PopupMenu1()->setCurrentIndex(0);
    EXPECT_EQ(w->EditField2()->text(), "42");
}

TEST_F(Prefs, BoardColourPresetsAndPickers)
{
    settings::PrefWindow *w = open();
    const std::pair<int, QColor> presets[] = {
        {1, QColor(0, 124, 175)}, {2, QColor(0, 140, 0)}, {3, QColor(200, 0, 0)}, {4, QColor(100, 100, 100)}};
    for (const auto &[index, colour] : presets) {
        w->PopupMenu2()->setCurrentIndex(index);
        EXPECT_EQ(w->Rectangle2()->color(), colour);
    }
    // Index 0 keeps whatever colour was last shown.
    w->PopupMenu2()->setCurrentIndex(0);
    EXPECT_EQ(w->Rectangle2()->color(), QColor(100, 100, 100));

    fakes.colorPicker->answer = QColor(1, 2, 3);
    w->Rectangle1_MouseDown();
    EXPECT_EQ(w->Rectangle1()->color(), QColor(1, 2, 3));
    fakes.colorPicker->accept = false;
    // A cancelled pick leaves the colour as it was, and both picks count in asked.
    w->Rectangle2_MouseDown();
    EXPECT_EQ(w->Rectangle2()->color(), QColor(100, 100, 100));
    EXPECT_EQ(fakes.colorPicker->asked, 2);
    // Nothing is stored before the apply.
    EXPECT_EQ(pref().UserColor, "000000255");
    EXPECT_EQ(pref().BoardColorG, 140);
}

TEST(PrefsRules, ColourPartTexts)
{
    // Zero-padded to three digits; 1000 gives 000.
    const std::pair<int, const char *> cases[] = {{0, "000"}, {5, "005"}, {45, "045"}, {255, "255"}, {1000, "000"}};
    for (const auto &[part, text] : cases)
        EXPECT_EQ(settings::PrefWindow::MP_color(part), text) << part;
}

TEST(PrefsRules, TimeLimitClamps)
{
    struct Case {
        const char *text;
        int mode, stored;
    };
    // The same ranges as the file reader: mode 0 keeps 60..1800 or else gives 600, and mode 1
    // keeps 6..600 or else gives 180. Text is read by its leading number, so 90.5 gives 90 and 12s
    // gives 12, while empty text or letters fall out of range.
    const Case cases[] = {
        {"59", 0, 600},  {"60", 0, 60},   {"1800", 0, 1800}, {"1801", 0, 600}, {"", 0, 600},
        {"abc", 0, 600}, {"90.5", 0, 90}, {"5", 1, 180},     {"6", 1, 6},      {"600", 1, 600},
        {"601", 1, 180}, {"12s", 1, 12},  {"-30", 1, 180},
    };
    for (const Case &c : cases)
        EXPECT_EQ(settings::PrefWindow::clampedTimeLimit(QString::fromLatin1(c.text), c.mode), c.stored)
            << c.text << " mode " << c.mode;
}

TEST_F(Prefs, ApplyStoresEveryControl)
{
    settings::PrefWindow *w = open();
    w->CheckBox1()->setChecked(false);
    w->CheckBox2()->setChecked(false);
    w->EditField1()->setText(QStringLiteral("Bob"));
    w->Rectangle1()->setColor(QColor(5, 45, 255));
    w->Rectangle2()->setColor(QColor(1, 2, 3));
    w->CheckBox3()->setChecked(false);
    w->EditField2()->setText("30");
    w->CheckBox6()->setChecked(false);
    w->CheckBox4()->setChecked(true);
    w->CheckBox5()->setChecked(true);
    w->CheckBox7()->setChecked(true);
    w->PushButton1()->click();
    EXPECT_EQ(settings::PrefWindow::existing(), nullptr);
    EXPECT_EQ(pref().SoundCheck, 0);
    EXPECT_EQ(pref().Anime, 1);
    EXPECT_EQ(pref().UserName, "Bob");
    EXPECT_EQ(pref().KiokuUserName, "Bob");
    // Each part through MP_color: 5→005, 45→045, 255→255.
    EXPECT_EQ(pref().UserColor, "005045255");
    EXPECT_EQ(pref().BoardColorR, 1);
    EXPECT_EQ(pref().BoardColorG, 2);
    EXPECT_EQ(pref().BoardColorB, 3);
    // CheckBox3 off gives mode 1, and 30 lies inside 6..600.
    EXPECT_EQ(pref().TimeLimitMode, 1);
    EXPECT_EQ(pref().TimeLimit, 30);
    EXPECT_EQ(pref().NokorijikanBar, 0);
    EXPECT_EQ(pref().OkerubashoColorJibun, 1);
    EXPECT_EQ(pref().OkerubashoColorAite, 1);
    EXPECT_EQ(pref().KifuKiroku, 1);
    EXPECT_EQ(host->forgotten, 1);
    EXPECT_TRUE(pendingMessage().isEmpty());
    // Colour and time changed: both go to the lounge, colour first.
    ASSERT_EQ(host->sent.size(), 2u);
    EXPECT_EQ(host->sent[0].kind, "rename");
    // Rename text is the name, byte 0x02, then the nine-digit colour.
    EXPECT_EQ(host->sent[0].text, QStringLiteral("Bob\x02"
                                                 "005045255"));
    EXPECT_EQ(host->sent[1].kind, "property");
    EXPECT_EQ(host->sent[1].text, "1");
}

TEST_F(Prefs, SavingModeFollowsTheTwoBoxes)
{
    // CheckBox7 off gives 0 whatever CheckBox8 says; on gives 1, or 2 when CheckBox8 is ticked as
    // well.
    const std::tuple<bool, bool, int> cases[] = {
        {false, false, 0}, {false, true, 0}, {true, false, 1}, {true, true, 2}};
    for (const auto &[save, thor, mode] : cases) {
        settings::PrefWindow *w = open();
        w->CheckBox7()->setChecked(save);
        w->CheckBox8()->setChecked(thor);
        ASSERT_TRUE(w->MP_Setting());
        EXPECT_EQ(pref().KifuKiroku, mode);
        // A successful MP_Setting closes the sheet; the deferred delete runs so the next open()
        // builds a fresh sheet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Prefs, EmptyNameStoresNothing)
{
    settings::PrefWindow *w = open();
    w->CheckBox1()->setChecked(false);
    w->EditField1()->clear();
    // An empty name refuses the whole apply, switches included, with a message but no beep, and
    // the sheet stays open.
    EXPECT_FALSE(w->MP_Setting());
    EXPECT_EQ(pendingMessage(), QStringLiteral("名前を入力してください"));
    EXPECT_EQ(fakes.beeper->beeps, 0);
    EXPECT_EQ(pref().SoundCheck, 1);
    EXPECT_EQ(settings::PrefWindow::existing(), w);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(Prefs, TooLongNameStoresOnlyTheSwitches)
{
    settings::PrefWindow *w = open();
    w->CheckBox1()->setChecked(false);
    w->CheckBox2()->setChecked(false);
    w->CheckBox4()->setChecked(true);
    w->EditField1()->setText(QStringLiteral("abcdefghijklm"));
    // A 13-character name beeps and is refused, yet CheckBox1 and CheckBox2 are still stored.
    EXPECT_FALSE(w->MP_Setting());
    EXPECT_EQ(fakes.beeper->beeps, 1);
    EXPECT_EQ(pendingMessage(), QStringLiteral("名前は最大12文字までです"));
    EXPECT_EQ(pref().SoundCheck, 0);
    EXPECT_EQ(pref().Anime, 1);
    EXPECT_EQ(pref().UserName, "Alice");
    // CheckBox4 was ticked, yet OkerubashoColorJibun stays 0: that box is not stored on this
    // refusal.
    EXPECT_EQ(pref().OkerubashoColorJibun, 0);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(Prefs, TwelveJapaneseCharactersAreAccepted)
{
    settings::PrefWindow *w = open();
    const QString name = QStringLiteral("あいうえおかきくけこさし");
    // Twelve characters but 36 bytes must pass, since the limit counts characters.
    ASSERT_EQ(name.toUtf8().size(), 36);
    w->EditField1()->setText(name);
    EXPECT_TRUE(w->MP_Setting());
    EXPECT_EQ(pref().UserName, name);
}

TEST_F(Prefs, LoggedInNameRules)
{
    host->loggedInFlag = true;
    {
        settings::PrefWindow *w = open();
        w->EditField1()->setEnabled(true); // as if typed before the log-in
        w->EditField1()->setText(QStringLiteral("Carol"));
        w->CheckBox1()->setChecked(false);
        // A different name while logged in is refused with a beep, yet SoundCheck is still stored.
        EXPECT_FALSE(w->MP_Setting());
        EXPECT_EQ(fakes.beeper->beeps, 1);
        EXPECT_EQ(pendingMessage(), QStringLiteral("ログイン中は名前を変更できません"));
        EXPECT_EQ(pref().SoundCheck, 0);
        EXPECT_EQ(pref().UserName, "Alice");
        // A change of letter case alone is no change; a new colour goes out
        // with the unchanged name.
        w->EditField1()->setText(QStringLiteral("ALICE"));
        w->Rectangle1()->setColor(QColor(255, 0, 0));
        EXPECT_TRUE(w->MP_Setting());
    }
    // Stored as typed, and one rename goes out because the colour changed.
    EXPECT_EQ(pref().UserName, "ALICE");
    ASSERT_EQ(host->sent.size(), 1u);
    EXPECT_EQ(host->sent[0].kind, "rename");
    EXPECT_EQ(host->sent[0].text, QStringLiteral("ALICE\x02"
                                                 "255000000"));
}

TEST_F(Prefs, FirstRunSendsNothing)
{
    // An empty stored UserName means first run: changes are stored but nothing is sent to the
    // host.
    pref().UserName.clear();
    settings::PrefWindow *w = open();
    w->EditField1()->setText(QStringLiteral("New"));
    w->Rectangle1()->setColor(QColor(1, 1, 1));
    w->EditField2()->setText("120");
    EXPECT_TRUE(w->MP_Setting());
    EXPECT_TRUE(host->sent.empty());
    EXPECT_EQ(pref().TimeLimit, 120);
}

TEST_F(Prefs, ModeSwitchKeepingTheNumberIsNoTimeChange)
{
    settings::PrefWindow *w = open();
    // Switching to mode 1 with the same 600 stores the mode but sends nothing, because only a
    // changed number counts as a time change.
    w->CheckBox3()->setChecked(false);
    w->EditField2()->setText("600");
    EXPECT_TRUE(w->MP_Setting());
    EXPECT_EQ(pref().TimeLimitMode, 1);
    EXPECT_EQ(pref().TimeLimit, 600);
    EXPECT_TRUE(host->sent.empty());
}

TEST_F(Prefs, TimeChangeDuringAMatchIsToldButStored)
{
    settings::PrefWindow *w = open();
    // Changed after opening, so the time controls are still enabled when the edit is made.
    host->state = 2; // a match began while the sheet was open
    w->EditField2()->setText("300");
    // The apply beeps and posts the in-match message, yet stores 300, sends property and closes
    // the sheet.
    EXPECT_TRUE(w->MP_Setting());
    EXPECT_EQ(fakes.beeper->beeps, 1);
    EXPECT_EQ(pendingMessage(), QStringLiteral("対戦中は制限時間を変更できません"));
    EXPECT_EQ(pref().TimeLimit, 300);
    ASSERT_EQ(host->sent.size(), 1u);
    EXPECT_EQ(host->sent[0].kind, "property");
    EXPECT_EQ(host->sent[0].text, "1");
    EXPECT_EQ(settings::PrefWindow::existing(), nullptr);
}

TEST_F(Prefs, ComputerModeKeepsBothNames)
{
    pref().UserName = QStringLiteral("CPU Lv5");
    pref().KiokuUserName = QStringLiteral("Alice");
    host->cpu = true;
    settings::PrefWindow *w = open();
    // In computer mode the field shows UserName, and the apply leaves both names as they were
    // while storing switches.
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("CPU Lv5"));
    w->CheckBox1()->setChecked(false);
    EXPECT_TRUE(w->MP_Setting());
    EXPECT_EQ(pref().UserName, QStringLiteral("CPU Lv5"));
    EXPECT_EQ(pref().KiokuUserName, QStringLiteral("Alice"));
    EXPECT_EQ(pref().SoundCheck, 0);
}

TEST_F(Prefs, CancelStoresNothingAndTheNextOpeningIsFresh)
{
    settings::PrefWindow *w = open();
    w->CheckBox1()->setChecked(false);
    w->EditField1()->setText(QStringLiteral("Zed"));
    w->PushButton2()->click();
    EXPECT_EQ(settings::PrefWindow::existing(), nullptr);
    EXPECT_EQ(pref().SoundCheck, 1);
    EXPECT_EQ(pref().UserName, "Alice");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A new sheet shows the stored values, not the cancelled edits.
    settings::PrefWindow *again = open();
    EXPECT_EQ(again->EditField1()->text(), "Alice");
    EXPECT_TRUE(again->CheckBox1()->isChecked());
}

TEST_F(Prefs, RegistrationButton)
{
    pref().KiokuUserName = QStringLiteral("Remembered");
    {
        // During a match with an empty name: one beep, and only the apply's message.
        host->state = 2;
        settings::PrefWindow *w = open();
        w->EditField1()->clear();
        // The empty name makes the apply refuse, so no page change is asked and the sheet stays.
        w->PushButton3()->click();
        EXPECT_EQ(fakes.beeper->beeps, 1);
        EXPECT_EQ(pendingMessage(), QStringLiteral("名前を入力してください"));
        EXPECT_EQ(host->page, -1);
        EXPECT_TRUE(w->isVisible());
        w->PushButton2()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    {
        // Outside a match with a 13-character name: the page changes behind the sheet.
        host->state = 0;
        settings::PrefWindow *w = open();
        w->EditField1()->setText(QStringLiteral("abcdefghijklm"));
        w->PushButton3()->click();
        // Page 4 is asked with the stored KiokuUserName, not the typed name, although the apply
        // refuses the 13-character name and leaves the sheet open.
        EXPECT_EQ(host->page, 4);
        EXPECT_EQ(host->registrationName, QStringLiteral("Remembered"));
        EXPECT_EQ(pendingMessage(), QStringLiteral("名前は最大12文字までです"));
        EXPECT_TRUE(w->isVisible());
    }
}

TEST_F(Prefs, IdRecoveryButton)
{
    {
        // With toggleDown set, recovery is refused with a beep and no page change.
        host->toggleDown = true;
        settings::PrefWindow *w = open();
        w->PushButton4()->click();
        EXPECT_EQ(fakes.beeper->beeps, 1);
        EXPECT_EQ(host->page, -1);
        // The refusal is told; the apply went on and closed the sheet.
        EXPECT_EQ(pendingMessage(), QStringLiteral("ログイン中はID復帰できません"));
        EXPECT_EQ(settings::PrefWindow::existing(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    host->toggleDown = false;
    settings::PrefWindow *w = open();
    // The sheet may be deleted, so a QPointer is used; after page 5 is asked, the sheet must be
    // gone or hidden.
    QPointer<settings::PrefWindow> guard(w);
    w->PushButton4()->click();
    EXPECT_EQ(host->page, 5);
    EXPECT_EQ(settings::PrefWindow::existing(), nullptr);
    EXPECT_FALSE(guard && guard->isVisible());
}

} // namespace
