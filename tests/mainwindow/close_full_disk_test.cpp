// The close on a disk where writes fail for real (a file size limit in a
// child process): the user hears once what will be lost, with each file,
// why and what it takes with it, and chooses to write again (after making
// room) or to quit without it. No notice of the close promises a later write.

#include "core/write_notices.h"
#include "game/boardshape.h"
#include "records/boards_file.h"
#include "records/data_files.h"
#include "settings/preffile.h"
#include "support/failing_writes.h"
#include "support/test_files.h"
#include "window_fixture.h"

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

TEST_P(CloseOnFullDisk, TheUserHearsWhatIsLostAndMayWriteAgain)
{
    const bool makeRoom = GetParam().makeRoom;
    const QString prefs = settings::prefs::preferencesFile();
    const QString boards = records::DataFiles::boardsFilePath();
    const testing_support::ChildRun run = inChildWithFileLimit(0, [&](QStringList &out) {
        records::DataFiles files;
        const records::BoardDictionary applied{{QStringLiteral("applied"), game::boardShape::builtInString(1)}};
        auto &links = mainwindow::MainWindow::appLinks();
        links.writePreferences = [] { settings::prefs::MP_PrefWrete(core::myGlobal::Pref()); };
        links.writeCustomBoards = [&] { files.MP_OriginalBoardWrite(&applied); };
        auto presenter = std::make_shared<AnsweringPresenter>();
        presenter->answer = [&] {
            if (!makeRoom)
                return 1;
            liftFileSizeLimit();
            return 0;
        };
        fakes.current().presenter = presenter;
        mainwindow::MainWindow &w = open();
        out << (w.requestClose() ? "closed" : "kept");
        testing_support::drainEvents();
        out << QString::number(presenter->shown.size());
        out << presenter->shown;
    });
    ASSERT_TRUE(run.finished);
    ASSERT_GE(run.lines.size(), 3);
    EXPECT_EQ(run.lines[0], "closed");
    // One box, the close's: the settings notice does not come on top of it.
    ASSERT_EQ(run.lines[1], "1");
    const QString box = run.lines[2];
    SCOPED_TRACE(box.toStdString());
    for (const QString &part : {prefs, boards, QStringLiteral("ディスクがいっぱい"), QStringLiteral("ウインドウの位置"),
                                QStringLiteral("エディタで適用したボード"), QStringLiteral("まだ作られていません"),
                                mainwindow::MainWindow::retryAtCloseButton()})
        EXPECT_TRUE(box.contains(part)) << part.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("次に保存するとき")));
    if (makeRoom) {
        EXPECT_EQ(readFile(prefs).count('\n'), 16);
        records::BoardDictionary onDisk;
        records::parseBoardsFile(readFile(boards), onDisk);
        EXPECT_TRUE(onDisk.contains(QStringLiteral("applied")));
    } else {
        EXPECT_EQ(readFile(prefs), "<missing>");
        EXPECT_EQ(readFile(boards), "<missing>");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryAnswer, CloseOnFullDisk,
                         ::testing::Values(CloseCase{"quit_without", false}, CloseCase{"write_again", true}),
                         [](const auto &info) { return std::string(info.param.name); });
