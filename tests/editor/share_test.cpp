// Handing the selected board on: the lounge notice "SPC" and the ranking
// service's board registration, with their refusals.

#include "editor_fixture.h"

using editortest::EditorTest;
using Registration = editor::EditorHost::Registration;

namespace {

// ShareTest adds one helper that gives the editor a single custom board before the window opens.
class ShareTest : public EditorTest {
protected:
    // withRow stores the named board with built-in board 1's shape in p_OriginalBoard and rebuilds
    // the board list. Only then does it open the window, so that board is already in the list when
    // the editor reads it.
    editor::EditWindow &withRow(const QString &name)
    {
        game.model->p_OriginalBoard->insert(name, game::boardShape::builtInString(1));
        game.model->MP_CreateReversiGameListMenu();
        editor::EditWindow &w = open();
        return w;
    }
};

} // namespace

TEST_F(ShareTest, DistributeSendsTheExactNoticeAndConfirms)
{
    editor::EditWindow &w = withRow(QStringLiteral("盤A"));
    select(w, 0);
    w.PushButton8()->click();
    ASSERT_EQ(host->sent.size(), 1);
    // The notice is laid out as "SPC", a byte 2, the board name, a byte 4, then the shape string.
    // It is compared as UTF-8 bytes, so the non-ASCII name is checked byte for byte.
    EXPECT_EQ(host->sent[0].toUtf8(), QByteArray("SPC\x02") + QStringLiteral("盤A").toUtf8() + "\x04" +
                                          game::boardShape::builtInString(1).toUtf8());
    EXPECT_EQ(deferred(), QStringLiteral("盤Aをスペシャル盤面として配布しました"));
    EXPECT_EQ(fakes.beeper->beeps, 0);
    // Nothing of the editor changes.
    EXPECT_EQ(w.rows().size(), 1);
    EXPECT_EQ(game.model->p_OriginalBoard->size(), 1);
}

TEST_F(ShareTest, ANameWithControlCharactersFromTheFileIsStrippedAtSend)
{
    // The stored name keeps a byte 2 and two newlines. Left in the notice, that byte 2 would read
    // like the notice's own separator.
    editor::EditWindow &w = withRow(QStringLiteral("a\x02"
                                                   "b\n\nc"));
    select(w, 0);
    w.PushButton8()->click();
    w.PushButton9()->click();
    ASSERT_EQ(host->sent.size(), 1);
    // The notice carries "abc", with the control characters dropped, while the stored row keeps
    // its raw name.
    EXPECT_EQ(host->sent[0], QStringLiteral("SPC\x02"
                                            "abc\x04") +
                                 game::boardShape::builtInString(1));
    // The host gets name and shape apart, both cleaned.
    ASSERT_EQ(host->registrations.size(), 1);
    EXPECT_EQ(host->registrations[0].name, QStringLiteral("abc"));
    EXPECT_EQ(host->registrations[0].shape, game::boardShape::builtInString(1));
}

TEST_F(ShareTest, RefusalsOfBothButtons)
{
    // Each case is one refusal path of the two buttons. distribute is matched as the end of the
    // deferred message, because a successful send puts the board name ("b") in front of it.
    // registration must match exactly, and an empty QString means no message. sent counts notices
    // and asked counts registration requests reaching the host.
    struct Case {
        const char *what;
        bool selected, connected, computer;
        Registration answer; // the ranking connection's, when asked
        QString distribute;  // deferred message; "" none
        QString registration;
        bool beepsOnRegister;
        int sent, asked;
    };
    const QString loginD = QStringLiteral("ログインしてから配布してください");
    const QString loginR = QStringLiteral("ログインしてから登録してください");
    const std::vector<Case> cases = {
        {"no row", false, true, false, Registration::Started,
         QStringLiteral("配布したい盤面をリストから選択してください"),
         QStringLiteral("公式登録したい盤面をリストから選択してください"), true, 0, 0},
        {"logged out", true, false, false, Registration::Started, loginD, loginR, true, 0, 0},
        {"computer mode", true, true, true, Registration::Started, QStringLiteral("をスペシャル盤面として配布しました"),
         editor::EditWindow::computerModeText(), true, 1, 0},
        // A busy ranking connection: nothing happens, not even a beep.
        {"ranking busy", true, true, false, Registration::Busy, QStringLiteral("をスペシャル盤面として配布しました"),
         QString(), false, 1, 1},
        {"nothing to register", true, true, false, Registration::NothingToRegister,
         QStringLiteral("をスペシャル盤面として配布しました"), QString(), false, 1, 1},
        {"idle", true, true, false, Registration::Started, QStringLiteral("をスペシャル盤面として配布しました"),
         QString(), false, 1, 1},
    };
    for (const Case &c : cases) {
        editor::EditWindow &w = withRow(QStringLiteral("b"));
        // Sends and registrations recorded by earlier cases are cleared, so the counts below
        // belong to this case alone.
        host->sent.clear();
        host->registrations.clear();
        host->connected = c.connected;
        host->computer = c.computer;
        host->registration = c.answer;
        // Passing -1 leaves no row selected, for the "no row" case.
        select(w, c.selected ? 0 : -1);

        clearDeferred();
        w.PushButton8()->click();
        EXPECT_TRUE(deferred().endsWith(c.distribute)) << c.what << ": " << deferred().toStdString();
        EXPECT_EQ(host->sent.size(), c.sent) << c.what;

        clearDeferred();
        // The beep count is read just before the register click, so only that click's beep is
        // compared.
        const int beeps = fakes.beeper->beeps;
        w.PushButton9()->click();
        EXPECT_EQ(deferred(), c.registration) << c.what;
        EXPECT_EQ(fakes.beeper->beeps, beeps + (c.beepsOnRegister ? 1 : 0)) << c.what;
        EXPECT_EQ(host->registrations.size(), c.asked) << c.what;
        // No refusal disables either button.
        EXPECT_TRUE(w.PushButton8()->isEnabled() && w.PushButton9()->isEnabled());
        w.close();
    }
}
