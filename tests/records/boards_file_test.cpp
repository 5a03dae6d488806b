#include "app/errors.h"
#include "records/boards_file.h"
#include "records/data_files.h"
#include "support/fakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace records;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QString kShape = QStringLiteral("0,0,1,1, 111,244,");

class CustomBoards : public ::testing::Test {
protected:
    testing_support::FakeServices fakes;
    DataFiles files;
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
    TextDictionary dict;
    dict.store(QStringLiteral("ゼータ"), kShape);
    dict.store(QStringLiteral(" alpha "), QStringLiteral("1,"));
    dict.store(QStringLiteral("Beta"), QString());
    dict.store(QStringLiteral("ゼータ"), QStringLiteral("2,")); // replaced in place
    ASSERT_TRUE(files.MP_OriginalBoardWrite(&dict));
    const QByteArray written = readFile(DataFiles::boardsFilePath());
    EXPECT_EQ(written, QByteArray("ゼータ\t2,\n alpha \t1,\nBeta\t\n"));

    DataFiles nextRun;
    TextDictionary back;
    nextRun.MP_OriginalBoardRead(&back);
    EXPECT_EQ(back.keys(), dict.keys());
    for (const QString &k : dict.keys())
        EXPECT_EQ(back.value(k), dict.value(k));
    nextRun.MP_OriginalBoardWrite(&back);
    EXPECT_EQ(readFile(DataFiles::boardsFilePath()), written);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(CustomBoards, ReadEdgeCases)
{
    writeFile(DataFiles::boardsFilePath(), "plain\n"
                                           "\n"
                                           "two\tshape\tdropped\r\n"
                                           "dup\tfirst\n"
                                           "mid\tm\n"
                                           "dup\tlast\n"
                                           "no end\tx");
    TextDictionary dict;
    dict.store(QStringLiteral("kept"), QStringLiteral("k"));
    files.MP_OriginalBoardRead(&dict);
    EXPECT_EQ(dict.keys(), (QStringList{"kept", "plain", "", "two", "dup", "mid", "no end"}));
    EXPECT_EQ(dict.value(QStringLiteral("kept")), "k");
    EXPECT_EQ(dict.value(QStringLiteral("plain")), "");
    EXPECT_EQ(dict.value(QStringLiteral("two")), "shape");
    EXPECT_EQ(dict.value(QStringLiteral("dup")), "last");
    EXPECT_EQ(dict.value(QStringLiteral("no end")), "x");
    EXPECT_TRUE(boxes().isEmpty());

    // Separators in a name or shape are flattened so the next read sees one entry.
    TextDictionary odd;
    odd.store(QStringLiteral("a\tb\nc"), QStringLiteral("s\r1"));
    EXPECT_EQ(boardsFileBytes(odd), QByteArray("a b c\ts 1\n"));
    EXPECT_THROW(odd.key(1), errors::OutOfBoundsException);
}

TEST_F(CustomBoards, FirstRunEmptyFileAndEmptyDictionary)
{
    TextDictionary dict;
    files.MP_OriginalBoardRead(&dict);
    EXPECT_TRUE(QFileInfo(QFileInfo(DataFiles::boardsFilePath()).path()).isDir());
    EXPECT_FALSE(QFileInfo::exists(DataFiles::boardsFilePath()));
    EXPECT_EQ(dict.count(), 0);

    writeFile(DataFiles::boardsFilePath(), "old\tx\n");
    // Without a dictionary the file keeps its content; an empty one empties it.
    EXPECT_FALSE(files.MP_OriginalBoardWrite(nullptr));
    EXPECT_EQ(readFile(DataFiles::boardsFilePath()), QByteArray("old\tx\n"));
    files.MP_OriginalBoardWrite(&dict);
    EXPECT_EQ(readFile(DataFiles::boardsFilePath()), QByteArray());
    files.MP_OriginalBoardRead(&dict);
    EXPECT_EQ(dict.count(), 0);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(DataFiles::boardsFilePath(),
              fakes.folders->prefs + QStringLiteral("/QuelvarOnline/pref/OriginalBoard/OriginalBoard"));
}

TEST_F(CustomBoards, UnreadableFileIsReportedOnceAndKept)
{
    QDir().mkpath(DataFiles::boardsFilePath());
    TextDictionary dict;
    files.MP_OriginalBoardRead(&dict);
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("ERROR App Open")});
    EXPECT_EQ(dict.count(), 0);
    dict.store(QStringLiteral("new"), kShape);
    EXPECT_FALSE(files.MP_OriginalBoardWrite(&dict));
    EXPECT_TRUE(QFileInfo(DataFiles::boardsFilePath()).isDir());
    EXPECT_EQ(boxes().size(), 1);
}

TEST_F(CustomBoards, FailedWriteGoesToTheCaller)
{
    writeFile(fakes.folders->prefs + QStringLiteral("/QuelvarOnline/pref"), "not a folder");
    TextDictionary dict;
    files.MP_OriginalBoardRead(&dict); // quietly nothing: the folder cannot be made
    EXPECT_TRUE(boxes().isEmpty());
    dict.store(QStringLiteral("b"), kShape);
    EXPECT_THROW(files.MP_OriginalBoardWrite(&dict), errors::NilObjectException);
}

TEST_F(CustomBoards, CloseWritesEveryFileWhenOneFails)
{
    std::vector<QString> reported;
    errors::setUnhandledHandler([&](const std::exception &e) { reported.push_back(errors::reportText(e)); });
    writeFile(fakes.folders->prefs + QStringLiteral("/QuelvarOnline/pref"), "not a folder");
    TextDictionary boards;
    boards.store(QStringLiteral("b"), kShape);
    SeisekiTable results(1);
    results[0][SeisekiRow::AppID] = QStringLiteral("R1");
    int prefsWrites = 0;
    writeAtClose([&] { ++prefsWrites; throw errors::NilObjectException("prefs"); }, files, &boards, &results);
    errors::setUnhandledHandler({});
    EXPECT_EQ(prefsWrites, 1);
    EXPECT_EQ(reported, (std::vector<QString>{"NilObjectException", "NilObjectException"}));
    EXPECT_EQ(readFile(DataFiles::resultsFilePath()), QByteArray("R1,,,,,,\n"));

    // Without a game model nothing is written and nothing fails.
    QFile::remove(DataFiles::resultsFilePath());
    writeAtClose({}, files, nullptr, nullptr);
    EXPECT_FALSE(QFileInfo::exists(DataFiles::resultsFilePath()));
}
