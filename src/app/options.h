#pragma once
// The program's command line. With no options of its own it starts as the
// desktop program it always was; --computer starts it as a computer account
// that serves a lounge with no one at the screen (see computeraccount.h).
// Options of the windowing toolkit (one dash: -platform, -style, ...) and
// plain words are left to the toolkit and to tools that run the program.

#include <QString>
#include <QStringList>

namespace app::options {

// A computer account that needs no screen and no click.
struct Computer {
    // The level as "/autocpu" takes it: 0 to 32 or 1000, with a trailing "r"
    // for random levels.
    QString level;
    QString host = QStringLiteral("127.0.0.1");
    int port = 8200;
    // The name shown in the lounge; empty: the level's own name.
    QString name;
    // The folder that holds the account's settings, results and records;
    // empty: a folder of its own under the user's data folder.
    QString home;
};

struct Parsed {
    enum class Action { Desktop, Computer, Help, Refused };
    Action action = Action::Desktop;
    Computer computer;
    // Why the command line was refused (Refused).
    QString error;
};

// Reads the arguments after the program's name.
Parsed parse(const QStringList &arguments);

// The text --help prints.
QString helpText(const QString &programName);

// The level a level text names, when it names one that plays; "r" random
// levels included.
bool levelPlays(const QString &levelText);

} // namespace app::options
