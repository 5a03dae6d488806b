/*
 * Exercises the shared program state in core::myGlobal: the preference object that exists only
 * between createPref and releasePref, the server list, the deferred message box, the padding
 * helper, the date and time text read from the fake clock, and opening a folder through the fake
 * desktop. MG_MsgPrint puts its box on a single-shot timer rather than showing it at once, so the
 * tests either wait for that timer or fire its action directly. TearDown releases everything, so
 * each test starts from empty state.
 */
#include "core/errors.h"
#include "core/global.h"
#include "support/fakes.h"
#include "support/wait.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace core::myGlobal;

namespace {
class GlobalTest : public ::testing::Test {
protected:
    testing_support::FakeServices fakes;
    void TearDown() override { releaseAll(); }
};
} // namespace

TEST_F(GlobalTest, PrefExistsOnlyOnceCreated)
{
    EXPECT_FALSE(hasPref());
    // Before createPref there is no object to return, so Pref throws rather than handing back a
    // default.
    EXPECT_THROW(Pref(), core::errors::NilObjectException);
    core::Preference &p = createPref();
    EXPECT_EQ(&p, &Pref());
    EXPECT_EQ(Pref().SoundCheck, 0);
    EXPECT_TRUE(Pref().AppID.isEmpty());
    releasePref();
    EXPECT_FALSE(hasPref());
}

TEST_F(GlobalTest, ServerListOnlyGrows)
{
    EXPECT_TRUE(g_ServerList().isEmpty());
    g_ServerList() << QStringLiteral("A:host:8200");
    EXPECT_EQ(g_ServerList().size(), 1);
}

TEST_F(GlobalTest, MsgPrintShowsNothingInsideTheCall)
{
    MG_MsgPrint(QStringLiteral("m"), QStringLiteral("e"));
    EXPECT_TRUE(fakes.presenter->shown.empty());
    ASSERT_NE(g_MsgTimer(), nullptr);
    EXPECT_TRUE(g_MsgTimer()->isActive());
    EXPECT_TRUE(g_MsgTimer()->isSingleShot());
    EXPECT_EQ(g_MsgTimer()->interval(), 500);
}

TEST_F(GlobalTest, ASecondCallReplacesThePendingBox)
{
    MG_MsgPrint(QStringLiteral("first"), QStringLiteral("one"));
    QPointer<MsgPrintClass> first = g_MsgTimer();
    MG_MsgPrint(QStringLiteral("second"), QStringLiteral("two"));
    // The second call swaps in a new timer object and stops the first. The first may already be
    // deleted, which is why it is held in a QPointer and checked before use.
    ASSERT_NE(g_MsgTimer(), first.data());
    if (first) {
        EXPECT_FALSE(first->isActive());
    }

    // The real timer shows one box with the second texts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fakes.presenter->shown.size() == 1; }, 10000));
    // The first box's timer is stopped (checked above): nothing more is on its way.
    ASSERT_TRUE(testing_support::drainEvents());
    if (first) {
        EXPECT_FALSE(first->isActive());
    }
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    const core::seams::Box &box = fakes.presenter->shown[0].box;
    EXPECT_EQ(box.message, "second");
    EXPECT_EQ(box.explanation, "two");
    EXPECT_EQ(box.icon, core::seams::BoxIcon::Caution);
    EXPECT_TRUE(box.buttons.isEmpty());
    EXPECT_FALSE(g_MsgTimer()->isActive()); // spent, kept until the next call
}

TEST_F(GlobalTest, ACallWhileABoxIsShownSchedulesItsOwn)
{
    // The presenter is called from the first timer's action; a call from
    // inside it must not pull the running timer away.
    struct Reentrant : core::seams::Presenter {
        int shown = 0;
        int show(QWidget *, const core::seams::Box &) override
        {
            if (++shown == 1)
                MG_MsgPrint(QStringLiteral("again"), QString());
            return 0;
        }
    };
    auto presenter = std::make_shared<Reentrant>();
    core::seams::services().presenter = presenter;
    MG_MsgPrint(QStringLiteral("m"), QString());
    // Firing the action directly shows the first box at once. The nested call made inside show is
    // only scheduled, so the count stays at 1 until that call's own timer fires.
    g_MsgTimer()->Event_Action();
    EXPECT_EQ(presenter->shown, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return presenter->shown == 2; }, 10000));
}

TEST_F(GlobalTest, ZeroSet)
{
    EXPECT_EQ(MG_zeroset(0), "00");
    EXPECT_EQ(MG_zeroset(7), "07");
    EXPECT_EQ(MG_zeroset(12), "12");
    // Text of two or more characters, such as "12", "-3" or "2026", comes back unchanged; an empty
    // string stays empty, and a lone "A" becomes "0A".
    EXPECT_EQ(MG_zeroset(-3), "-3");
    EXPECT_EQ(MG_zeroset(2026), "2026");
    EXPECT_EQ(MG_zeroset(QStringLiteral("A")), "0A");
    EXPECT_EQ(MG_zeroset(QString()), "");
    EXPECT_EQ(MG_zeroset(QStringLiteral("あ")), QStringLiteral("あ"));
}

TEST_F(GlobalTest, DateAndTimeFromOneClockReading)
{
    fakes.clock->current = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 3));
    EXPECT_EQ(MG_Time(), "09:05:03");
    // Argument 0 gives the date and time joined by a tab, 1 gives the date, 2 gives the time, and
    // anything else gives an empty string.
    EXPECT_EQ(MG_Date(0), "20260304\t09:05:03");
    EXPECT_EQ(MG_Date(1), "20260304");
    EXPECT_EQ(MG_Date(2), "09:05:03");
    EXPECT_EQ(MG_Date(3), "");
    EXPECT_EQ(MG_Date(-1), "");
    fakes.clock->current = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999));
    // Milliseconds are dropped, so 23:59:59.999 does not round into the next day.
    EXPECT_EQ(MG_Date(0), "20261231\t23:59:59");
}

TEST_F(GlobalTest, FolderOpenRevealsThroughTheDesktop)
{
    MG_FolderOpen(fakes.folders->docs);
    ASSERT_EQ(fakes.desktop->revealed.size(), 1u);
    EXPECT_EQ(fakes.desktop->revealed[0], QDir(fakes.folders->docs).absolutePath());
    EXPECT_TRUE(fakes.presenter->shown.empty());

    // With succeed off, the reveal is still recorded (the size below is 2), but no box follows.
    fakes.desktop->succeed = false; // a failed reveal is silent
    MG_FolderOpen(fakes.folders->docs);
    EXPECT_TRUE(fakes.presenter->shown.empty());

    MG_FolderOpen(QString());
    MG_FolderOpen(fakes.folders->docs + QStringLiteral("/missing"));
    // The empty path and the missing folder never reach the desktop; each one shows the not-found
    // box instead, with no buttons.
    EXPECT_EQ(fakes.desktop->revealed.size(), 2u);
    ASSERT_EQ(fakes.presenter->shown.size(), 2u);
    EXPECT_EQ(fakes.presenter->shown[0].box.message, QStringLiteral("フォルダが見つかりません"));
    EXPECT_TRUE(fakes.presenter->shown[0].box.buttons.isEmpty());
}
