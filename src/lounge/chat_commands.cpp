/*
 * Runs the chat slash commands, steps a line edit through the fixed shortcut entries, and reads
 * the lounge input's own commands and the host given to /addserver. The state the commands share
 * (the name before the last /sname, the shortcut position and the first-use flag) lives in one
 * function-local static State, reached through reference accessors, so MG_CMD and MG_CMDshort see
 * the same values for the whole run and resetForTesting restores them all at once. MG_CMD reaches
 * the window only through the Host interface and writes names into the preference record from
 * core::myGlobal.
 */
#include "lounge/chat_commands.h"

#include "core/control_chars.h"
#include "core/errors.h"
#include "core/global.h"
#include "lounge/chat_text.h"

#include <QLineEdit>

namespace lounge::CMD {

namespace {

struct State {
    QString oldName;
    qint32 shortIndex = 0;
    bool used = false;
};

State &state()
{
    static State s;
    return s;
}

const QString kInvalid = QStringLiteral("不正なコマンドです");

// The text after its first n bytes; a multi-byte character cut by the
// boundary is dropped whole rather than left as broken bytes.
QString afterBytes(const QString &text, int n)
{
    // The cut counts bytes, not characters: for "/name 太郎" the first 6 bytes are "/name " and the
    // rest decodes to "太郎". Bytes of the form 10xxxxxx are UTF-8 continuation bytes, so skipping
    // them drops the tail of a character that the cut split.
    QByteArray rest = text.toUtf8().mid(n);
    qsizetype skip = 0;
    while (skip < rest.size() && (static_cast<unsigned char>(rest[skip]) & 0xC0) == 0x80)
        ++skip;
    return QString::fromUtf8(rest.mid(skip));
}

void rename(Host &host)
{
    const core::Preference &pref = core::myGlobal::Pref();
    // STX (code 2) separates the name from the colour text in the rename message.
    host.sendRename(pref.UserName + QChar(2) + pref.UserColor);
}

bool wordIs(const QString &word, const char *command)
{
    // This is a prefix match, so "/NAMES x" counts as /name, and a command can run straight into
    // its argument.
    return word.startsWith(QLatin1String(command), Qt::CaseInsensitive);
}

} // namespace

QString &g_OldName() { return state().oldName; }
qint32 &p_shortIndex() { return state().shortIndex; }
bool &g_joutaiCommandcheck() { return state().used; }
void resetForTesting() { state() = State{}; }

const QStringList &shortcutList()
{
    static const QStringList list = {QStringLiteral("/NAME "), QStringLiteral("/SNAME "), QStringLiteral("/RNAME"),
                                     QStringLiteral("/EXIT"), QStringLiteral("/CMD")};
    return list;
}

QString commandList() { return QStringLiteral("/EXIT---------退出\r/CMD--------コマンドリスト表示\r"); }

bool MG_CMD(const QString &text, Host &host)
{
    if (!text.startsWith(QLatin1Char('/')))
        return false;
    const QString word = text.mid(1);
    const bool nameCommand = wordIs(word, "name") || wordIs(word, "sname") || wordIs(word, "rname");
    // The name goes out with the next log-in; once logged in it cannot
    // change. The command is refused with a beep, and never goes out as chat
    // either: the lounge or the opponent would only read the command.
    if (nameCommand && host.loggedIn()) {
        host.beep();
        return true;
    }
    core::Preference &pref = core::myGlobal::Pref();
    if (wordIs(word, "name")) {
        // The name begins after byte 6, which takes "/name" plus one separating character.
        const QString name = lounge::typedText(afterBytes(text, 6));
        if (name.isEmpty()) {
            host.beep();
            host.refuse(kInvalid);
            return true;
        }
        g_OldName().clear();
        pref.UserName = name;
        rename(host);
    } else if (wordIs(word, "sname")) {
        // Here the 6 bytes end at the command word itself, so everything typed after "/sname"
        // becomes the suffix.
        const QString suffix = lounge::typedText(afterBytes(text, 6));
        if (suffix.isEmpty()) {
            host.beep();
            host.refuse(kInvalid);
            return true;
        }
        // Each /sname overwrites the saved name with the current one. After two /sname commands,
        // /rname returns the name that carries the first suffix.
        g_OldName() = pref.UserName;
        pref.UserName = g_OldName() + suffix;
        rename(host);
    } else if (wordIs(word, "rname")) {
        // With no saved name, /rname is still taken as a command but does nothing.
        if (!g_OldName().isEmpty()) {
            pref.UserName = g_OldName();
            g_OldName().clear();
            rename(host);
        }
    } else if (wordIs(word, "exit")) {
        host.exitLounge();
    } else if (wordIs(word, "CMD")) {
        host.appendToLoungeLog(QStringLiteral("\r") + commandList());
    }
    // Any other word after "/" is taken and dropped without a message.
    return true;
}

void MG_CMDshort(QLineEdit *field, bool shift)
{
    if (!field)
        return;
    core::errors::catchAll(QStringLiteral("<CMDshort>Error"), [&] {
        qint32 &index = p_shortIndex();
        if (shift) {
            // The index steps backward with wrap-around: from 0, shift gives 4 ("/CMD"), and
            // forward from 4 gives 0. The bounds 0 and 4 match the five entries of shortcutList.
            index = index - 1;
            if (index < 0)
                index = 4;
        } else {
            index = index + 1;
            if (index > 4)
                index = 0;
        }
        // Until the first use, the step is overridden, so the first press, shifted or not, lands
        // on 0.
        if (!g_joutaiCommandcheck())
            index = 0;
        core::errors::checkIndex(index, shortcutList().size(), "shortcut");
        const QString entry = shortcutList().at(index);
        field->setText(entry);
        field->setCursorPosition(static_cast<int>(entry.size()));
        g_joutaiCommandcheck() = true;
    });
}

} // namespace lounge::CMD

namespace lounge {

LoungeInputCommand loungeInputCommand(const QString &text)
{
    if (text.startsWith(QStringLiteral("/autocpu"), Qt::CaseInsensitive))
        return LoungeInputCommand::AutoCpu;
    if (text.startsWith(QStringLiteral("/stopautocpu"), Qt::CaseInsensitive))
        return LoungeInputCommand::StopAutoCpu;
    if (text.startsWith(QStringLiteral("/addserver"), Qt::CaseInsensitive))
        return LoungeInputCommand::AddServer;
    return LoungeInputCommand::None;
}

std::optional<QString> addServerHost(const QString &text)
{
    // This skips the 10 characters of "/addserver", whatever their letter case, as
    // loungeInputCommand matched them.
    const QString host = text.mid(10).trimmed();
    if (host.isEmpty() || host.contains(QLatin1Char(':')))
        return std::nullopt;
    if (core::controlChars::containsControl(host))
        return std::nullopt;
    return host;
}

// The port is fixed at 8200. The host sits between colons, which is why addServerHost refuses a
// host that holds a colon.
QString addedServerEntry(const QString &host) { return QStringLiteral("カスタム:") + host + QStringLiteral(":8200"); }

} // namespace lounge
