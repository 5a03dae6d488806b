// The texts of lounge chat: message bytes both ways, the log line, the
// sender's colour, the first web address of a line, the re-level request
// and the lounge input's own commands.

#include "lounge/chat_commands.h"
#include "lounge/chat_text.h"
#include "lounge/news_line.h"

#include <gtest/gtest.h>

namespace {

// Character 2 separates message fields and character 13 separates news lines.
const QString STX(QChar(2));
const QString CR(QChar(13));

// "CTR" and the four values are joined by STX with nothing after the last field. The text keeps
// its markup exactly as given.
TEST(ChatText, LoungeChatMessageIsFiveFieldsWithoutATrailingSeparator)
{
    const QString m = lounge::loungeChatMessage(QStringLiteral("bob"), QStringLiteral("1\b7"),
                                                QStringLiteral("000000255"), QStringLiteral("hi <b>"));
    EXPECT_EQ(m.toUtf8(), QByteArray("CTR\x02"
                                     "bob\x02"
                                     "1\b7\x02"
                                     "000000255\x02"
                                     "hi <b>"));
}

TEST(ChatText, TypedTextLosesControlCharactersOnly)
{
    // Only control characters go (here 2, tab, CR and LF). Markup, entities and non-ASCII letters
    // are kept unchanged.
    EXPECT_EQ(lounge::typedText(QStringLiteral("a\x02"
                                               "b\tc\rd\ne <i>&amp;")),
              QStringLiteral("abcde <i>&amp;"));
    EXPECT_EQ(lounge::typedText(QStringLiteral("日本語 text")), QStringLiteral("日本語 text"));
}

// Fields are read by position after splitting on STX: the second is the name, the fourth the
// colour and the fifth the text. The third is skipped.
TEST(ChatText, ReceivedLoungeChatReadsFieldsTwoFourAndFive)
{
    const lounge::LoungeChat full = lounge::readLoungeChat(QStringLiteral("CTR\x02"
                                                                          "ann\x02"
                                                                          "1\b2\x02"
                                                                          "255000000\x02"
                                                                          "hello"));
    EXPECT_EQ(full.name, QStringLiteral("ann"));
    EXPECT_EQ(full.colour, QStringLiteral("255000000"));
    EXPECT_EQ(full.text, QStringLiteral("hello"));
    // A sixth field (an STX inside the text) cuts the text there.
    EXPECT_EQ(lounge::readLoungeChat(QStringLiteral("CTR\x02"
                                                    "a\x02"
                                                    "i\x02"
                                                    "c\x02"
                                                    "x\x02"
                                                    "y"))
                  .text,
              QStringLiteral("x"));
    // Too few fields leave colour and text empty instead of failing.
    const lounge::LoungeChat shortMsg = lounge::readLoungeChat(QStringLiteral("CTR\x02"
                                                                              "ann"));
    EXPECT_EQ(shortMsg.name, QStringLiteral("ann"));
    EXPECT_TRUE(shortMsg.colour.isEmpty());
    EXPECT_TRUE(shortMsg.text.isEmpty());
}

TEST(ChatText, NewsMessageGivesItsNonEmptyLines)
{
    // The "CTI" tag is stripped and the rest is split on CR. Empty pieces are dropped, so "a", CR,
    // CR, "b" gives two lines and a trailing CR adds none.
    EXPECT_EQ(lounge::newsLines(QStringLiteral("CTIa") + CR + CR + QStringLiteral("b")),
              QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(lounge::newsLines(QStringLiteral("CTI")).isEmpty());
    EXPECT_EQ(lounge::newsLines(QStringLiteral("CTIお知らせ") + CR), QStringList({QStringLiteral("お知らせ")}));
}

// A member may send a news message as long as the lounge lets through, all
// short lines: it reads in one pass, and the queue keeps the newest lines.
TEST(ChatText, ANewsMessageAtTheSizeCapReadsInOnePass)
{
    QString text = QStringLiteral("CTI");
    const int lines = 400000; // 1 MiB of "a" CR "b" CR ...
    for (int i = 0; i < lines; ++i)
        text += QChar(u'a' + i % 26) + CR;
    const QStringList read = lounge::newsLines(text);
    ASSERT_EQ(read.size(), lines);
    EXPECT_EQ(read.last(), QString(QChar(u'a' + (lines - 1) % 26)));
    QStringList queue{QStringLiteral("on show")};
    // The queue already holds one line. After the append it is exactly kNewsQueueLimit long, still
    // starts with that line and ends with the newest read line.
    lounge::appendNews(queue, read);
    ASSERT_EQ(queue.size(), lounge::kNewsQueueLimit);
    EXPECT_EQ(queue.first(), QStringLiteral("on show"));
    EXPECT_EQ(queue.last(), read.last());
}

TEST(ChatText, ChatLogLineAndColourText)
{
    // The time is in brackets, followed by the name, a colon and two blanks before the text.
    EXPECT_EQ(lounge::chatLogLine(QStringLiteral("12:34:56"), QStringLiteral("ann"), QStringLiteral("hi")),
              QStringLiteral("[12:34:56] ann :  hi"));
    struct Case {
        const char *text;
        QColor colour;
    };
    // The text is read as three three-character parts for red, green and blue. For "12x034", the
    // parts "12x", "034" and "" read 12, 34 and 0.
    const Case cases[] = {
        {"255128000", QColor(255, 128, 0)}, {"", QColor(0, 0, 0)}, // an empty colour text is black
        {"255", QColor(255, 0, 0)},                                // missing parts read 0
        {"999abc050", QColor(255, 0, 50)},                         // above 255 is 255, unreadable 0
        {"12x034", QColor(12, 34, 0)},                             // a part reads its leading digits
    };
    for (const Case &c : cases)
        EXPECT_EQ(lounge::colourFromText(QString::fromUtf8(c.text)), c.colour) << c.text;
}

TEST(ChatText, FirstWebAddressOfALine)
{
    struct Case {
        QString line;
        std::optional<lounge::UrlSpan> url;
    };
    const Case cases[] = {
        {QStringLiteral("see http://abc def"), lounge::UrlSpan{4, 10}},
        {QStringLiteral("see HTTP://abc def"), lounge::UrlSpan{4, 10}},       // letter case ignored
        {QStringLiteral("at end http://x.jp/a?b=1"), lounge::UrlSpan{7, 17}}, // runs to the line's end
        {QStringLiteral("bare http://"), std::nullopt},                       // nothing after the scheme
        {QStringLiteral("http:// x"), lounge::UrlSpan{0, 7}},                 // the scheme alone, then a blank
        {QStringLiteral("http://a http://bb"), lounge::UrlSpan{0, 8}},        // only the first
        {QStringLiteral("http://abc日本"), lounge::UrlSpan{0, 10}},
        {QStringLiteral("\"http://abc\" x"), lounge::UrlSpan{1, 10}},
        {QStringLiteral("[http://abc]"), lounge::UrlSpan{1, 10}},
        {QStringLiteral("https://abc.jp only"), std::nullopt}, // the s scheme is not looked for
        {QStringLiteral("no address"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lounge::findUrl(c.line), c.url) << c.line.toStdString();
}

TEST(ChatText, CharactersThatEndAnAddress)
{
    // The empty string, blanks, control characters, DEL, the listed punctuation and any non-ASCII
    // letter end an address. Path and query punctuation such as / : ? = & % # do not.
    for (const char *c : {"", " ", "\t", "\x7f", "\"", "<", ">", "[", "\\", "]", "^", "`", "{", "|", "}"})
        EXPECT_TRUE(lounge::endsUrl(QString::fromLatin1(c))) << c;
    EXPECT_TRUE(lounge::endsUrl(QStringLiteral("あ")));
    for (const char *c : {"a", "Z", "0", "/", ":", "?", "=", "&", "%", "~", "#", "!", "'", ")", "-", "_", "."})
        EXPECT_FALSE(lounge::endsUrl(QString::fromLatin1(c))) << c;
}

TEST(ChatText, ReLevelRequestIsComLvFollowedByOneToTen)
{
    // "COM Lv." must start the text, in any letter case, followed by 1 to 10. A leading zero is
    // read ("07" gives 7) and text after the number is allowed. Out of range values, a missing
    // number or dot, and a later start are all rejected.
    EXPECT_EQ(lounge::comLevelRequest(QStringLiteral("COM Lv.7")), 7);
    EXPECT_EQ(lounge::comLevelRequest(QStringLiteral("com lv.10 please")), 10);
    EXPECT_EQ(lounge::comLevelRequest(QStringLiteral("COM Lv.07")), 7);
    for (const char *t : {"COM Lv.12", "COM Lv.0", "COM Lv.", "COM Lv.x", "COM LV 7", "say COM Lv.7"})
        EXPECT_FALSE(lounge::comLevelRequest(QString::fromLatin1(t))) << t;
}

TEST(ChatText, LoungeInputCommandsByTheirFirstCharacters)
{
    using lounge::LoungeInputCommand;
    // A command is recognised by its leading characters in any letter case, and only at the start
    // of the text. "/auto" is too short to match any command.
    EXPECT_EQ(lounge::loungeInputCommand(QStringLiteral("/autocpu5r")), LoungeInputCommand::AutoCpu);
    EXPECT_EQ(lounge::loungeInputCommand(QStringLiteral("/AutoCPU")), LoungeInputCommand::AutoCpu);
    EXPECT_EQ(lounge::loungeInputCommand(QStringLiteral("/stopautocpu now")), LoungeInputCommand::StopAutoCpu);
    EXPECT_EQ(lounge::loungeInputCommand(QStringLiteral("/addserver x")), LoungeInputCommand::AddServer);
    EXPECT_EQ(lounge::loungeInputCommand(QStringLiteral("/auto")), LoungeInputCommand::None);
    EXPECT_EQ(lounge::loungeInputCommand(QStringLiteral("hello /autocpu")), LoungeInputCommand::None);
}

TEST(ChatText, AddedServerHostIsTrimmedAndCannotCorruptTheList)
{
    // Blanks around the host are trimmed. An empty host, a colon or a control character is
    // refused, since the entry joins a label, the host and port 8200 with colons.
    EXPECT_EQ(lounge::addServerHost(QStringLiteral("/addserver   example.org  ")), QStringLiteral("example.org"));
    EXPECT_EQ(lounge::addServerHost(QStringLiteral("/ADDSERVER 10.0.0.5")), QStringLiteral("10.0.0.5"));
    for (const QString &t :
         {QStringLiteral("/addserver"), QStringLiteral("/addserver    "), QStringLiteral("/addserver a:99"),
          QStringLiteral("/addserver a\x01"
                         "b")})
        EXPECT_FALSE(lounge::addServerHost(t)) << t.toStdString();
    EXPECT_EQ(lounge::addedServerEntry(QStringLiteral("h.example")), QStringLiteral("カスタム:h.example:8200"));
}

} // namespace
