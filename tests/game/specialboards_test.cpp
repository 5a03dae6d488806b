// Which records of a special-board list may reach the board choice.

#include "game/boardshape.h"
#include "game/specialboards.h"

#include <gtest/gtest.h>

namespace {

// RS separates the records of a list, and FS separates a record's name from its shape, as record()
// and the list tests join them.
const QChar RS(5), FS(4);

QString shape() { return game::boardShape::builtInString(1); }
QString record(const QString &name, const QString &s) { return name + FS + s; }

// The name limit counts bytes, not characters. "ひろば" is 3 characters in 9 bytes and passes, while
// 6 such characters make 18 bytes and fail, just as 15 ASCII bytes do.
TEST(SpecialBoards, EachRecordIsCheckedAlone)
{
    struct Case {
        QString name;
        QString shape;
        bool taken;
    };
    const Case cases[] = {
        {QStringLiteral("ひろば"), shape(), true},
        {QStringLiteral("12345678901234"), shape(), true},   // 14 bytes
        {QStringLiteral("123456789012345"), shape(), false}, // 15 bytes
        {QStringLiteral("ひろいひろば"), shape(), false},    // 18 bytes
        {QString(), shape(), false},
        {QStringLiteral("a\tb"), shape(), false},
        {QStringLiteral("a\x7f"), shape(), false},
        {QStringLiteral("-"), shape(), false},                             // the list's separator row
        {game::boardShape::builtInName(1), shape(), false},                // a built-in name stays built-in
        {QStringLiteral("mine"), shape(), false},                          // a custom board's name
        {QStringLiteral("bad"), QStringLiteral("0,0,"), false},            // no cell to play on
        {QStringLiteral("far"), shape() + QStringLiteral("1100,"), false}, // a piece past cell 99
        {QStringLiteral("empty"), QString(), false},
    };
    // Only the custom dictionary is given, with "mine" in it, so a record under that name is
    // refused. The null special dictionary means no place limit comes into play here.
    const game::specialBoards::Dictionary custom{{QStringLiteral("mine"), shape()}};
    for (const Case &c : cases) {
        // Each case is handed over as a whole one-record list. A refused record yields an empty
        // string, not an empty record.
        const QString out = game::specialBoards::acceptedList(record(c.name, c.shape), nullptr, &custom);
        EXPECT_EQ(out, c.taken ? record(c.name, c.shape) : QString()) << c.name.toStdString();
    }
}

TEST(SpecialBoards, GoodRecordsPassAroundBadOnesAndAnExtraFieldIsCut)
{
    // "junk" has no FS, so it is dropped while the records around it pass. Record b loses its
    // third field, and the output ends without the trailing RS.
    const QString list = record(QStringLiteral("a"), shape()) + RS + QStringLiteral("junk") + RS +
                         record(QStringLiteral("b"), shape() + FS + QStringLiteral("more")) + RS;
    EXPECT_EQ(game::specialBoards::acceptedList(list, nullptr, nullptr),
              record(QStringLiteral("a"), shape()) + RS + record(QStringLiteral("b"), shape()));
}

TEST(SpecialBoards, TheNumberOfBoardsIsCapped)
{
    game::specialBoards::Dictionary special;
    // The known special boards fill all places but one.
    for (int i = 0; i < game::specialBoards::kMaxBoards - 1; ++i)
        special.insert(QStringLiteral("s%1").arg(i), shape());
    // new2 finds no place after new1 takes the last one. s5 is already known, and the second new1
    // repeats a name that now holds a place, so both are kept.
    const QString list = record(QStringLiteral("new1"), shape()) + RS + record(QStringLiteral("new2"), shape()) + RS +
                         record(QStringLiteral("s5"), shape()) + RS + record(QStringLiteral("new1"), shape());
    // One place left: new1 takes it; a replacement of a known name still passes.
    EXPECT_EQ(game::specialBoards::acceptedList(list, &special, nullptr),
              record(QStringLiteral("new1"), shape()) + RS + record(QStringLiteral("s5"), shape()) + RS +
                  record(QStringLiteral("new1"), shape()));
}

TEST(SpecialBoards, TheListIsTheFieldAfterTheFirstStx)
{
    // listOf returns the text between the first STX and the next STX or the end. Without any STX
    // the result is empty.
    const QChar stx(2);
    EXPECT_EQ(game::specialBoards::listOf(QStringLiteral("SPC") + stx + QStringLiteral("a") + FS + QStringLiteral("b")),
              QStringLiteral("a") + FS + QStringLiteral("b"));
    EXPECT_EQ(game::specialBoards::listOf(stx + QStringLiteral("list") + stx + QStringLiteral("more")),
              QStringLiteral("list"));
    EXPECT_EQ(game::specialBoards::listOf(QStringLiteral("SPC")), QString());
    EXPECT_EQ(game::specialBoards::listOf(QString()), QString());
}

} // namespace
