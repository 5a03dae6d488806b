// The chat slash commands against a recording host, and the command
// shortcut cycle.

#include "lounge/chat_commands.h"

#include "core/global.h"
#include "support/fakes.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Records each host call instead of acting on it, so tests can read counts and lists afterwards. A
// test sets logged to choose what loggedIn reports.
class RecordingHost final : public lounge::CMD::Host {
public:
    bool logged = false;
    int beeps = 0;
    // Each list holds the arguments of its call in arrival order.
    QStringList refusals, renames, logText;
    int exits = 0;
    bool loggedIn() override { return logged; }
    void beep() override { ++beeps; }
    void refuse(const QString &m) override { refusals << m; }
    void sendRename(const QString &t) override { renames << t; }
    void exitLounge() override { ++exits; }
    void appendToLoungeLog(const QString &t) override { logText << t; }
};

class ChatCommands : public ::testing::Test {
protected:
    // The command module's shared state is reset on both sides of each test, because the undo
    // tests and the shortcut cycle expect to start fresh. The preference created here is released
    // in TearDown.
    void SetUp() override
    {
        lounge::CMD::resetForTesting();
        core::Preference &p = core::myGlobal::createPref();
        p.UserName = QStringLiteral("Bob");
        p.UserColor = QStringLiteral("000128255");
    }
    void TearDown() override
    {
        core::myGlobal::releasePref();
        lounge::CMD::resetForTesting();
    }
    QString name() const { return core::myGlobal::Pref().UserName; }
    // Returns whether the text was taken as a command, not whether it did anything.
    bool run(const QString &text) { return lounge::CMD::MG_CMD(text, host); }
    // The payload expected from sendRename: the name, character 2, then the colour text set in
    // SetUp. For example, rename("Bob") gives "Bob", STX, "000128255".
    static QString rename(const QString &n) { return n + QChar(2) + QStringLiteral("000128255"); }

    testing_support::FakeServices fakes;
    RecordingHost host;
};

TEST_F(ChatCommands, TextWithoutASlashIsNoCommand)
{
    // A command needs the slash as its first character, so a slash later in the line leaves it as
    // chat.
    EXPECT_FALSE(run(QStringLiteral("hello /name x")));
    EXPECT_FALSE(run(QString()));
    EXPECT_TRUE(host.renames.isEmpty());
}

TEST_F(ChatCommands, SnameAppendsAndRnameUndoesOnce)
{
    EXPECT_TRUE(run(QStringLiteral("/sname abc")));
    EXPECT_EQ(name(), QStringLiteral("Bob abc"));
    EXPECT_TRUE(run(QStringLiteral("/rname")));
    EXPECT_EQ(name(), QStringLiteral("Bob"));
    // A second /rname has nothing to undo and sends nothing.
    EXPECT_TRUE(run(QStringLiteral("/rname")));
    EXPECT_EQ(name(), QStringLiteral("Bob"));
    // Two renames were sent: the first /sname and one undo. The second /rname added none.
    EXPECT_EQ(host.renames, QStringList({rename(QStringLiteral("Bob abc")), rename(QStringLiteral("Bob"))}));
}

TEST_F(ChatCommands, TwoSnamesInARowUndoOnlyTheLast)
{
    // Only the last name is remembered. After "a" and then "b", /rname goes back to "Bob a", not
    // to "Bob".
    run(QStringLiteral("/sname a"));
    run(QStringLiteral("/sname b"));
    EXPECT_EQ(name(), QStringLiteral("Bob a b"));
    run(QStringLiteral("/rname"));
    EXPECT_EQ(name(), QStringLiteral("Bob a"));
}

// Pre-setting the remembered old name shows that /name clears it, so a following /rname has
// nothing to undo.
TEST_F(ChatCommands, NameTakesTheTextAfterSixBytesWithoutControlCharacters)
{
    lounge::CMD::g_OldName() = QStringLiteral("old");
    // The command word is matched without regard to letter case, and the name is what follows the
    // first six bytes. Characters 1 and 2 are dropped from it, leaving "Alice".
    EXPECT_TRUE(run(QStringLiteral("/NAME Alice\x01\x02")));
    EXPECT_EQ(name(), QStringLiteral("Alice"));
    EXPECT_TRUE(lounge::CMD::g_OldName().isEmpty());
    EXPECT_EQ(host.renames, QStringList({rename(QStringLiteral("Alice"))}));
    // A multi-byte letter right after the word is not split into broken bytes.
    EXPECT_TRUE(run(QStringLiteral("/name花子")));
    EXPECT_EQ(name(), QStringLiteral("子"));
}

