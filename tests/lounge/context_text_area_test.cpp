// The chat log area: lines of two coloured spans, the first web address
// coloured on its own, plain text only, and the area's contextual menu.

#include "lounge/context_text_area.h"

#include "support/fakes.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

// kGrey is the colour of every line's time stamp; kBlack is what text with an empty colour string
// gets, and the colour of a line's first web address.
const QColor kGrey(120, 120, 120);
const QColor kBlack(0, 0, 0);

class ChatLogArea : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Most cases exercise the log as read-only; the editable menu case and the byte-length
        // case turn this off themselves.
        area.setReadOnly(true);
        // Fixing the clock makes every stamp read "[12:34:56] ", so whole lines can be compared as
        // plain strings.
        fakes.clock->current = QDateTime(QDate(2026, 12, 14), QTime(12, 34, 56));
    }
    // The colour of the character at offset i of the whole text.
    QColor colourAt(int i) const
    {
        // QTextCursor::charFormat reports the format of the character just before the cursor, so
        // the cursor is set to i + 1 to read character i.
        QTextCursor c(area.document());
        c.setPosition(i + 1);
        return c.charFormat().foreground().color();
    }
    // The offsets of text in [from, to) whose colour is not c.
    QList<int> offsetsNotIn(int from, int to, const QColor &c) const
    {
        // An empty result means the whole range [from, to) has colour c; any offsets returned name
        // the characters that broke the rule.
        QList<int> out;
        for (int i = from; i < to; ++i)
            if (colourAt(i) != c)
                out << i;
        return out;
    }

    // Members are built in declaration order, so the fake services exist before the area is built
    // and outlive it.
    testing_support::FakeServices fakes;
    lounge::ContextTextArea area;
};

TEST_F(ChatLogArea, ChatLineIsAGreyStampThenTheRestInTheSendersColour)
{
    // The colour text "200010030" is read as three-digit groups 200, 010 and 030, as the expected
    // QColor(200, 10, 30) shows.
    area.appendChatLine(QStringLiteral("ann"), QStringLiteral("200010030"), QStringLiteral("hello"));
    // The stamp "[12:34:56] " is 11 characters including its blank; then come the name, " :", two
    // blanks and the message.
    const QString line = QStringLiteral("[12:34:56] ann :  hello");
    ASSERT_EQ(area.toPlainText(), line);
    // Offsets 0 to 10 are the stamp and trailing blank, all grey.
    EXPECT_TRUE(offsetsNotIn(0, 11, kGrey).isEmpty());
    // From offset 11 the name, colon and message are one span in the sender's colour.
    EXPECT_TRUE(offsetsNotIn(11, static_cast<int>(line.size()), QColor(200, 10, 30)).isEmpty());
    // The caret stands at the end with nothing selected.
    EXPECT_FALSE(area.textCursor().hasSelection());
    EXPECT_EQ(area.textCursor().position(), line.size());
}

TEST_F(ChatLogArea, EveryLineButTheFirstFollowsOneLineBreak)
{
    // An empty colour text gives black, as the second line's check below shows.
    area.appendChatLine(QStringLiteral("a"), QString(), QStringLiteral("one"));
    area.appendChatLine(QStringLiteral("b"), QString(), QStringLiteral("two"));
    area.appendChatLine(QStringLiteral("c"), QString(), QStringLiteral("three"));
    // One "\n" between lines, none before the first line or after the last.
    EXPECT_EQ(area.toPlainText(), QStringLiteral("[12:34:56] a :  one\n[12:34:56] b :  two\n[12:34:56] c :  three"));
    EXPECT_EQ(area.document()->blockCount(), 3);
    // The second line's stamp is grey again, its text black (empty colour text).
    const int second = area.document()->findBlockByNumber(1).position();
    EXPECT_TRUE(offsetsNotIn(second, second + 11, kGrey).isEmpty());
    EXPECT_EQ(colourAt(second + 11), kBlack);
}

TEST_F(ChatLogArea, PeerTextIsShownAsTypedNeverAsMarkup)
{
    const QString text = QStringLiteral("<b>bold</b> &amp; <a href='x'>link</a> <img src=x>");
    // The trailing control characters \x01, \x1f and tab do not appear in the expected plain text,
    // while the markup-like name and message survive character for character.
    area.appendChatLine(QStringLiteral("<i>eve</i>"), QStringLiteral("000000000"), text + QStringLiteral("\x01\x1f\t"));
    EXPECT_EQ(area.toPlainText(), QStringLiteral("[12:34:56] <i>eve</i> :  ") + text);
    EXPECT_FALSE(area.document()->toHtml().contains(QStringLiteral("<b>bold")));
}

