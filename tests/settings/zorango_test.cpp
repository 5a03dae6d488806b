/*
 * Checks the settings scrambler only through its public calls, each test under a FakeServices
 * fixture so the scramble key and alphabet come from the installed site settings. Plaintexts come
 * from printable(), which makes repeatable printable-ASCII strings of any length. The tests fix
 * the edges of the round trip (2 to 101 characters work, 102 does not), that output is repeatable,
 * paired and inside the alphabet, that the key number stays within 0..100, that damaged text
 * decodes without crashing, and that the digit-level MP_Encode refuses input too long for it.
 */
#include "settings/zorango.h"
#include "support/fakes.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
QString printable(int length, int seed)
{
    QString s;
    // (i * 7 + seed * 13) % 95 lies in 0..94, so each character is in 32..126, space to tilde;
    // e.g. i = 2, seed = 1 gives 32 + 27 = 59, ';'.
    for (int i = 0; i < length; ++i)
        s += QChar(32 + (i * 7 + seed * 13) % 95);
    return s;
}
} // namespace

TEST(Scramble, RoundTripsTwoToOneHundredOneCharacters)
{
    testing_support::FakeServices fakes;
    const QString key = core::seams::site().scrambleKey;
    // 101 is the longest length that still round-trips, as the next test shows for 102.
    for (int len = 2; len <= 101; ++len) {
        for (int seed : {0, 1, 5}) {
            const QString plain = printable(len, seed);
            const QString s = settings::zorango::MG_angoEncode(plain, key);
            // ASSERT stops at the first mismatch, and << len names the length that failed.
            ASSERT_EQ(settings::zorango::MG_angoDecode(s, key), plain) << len;
        }
    }
    // The extremes of printable ASCII.
    EXPECT_EQ(settings::zorango::MG_angoDecode(settings::zorango::MG_angoEncode(QStringLiteral(" ~~ "), key), key),
              " ~~ ");
}

TEST(Scramble, OneHundredTwoCharactersComeBackEmpty)
{
    testing_support::FakeServices fakes;
    const QString key = core::seams::site().scrambleKey;
    const QString plain = printable(102, 3);
    const QString s = settings::zorango::MG_angoEncode(plain, key);
    // Encoding a 102-character text still gives output; the limit only shows when decoding yields
    // empty, which roundTrips reports as false.
    EXPECT_FALSE(s.isEmpty());
    EXPECT_EQ(settings::zorango::MG_angoDecode(s, key), "");
    EXPECT_FALSE(settings::zorango::roundTrips(plain, key));
    EXPECT_TRUE(settings::zorango::roundTrips(printable(101, 3), key));
}

TEST(Scramble, DeterministicAndInAlphabet)
{
    testing_support::FakeServices fakes;
    const QString key = core::seams::site().scrambleKey;
    const QString id = QStringLiteral("RCJKCBHFVRBURA");
    const QString a = settings::zorango::MG_angoEncode(id, key);
    EXPECT_EQ(a, settings::zorango::MG_angoEncode(id, key));
    // Output is made of letter pairs, so its size is always even.
    EXPECT_EQ(a.size() % 2, 0);
    // A 14-character ID frames to 70..84 digits, two letters each.
    EXPECT_GE(a.size(), 140);
    EXPECT_LE(a.size(), 168);
    // Every letter must come from the site's scramble alphabet.
    for (QChar c : a)
        EXPECT_TRUE(core::seams::site().scrambleAlphabet.contains(c));
    // Another key gives another text.
    EXPECT_NE(settings::zorango::MG_angoEncode(id, QStringLiteral("abcdefg")), a);
    EXPECT_EQ(settings::zorango::MG_angoDecode(settings::zorango::MG_angoEncode(id, QStringLiteral("abcdefg")),
                                               QStringLiteral("abcdefg")),
              id);
}

TEST(Scramble, KeyNumberStaysInRange)
{
    testing_support::FakeServices fakes;
    for (const QString &key : {QStringLiteral("aaaaaaa"), QStringLiteral("zzzzzzz"), QStringLiteral("kelvarq"),
                               QStringLiteral("ZZ!!~~\u3042"), QString()}) {
        const int k = settings::zorango::initialize(key);
        EXPECT_GE(k, 0);
        EXPECT_LE(k, 100);
    }
}

TEST(Scramble, DamagedTextStillGivesSomeText)
{
    testing_support::FakeServices fakes;
    const QString key = core::seams::site().scrambleKey;
    // Decoding empty text gives empty text.
    EXPECT_EQ(settings::zorango::MG_angoDecode(QString(), key), "");
    const QString good = settings::zorango::MG_angoEncode(QStringLiteral("RABCDEFGHIJKLM"), key);
    // Odd length, letters outside the alphabet, cut short, large values.
    for (const QString &bad : {good.left(good.size() - 1), good.left(7), QStringLiteral("!!!!????"),
                               QString(good).replace(0, 2, QStringLiteral("99")), QString(400, QLatin1Char('9'))}) {
        (void)settings::zorango::MG_angoDecode(bad, key);
    }
    // Decoding damaged text must return without crashing; what it returns is not checked.
    SUCCEED();
}

TEST(Scramble, EncoderRefusesWhatItsAlphabetCannotHold)
{
    testing_support::FakeServices fakes;
    // Past about 3800 digits a value no longer fits two letters.
    const QByteArray digits(5000, '7');
    // An empty result is how the encoder refuses input it cannot hold.
    EXPECT_EQ(settings::zorango::MP_Encode(digits, core::seams::site().scrambleKey), "");
    EXPECT_EQ(settings::zorango::MP_Decode(settings::zorango::MP_Encode("0123", QStringLiteral("kelvarq")),
                                           QStringLiteral("kelvarq")),
              QByteArray("0123"));
}