TEST_F(ChatCommands, EmptyNewNameOrSuffixIsRefused)
{
    // "/names" has nothing after six bytes, "/name " only a blank, and "/sname" no suffix.
    // "/sname\x01" has only a control character, which is dropped. Each case gives one beep, one
    // refusal and no rename.
    for (const char *t : {"/names", "/name ", "/sname", "/sname\x01"}) {
        // The host is rebuilt for each case so its counts are per case.
        host = RecordingHost{};
        EXPECT_TRUE(run(QString::fromLatin1(t))) << t;
        EXPECT_EQ(host.beeps, 1) << t;
        EXPECT_EQ(host.refusals, QStringList({QStringLiteral("不正なコマンドです")})) << t;
        EXPECT_TRUE(host.renames.isEmpty()) << t;
    }
    EXPECT_EQ(name(), QStringLiteral("Bob"));
}

TEST_F(ChatCommands, NameCommandsWhileLoggedInBeepAndAreNeverSent)
{
    host.logged = true;
    // Each of the five texts beeps once, even without an argument and in mixed letter case, which
    // gives 5 beeps.
    for (const char *t : {"/name Carol", "/sname x", "/rname", "/NAME", "/Sname"}) {
        EXPECT_TRUE(run(QString::fromLatin1(t))) << t;
    }
    EXPECT_EQ(host.beeps, 5);
    EXPECT_EQ(name(), QStringLiteral("Bob"));
    EXPECT_TRUE(host.renames.isEmpty());
    // The other commands do not care.
    EXPECT_TRUE(run(QStringLiteral("/exit")));
    EXPECT_EQ(host.exits, 1);
}

TEST_F(ChatCommands, ExitCmdAndUnknownWords)
{
    EXPECT_TRUE(run(QStringLiteral("/EXIT")));
    EXPECT_EQ(host.exits, 1);
    EXPECT_TRUE(run(QStringLiteral("/cmd")));
    EXPECT_EQ(host.logText, QStringList({QStringLiteral("\r/EXIT---------退出\r/CMD--------コマンドリスト表示\r")}));
    // A bare slash, unknown words and the lounge input's own commands still return true here but
    // reach no host call.
    for (const char *t : {"/", "/hello", "/autocpu5", "/addserver x"})
        EXPECT_TRUE(run(QString::fromLatin1(t))) << t;
    EXPECT_EQ(host.exits, 1);
    EXPECT_EQ(host.logText.size(), 1);
    EXPECT_TRUE(host.refusals.isEmpty());
    EXPECT_EQ(host.beeps, 0);
}

TEST_F(ChatCommands, ShortcutCycleStartsAtNameAndSharesItsIndex)
{
    QLineEdit field;
    struct Step {
        bool shift;
        const char *expected;
    };
    // The first use gives /NAME even with shift; then both directions step
    // through the five entries from the same index.
    const Step steps[] = {{true, "/NAME "},  {true, "/CMD"},     {true, "/EXIT"},   {false, "/CMD"},
                          {false, "/NAME "}, {false, "/SNAME "}, {false, "/RNAME"}, {true, "/SNAME "}};
    // The steps show the forward order NAME, SNAME, RNAME, EXIT, CMD, wrapping at both ends, while
    // shift steps backwards through it.
    for (const Step &s : steps) {
        lounge::CMD::MG_CMDshort(&field, s.shift);
        EXPECT_EQ(field.text(), QString::fromLatin1(s.expected));
        // The cursor is left after the inserted text so typing continues from there.
        EXPECT_EQ(field.cursorPosition(), field.text().size());
    }
    lounge::CMD::MG_CMDshort(nullptr, false); // no field: nothing happens
    EXPECT_EQ(field.text(), QStringLiteral("/SNAME "));
}

TEST_F(ChatCommands, FirstShortcutWithoutShiftAlsoGivesName)
{
    QLineEdit field;
    lounge::CMD::MG_CMDshort(&field, false);
    EXPECT_EQ(field.text(), QStringLiteral("/NAME "));
    // The second forward press gives /SNAME, so the first press set the shared index to the /NAME
    // entry.
    lounge::CMD::MG_CMDshort(&field, false);
    EXPECT_EQ(field.text(), QStringLiteral("/SNAME "));
}

} // namespace
