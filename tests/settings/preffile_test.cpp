#include "settings/preffile.h"
#include "settings/zorango.h"
#include "support/fakes.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

using testing_support::FakeServices;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Owner read and write for files; folders also need owner execute. No group or other bit is
// expected anywhere.
constexpr QFile::Permissions kOwnerRW = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerRWX = kOwnerRW | QFile::ExeOwner;

// Mode bits only: QFileInfo adds the ReadUser... flags of the current user.
QFile::Permissions modeBits(const QString &path)
{
    // All nine owner, group and other bits, so the masked result compares directly with kOwnerRW
    // or kOwnerRWX.
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                   QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                   QFile::ExeOther;
    return QFileInfo(path).permissions() & all;
}

// A preferences file with the given lines after a valid scrambled line 1.
void writePrefs(const QStringList &rest, const QString &id = QStringLiteral("RABCDEFGHIJKLM"))
{
    QStringList lines{settings::zorango::MG_angoEncode(id, core::seams::site().scrambleKey)};
    lines += rest;
    // Lines are joined with LF and the file ends with one LF.
    writeFile(settings::prefs::preferencesFile(), lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// Fifteen lines in the order the reader expects: index 4 is the name, 6 the time limit, 9 the
// time-limit mode, and the last three the board colour R, G, B. The other values stay constant.
QStringList fullLines(int limit, int mode, int r, int g, int b)
{
    return {"10",
            "20",
            "1",
            "0",
            "name",
            "255000128",
            QString::number(limit),
            "1",
            "0",
            QString::number(mode),
            "1",
            "2",
            QString::number(r),
            QString::number(g),
            QString::number(b)};
}

// Calls MP_PrefRead without a quit callback. Pass result to see the ReadResult as well as the
// Preference.
core::Preference readBack(settings::prefs::ReadResult *result = nullptr)
{
    core::Preference p;
    const settings::prefs::ReadResult r = settings::prefs::MP_PrefRead(p);
    if (result)
        *result = r;
    return p;
}

} // namespace

TEST(Preferences, FirstRunInAnEmptyHome)
{
    FakeServices fakes;
    core::Preference p;
    bool quit = false;
    // With nothing on disk, the read succeeds and the quit callback never runs.
    EXPECT_EQ(settings::prefs::MP_PrefRead(p, [&] { quit = true; }), settings::prefs::ReadResult::Ready);
    EXPECT_FALSE(quit);
    EXPECT_TRUE(fakes.presenter->shown.empty());

    // The settings folder sits two levels below the Preferences folder, and both levels are
    // created with mode 0700.
    const QString parent = fakes.folders->prefs + QStringLiteral("/QuelvarOnline");
    EXPECT_EQ(settings::prefs::settingsFolder(), parent + QStringLiteral("/pref"));
    EXPECT_TRUE(QFileInfo(settings::prefs::settingsFolder()).isDir());
    EXPECT_EQ(modeBits(parent), kOwnerRWX);
    EXPECT_EQ(modeBits(settings::prefs::settingsFolder()), kOwnerRWX);
    // Reading alone creates no preference file; only MP_PrefWrete writes it.
    EXPECT_FALSE(QFileInfo::exists(settings::prefs::preferencesFile()));

    const QString qvo = fakes.folders->prefs + QStringLiteral("/QVO");
    // The install ID is stored in QVO as a single line with mode 0600.
    EXPECT_EQ(readFile(qvo), p.TrueID.toUtf8() + '\n');
    EXPECT_EQ(modeBits(qvo), kOwnerRW);
    const QRegularExpression id(QStringLiteral("^[A-J][A-Z]{12}$"));
    // TrueID is T and AppID is R, each followed by a thirteen-letter body shaped like MP_henkan
    // output.
    EXPECT_TRUE(p.TrueID.startsWith(QLatin1Char('T')) && id.match(p.TrueID.mid(1)).hasMatch())
        << p.TrueID.toStdString();
    EXPECT_TRUE(p.AppID.startsWith(QLatin1Char('R')) && id.match(p.AppID.mid(1)).hasMatch()) << p.AppID.toStdString();

    EXPECT_EQ(p.SoundCheck, 1);
    EXPECT_EQ(p.UserColor, "000000000");
    EXPECT_EQ(p.OkerubashoColorJibun, 1);
    EXPECT_EQ(p.OkerubashoColorAite, 0);
    // The first-run limit is 1800, whereas a file with an out-of-range limit in mode 0 reads as
    // 600.
    EXPECT_EQ(p.TimeLimit, 1800);
    EXPECT_EQ(p.TimeLimitMode, 0);
    EXPECT_EQ(p.NokorijikanBar, 1);
    EXPECT_EQ(p.KifuKiroku, 0);
    EXPECT_EQ(p.Anime, 0);
    EXPECT_EQ(p.WindowPosLeft, 0);
    EXPECT_EQ(p.WindowPosTop, 0);
    // Default board colour 0,124,175: the same value that replaces an all-black colour read from a
    // file.
    EXPECT_EQ(p.BoardColorR, 0);
    EXPECT_EQ(p.BoardColorG, 124);
    EXPECT_EQ(p.BoardColorB, 175);
    EXPECT_TRUE(p.UserName.isEmpty() && p.KiokuUserName.isEmpty() && p.CPUID.isEmpty());
}

TEST(Preferences, InstallIdIsReadAndNeverRewritten)
{
    FakeServices fakes;
    const QString qvo = fakes.folders->prefs + QStringLiteral("/QVO");
    // A QVO body that isn't MP_henkan-shaped is still taken as it stands.
    writeFile(qvo, "TKEEPTHISID123\n");
    core::Preference p = readBack();
    EXPECT_EQ(p.TrueID, "TKEEPTHISID123");
    // Changing TrueID in memory must touch neither QVO nor the preference file.
    p.TrueID = QStringLiteral("CPU");
    ASSERT_TRUE(settings::prefs::MP_PrefWrete(p));
    EXPECT_EQ(readFile(qvo), "TKEEPTHISID123\n");
    EXPECT_FALSE(readFile(settings::prefs::preferencesFile()).contains("CPU"));
}

TEST(Preferences, TimeLimitClampsByMode)
{
    FakeServices fakes;
    // Mode 0 keeps 60..1800 and mode 1 keeps 6..600; anything outside, including negatives,
    // becomes 600 in mode 0 and 180 in mode 1. Mode 7 is clamped like mode 1 (700 becomes 180) but
    // is still stored as 7.
    const struct {
        int mode, limit, expected;
    } cases[] = {
        {0, 59, 600}, {0, 60, 60}, {0, 1800, 1800}, {0, 1801, 600}, {0, -5, 600},
        {1, 5, 180},  {1, 6, 6},   {1, 600, 600},   {1, 601, 180},  {7, 700, 180},
    };
    for (const auto &c : cases) {
        writePrefs(fullLines(c.limit, c.mode, 1, 2, 3));
        const core::Preference p = readBack();
        EXPECT_EQ(p.TimeLimit, c.expected) << "mode " << c.mode << " limit " << c.limit;
        EXPECT_EQ(p.TimeLimitMode, c.mode);
    }
}

TEST(Preferences, BlackBoardColourIsFixed)
{
    FakeServices fakes;
    // Exactly 0,0,0 is replaced by the default, while 0,0,1 is kept: only pure black is refused.
    writePrefs(fullLines(600, 0, 0, 0, 0));
    core::Preference p = readBack();
    EXPECT_EQ(QList<int>({p.BoardColorR, p.BoardColorG, p.BoardColorB}), QList<int>({0, 124, 175}));
    writePrefs(fullLines(600, 0, 0, 0, 1));
    p = readBack();
    EXPECT_EQ(QList<int>({p.BoardColorR, p.BoardColorG, p.BoardColorB}), QList<int>({0, 0, 1}));
}

TEST(Preferences, ShortFileAndBadNumbers)
{
    FakeServices fakes;
    writePrefs({"12abc", "x", "1", "0", "name"});
    const core::Preference p = readBack();
    EXPECT_EQ(p.AppID, "RABCDEFGHIJKLM");
    EXPECT_EQ(p.WindowPosLeft, 12); // the leading number counts
    // x has no leading digits, so it reads as 0.
    EXPECT_EQ(p.WindowPosTop, 0);
    EXPECT_EQ(p.UserName, "name");
    EXPECT_EQ(p.UserColor, "");
    EXPECT_EQ(p.TimeLimit, 600);
    EXPECT_EQ(p.TimeLimitMode, 0);
    EXPECT_EQ(p.OkerubashoColorJibun, 0);
    EXPECT_EQ(p.NokorijikanBar, 0);
    // The missing colour lines read as 0,0,0, and the black rule then restores the default.
    EXPECT_EQ(QList<int>({p.BoardColorR, p.BoardColorG, p.BoardColorB}), QList<int>({0, 124, 175}));

    // leadingNumber skips leading spaces, takes a minus sign and stops at the first non-digit. It
    // saturates at INT_MAX, so 99999999999 gives 2147483647, and an empty string gives 0.
    EXPECT_EQ(settings::prefs::leadingNumber(QStringLiteral("  -42x")), -42);
    EXPECT_EQ(settings::prefs::leadingNumber(QStringLiteral("99999999999")), 2147483647);
    EXPECT_EQ(settings::prefs::leadingNumber(QString()), 0);
}

TEST(Preferences, NameIsCutToTwelveCharacters)
{
    // Characters, not bytes nor UTF-16 units: a character outside the BMP is
    // one character and is never split into half a surrogate pair.
    const QString astral = QString::fromUcs4(U"\U0001F600");
    const struct {
        QString name, kept;
    } cases[] = {
        {QStringLiteral("あいうえおかきくけこさしすせそ"), QStringLiteral("あいうえおかきくけこさし")}, // 45 bytes
        {astral.repeated(13), astral.repeated(12)},
        {QStringLiteral("abcdefghijk") + astral + astral, QStringLiteral("abcdefghijk") + astral},
    };
    for (const auto &c : cases) {
        // Fresh FakeServices for each case, so each case writes and reads its own file.
        FakeServices fakes;
        QStringList lines = fullLines(600, 0, 1, 2, 3);
        lines[4] = c.name;
        writePrefs(lines);
        const core::Preference p = readBack();
        EXPECT_EQ(p.UserName, c.kept) << c.name.toStdString();
        // KiokuUserName is read from the same line as UserName.
        EXPECT_EQ(p.KiokuUserName, p.UserName);
    }
}

TEST(Preferences, RoundTripKeepsEveryStoredField)
{
    FakeServices fakes;
    core::Preference p = readBack();
    p.WindowPosLeft = -12;
    p.WindowPosTop = 345;
    p.SoundCheck = 0;
    p.Anime = 1;
    p.UserName = QStringLiteral("cpu name");
    p.KiokuUserName = QStringLiteral("ゆーざー");
    p.UserColor = QStringLiteral("012034056");
    p.TimeLimit = 30;
    p.TimeLimitMode = 1;
    p.OkerubashoColorJibun = 0;
    p.OkerubashoColorAite = 1;
    p.NokorijikanBar = 0;
    p.KifuKiroku = 2;
    p.BoardColorR = 10;
    p.BoardColorG = 20;
    p.BoardColorB = 30;
    p.Pass = QStringLiteral("secret-pass");
    p.Mail = QStringLiteral("who@example.net");
    const QString ownId = p.AppID;
    // Mimics computer mode: CPUID holds the player's own ID and AppID a computer account name.
    p.CPUID = ownId;
    p.AppID = QStringLiteral("RCOMPUTERACCT1");
    ASSERT_TRUE(settings::prefs::MP_PrefWrete(p));

    const QByteArray bytes = readFile(settings::prefs::preferencesFile());
    // Sixteen newline-ended lines: the ID line plus the fifteen that fullLines lays out.
    EXPECT_EQ(bytes.count('\n'), 16);
    // Pass, Mail and TrueID never reach the preference file.
    EXPECT_FALSE(bytes.contains("secret-pass"));
    EXPECT_FALSE(bytes.contains("example.net"));
    EXPECT_FALSE(bytes.contains(p.TrueID.toUtf8()));

    const core::Preference q = readBack();
    // The computer account is not stored; the player's own ID comes back.
    EXPECT_EQ(q.AppID, ownId);
    // UserName is read back from the stored KiokuUserName, so the computer-mode name is lost.
    EXPECT_EQ(q.UserName, p.KiokuUserName);
    EXPECT_EQ(q.KiokuUserName, p.KiokuUserName);
    EXPECT_EQ(q.TrueID, p.TrueID);
    EXPECT_EQ(q.WindowPosLeft, -12);
    EXPECT_EQ(q.WindowPosTop, 345);
    EXPECT_EQ(q.SoundCheck, 0);
    EXPECT_EQ(q.Anime, 1);
    EXPECT_EQ(q.UserColor, p.UserColor);
    EXPECT_EQ(q.TimeLimit, 30);
    EXPECT_EQ(q.TimeLimitMode, 1);
    EXPECT_EQ(q.OkerubashoColorJibun, 0);
    EXPECT_EQ(q.OkerubashoColorAite, 1);
    EXPECT_EQ(q.NokorijikanBar, 0);
    EXPECT_EQ(q.KifuKiroku, 2);
    EXPECT_EQ(QList<int>({q.BoardColorR, q.BoardColorG, q.BoardColorB}), QList<int>({10, 20, 30}));
    EXPECT_TRUE(q.Pass.isEmpty() && q.Mail.isEmpty() && q.CPUID.isEmpty());
}

TEST(Preferences, LineBreaksInTextsBecomeSpaces)
{
    FakeServices fakes;
    core::Preference p = readBack();
    // Each CR and each LF becomes one space, so CRLF turns into two spaces and no text adds a
    // line.
    p.KiokuUserName = QStringLiteral("a\r\nb");
    p.UserColor = QStringLiteral("1\n2");
    p.TimeLimit = 120;
    ASSERT_TRUE(settings::prefs::MP_PrefWrete(p));
    const core::Preference q = readBack();
    EXPECT_EQ(q.KiokuUserName, "a  b");
    EXPECT_EQ(q.UserColor, "1 2");
    // A field written after both texts still reads correctly, so the lines did not shift.
    EXPECT_EQ(q.TimeLimit, 120);
}

TEST(Preferences, AnIdTheScrambleCannotReadBackIsNotStored)
{
    FakeServices fakes;
    core::Preference p = readBack();
    const QString good = p.AppID;
    ASSERT_TRUE(settings::prefs::MP_PrefWrete(p));
    p.AppID = QString(102, QLatin1Char('X'));
    p.WindowPosLeft = 77;
    ASSERT_TRUE(settings::prefs::MP_PrefWrete(p));
    const core::Preference q = readBack();
    EXPECT_EQ(q.AppID, good);       // the old value stays
    EXPECT_EQ(q.WindowPosLeft, 77); // the rest is saved
}

// An ID the recovery accepted reads back at every later start: the reader
// takes what the recovery takes.
TEST(Preferences, ARecoveredIdOfEveryAcceptedLengthSurvivesARestart)
{
    // IDs of lengths 12, 13 and 14 (R plus eleven, twelve or thirteen letters) must all be
    // accepted.
    for (const char *id : {"RBCDEFGHIJKL", "RBCDEFGHIJKLM", "RBCDEFGHIJKLMN"}) {
        FakeServices fakes;
        core::Preference p = readBack();
        p.AppID = QString::fromLatin1(id);
        ASSERT_TRUE(settings::prefs::MP_PrefWrete(p)) << id;
        // Value-initialized, so the check below sees only what MP_PrefRead stored.
        settings::prefs::ReadResult result{};
        const core::Preference q = readBack(&result);
        EXPECT_EQ(result, settings::prefs::ReadResult::Ready) << id;
        EXPECT_EQ(q.AppID, QString::fromLatin1(id));
        EXPECT_TRUE(fakes.presenter->shown.empty()) << id; // no damaged-ID notice
        // And again: the file the second start writes still holds it.
        ASSERT_TRUE(settings::prefs::MP_PrefWrete(q));
        EXPECT_EQ(readBack().AppID, QString::fromLatin1(id));
        EXPECT_TRUE(fakes.presenter->shown.empty()) << id;
    }
}

// A line 1 that holds no readable ID must not cost the player the ID: the
// line goes back into the file unchanged, the user is told, and the lounge
// gets no made-up ID.
TEST(Preferences, ADamagedIdLineIsKeptAndReported)
{
    using Line = std::function<QString(const QString &key)>;
    // Scrambles an ID given as Latin-1 text under the given key.
    const auto encode = [](const char *id, const QString &key) {
        return settings::zorango::MG_angoEncode(QString::fromLatin1(id), key);
    };
    const auto good = [encode](const QString &key) { return encode("RABCDEFGHIJKLM", key); };
    const struct {
        const char *name;
        Line make;
    } damaged[] = {
        {"empty", [](const QString &) { return QString(); }},
        {"cut short", [good](const QString &k) { return good(k).left(good(k).size() / 2); }},
        {"one letter changed",
         [good](const QString &k) {
             QString g = good(k);
             // Replaces the character at index 40 with A or B, whichever differs from it.
             return g.replace(40, 1, g[40] == QLatin1Char('A') ? QStringLiteral("B") : QStringLiteral("A"));
         }},
        {"written under another key", [encode](const QString &) { return encode("RABCDEFGHIJKLM", "qwertyu"); }},
        {"letters added behind", [good](const QString &k) { return good(k) + QStringLiteral("AB"); }},
        {"wrong kind letter", [encode](const QString &k) { return encode("XABCDEFGHIJKLM", k); }},
        {"control character", [encode](const QString &k) { return encode("RABCDEF\x01HIJKLM", k); }},
        {"lower-case letters", [encode](const QString &k) { return encode("Rabcdefghijklm", k); }},
    };
    for (const auto &d : damaged) {
        FakeServices fakes;
        const char *const name = d.name;
        const QString line = d.make(core::seams::site().scrambleKey);
        // Only the empty case may encode to nothing; otherwise the case would be testing an empty
        // line by accident.
        ASSERT_FALSE(line.isEmpty() && QByteArray(name) != "empty");
        // Two lines follow, so the rest of the file still reads.
        writeFile(settings::prefs::preferencesFile(), (line + QStringLiteral("\n10\n20\n")).toUtf8());
        core::Preference p = readBack();
        // A damaged ID gives an empty AppID, not a made-up one, and exactly one box with
        // damagedIdMessage.
        EXPECT_TRUE(p.AppID.isEmpty()) << name;
        ASSERT_EQ(fakes.presenter->shown.size(), 1u) << name;
        EXPECT_EQ(fakes.presenter->shown[0].box.message, settings::prefs::damagedIdMessage());

        // Closing the window writes the settings but not over the ID.
        p.WindowPosLeft = 55;
        ASSERT_TRUE(settings::prefs::MP_PrefWrete(p)) << name;
        const QList<QByteArray> lines = readFile(settings::prefs::preferencesFile()).split('\n');
        EXPECT_EQ(lines.value(0), line.toUtf8()) << name;
        EXPECT_EQ(lines.value(1), "55") << name;
        // Computer mode's account name is no well-formed ID either.
        p.CPUID = p.AppID;
        p.AppID = QStringLiteral("R_COM_LEVEL_3");
        ASSERT_TRUE(settings::prefs::MP_PrefWrete(p));
        EXPECT_EQ(readFile(settings::prefs::preferencesFile()).split('\n').value(0), line.toUtf8()) << name;
    }

    // A well-formed ID put in its place (an ID recovery) is saved.
    FakeServices fakes;
    writeFile(settings::prefs::preferencesFile(), "garbage\n");
    core::Preference p = readBack();
    p.AppID = QStringLiteral("RBCDEFGHIJKLMN");
    ASSERT_TRUE(settings::prefs::MP_PrefWrete(p));
    EXPECT_EQ(readBack().AppID, "RBCDEFGHIJKLMN");
    // The box came only from the damaged read; storing a well-formed ID adds none.
    EXPECT_EQ(fakes.presenter->shown.size(), 1u); // told once, at the damaged read
}

// The in-memory steps are what the file reader and writer run: the same
// bytes give the same settings, the same notice, and the same file back.
TEST(Preferences, InMemoryStepsReadAndWriteAsTheFilesDo)
{
    // Line 1 is the scrambled ID unless the case gives its own.
    const struct {
        const char *name;
        const char *line1;
        QByteArray rest;
        bool sound;
    } cases[] = {
        {"whole, CRLF", nullptr,
         "\r\n10\r\n20\r\n1\r\n0\r\nname\r\n255000128\r\n90\r\n1\r\n0\r\n0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n", true},
        {"cut short, CR inside a name", nullptr, "\n-7\n\n\n\nna\rme", true},
        {"time limit out of range, black board", nullptr, "\n1\n2\n3\n4\nn\nc\n5\n1\n0\n1\n1\n0\n0\n0\n0\n", true},
        {"damaged line 1", "garbage", "\n10\n20\n", false},
        {"empty", "", "", false},
    };
    for (const auto &c : cases) {
        FakeServices fakes;
        // The same bytes feed both the file read and the in-memory read.
        const QByteArray bytes = (c.line1 ? QByteArray(c.line1)
                                          : settings::zorango::MG_angoEncode(QStringLiteral("RABCDEFGHIJKLM"),
                                                                             core::seams::site().scrambleKey)
                                                .toUtf8()) +
                                 c.rest;
        writeFile(settings::prefs::preferencesFile(), bytes);
        const core::Preference fromFile = readBack();

        core::Preference inMemory;
        QString idLine;
        EXPECT_EQ(settings::prefs::readPreferenceBytes(bytes, inMemory, idLine), c.sound) << c.name;
        EXPECT_EQ(fakes.presenter->shown.size(), c.sound ? 0u : 1u) << c.name;
        EXPECT_EQ(inMemory.AppID, fromFile.AppID) << c.name;
        EXPECT_EQ(inMemory.WindowPosLeft, fromFile.WindowPosLeft) << c.name;
        EXPECT_EQ(inMemory.UserName, fromFile.UserName) << c.name;
        EXPECT_EQ(inMemory.KiokuUserName, fromFile.KiokuUserName) << c.name;
        EXPECT_EQ(inMemory.UserColor, fromFile.UserColor) << c.name;
        EXPECT_EQ(inMemory.TimeLimit, fromFile.TimeLimit) << c.name;
        EXPECT_EQ(inMemory.TimeLimitMode, fromFile.TimeLimitMode) << c.name;
        EXPECT_EQ(inMemory.KifuKiroku, fromFile.KifuKiroku) << c.name;
        EXPECT_EQ(QList<int>({inMemory.BoardColorR, inMemory.BoardColorG, inMemory.BoardColorB}),
                  QList<int>({fromFile.BoardColorR, fromFile.BoardColorG, fromFile.BoardColorB}))
            << c.name;

        ASSERT_TRUE(settings::prefs::MP_PrefWrete(fromFile)) << c.name;
        const QString line1 = settings::prefs::idLineToWrite(inMemory, c.sound ? QString() : idLine,
                                                             [&] { return idLine; });
        EXPECT_EQ(readFile(settings::prefs::preferencesFile()), settings::prefs::preferenceBytes(inMemory, line1))
            << c.name;
    }
}

TEST(Preferences, LockedFolderShowsTheMessageAndQuits)
{
    FakeServices fakes;
    core::Preference first = readBack(); // makes the folders
    ASSERT_TRUE(settings::prefs::MP_PrefWrete(first));
    const QString folder = settings::prefs::settingsFolder();
    const QByteArray before = readFile(settings::prefs::preferencesFile());
    // Read and search only, so nothing can be created or replaced in the folder.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    core::Preference p;
    int quits = 0;
    // Reading must end with Quit, run the quit callback once and show one box with the locked-disk
    // text.
    EXPECT_EQ(settings::prefs::MP_PrefRead(p, [&] { ++quits; }), settings::prefs::ReadResult::Quit);
    EXPECT_EQ(quits, 1);
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    EXPECT_EQ(fakes.presenter->shown[0].box.message,
              QStringLiteral("ディスクがロックされています\n初期設定を作れないため\n起動できませんでした"));

    // The writer stops silently and the old file stays.
    first.WindowPosLeft = 999;
    // The writer fails without a further box and leaves the old bytes in place.
    EXPECT_FALSE(settings::prefs::MP_PrefWrete(first));
    EXPECT_EQ(readFile(settings::prefs::preferencesFile()), before);
    EXPECT_EQ(fakes.presenter->shown.size(), 1u);
    // Restores 0700 so the folder is writable again after the test.
    QFile::setPermissions(folder, kOwnerRWX);
}

TEST(Preferences, UnwritableFolderShowsTheMessageAndQuits)
{
    FakeServices fakes;
    // The parent cannot be made: an ordinary file stands where it belongs.
    writeFile(fakes.folders->prefs + QStringLiteral("/QuelvarOnline"), "not a folder");
    core::Preference p;
    int quits = 0;
    EXPECT_EQ(settings::prefs::MP_PrefRead(p, [&] { ++quits; }), settings::prefs::ReadResult::Quit);
    EXPECT_EQ(quits, 1);
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    EXPECT_EQ(fakes.presenter->shown[0].box.message,
              QStringLiteral("ディスクに書き込めません\n初期設定を作れないため\n起動できませんでした"));
    // Nothing is made: no AppID, no QVO, and the writer refuses as well.
    EXPECT_TRUE(p.AppID.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(fakes.folders->prefs + QStringLiteral("/QVO")));
    EXPECT_FALSE(settings::prefs::MP_PrefWrete(p));
}

TEST(Preferences, WriteReplacesTheFileAtomicallyOwnerOnly)
{
    FakeServices fakes;
    core::Preference p = readBack();
    ASSERT_TRUE(settings::prefs::MP_PrefWrete(p));
    const QString file = settings::prefs::preferencesFile();
    // A freshly written file has mode 0600.
    EXPECT_EQ(modeBits(file), kOwnerRW);

    // A reader holding the old file keeps reading the old contents whole:
    // the new file is renamed into place, never written over the old one.
    QFile held(file);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    p.UserColor = QStringLiteral("111222111");
    ASSERT_TRUE(settings::prefs::MP_PrefWrete(p));
    EXPECT_FALSE(held.readAll().contains("111222111"));
    EXPECT_TRUE(readFile(file).contains("111222111"));
    // The replacing file also has mode 0600.
    EXPECT_EQ(modeBits(file), kOwnerRW);
    // No temporary file left beside it.
    EXPECT_EQ(QDir(settings::prefs::settingsFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"QuelvarOnline.pref"});
}

TEST(Preferences, PrefItemBesideTheApplicationHoldsTheSettings)
{
    FakeServices fakes;
    // A pref folder beside the application moves the settings folder below it (app/pref/pref). QVO
    // still goes to the Preferences folder, and the usual parent is never made.
    QDir().mkpath(fakes.folders->app + QStringLiteral("/pref"));
    core::Preference p = readBack();
    ASSERT_TRUE(settings::prefs::MP_PrefWrete(p));
    EXPECT_TRUE(QFileInfo::exists(fakes.folders->app + QStringLiteral("/pref/pref/QuelvarOnline.pref")));
    EXPECT_FALSE(QFileInfo::exists(fakes.folders->prefs + QStringLiteral("/QuelvarOnline")));
    EXPECT_TRUE(QFileInfo::exists(fakes.folders->prefs + QStringLiteral("/QVO")));
}

TEST(Preferences, InstallIdGoesToDocumentsWhenPreferencesItemIsNotWriteable)
{
    FakeServices fakes;
    const QString qvo = fakes.folders->prefs + QStringLiteral("/QVO");
    writeFile(qvo, "TLOCKED\n");
    // A read-only QVO is not used: a new TrueID is made and written to QVO in Documents.
    QFile::setPermissions(qvo, QFile::ReadOwner);
    const core::Preference p = readBack();
    EXPECT_NE(p.TrueID, "TLOCKED");
    EXPECT_EQ(readFile(fakes.folders->docs + QStringLiteral("/QVO")), p.TrueID.toUtf8() + '\n');
    // The next start finds the same file again.
    EXPECT_EQ(readBack().TrueID, p.TrueID);
    QFile::setPermissions(qvo, kOwnerRW);
}

TEST(Preferences, InstallIdFileGoesToAPreferencesFolderThatDoesNotExistYet)
{
    FakeServices fakes;
    QDir().mkpath(fakes.folders->app + QStringLiteral("/pref")); // nothing else makes the Preferences folder
    // With the Preferences folder gone, the reader must create it for QVO rather than writing to
    // Documents.
    ASSERT_TRUE(QDir(fakes.folders->prefs).removeRecursively());
    const core::Preference p = readBack();
    EXPECT_EQ(readFile(fakes.folders->prefs + QStringLiteral("/QVO")), p.TrueID.toUtf8() + '\n');
    EXPECT_FALSE(QFileInfo::exists(fakes.folders->docs + QStringLiteral("/QVO")));
}
