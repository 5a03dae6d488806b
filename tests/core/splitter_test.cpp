/*
 * Checks MG_nthField and MG_countFields, which cut a text at each occurrence of a separator and
 * number the pieces from 1. The case table fixes the edge rules: a number below 1 yields the whole
 * text, a number past the last piece yields empty, matches do not overlap, and an empty separator
 * is never found. The last test requires a QString to be cut where its UTF-8 bytes would be.
 */
#include "core/splitter.h"

#include <gtest/gtest.h>

using core::myNTFCF::MG_countFields;
using core::myNTFCF::MG_nthField;

namespace {

struct Case {
    QByteArray text;
    QByteArray sep;
    int n;
    QByteArray field;
};

} // namespace

TEST(Splitter, FieldsByNumber)
{
    // Four separators give five fields, the fifth empty after the trailing comma.
    const QByteArray pieces = "144,245,254,155,";
    const Case cases[] = {
        {pieces, ",", 1, "144"},
        {pieces, ",", 4, "155"},
        {pieces, ",", 5, ""}, // after the trailing separator
        {pieces, ",", 6, ""},
        {pieces, ",", 1000, ""},
        {pieces, ",", 0, pieces}, // below 1: the whole text
        {pieces, ",", -7, pieces},
        {"a,,c", ",", 2, ""}, // two separators enclose an empty field
        {"a,,c", ",", 3, "c"},
        {"", ",", 1, ""},
        {"", ",", 2, ""},
        {"abc", ",", 1, "abc"},
        {"abc", ",", 2, ""},
        {",abc", ",", 1, ""},
        {",abc", ",", 2, "abc"},
        {"a\n\n\nb", "\n\n", 1, "a"}, // no overlap: the search resumes behind the match
        {"a\n\n\nb", "\n\n", 2, "\nb"},
        {"ab", "abc", 1, "ab"}, // separator longer than the text
        {"ab", "abc", 2, ""},
        {"ab", "", 1, "ab"}, // an empty separator is never found
        {"ab", "", 2, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MG_nthField(c.text, c.sep, c.n), c.field)
            << c.text.toStdString() << " / " << c.sep.toStdString() << " / " << c.n;
}

// An empty or unfound separator still counts one field, so "" gives 1 and ",," gives 3.
TEST(Splitter, CountIsSeparatorsPlusOne)
{
    EXPECT_EQ(MG_countFields(QByteArray("144,245,254,155,"), ","), 5);
    EXPECT_EQ(MG_countFields(QByteArray(""), ","), 1);
    EXPECT_EQ(MG_countFields(QByteArray("abc"), ","), 1);
    EXPECT_EQ(MG_countFields(QByteArray("a\n\n\nb"), "\n\n"), 2);
    EXPECT_EQ(MG_countFields(QByteArray("ab"), "abc"), 1);
    EXPECT_EQ(MG_countFields(QByteArray("a,b"), ""), 1);
    EXPECT_EQ(MG_countFields(QByteArray(",,"), ","), 3);
}

TEST(Splitter, StringsAreCutAtTheSameBytesAsTheirUtf8)
{
    const QString text = QStringLiteral("対局\x02名前\x02ユーザー");
    const QString stx(QChar(2));
    EXPECT_EQ(MG_countFields(text, stx), 3);
    EXPECT_EQ(MG_nthField(text, stx, 2), QStringLiteral("名前"));
    EXPECT_EQ(MG_nthField(text, QChar(2), 3), QStringLiteral("ユーザー"));
    // A single char separator on the UTF-8 bytes gives the same field as the QString call.
    EXPECT_EQ(MG_nthField(text.toUtf8(), '\x02', 3), QStringLiteral("ユーザー").toUtf8());
    // A multi-byte separator given as a QString works on the bytes too.
    EXPECT_EQ(MG_nthField(QStringLiteral("一・二・三"), QStringLiteral("・"), 3), QStringLiteral("三"));
    EXPECT_EQ(MG_countFields(QStringLiteral("一・二・三"), QStringLiteral("・")), 3);
    EXPECT_EQ(MG_nthField("x:y", ":", 2), QStringLiteral("y"));
    // A number below 1 returns the whole QString too.
    EXPECT_EQ(MG_nthField(text, stx, 0), text);
}
