// The close on a disk where writes fail for real (a file size limit in a
// child process): the user hears once what will be lost, with each file,
// why and what it takes with it, and chooses to write again (after making
// room) or to quit without it. No notice of the close promises a later write,
// and no other box comes over the close's.

#include "core/global.h"
#include "core/write_notices.h"
#include "game/boardshape.h"
#include "records/boards_file.h"
#include "records/data_files.h"
#include "records/results.h"
#include "settings/preffile.h"
#include "support/failing_writes.h"
#include "support/test_files.h"
#include "support/wait.h"
#include "window_fixture.h"

#include <QDir>

#include <gtest/gtest.h>

using testing_support::inChildWithFileLimit;
using testing_support::liftFileSizeLimit;
using testing_support::readFile;

namespace {

class AnsweringPresenter final : public core::seams::Presenter {
public:
    QStringList shown;
    std::function<int()> answer;
    int show(QWidget *, const core::seams::Box &box) override
    {
        shown << box.message;
        return answer ? answer() : 0;
    }
};

struct CloseCase {
    const char *name;
    bool makeRoom; // the user frees space, then chooses to write again
};

void PrintTo(const CloseCase &c, std::ostream *os) { *os << c.name; }

class CloseOnFullDisk : public mwtest::WindowTest, public ::testing::WithParamInterface<CloseCase> {};

} // namespace

// Every file the close writes fails: the settings, the install ID (the
// start could not write it either), the applied boards, a result and a game
// record still waiting. The close lists them all in its one box, and its
// write again writes every one of them.
TEST_P(CloseOnFullDisk, TheUserHearsWhatIsLostAndMayWriteAgain)
{
    const bool makeRoom = GetParam().makeRoom;
    const QString prefs = settings::prefs::preferencesFile();
    const QString installId = settings::prefs::installIdFile();
    const QString boards = records::DataFiles::boardsFilePath();
    const QString results = records::DataFiles::resultsFilePath();
    const QString kifu = records::DataFiles::kifuFolderPath() + QStringLiteral("/20261214_kifu.txt");
    const testing_support::ChildRun run = inChildWithFileLimit(0, [&](QStringList &out) {
        records::DataFiles files;
        const records::BoardDictionary applied{{QStringLiteral("applied"), game::boardShape::builtInString(1)}};
        auto &links = mainwindow::MainWindow::appLinks();
        links.writePreferences = [] { settings::prefs::MP_PrefWrete(core::myGlobal::Pref()); };
        links.writeCustomBoards = [&] { files.MP_OriginalBoardWrite(&applied); };
        links.writeResults = [&] { files.MP_SeisekiWrite(); };
        links.writePendingKifu = [&] { files.writePendingKifu(); };
        auto presenter = std::make_shared<AnsweringPresenter>();
        fakes.current().presenter = presenter;
        mainwindow::MainWindow &w = open();
        // The start, a game's result and its record fail as the disk is full.
        const bool read = settings::prefs::MP_PrefRead(core::myGlobal::Pref()) == settings::prefs::ReadResult::Ready;
        out << (read ? "read" : "not read");
        files.recordResult(QStringLiteral("RCLOSEABCDEFG"), QStringLiteral("closer"), records::Won);
        files.MP_KifuWrite(QStringLiteral("f5d6c3"), QStringLiteral("b\tw"), 1);
        // Their notices come and are answered, as while playing.
        testing_support::drainEvents();
        presenter->shown.clear();
        presenter->answer = [&] {
            if (presenter->shown.size() > 1)
                return 0; // a box over the close's: counted, answered
            if (!makeRoom)
                return 1;
            liftFileSizeLimit();
            return 0;
        };
        out << (w.requestClose() ? "closed" : "kept");
        testing_support::drainEvents();
        out << QString::number(presenter->shown.size());
        out << presenter->shown;
    });
    ASSERT_TRUE(run.finished);
    ASSERT_GE(run.lines.size(), 4);
    EXPECT_EQ(run.lines[0], "read");
    EXPECT_EQ(run.lines[1], "closed");
    // One box, the close's: the settings notice does not come on top of it.
    ASSERT_EQ(run.lines[2], "1") << run.lines.mid(3).join(u'|').toStdString();
    const QString box = run.lines[3];
    SCOPED_TRACE(box.toStdString());
    for (const QString &part : {prefs, installId, boards, results, kifu, QStringLiteral("ディスクがいっぱい"),
                                QStringLiteral("ウインドウの位置"), QStringLiteral("このパソコンのID"),
                                QStringLiteral("エディタで適用したボード"), QStringLiteral("この回の成績"),
                                QStringLiteral("まだ書き込んでいない棋譜"), QStringLiteral("まだ作られていません"),
                                mainwindow::MainWindow::retryAtCloseButton()})
        EXPECT_TRUE(box.contains(part)) << part.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("次に保存するとき")));
    if (makeRoom) {
        EXPECT_EQ(readFile(prefs).count('\n'), 16);
        EXPECT_TRUE(readFile(installId).startsWith('T'));
        records::BoardDictionary onDisk;
        records::parseBoardsFile(readFile(boards), onDisk);
        EXPECT_TRUE(onDisk.contains(QStringLiteral("applied")));
        EXPECT_TRUE(testing_support::isResultsFormat(readFile(results)));
        EXPECT_TRUE(readFile(results).contains("RCLOSEABCDEFG,closer,1,1,0,0,\n"));
        EXPECT_EQ(readFile(kifu), "20261214\t09:05:03\tb\tw\tf5d6c3\n");
    } else {
        for (const QString &file : {prefs, installId, boards, results, kifu})
            EXPECT_EQ(readFile(file), "<missing>") << file.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryAnswer, CloseOnFullDisk,
                         ::testing::Values(CloseCase{"quit_without", false}, CloseCase{"write_again", true}),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

class CloseLoggedIn : public mwtest::WindowTest {};

} // namespace

