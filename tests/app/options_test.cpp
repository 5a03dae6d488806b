/*
 * Checks the command-line parser. With none of its own options the desktop program starts, and
 * help wins wherever it appears. A computer account collects its level, lounge host and port, name
 * and home. Any set of arguments that could not run such an account is refused with a message, and
 * the help text must mention every option.
 */
#include "app/options.h"

#include <gtest/gtest.h>

using app::options::Parsed;

namespace {

using Args = std::vector<const char *>;

// Decodes each argument as UTF-8 and keeps their order before handing the list to the parser.
Parsed parse(const Args &args)
{
    QStringList list;
    for (const char *a : args)
        list << QString::fromUtf8(a);
    return app::options::parse(list);
}

// Joins with spaces, trailing space included; it only names the failing case in messages.
std::string joined(const Args &args)
{
    std::string s;
    for (const char *a : args)
        s += std::string(a) + ' ';
    return s;
}

} // namespace

TEST(Options, WithoutOwnOptionsTheDesktopProgramStartsAndToolkitArgumentsPass)
{
    // Toolkit options and a bare word such as menu are not refused, so each of these argument sets
    // still starts the desktop program.
    for (const auto &args : std::vector<Args>{{}, {"-platform", "offscreen"}, {"-style", "fusion"}, {"menu"}}) {
        const Parsed p = parse(args);
        EXPECT_EQ(p.action, Parsed::Action::Desktop) << joined(args) << p.error.toStdString();
    }
    EXPECT_EQ(parse({"--help"}).action, Parsed::Action::Help);
    EXPECT_EQ(parse({"-h"}).action, Parsed::Action::Help);
    // Help wins even when it follows a complete computer option.
    EXPECT_EQ(parse({"--computer", "99", "--help"}).action, Parsed::Action::Help);
}

TEST(Options, AComputerAccountTakesLevelLoungeNameAndHome)
{
    // The name's surrounding spaces are trimmed, and the lounge value is split at its colon into
    // host and port.
    Parsed p = parse(
        {"--computer", "20", "--lounge", "lounge.example.org:9100", "--name", " Strong one ", "--home", "/tmp/h"});
    ASSERT_EQ(p.action, Parsed::Action::Computer) << p.error.toStdString();
    EXPECT_EQ(p.computer.level, QStringLiteral("20"));
    EXPECT_EQ(p.computer.host, QStringLiteral("lounge.example.org"));
    EXPECT_EQ(p.computer.port, 9100);
    EXPECT_EQ(p.computer.name, QStringLiteral("Strong one"));
    EXPECT_EQ(p.computer.home, QStringLiteral("/tmp/h"));

    // The = form; the lounge's port and the name and home have defaults.
    p = parse({"--computer=5r", "--lounge=10.0.0.7"});
    ASSERT_EQ(p.action, Parsed::Action::Computer) << p.error.toStdString();
    EXPECT_EQ(p.computer.level, QStringLiteral("5r"));
    EXPECT_EQ(p.computer.host, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(p.computer.port, 8200);
    EXPECT_TRUE(p.computer.name.isEmpty());
    EXPECT_TRUE(p.computer.home.isEmpty());

    // Without --lounge the host falls back to its default.
    p = parse({"--computer", "1000"});
    ASSERT_EQ(p.action, Parsed::Action::Computer);
    EXPECT_EQ(p.computer.host, QStringLiteral("127.0.0.1"));
}

TEST(Options, RefusesWhatWouldStartAnAccountThatCannotWork)
{
    const std::vector<Args> bad = {
        {"--computer"},                             // no level
        {"--computer", "33"},                       // no strategy plays it
        {"--computer", "-1"},                       //
        {"--computer", "2x"},                       //
        {"--computer", "99999999999"},              //
        {"--computer", "2", "--lounge", ""},        // no host
        {"--computer", "2", "--lounge", "h:0"},     // no port
        {"--computer", "2", "--lounge", "h:65536"}, //
        {"--computer", "2", "--lounge", "h:80:90"}, // a colon more than the server list can hold
        {"--computer", "2", "--lounge", "::1"},     //
        {"--computer", "2", "--name", " "},         // an empty name
        {"--computer", "2", "--name", "a\tb"},      // one that would add a field to the login line
        {"--computer", "2", "--home", ""},          //
        {"--lounge", "h:1"},                        // without --computer
        {"--name", "n"},                            //
        {"--computre", "2"},                        // a typo is no desktop start
    };
    // Each case must be refused and must come with a message.
    for (const auto &args : bad) {
        const Parsed p = parse(args);
        EXPECT_EQ(p.action, Parsed::Action::Refused) << joined(args);
        EXPECT_FALSE(p.error.isEmpty());
    }
}

TEST(Options, HelpNamesEveryOption)
{
    // The program name passed in is only what help prints; each option must appear in the text.
    const QString help = app::options::helpText(QStringLiteral("quelvar-online"));
    for (const char *option : {"--computer", "--lounge", "--name", "--home", "--help"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}