TEST_F(ChatLogArea, FirstAddressOfALineIsBlackAndNothingElseChanges)
{
    // Orange sender; the address "http://abc" is black, the blank after it orange.
    area.appendChatLine(QStringLiteral("ann"), QStringLiteral("255128000"),
                        QStringLiteral("go http://abc now http://second"));
    const QString all = area.toPlainText();
    const int url = static_cast<int>(all.indexOf(QStringLiteral("http://abc")));
    const QColor orange(255, 128, 0);
    EXPECT_TRUE(offsetsNotIn(url, url + 10, kBlack).isEmpty());
    // From offset 11 up to the address, the name, colon and "go " keep the sender's orange.
    EXPECT_TRUE(offsetsNotIn(11, url, orange).isEmpty());
    EXPECT_TRUE(offsetsNotIn(url + 10, static_cast<int>(all.size()), orange).isEmpty());
}

TEST_F(ChatLogArea, AddressIsFoundInTheAppendedLineNotEarlierText)
{
    area.appendChatLine(QStringLiteral("a"), QStringLiteral("000255000"), QStringLiteral("first"));
    area.appendChatLine(QStringLiteral("b"), QStringLiteral("000255000"), QStringLiteral("HTTP://x.jp"));
    const QString all = area.toPlainText();
    const int url = static_cast<int>(all.indexOf(QStringLiteral("HTTP://x.jp")));
    EXPECT_TRUE(offsetsNotIn(url, url + 11, kBlack).isEmpty());
    // The blank just before the address keeps the sender's green.
    EXPECT_EQ(colourAt(url - 1), QColor(0, 255, 0));
    // Offsets 11 to 20 cover "a :  first", the 10 characters after the first line's stamp.
    EXPECT_TRUE(offsetsNotIn(11, 21, QColor(0, 255, 0)).isEmpty()); // the first line keeps its colour
}

TEST_F(ChatLogArea, SpansCountPositionsFromOne)
{
    // Span 1 covers positions start1..start1+len1; position 0 adds nothing.
    area.MP_iroSet(QStringLiteral("abcdefgh"), 2, 2, 1, 2, 3, 6, 0, 4, 5, 6);
    EXPECT_EQ(area.toPlainText(), QStringLiteral("bcdfgh"));
    // Offsets 0 to 2 ("bcd") carry span 1's colour and offset 3 onwards span 2's.
    EXPECT_EQ(colourAt(0), QColor(1, 2, 3));
    EXPECT_EQ(colourAt(2), QColor(1, 2, 3));
    EXPECT_EQ(colourAt(3), QColor(4, 5, 6));
    area.clear();
    // Overlapping spans repeat the shared characters.
    area.MP_iroSet(QStringLiteral("abc"), 0, 2, 0, 0, 0, 2, 0, 0, 0, 0);
    // Span 1 from 0 with length 2 gives "ab" and span 2 from 2 gives "bc", so "b" appears twice.
    EXPECT_EQ(area.toPlainText(), QStringLiteral("abbc"));
}