// The close of a logged-in window with a file it cannot write (the boards'
// place is taken by a folder): the lounge's end comes in while the close's
// box is up, and its log-out notice never comes on top of it, however long
// the box stays. In this process, not a child: the lounge connection needs
// the network, which a forked child of a test program cannot rely on.
TEST_F(CloseLoggedIn, TheLoungesEndBringsNoBoxOverTheClose)
{
    const QString boards = records::DataFiles::boardsFilePath();
    ASSERT_TRUE(QDir().mkpath(boards));
    records::DataFiles files;
    const records::BoardDictionary applied{{QStringLiteral("applied"), game::boardShape::builtInString(1)}};
    mainwindow::MainWindow::appLinks().writeCustomBoards = [&] { files.MP_OriginalBoardWrite(&applied); };
    auto presenter = std::make_shared<AnsweringPresenter>();
    fakes.current().presenter = presenter;
    mwtest::Lounge lounge;
    mainwindow::MainWindow &w = open();
    ASSERT_TRUE(lounge.login(w));
    bool ended = false;
    presenter->answer = [&] {
        if (presenter->shown.size() > 1)
            return 0; // a box over the close's: counted, answered
        // The lounge's end comes in while the box is up; a notice it left
        // waiting would show now, its 500 ms passed.
        testing_support::drainEvents();
        ended = lounge.clientGone();
        if (core::myGlobal::MsgPrintClass *pending = core::myGlobal::g_MsgTimer(); pending && pending->isActive())
            pending->Event_Action();
        // The user makes room, and writes again.
        QDir(boards).removeRecursively();
        return 0;
    };
    EXPECT_TRUE(w.requestClose());
    EXPECT_TRUE(ended);
    ASSERT_TRUE(testing_support::drainEvents());
    ASSERT_EQ(presenter->shown.size(), 1) << presenter->shown.join(u'|').toStdString();
    EXPECT_TRUE(presenter->shown.first().contains(boards)) << presenter->shown.first().toStdString();
    records::BoardDictionary onDisk;
    records::parseBoardsFile(readFile(boards), onDisk);
    EXPECT_TRUE(onDisk.contains(QStringLiteral("applied")));
}

namespace {

class CloseResults : public mwtest::WindowTest {};

} // namespace

// Only the results file cannot be written (a folder stands in its place),
// while the run's journal beside it can: the close's box says what the
// journal holds comes back, and after 「保存せずに終了」 the next start has
// the result.
TEST_F(CloseResults, AQuitWithoutWritingKeepsTheJournaledResultForTheNextStart)
{
    const QString results = records::DataFiles::resultsFilePath();
    auto presenter = std::make_shared<AnsweringPresenter>();
    fakes.current().presenter = presenter;
    {
        records::DataFiles files;
        mainwindow::MainWindow::appLinks().writeResults = [&] { files.MP_SeisekiWrite(); };
        mainwindow::MainWindow &w = open();
        ASSERT_TRUE(QDir().mkpath(results));
        ASSERT_TRUE(files.recordResult(QStringLiteral("RCLOSEABCDEFG"), QStringLiteral("closer"), records::Won));
        ASSERT_TRUE(testing_support::waitFor([&] { return !files.resultsWriting(); }));
        ASSERT_TRUE(files.resultsPending());
        testing_support::drainEvents();
        presenter->shown.clear();
        presenter->answer = [] { return 1; }; // 保存せずに終了
        EXPECT_TRUE(w.requestClose());
        ASSERT_EQ(presenter->shown.size(), 1) << presenter->shown.join(u'|').toStdString();
        const QString box = presenter->shown.first();
        EXPECT_TRUE(box.contains(results)) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("次に起動したときに戻ります"))) << box.toStdString();
        mainwindow::MainWindow::appLinks().writeResults = {};
    }
    // The next start, with the folder gone, merges what the journal holds.
    ASSERT_TRUE(QDir(results).removeRecursively());
    records::DataFiles next;
    records::SeisekiTable table;
    next.MP_SeisekiRead(table);
    EXPECT_TRUE(readFile(results).contains("RCLOSEABCDEFG,closer,1,")) << readFile(results).toStdString();
}
