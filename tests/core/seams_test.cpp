#include "core/seams.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Sets an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char *name, const QByteArray &value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvVar()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    QByteArray old_;
    bool had_;
};
} // namespace

TEST(SiteSettings, BuiltInTablesHaveTheirForm)
{
    const core::seams::SiteSettings s = core::seams::SiteSettings::builtIn();
    ASSERT_EQ(s.idCodeTable.size(), 120);
    QStringList codes;
    for (int i = 0; i < 60; ++i)
        codes << s.idCodeTable.mid(i * 2, 2);
    codes.removeDuplicates();
    EXPECT_EQ(codes.size(), 60); // distinct codes keep IDs of different moments apart
    EXPECT_EQ(s.idPositionOrder.size(), 12);
    EXPECT_EQ(s.scrambleKey.size(), 7);
    EXPECT_EQ(s.scrambleKeyTable.size(), 101);
    QList<int> sorted = s.scrambleKeyTable;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(sorted[i], i);
    EXPECT_EQ(s.scrambleAlphabet.size(), 62);
    EXPECT_GE(s.scrambleLengthOffset, 99);
    EXPECT_LE(s.scrambleLengthOffset, 996);
    for (QChar c : QStringLiteral("az"))
        EXPECT_TRUE(c.unicode() - s.scrambleKeyOffset >= 0 && c.unicode() - s.scrambleKeyOffset <= 100);
}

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
        EnvVar order("QVO_ID_POSITION_ORDER", "1,2,3,4,5,6,7,8,9,10,11,12"); // the identity
        EnvVar table("QVO_SCRAMBLE_KEY_TABLE", "1,2,3");
        EnvVar alpha("QVO_SCRAMBLE_ALPHABET", QByteArray(62, 'A'));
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

TEST(Folders, PreferencesFollowTheConfigHome)
{
    QTemporaryDir home;
    EnvVar config("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/cfg")).toLocal8Bit());
    EnvVar docs("QVO_DOCUMENTS_DIR", (home.path() + QStringLiteral("/docs")).toLocal8Bit());
    const core::seams::Services s = core::seams::defaultServices();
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
    const auto presenter = core::seams::defaultServices().presenter;
    core::seams::Box box;
    box.message = QStringLiteral("<a href=\"http://127.0.0.1/\">main</a>");
    box.explanation = QStringLiteral("<b>detail</b> <a href=\"http://127.0.0.1/\">link</a>");
    QStringList texts;
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto *mb = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(mb, nullptr);
        for (QLabel *label : mb->findChildren<QLabel *>()) {
            if (label->text().isEmpty())
                continue;
            texts << label->text();
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            EXPECT_FALSE(label->openExternalLinks());
            EXPECT_FALSE(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
        }
        inspected = true;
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
    box.closer = std::make_shared<core::seams::BoxCloser>();
    bool wasUp = false;
    QTimer::singleShot(0, [&] {
        wasUp = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
        box.closer->close();
    });
    EXPECT_EQ(presenter->show(nullptr, box), -1);
    EXPECT_TRUE(wasUp);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    bool cameUp = false;
    QTimer::singleShot(0, [&] {
        if (auto *mb = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            cameUp = true;
            mb->done(0);
        }
    });
    EXPECT_EQ(presenter->show(nullptr, box), -1); // closed already
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_FALSE(cameUp);
}