TEST_F(ChatLogArea, ContextualMenuOfAReadOnlyLog)
{
    // An empty area offers no rows at all.
    EXPECT_TRUE(area.contextualMenuRows().isEmpty());
    area.appendPlain(QStringLiteral("some text here"));
    area.moveCursor(QTextCursor::End);
    // Read-only with no selection: only Select All is offered.
    EXPECT_EQ(area.contextualMenuRows(), QStringList({QStringLiteral("Select All")}));
    QTextCursor c = area.textCursor();
    c.setPosition(5);
    c.setPosition(9, QTextCursor::KeepAnchor);
    area.setTextCursor(c);
    // "-" is a separator row between Copy and Select All.
    EXPECT_EQ(area.contextualMenuRows(),
              QStringList({QStringLiteral("Copy"), QStringLiteral("-"), QStringLiteral("Select All")}));

    QApplication::clipboard()->setText(QStringLiteral("before"));
    EXPECT_TRUE(area.Event_ContextualMenuAction(QStringLiteral("Copy")));
    // Positions 5 to 9 of "some text here" select "text", which replaces the clipboard's "before".
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("text"));
    // Copy without a selection takes the whole text.
    area.moveCursor(QTextCursor::End);
    area.Event_ContextualMenuAction(QStringLiteral("Copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("some text here"));

    EXPECT_TRUE(area.Event_ContextualMenuAction(QStringLiteral("Select All")));
    EXPECT_EQ(area.textCursor().selectedText(), QStringLiteral("some text here"));
    // Delete and Cut leave a read-only log as it is.
    area.Event_ContextualMenuAction(QStringLiteral("Delete"));
    EXPECT_EQ(area.toPlainText(), QStringLiteral("some text here"));
    // Action names must match exactly; an unknown name, here with a trailing blank, returns false.
    EXPECT_FALSE(area.Event_ContextualMenuAction(QStringLiteral("Copy ")));

    QMenu menu;
    // The whole text is still selected from Select All above, so the menu is filled with the same
    // three rows, separator in the middle.
    EXPECT_FALSE(area.Event_ConstructContextualMenu(&menu, 0, 0));
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_TRUE(menu.actions().at(1)->isSeparator());
}

TEST_F(ChatLogArea, ContextualMenuOfAnEditableArea)
{
    area.setReadOnly(false);
    area.setPlainText(QStringLiteral("abc"));
    QTextCursor c = area.textCursor();
    c.setPosition(1);
    c.setPosition(2, QTextCursor::KeepAnchor);
    area.setTextCursor(c);
    // With text on the clipboard and a selection in an editable area, all six rows are offered.
    QApplication::clipboard()->setText(QStringLiteral("XY"));
    EXPECT_EQ(area.contextualMenuRows(),
              QStringList({QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"),
                           QStringLiteral("Delete"), QStringLiteral("-"), QStringLiteral("Select All")}));
    area.Event_ContextualMenuAction(QStringLiteral("Cut"));
    // Cut removes the selected "b" and puts it on the clipboard.
    EXPECT_EQ(area.toPlainText(), QStringLiteral("ac"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("b"));
    area.Event_ContextualMenuAction(QStringLiteral("Paste"));
    // Paste inserts "b" at the caret, which Cut left at position 1, restoring "abc".
    EXPECT_EQ(area.toPlainText(), QStringLiteral("abc"));
}

TEST_F(ChatLogArea, ByteLengthFollowsEveryChangeOfTheText)
{
    // The kept count must equal a fresh count of the plain text after every
    // kind of change: own appends (with the characters the plain text
    // rewrites), and changes made around them.
    const QString tricky = QStringLiteral("a\u00A0b\u2028c\u2029d\U0001F600e\uFDD0日本");
    const std::function<void()> steps[] = {
        [&] { area.appendChatLine(QStringLiteral("名前"), QStringLiteral("255000000"), QStringLiteral("こんにちは")); },
        [&] { area.appendChatLine(tricky, QStringLiteral("0"), tricky + QStringLiteral(" http://x.example/ z")); },
        [&] { area.appendPlain(QStringLiteral("\r\n/CMD\r\n\n") + tricky); },
        [&] { area.MP_iroSet(QStringLiteral("\nline"), 0, 3, 1, 2, 3, 2, 0, 4, 5, 6); },
        [&] { area.clear(); },
        [&] { area.appendChatLine(QStringLiteral("x"), QString(), QStringLiteral("after clear")); },
        [&] { area.setPlainText(QStringLiteral("replaced\n") + tricky); },
        [&] { area.appendPlain(QStringLiteral("more")); },
        [&] { area.insertPlainText(QStringLiteral("typed\u00A0")); },
        [&] { area.appendChatLine(QStringLiteral("y"), QString(), QStringLiteral("z")); },
        [&] {
            // Delete changes nothing in a read-only area, so the area is made editable first.
            area.setReadOnly(false);
            area.selectAll();
            area.Event_ContextualMenuAction(QStringLiteral("Delete"));
        },
        [&] { area.appendPlain(tricky); },
    };
    // n numbers the steps so that SCOPED_TRACE names the step that failed.
    int n = 0;
    for (const auto &step : steps) {
        SCOPED_TRACE(n++);
        step();
        // byteLength must equal the UTF-8 size of the current plain text; "日本" alone adds 6 bytes
        // but only 2 characters.
        EXPECT_EQ(area.byteLength(), area.toPlainText().toUtf8().size());
        // Asked twice, with an append between, it still holds.
        area.appendChatLine(QStringLiteral("n"), QString(), QStringLiteral("m"));
        // The extra line after every step also exercises byteLength after the area's own append.
        EXPECT_EQ(area.byteLength(), area.toPlainText().toUtf8().size());
    }
}

} // namespace
