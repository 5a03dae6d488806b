#pragma once
// The chat slash commands both chat inputs offer (/name, /sname, /rname,
// /exit, /CMD), the command shortcut list the lounge input cycles through,
// and the lounge input's own commands (/autocpu, /stopautocpu, /addserver).
// The module keeps its state for the whole run; none of it is saved.

#include <QString>
#include <QStringList>

#include <optional>

class QLineEdit;

namespace lounge::CMD {

// What the commands need of the window.
class Host {
public:
    virtual ~Host() = default;
    // The server has accepted the log-in (the lounge send button is enabled).
    virtual bool loggedIn() = 0;
    virtual void beep() = 0;
    // A refusal, shown at once in a message box.
    virtual void refuse(const QString &message) = 0;
    // The rename message: name STX colour text.
    virtual void sendRename(const QString &text) = 0;
    // Log-in toggle off, disconnect, the log-out sound.
    virtual void exitLounge() = 0;
    // Appends plain text to the lounge chat log and puts its caret at the end.
    virtual void appendToLoungeLog(const QString &text) = 0;
};

// The user name from before the latest /sname.
QString &g_OldName();
// The shortcut entry put in last, 0 to 4.
qint32 &p_shortIndex();
// Set by the first use of the shortcut key, never cleared.
bool &g_joutaiCommandcheck();
// Puts the module back as at start-up (tests).
void resetForTesting();

// The five shortcut entries in order.
const QStringList &shortcutList();
// The command list /CMD writes: two lines, each ending with CR.
QString commandList();

// Runs a chat command; true when the text was one (it is then not sent,
// even when it was refused).
// The user's name lives in the settings record.
bool MG_CMD(const QString &text, Host &host);
// Puts the next shortcut entry into the field (the previous one with
// shift), caret at the end. The first use always gives "/NAME ".
void MG_CMDshort(QLineEdit *field, bool shift);

} // namespace lounge::CMD

namespace lounge {

enum class LoungeInputCommand { None, AutoCpu, StopAutoCpu, AddServer };
// Which lounge input command a typed text begins with (letter case ignored).
LoungeInputCommand loungeInputCommand(const QString &text);

// "/addserver host": the host is the text from its eleventh character,
// trimmed. An empty host, or one holding ":" or a control character, would
// corrupt the server list and is refused (nullopt).
std::optional<QString> addServerHost(const QString &text);
// The server-list entry of an added server.
QString addedServerEntry(const QString &host);

} // namespace lounge
