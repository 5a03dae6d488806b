/*
 * Tests for the custom boards file that DataFiles reads and writes as one name and shape per line,
 * separated by a tab. It checks round trips, tolerant parsing, first-run behaviour, and failures
 * to read or write. It also checks writeAtClose, which writes every data file even when one of
 * them fails. Each test uses a fresh FakeServices, so paths resolve under a temporary prefs
 * folder, and any boxes the code shows are collected by the fake presenter for checking.
 */
#include "core/errors.h"
#include "core/file_write.h"
#include "core/write_notices.h"
#include "records/boards_file.h"
#include "records/data_files.h"
#include "support/fakes.h"
#include "support/test_files.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::writeFile;
using namespace records;

namespace {

const QString kShape = QStringLiteral("0,0,1,1, 111,244,");

class CustomBoards : public ::testing::Test {
protected:
    testing_support::FakeServices fakes;
    DataFiles files;
    // Collects the message of each box the fake presenter has shown, in the order shown, so a test
    // can check that a failure produced exactly one box and no more.
    QStringList boxes() const
    {
        QStringList out;
        for (const auto &s : fakes.presenter->shown)
            out << s.box.message;
        return out;
    }
};

} // namespace

TEST_F(CustomBoards, RoundTripKeepsOrderAndBytes)
{
    BoardDictionary dict;
    dict.insert(QStringLiteral("ゼータ"), kShape);
    dict.insert(QStringLiteral(" alpha "), QStringLiteral("1,"));
    dict.insert(QStringLiteral("Beta"), QString());
    // Inserting an existing name replaces its shape without adding a second entry, so the file has
    // three lines.
    dict.insert(QStringLiteral("ゼータ"), QStringLiteral("2,")); // replaces
    ASSERT_TRUE(files.MP_OriginalBoardWrite(&dict));
    const QByteArray written = readFile(DataFiles::boardsFilePath());
    // The dictionary's enumeration order, names and shapes byte for byte.
    EXPECT_EQ(written, QByteArray(" alpha \t1,\nBeta\t\nゼータ\t2,\n"));

    DataFiles nextRun;
    std::optional<BoardDictionary> back;
    // Passing an empty optional means there is no dictionary to fill, so the read leaves it empty.
    nextRun.MP_OriginalBoardRead(back); // no dictionary: nothing is stored
    EXPECT_FALSE(back.has_value());
    back.emplace();
    nextRun.MP_OriginalBoardRead(back);
    EXPECT_EQ(*back, dict);
    EXPECT_EQ(back->keys(), dict.keys());
    // Writing what was read must reproduce the first file byte for byte, which shows that reading
    // changed no name or shape.
    nextRun.MP_OriginalBoardWrite(back);
    EXPECT_EQ(readFile(DataFiles::boardsFilePath()), written);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(CustomBoards, ReadEdgeCases)
{
    // Covers each parsing rule: a line with no tab gives an empty shape, and an empty line gives
    // an empty name. Fields after the second are dropped along with a trailing CR. A later
    // duplicate wins, padding spaces are kept, and a last line without a newline is still read.
    writeFile(DataFiles::boardsFilePath(), "plain\n"
                                           "\n"
                                           "two\tshape\tdropped\r\n"
                                           "dup\tfirst\n"
                                           "mid\tm\n"
                                           "dup\tlast\n"
                                           " pad \tp\n"
                                           "no end\tx");
    BoardDictionary dict;
    dict.insert(QStringLiteral("kept"), QStringLiteral("k"));
    files.MP_OriginalBoardRead(&dict);
    // Reading merges into the dictionary rather than clearing it, so the entry inserted beforehand
    // survives.
    const BoardDictionary expected = {{"kept", "k"},   {"plain", ""}, {"", ""},       {"two", "shape"},
                                      {"dup", "last"}, {"mid", "m"},  {" pad ", "p"}, {"no end", "x"}};
    EXPECT_EQ(dict, expected);
    EXPECT_TRUE(boxes().isEmpty());

    // Separators in a name or shape are flattened so the next read sees one entry.
    const BoardDictionary odd = {{"a\tb\nc", "s\r1"}};
    EXPECT_EQ(boardsFileBytes(odd), QByteArray("a b c\ts 1\n"));
}

TEST_F(CustomBoards, FirstRunEmptyFileAndEmptyDictionary)
{
    BoardDictionary dict;
    files.MP_OriginalBoardRead(&dict);
    // A first read creates the folder that will hold the file, but not the file itself.
    EXPECT_TRUE(QFileInfo(QFileInfo(DataFiles::boardsFilePath()).path()).isDir());
    EXPECT_FALSE(QFileInfo::exists(DataFiles::boardsFilePath()));
    EXPECT_EQ(dict.size(), 0);

    writeFile(DataFiles::boardsFilePath(), "old\tx\n");
    // Without a dictionary the file keeps its content; an empty one empties it.
    EXPECT_FALSE(files.MP_OriginalBoardWrite(nullptr));
    EXPECT_EQ(readFile(DataFiles::boardsFilePath()), QByteArray("old\tx\n"));
    // An empty dictionary is a real write and truncates the file to zero bytes.
    files.MP_OriginalBoardWrite(&dict);
    EXPECT_EQ(readFile(DataFiles::boardsFilePath()), QByteArray());
    files.MP_OriginalBoardRead(&dict);
    EXPECT_EQ(dict.size(), 0);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(DataFiles::boardsFilePath(),
              fakes.folders->prefs + QStringLiteral("/QuelvarOnline/pref/OriginalBoard/OriginalBoard"));
}

TEST_F(CustomBoards, UnreadableFileIsReportedOnceAndKept)
{
    // A folder where the file should be: it is there, and no user, root
    // included, can read it as a file.
    const QString path = DataFiles::boardsFilePath();
    QDir().mkpath(path);
    BoardDictionary dict;
    files.MP_OriginalBoardRead(&dict);
    // Exactly one box appears on the read. The later failed write must not add a second one.
    ASSERT_EQ(boxes(), QStringList{QStringLiteral("ERROR App Open")});
    // The box names the file and says that nothing goes into it.
    const QString why = fakes.presenter->shown[0].box.explanation;
    EXPECT_TRUE(why.contains(path)) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("保存されません"))) << why.toStdString();
    EXPECT_EQ(dict.size(), 0);
    dict.insert(QStringLiteral("new"), kShape);
    EXPECT_FALSE(files.MP_OriginalBoardWrite(&dict));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(boxes().size(), 1);
}

