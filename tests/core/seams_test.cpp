/*
 * Tests the site settings, folder and message-box services that core/seams supplies. EnvVar sets
 * an environment variable for one scope and afterwards puts back the old value or unsets it, so
 * each test can feed chosen overrides to SiteSettings::fromEnvironment without leaving them for
 * the next test. StandardError points descriptor 2 at a temporary file, so the warnings
 * fromEnvironment writes can be read back and counted. The settings tests check the shape of the
 * built-in tables, that a malformed override falls back to the built-in value, and which server
 * entries are kept or named. The presenter tests show a modal box and inspect or close it from a
 * zero-delay timer that fires inside the box's own event loop.
 */
#include "core/seams.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {
// Sets an environment variable for one scope.
class EnvVar {
public:
    // had_ is read before qputenv runs, because qgetenv gives an empty array both for an unset
    // name and for one set to empty; without it the destructor could not tell whether to restore
    // or unset.
    EnvVar(const char *name, const QByteArray &value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvVar()
    {
        // A variable that existed gets its old value back, even an empty one; one that did not
        // exist is removed again.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name passed in must outlive the object; every test here
    // passes a string literal.
    const char *name_;
    QByteArray old_;
    bool had_;
};
} // namespace

// Checks the sizes and ranges of the built-in tables rather than their contents.
TEST(SiteSettings, BuiltInTablesHaveTheirForm)
{
    const core::seams::SiteSettings s = core::seams::SiteSettings::builtIn();
    // The 120 characters are read as 60 codes of two characters each.
    ASSERT_EQ(s.idCodeTable.size(), 120);
    QStringList codes;
    for (int i = 0; i < 60; ++i)
        codes << s.idCodeTable.mid(i * 2, 2);
    codes.removeDuplicates();
    // removeDuplicates leaves all 60 only when no two codes are equal.
    EXPECT_EQ(codes.size(), 60); // distinct codes keep IDs of different moments apart
    EXPECT_EQ(s.idPositionOrder.size(), 12);
    EXPECT_EQ(s.scrambleKey.size(), 7);
    EXPECT_EQ(s.scrambleKeyTable.size(), 101);
    // Sorting and comparing position i with i proves the 101 entries are each of 0..100 exactly
    // once.
    QList<int> sorted = s.scrambleKeyTable;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(sorted[i], i);
    EXPECT_EQ(s.scrambleAlphabet.size(), 62);
    // The built-in offset must lie between 99 and 996 inclusive.
    EXPECT_GE(s.scrambleLengthOffset, 99);
    EXPECT_LE(s.scrambleLengthOffset, 996);
    // Subtracting scrambleKeyOffset from 'a' and from 'z' must land in 0..100, the same span the
    // key table's values cover.
    for (QChar c : QStringLiteral("az"))
        EXPECT_TRUE(c.unicode() - s.scrambleKeyOffset >= 0 && c.unicode() - s.scrambleKeyOffset <= 100);
}

// The first block gives well-formed overrides, which are taken as given; the second gives one
// malformed override per setting, and each must leave the built-in value.
TEST(SiteSettings, OverridesAreTakenOnlyInTheirForm)
{
    const core::seams::SiteSettings builtIn = core::seams::SiteSettings::builtIn();
    {
        EnvVar key("QVO_SCRAMBLE_KEY", "abcdefg");
        EnvVar order("QVO_ID_POSITION_ORDER", "2,1,3,4,5,6,7,8,9,10,11,12");
        EnvVar servers("QVO_SERVERS", "Local:127.0.0.1:8200;Other:127.0.0.1:8300");
        const core::seams::SiteSettings s = core::seams::SiteSettings::fromEnvironment();
        EXPECT_EQ(s.scrambleKey, "abcdefg");
        EXPECT_EQ(s.idPositionOrder, QList<int>({2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        EXPECT_EQ(s.builtInServers, QStringList({"Local:127.0.0.1:8200", "Other:127.0.0.1:8300"}));
    }
    {
        EnvVar key("QVO_SCRAMBLE_KEY", "ABC");                               // not seven lower-case letters
        // An order that is exactly 1..12 is refused like a malformed one.
        EnvVar order("QVO_ID_POSITION_ORDER", "1,2,3,4,5,6,7,8,9,10,11,12"); // the identity
        EnvVar table("QVO_SCRAMBLE_KEY_TABLE", "1,2,3");
        // Right length, but all 62 characters the same.
        EnvVar alpha("QVO_SCRAMBLE_ALPHABET", QByteArray(62, 'A'));
        // 50 lies below the range the built-in value is checked against.
        EnvVar length("QVO_SCRAMBLE_LENGTH_OFFSET", "50");
        EnvVar codes("QVO_ID_CODE_TABLE", "abc");
        const core::seams::SiteSettings s = core::seams::SiteSettings::fromEnvironment();
        EXPECT_EQ(s.scrambleKey, builtIn.scrambleKey);
        EXPECT_EQ(s.idPositionOrder, builtIn.idPositionOrder);
        EXPECT_EQ(s.scrambleKeyTable, builtIn.scrambleKeyTable);
        EXPECT_EQ(s.scrambleAlphabet, builtIn.scrambleAlphabet);
        EXPECT_EQ(s.scrambleLengthOffset, builtIn.scrambleLengthOffset);
        EXPECT_EQ(s.idCodeTable, builtIn.idCodeTable);
    }
}

namespace {
// What the code under test writes to standard error (the real descriptor)
// while the object lives.
class StandardError {
public:
    StandardError()
    {
        // Flushing first sends text buffered before the capture to the real standard error, not
        // into the file.
        std::fflush(stderr);
        // saved_ keeps a duplicate of the real descriptor 2, so restore can point it back.
        saved_ = ::dup(2);
        // open creates the temporary file; dup2 then makes descriptor 2 write into it.
        file_.open();
        ::dup2(file_.handle(), 2);
    }
    ~StandardError() { restore(); }
    QString text()
    {
        // Restoring first flushes stderr and ends the capture, so the file holds everything
        // written before it is read; anything written after text() is not captured.
        restore();
        QFile f(file_.fileName());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

private:
    void restore()
    {
        // saved_ is -1 once restored, so the destructor after a text() call does nothing.
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};
} // namespace

// A hosted lounge is named in QVO_SERVERS; an entry the login could not use
// is named on standard error at the start and never listed.
TEST(SiteSettings, MalformedServerEntriesAreNamedAndLeftOut)
{
    // The second good entry uses 65535, the top of the accepted port range.
    const QStringList good{QStringLiteral("My lounge:127.0.0.1:8200"), QStringLiteral("Other:lounge.test:65535")};
    // Each bad entry breaks one rule: no port, empty port, port 0, port 65536, a port that is not
    // a number, an empty name, an empty host, a space in the host, or a fourth field.
    const QStringList bad{QStringLiteral("broken"),
                          QStringLiteral("NoPort:127.0.0.1"),
                          QStringLiteral("EmptyPort:127.0.0.1:"),
                          QStringLiteral("Zero:127.0.0.1:0"),
                          QStringLiteral("Big:127.0.0.1:65536"),
                          QStringLiteral("Word:127.0.0.1:port"),
                          QStringLiteral(":127.0.0.1:8200"),
                          QStringLiteral("NoHost::8200"),
                          QStringLiteral("Space:my host:8200"),
                          QStringLiteral("Extra:127.0.0.1:8200:x")};
    QStringList all;
    // Interleaves the lists; past the two good entries good.value(i) gives an empty string, which
    // removeAll then drops.
    for (qsizetype i = 0; i < bad.size(); ++i)
        all << bad[i] << good.value(i);
    all.removeAll(QString());
    // The trailing "; ;" adds an empty and a blank entry; they must be skipped silently, which the
    // line count checks.
    EnvVar servers("QVO_SERVERS", (all.join(u';') + QStringLiteral("; ;")).toUtf8());
    StandardError err;
    const core::seams::SiteSettings s = core::seams::SiteSettings::fromEnvironment();
    const QString said = err.text();
    EXPECT_EQ(s.builtInServers, good);
    for (const QString &entry : bad)
        EXPECT_TRUE(said.contains(u'"' + entry + u'"')) << entry.toStdString() << " | " << said.toStdString();
    for (const QString &entry : good)
        EXPECT_FALSE(said.contains(entry)) << entry.toStdString();
    // Exactly one line per bad entry: nothing for good entries or blanks.
    EXPECT_EQ(said.count(u'\n'), bad.size());
}

// An override with no usable entry left is a malformed one: the built-in
// servers stay, and standard error says so. Usable entries replace them all.
TEST(SiteSettings, ServerOverrideWithNoUsableEntryKeepsTheBuiltInOnes)
{
    // Each case gives the servers that must result, the entries that must be named, and whether
    // the extra line saying the built-in servers stay must appear.
    const QStringList builtIn = core::seams::SiteSettings::builtIn().builtInServers;
    ASSERT_FALSE(builtIn.isEmpty());
    // An empty value changes nothing and says nothing; blanks alone count as a malformed override
    // and print only the keep line; one usable entry, even beside a bad one, replaces every
    // built-in server.
    const struct {
        const char *value;
        QStringList servers;
        QStringList named; // left out, each named on standard error
        bool keptSaid;     // the built-in servers said to stay
    } cases[] = {
        {"", builtIn, {}, false},
        {"127.0.0.2:8200", builtIn, {QStringLiteral("127.0.0.2:8200")}, true},
        {"garbage", builtIn, {QStringLiteral("garbage")}, true},
        {"garbage; Port:127.0.0.2:99999",
         builtIn,
         {QStringLiteral("garbage"), QStringLiteral("Port:127.0.0.2:99999")},
         true},
        {" ; ;", builtIn, {}, true},
        {"garbage;Mine:127.0.0.2:8200", {QStringLiteral("Mine:127.0.0.2:8200")}, {QStringLiteral("garbage")}, false},
        {"Mine:127.0.0.2:8200", {QStringLiteral("Mine:127.0.0.2:8200")}, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EnvVar servers("QVO_SERVERS", c.value);
        StandardError err;
        const core::seams::SiteSettings s = core::seams::SiteSettings::fromEnvironment();
        const QString said = err.text();
        EXPECT_EQ(s.builtInServers, c.servers);
        for (const QString &entry : c.named)
            EXPECT_TRUE(said.contains(u'"' + entry + u'"')) << said.toStdString();
        EXPECT_EQ(said.contains(QStringLiteral("built-in servers stay")), c.keptSaid) << said.toStdString();
        // Lines expected: one per named entry, plus one for the keep line.
        EXPECT_EQ(said.count(u'\n'), c.named.size() + (c.keptSaid ? 1 : 0)) << said.toStdString();
    }
}

// The built-in maker host and lounge servers are placeholders that name no
// real host: no version check goes to them, and no login.
TEST(SiteSettings, PlaceholderHostsAreKnown)
{
    const core::seams::SiteSettings builtIn = core::seams::SiteSettings::builtIn();
    EXPECT_FALSE(builtIn.hasMakerHost());
    ASSERT_FALSE(builtIn.builtInServers.isEmpty());
    for (const QString &entry : builtIn.builtInServers)
        EXPECT_TRUE(core::seams::SiteSettings::isPlaceholderHost(entry.section(u':', 1, 1))) << entry.toStdString();
    // The upper-cased host must still be recognised, so the check ignores case.
    EXPECT_TRUE(core::seams::SiteSettings::isPlaceholderHost(builtIn.makerHost.toUpper()));
    // An empty host is not a placeholder.
    for (const char *host : {"127.0.0.1", "lounge.test", "example.net", ""})
        EXPECT_FALSE(core::seams::SiteSettings::isPlaceholderHost(QString::fromLatin1(host))) << host;
    {
        EnvVar none("QVO_MAKER_HOST", "");
        EXPECT_FALSE(core::seams::SiteSettings::fromEnvironment().hasMakerHost());
    }
    {
        // Setting the maker host to the placeholder itself still leaves no maker host.
        EnvVar placeholder("QVO_MAKER_HOST", builtIn.makerHost.toUtf8());
        EXPECT_FALSE(core::seams::SiteSettings::fromEnvironment().hasMakerHost());
    }
    {
        EnvVar set("QVO_MAKER_HOST", "127.0.0.1");
        EXPECT_TRUE(core::seams::SiteSettings::fromEnvironment().hasMakerHost());
    }
}

TEST(Folders, PreferencesFollowTheConfigHome)
{
    QTemporaryDir home;
    EnvVar config("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/cfg")).toLocal8Bit());
    EnvVar docs("QVO_DOCUMENTS_DIR", (home.path() + QStringLiteral("/docs")).toLocal8Bit());
    const core::seams::Services s = core::seams::defaultServices();
    // The configuration home is taken as the preferences folder itself, with nothing appended.
    EXPECT_EQ(s.folders->preferences(), home.path() + QStringLiteral("/cfg"));
    EXPECT_EQ(s.folders->documents(), home.path() + QStringLiteral("/docs"));
}

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// Texts from outside show as they are: no markup, no links, in the main
// text and the detail alike.
TEST(WidgetPresenter, EveryTextIsPlainWithNoLinks)
{
    // show blocks in the box's modal loop, so the timer set below with zero delay runs inside it
    // and sees the box as the active modal widget.
    const auto presenter = core::seams::defaultServices().presenter;
    core::seams::Box box;
    box.message = QStringLiteral("<a href=\"http://127.0.0.1/\">main</a>");
    box.explanation = QStringLiteral("<b>detail</b> <a href=\"http://127.0.0.1/\">link</a>");
    QStringList texts;
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto *mb = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A failed ASSERT here leaves only the lambda; inspected then stays false and the check
        // after show fails.
        ASSERT_NE(mb, nullptr);
        for (QLabel *label : mb->findChildren<QLabel *>()) {
            // Labels with no text are skipped; every label with text must be plain and offer no
            // links.
            if (label->text().isEmpty())
                continue;
            texts << label->text();
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            EXPECT_FALSE(label->openExternalLinks());
            EXPECT_FALSE(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
        }
        inspected = true;
        // done(0) ends the modal loop so show returns.
        mb->done(0);
    });
    presenter->show(nullptr, box);
    EXPECT_TRUE(inspected);
    EXPECT_TRUE(texts.contains(box.message));
    EXPECT_TRUE(texts.contains(box.explanation));
}

// A box with a closer goes away unanswered when its owner ends, and one
// closed before its turn never comes up.
TEST(WidgetPresenter, ACloserTakesTheBoxDown)
{
    const auto presenter = core::seams::defaultServices().presenter;
    core::seams::Box box;
    box.message = QStringLiteral("相手が対戦中止を希望しています");
    box.buttons = {QStringLiteral("中止"), QStringLiteral("続行")};
    // The closer is shared, so the timer callback and the presenter act on the same object.
    box.closer = std::make_shared<core::seams::BoxCloser>();
    bool wasUp = false;
    QTimer::singleShot(0, [&] {
        wasUp = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
        // Closing from inside the modal loop must take the box down.
        box.closer->close();
    });
    // A box taken down by its closer returns -1 rather than a button index.
    EXPECT_EQ(presenter->show(nullptr, box), -1);
    EXPECT_TRUE(wasUp);
    // No modal widget may remain after the box was closed.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    bool cameUp = false;
    QTimer::singleShot(0, [&] {
        if (auto *mb = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            cameUp = true;
            mb->done(0);
        }
    });
    // The closer is already closed, so show must return at once without showing anything.
    EXPECT_EQ(presenter->show(nullptr, box), -1); // closed already
    // Show returned before the timer ran; draining events runs it now, and it must find no box.
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_FALSE(cameUp);
}
