// Names carrying control characters (C0, DEL and C1) through every check
// that refuses them and every path that strips them: the board editor's
// save on a real window, the special-board names, the /addserver host, the
// typed chat text, the login and status records, the board record the
// editor sends, and the ranking service's account record. Their neighbours
// (space, "~", a no-break space) are ordinary characters everywhere.

#include "editor_fixture.h"

#include "core/control_chars.h"
#include "editor/shapetext.h"
#include "game/specialboards.h"
#include "lounge/chat_commands.h"
#include "lounge/chat_text.h"
#include "net/lanking_socket.h"
#include "net/lounge_session.h"
#include "net/lounge_text.h"

using editortest::EditorTest;

namespace {

struct Name {
    const char *what;
    char16_t control; // 0 for a row of ordinary neighbours
};

const Name kNames[] = {
    {"NUL", 0x00}, {"SOH", 0x01}, {"TAB", 0x09}, {"LF", 0x0A},  {"US", 0x1F},
    {"DEL", 0x7F}, {"PAD", 0x80}, {"NEL", 0x85}, {"CSI", 0x9B}, {"APC", 0x9F},
};

QString withControl(char16_t c) { return QStringLiteral("Ab") + QChar(c) + QStringLiteral("cd"); }
const QString kClean = QStringLiteral("Abcd");

TEST(ControlCharacters, AreC0DelAndC1AndNothingAround)
{
    for (char16_t c = 0; c < 0x100; ++c)
        EXPECT_EQ(core::controlChars::isControl(c), c < 0x20 || (c >= 0x7F && c <= 0x9F)) << int(c);
    for (char16_t c : {u' ', u'~', u'\u00A0', u'\u3000', u'あ', u'\uFEFF'})
        EXPECT_FALSE(core::controlChars::isControl(c)) << int(c);
}

TEST(ControlCharacters, EveryStripperTakesThemOutOfAName)
{
    const QString shape = game::boardShape::builtInString(1);
    for (const Name &n : kNames) {
        SCOPED_TRACE(n.what);
        const QString name = withControl(n.control);
        EXPECT_EQ(core::controlChars::withoutControl(name), kClean);
        EXPECT_EQ(net::stripControl(name), kClean);
        EXPECT_EQ(lounge::typedText(name), kClean);
        // A format's own separator stays where the caller keeps it.
        EXPECT_EQ(net::stripControlExcept(name + QChar(8), QString(QChar(8))), kClean + QChar(8));
        EXPECT_TRUE(net::loginRecord(name, name, name, name)
                        .startsWith(kClean + QChar(3) + kClean + QChar(3) + QStringLiteral("MacOSX")));
        EXPECT_EQ(net::statusRecord(1, 1, name, QString(), false, 600, 0),
                  net::statusRecord(1, 1, kClean, QString(), false, 600, 0));
        EXPECT_EQ(editor::boardRecord(name, shape), kClean + QChar(4) + shape);
        EXPECT_EQ(editor::distributionMessage(name, shape),
                  QStringLiteral("SPC") + QChar(2) + kClean + QChar(4) + shape);
        net::ranking::Account account;
        account.appId = name;
        account.userName = name;
        EXPECT_EQ(net::ranking::requestBytes(net::ranking::kBoards, editor::boardRecord(name, shape), account),
                  ("SPT" + kClean + "\x02" + kClean + "\x04" + shape + "\n\r\n\r").toUtf8());
        EXPECT_EQ(net::ranking::accountRecord(account), kClean + QStringLiteral("\t\t\t\t") + kClean);
    }
}

TEST(ControlCharacters, EveryCheckRefusesANameWithOne)
{
    for (const Name &n : kNames) {
        SCOPED_TRACE(n.what);
        const QString name = withControl(n.control);
        EXPECT_TRUE(core::controlChars::containsControl(name));
        EXPECT_TRUE(editor::hasControlCharacters(name));
        EXPECT_FALSE(game::specialBoards::acceptableName(name));
        EXPECT_EQ(lounge::addServerHost(QStringLiteral("/addserver ") + name), std::nullopt);
    }
    const QString ordinary = QStringLiteral("A b~c\u00A0d");
    EXPECT_FALSE(editor::hasControlCharacters(ordinary));
    EXPECT_TRUE(game::specialBoards::acceptableName(ordinary));
    EXPECT_EQ(lounge::addServerHost(QStringLiteral("/addserver ") + ordinary), ordinary);
    EXPECT_EQ(net::stripControl(ordinary), ordinary);
}

TEST_F(EditorTest, TheSaveRefusesANameWithAnyControlCharacter)
{
    editor::EditWindow &w = open();
    for (const Name &n : kNames) {
        SCOPED_TRACE(n.what);
        clearDeferred();
        save(w, withControl(n.control));
        EXPECT_EQ(deferred(), editor::EditWindow::nameBadText());
        EXPECT_TRUE(w.rows().isEmpty());
    }
    clearDeferred();
    save(w, QStringLiteral("A b~c\u00A0d"));
    EXPECT_EQ(w.rows().size(), 1);
}

} // namespace
