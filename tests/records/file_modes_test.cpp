// The settings folders and the files the program keeps in them are the
// owner's alone, as the preferences' own are: the results, their journal and
// the custom boards, and every folder made on the way to them. The game
// records in the documents folder are the user's documents and keep the
// system's usual modes.

#include "records/data_files.h"
#include "records/results.h"
#include "records/results_journal.h"
#include "support/fakes.h"
#include "support/test_files.h"
#include "support/wait.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace records;

namespace {

// The permission bits of a file or folder; -1 when it is missing.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// The usual umask, so that a folder or file made with the system's default
// mode would be readable by others and the checks below mean something.
class UsualUmask {
public:
    UsualUmask() : saved_(::umask(022)) {}
    ~UsualUmask() { ::umask(saved_); }
    UsualUmask(const UsualUmask &) = delete;
    UsualUmask &operator=(const UsualUmask &) = delete;

private:
    mode_t saved_;
};

class SettingsFileModes : public ::testing::Test {
protected:
    UsualUmask umask_;
    testing_support::FakeServices fakes;
    QString settings() const { return fakes.folders->prefs + QStringLiteral("/QuelvarOnline"); }
};

} // namespace

TEST_F(SettingsFileModes, ResultsTheirJournalAndBoardsAreOwnerOnly)
{
    DataFiles files;
    ASSERT_TRUE(files.recordResult(QStringLiteral("R1"), QStringLiteral("太郎"), Won));
    ASSERT_TRUE(testing_support::waitFor([&] { return !files.resultsWriting(); }));
    BoardDictionary boards;
    boards.insert(QStringLiteral("shape"), QStringLiteral("1,"));
    ASSERT_TRUE(files.MP_OriginalBoardWrite(&boards));
    files.MP_KifuWrite(QStringLiteral("F5D6"), QStringLiteral("a vs b"), 1);

    const QStringList journals = ResultsJournal::journalsOf(DataFiles::resultsFilePath());
    ASSERT_EQ(journals.size(), 1); // this run's, kept until it ends
    const struct {
        QString path;
        int mode;
    } expected[] = {
        {settings(), 0700},
        {settings() + QStringLiteral("/Records"), 0700},
        {DataFiles::resultsFilePath(), 0600},
        {journals.first(), 0600},
        {settings() + QStringLiteral("/pref"), 0700},
        {settings() + QStringLiteral("/pref/OriginalBoard"), 0700},
        {DataFiles::boardsFilePath(), 0600},
        {DataFiles::kifuFolderPath(), 0755},
    };
    for (const auto &e : expected)
        EXPECT_EQ(modeOf(e.path), e.mode) << e.path.toStdString() << " is 0" << std::oct << modeOf(e.path);
}

// A results or boards file an older version left readable by others is the
// owner's alone from its next write on; the games and boards in it stay.
TEST_F(SettingsFileModes, AnOlderWiderFileIsMadeOwnerOnlyAtItsNextWrite)
{
    const QString results = DataFiles::resultsFilePath();
    const QString boards = DataFiles::boardsFilePath();
    testing_support::writeFile(results, "R1,太郎,1,1,0,0,\n");
    testing_support::writeFile(boards, "old\t1,\n");
    for (const QString &path : {results, boards})
        ASSERT_TRUE(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    DataFiles files;
    SeisekiTable table;
    files.MP_SeisekiRead(table);
    std::optional<BoardDictionary> dict;
    dict.emplace();
    files.MP_OriginalBoardRead(dict);
    ASSERT_TRUE(files.recordResult(QStringLiteral("R1"), QStringLiteral("太郎"), Lost));
    ASSERT_TRUE(testing_support::waitFor([&] { return !files.resultsWriting(); }));
    ASSERT_TRUE(files.MP_OriginalBoardWrite(dict));

    EXPECT_EQ(testing_support::readFile(results), QByteArray("R1,太郎,2,1,1,0,\n"));
    EXPECT_EQ(testing_support::readFile(boards), QByteArray("old\t1,\n"));
    for (const QString &path : {results, boards})
        EXPECT_EQ(modeOf(path), 0600) << path.toStdString();
}