TEST_F(CustomBoards, FailedWriteIsToldOnceAndTheBoardsStay)
{
    // A plain file stands where the pref folder should be, so neither the folder nor the boards
    // file can be created.
    writeFile(fakes.folders->prefs + QStringLiteral("/QuelvarOnline/pref"), "not a folder");
    BoardDictionary dict;
    files.MP_OriginalBoardRead(&dict); // quietly nothing: the folder cannot be made
    EXPECT_TRUE(boxes().isEmpty());
    dict.insert(QStringLiteral("b"), kShape);
    EXPECT_FALSE(files.MP_OriginalBoardWrite(&dict));
    EXPECT_FALSE(files.MP_OriginalBoardWrite(&dict));
    // The write notice is shown from a timer, so the test waits for it. It then drains events to
    // prove that the second failed write did not queue another box.
    ASSERT_TRUE(testing_support::waitFor([&] { return !boxes().isEmpty(); })); // the notice's timer
    testing_support::drainEvents();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].contains(DataFiles::boardsFilePath())) << boxes()[0].toStdString();
    // Once the way is clear, the next write stores them.
    QFile::remove(fakes.folders->prefs + QStringLiteral("/QuelvarOnline/pref"));
    EXPECT_TRUE(files.MP_OriginalBoardWrite(&dict));
    EXPECT_EQ(readFile(DataFiles::boardsFilePath()), QByteArray("b\t") + kShape.toUtf8() + "\n");
}

TEST_F(CustomBoards, CloseWritesEveryFileWhenOneFails)
{
    std::vector<QString> reported;
    // Routes exceptions that reach the unhandled handler into a list, so the test can see that the
    // throwing prefs writer is reported rather than stopping the close.
    core::errors::setUnhandledHandler(
        [&](const std::exception &e) { reported.push_back(core::errors::reportText(e)); });
    writeFile(fakes.folders->prefs + QStringLiteral("/QuelvarOnline/pref"), "not a folder");
    BoardDictionary boards;
    boards.insert(QStringLiteral("b"), kShape);
    files.recordResult(QStringLiteral("R1"), QStringLiteral("alice"), Won);
    int prefsWrites = 0;
    // Returns true even though the prefs writer throws and the boards write fails. The results
    // file is still written.
    EXPECT_TRUE(writeAtClose(
        [&] {
            ++prefsWrites;
            throw core::errors::NilObjectException("prefs");
        },
        files, &boards));
    // Resets the handler before the locals it captures go out of scope.
    core::errors::setUnhandledHandler({});
    EXPECT_EQ(prefsWrites, 1);
    EXPECT_EQ(reported, std::vector<QString>{"NilObjectException"});
    ASSERT_TRUE(testing_support::waitFor([&] { return !boxes().isEmpty(); })); // the notice's timer
    testing_support::drainEvents();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].contains(DataFiles::boardsFilePath())) << boxes()[0].toStdString();
    EXPECT_EQ(readFile(DataFiles::resultsFilePath()), QByteArray("R1,alice,1,1,0,0,\n"));

    // With no game recorded since, nothing is written and nothing fails.
    QFile::remove(DataFiles::resultsFilePath());
    // With no results recorded since the last write and no dictionary, the close writes nothing
    // and the removed results file is not created again.
    EXPECT_TRUE(writeAtClose({}, files, nullptr));
    EXPECT_FALSE(QFileInfo::exists(DataFiles::resultsFilePath()));
}
