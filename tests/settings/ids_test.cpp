/*
 * Tests settings::IDclass().MP_henkan against the clock and random generators held by
 * FakeServices. Each ID is one letter from A to J, picked from a queued real number, followed by
 * letters taken from the clock's date and time. queueReal pushes a one-value ScriptedRandom before
 * each call whose first letter a test wants to steer. Tests that compare only mid(1) queue
 * nothing, because they ignore the first letter.
 */
#include "settings/idclass.h"
#include "support/fakes.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using testing_support::FakeServices;
using testing_support::ScriptedRandom;

namespace {
// Queues a generator whose only real is r, so the next MP_henkan call draws its first letter from
// r.
void queueReal(FakeServices &f, double r)
{
    auto g = std::make_unique<ScriptedRandom>();
    g->reals.push_back(r);
    f.randoms.push_back(std::move(g));
}
} // namespace

TEST(PlayerIds, ShapeAndAlphabet)
{
    FakeServices fakes;
    // One letter A–J and then twelve capitals: thirteen characters in all.
    const QRegularExpression shape(QStringLiteral("^[A-J][A-Z]{12}$"));
    // Years 2000 to 2059 at both ends of a day, all of which must give the full twelve date
    // letters.
    const QDateTime starts[] = {
        QDateTime(QDate(2026, 12, 14), QTime(9, 5, 3)),
        QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)),
        QDateTime(QDate(2059, 12, 31), QTime(23, 59, 59)),
    };
    for (const QDateTime &t : starts) {
        fakes.clock->current = t;
        for (double r : {0.0, 0.35, 0.999999}) {
            queueReal(fakes, r);
            const QString id = settings::IDclass().MP_henkan();
            EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        }
    }
    // 0.0 must give the first letter, A, and 0.95 the last, J, so the random part covers the whole
    // A–J range.
    queueReal(fakes, 0.0);
    EXPECT_TRUE(settings::IDclass().MP_henkan().startsWith(QLatin1Char('A')));
    queueReal(fakes, 0.95);
    EXPECT_TRUE(settings::IDclass().MP_henkan().startsWith(QLatin1Char('J')));
}

TEST(PlayerIds, SameSecondDiffersOnlyInTheFirstLetter)
{
    FakeServices fakes;
    // Different reals (0.1 and 0.8) within the same clock second, so only the random letter may
    // differ.
    queueReal(fakes, 0.1);
    queueReal(fakes, 0.8);
    const QString a = settings::IDclass().MP_henkan();
    const QString b = settings::IDclass().MP_henkan();
    EXPECT_NE(a.at(0), b.at(0));
    EXPECT_EQ(a.mid(1), b.mid(1));

    // One second later the date letters change.
    fakes.clock->advanceMs(1000);
    // Same real as for a, so any difference past index 0 comes from the clock alone.
    queueReal(fakes, 0.1);
    EXPECT_NE(settings::IDclass().MP_henkan().mid(1), a.mid(1));
}

TEST(PlayerIds, EveryDatePartIsCoded)
{
    FakeServices fakes;
    // Each part on its own moves the twelve letters.
    const QDateTime base(QDate(2026, 6, 15), QTime(12, 30, 30));
    fakes.clock->current = base;
    const QString ref = settings::IDclass().MP_henkan().mid(1);
    // Year, second, day, month, minute and hour, each moved on its own by one unit.
    const QDateTime changed[] = {
        base.addYears(1), base.addSecs(1), base.addDays(1), base.addMonths(1), base.addSecs(60), base.addSecs(3600),
    };
    for (const QDateTime &t : changed) {
        fakes.clock->current = t;
        EXPECT_NE(settings::IDclass().MP_henkan().mid(1), ref) << t.toString().toStdString();
    }
}

TEST(PlayerIds, ALateCenturyYearHasNoCode)
{
    FakeServices fakes;
    // A 2075 date yields eleven characters, two fewer than years up to 2059, so callers can't
    // assume a fixed ID length.
    fakes.clock->current = QDateTime(QDate(2075, 5, 6), QTime(7, 8, 9));
    const QString id = settings::IDclass().MP_henkan();
    EXPECT_EQ(id.size(), 11);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-J][A-Z]{10}$")).match(id).hasMatch());
}
