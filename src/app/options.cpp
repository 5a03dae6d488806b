/*
 * Turns the command line into one Parsed result: help, refusal with its reason, a computer account
 * with its settings, or the default desktop run. Arguments not starting with "--" are skipped for
 * the toolkit and other tools. Each known option takes its value either after "=" or as the next
 * argument, and the first bad option refuses the whole line. --lounge, --name and --home are
 * accepted only alongside --computer.
 */
#include "app/options.h"

#include "cpu/cpu_levels.h"

#include <QRegularExpression>

namespace app::options {

namespace {

// Control characters here are codes below 0x20 (tab, newline and the like) and DEL, 0x7f.
bool hasControl(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// Only action and error are set; every other field keeps Parsed's defaults.
Parsed refused(const QString &why)
{
    Parsed p;
    p.action = Parsed::Action::Refused;
    p.error = why;
    return p;
}

// "host" or "host:port". The server list keeps entries as label:host:port,
// so a host with a colon (an IPv6 address) cannot be named here.
bool readLounge(const QString &text, Computer &c)
{
    // Split always yields at least one part, so parts[0] exists: "host:8200" gives two parts,
    // "a:b:c" three and is refused, and a host with an inner space is refused while outer spaces
    // are trimmed.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() > 2 || parts[0].trimmed().isEmpty() || hasControl(text) || parts[0].contains(QLatin1Char(' ')))
        return false;
    c.host = parts[0].trimmed();
    // Without a port the port field stays as it was; a port must read as a whole number from 1 to
    // 65535.
    if (parts.size() == 2) {
        bool ok = false;
        const int port = parts[1].toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return false;
        c.port = port;
    }
    return true;
}

} // namespace

bool levelPlays(const QString &levelText)
{
    // One to four digits with an optional r or R: "5r" captures 5 and "12345" fails the pattern;
    // the number must then pass isSettableCpuLevel.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,4})[rR]?$"));
    const QRegularExpressionMatch m = form.match(levelText);
    return m.hasMatch() && cpu::isSettableCpuLevel(m.captured(1).toInt());
}

Parsed parse(const QStringList &arguments)
{
    Parsed p;
    // Help whatever else the line holds, so a refused line can be mended.
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        p.action = Parsed::Action::Help;
        return p;
    }
    bool computer = false;
    QStringList withoutComputer;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (!arg.startsWith(QLatin1String("--")))
            continue; // the toolkit's own options, and words for tools
        QString name = arg.mid(2);
        QString value;
        bool inline_ = false;
        // For "--lounge=host:8200" the name becomes "lounge" and the value "host:8200"; an "="
        // marks the value inline even when empty.
        if (const qsizetype eq = name.indexOf(QLatin1Char('=')); eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
            inline_ = true;
        }
        static const QStringList kTakeValue = {QStringLiteral("computer"), QStringLiteral("lounge"),
                                               QStringLiteral("name"), QStringLiteral("home")};
        // An unknown name is refused before any value is read, so its value is never taken.
        if (!kTakeValue.contains(name))
            return refused(QStringLiteral("unknown option --%1").arg(name));
        if (!inline_) {
            if (i + 1 >= arguments.size())
                return refused(QStringLiteral("--%1 needs a value").arg(name));
            // The next argument is taken whatever it is: "--name --computer" makes "--computer"
            // the name.
            value = arguments[++i];
        }
        if (name == QLatin1String("computer")) {
            if (!levelPlays(value))
                return refused(QStringLiteral("--computer %1: the level is 0 to 32 or 1000, "
                                              "with an optional r for random levels")
                                   .arg(value));
            p.computer.level = value;
            // A repeated option keeps the later value, here and for the three below.
            computer = true;
        } else if (name == QLatin1String("lounge")) {
            if (!readLounge(value, p.computer))
                return refused(QStringLiteral("--lounge %1: give HOST or HOST:PORT").arg(value));
            // The raw argument is kept only to name it in the refusal when --computer is missing.
            withoutComputer << arg;
        } else if (name == QLatin1String("name")) {
            if (value.trimmed().isEmpty() || hasControl(value))
                return refused(QStringLiteral("--name: give a name without control characters"));
            p.computer.name = value.trimmed();
            withoutComputer << arg;
        } else {
            if (value.isEmpty() || hasControl(value))
                return refused(QStringLiteral("--home: give a folder"));
            p.computer.home = value;
            withoutComputer << arg;
        }
    }
    if (!computer && !withoutComputer.isEmpty())
        return refused(QStringLiteral("%1 goes with --computer").arg(withoutComputer.first().section('=', 0, 0)));
    // With no options at all the action keeps its default, the desktop run.
    if (computer)
        p.action = Parsed::Action::Computer;
    return p;
}

QString helpText(const QString &programName)
{
    // %1 is the program name that heads the usage line.
    return QStringLiteral("Usage: %1 [options]\n"
                          "\n"
                          "With no options: the desktop program.\n"
                          "\n"
                          "A computer opponent for a lounge, with no screen and no one to click:\n"
                          "  --computer LEVEL   start as a computer account playing at LEVEL\n"
                          "                     (0 to 32 or 1000; add r for random levels, e.g. 5r)\n"
                          "  --lounge HOST[:PORT]\n"
                          "                     the lounge to log in to (default 127.0.0.1:8200)\n"
                          "  --name NAME        the name shown in the lounge (default: the level's name)\n"
                          "  --home DIR         the folder for its settings, ID, results and game records\n"
                          "                     (default: ~/.local/share/quelvar-online/computer-LEVEL)\n"
                          "It opens its room whenever it is free and plays whoever challenges it, logs in\n"
                          "again when the lounge drops it, writes every message to standard error, and ends\n"
                          "on SIGTERM or Ctrl+C.\n"
                          "\n"
                          "  -h, --help         show this text\n")
        .arg(programName);
}

} // namespace app::options
