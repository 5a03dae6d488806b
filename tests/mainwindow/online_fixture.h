#pragma once
// The real main window logged in to the scripted lounge with a second client
// (the match tests' client) beside it, and the steps the reliability tests
// take with them: open a room, be challenged, play a match out, end it.

#include "support/peer_window_fixture.h"
#include "support/test_files.h"

#include "core/same_items.h"
#include "game/reversi.h"
#include "game/reversicanvas.h"
#include "match/match_controller.h"
#include "records/data_files.h"
#include "records/kifu_files.h"

#include <QFileInfo>
#include <QtEndian>

namespace mwtest {

class OnlineWindowTest : public testing_support::PeerWindowTest {
protected:
    void SetUp() override
    {
        PeerWindowTest::SetUp();
        core::myGlobal::Pref().KifuKiroku = 2;
        // The files go where the program puts them, through its own writers.
        mainwindow::MainWindow::AppLinks &links = mainwindow::MainWindow::appLinks();
        links.writeResults = [this] { files.MP_SeisekiWrite(); };
        links.recordResult = [this](const QString &appId, const QString &name, int code) {
            files.recordResult(appId, name, code);
        };
        links.writeCustomBoards = [this] {
            mainwindow::MainWindow *w = mainwindow::MainWindow::existing();
            files.MP_OriginalBoardWrite(w && w->p_Reversi->p_OriginalBoard ? &*w->p_Reversi->p_OriginalBoard : nullptr);
        };
        links.writeKifu = [this](const QString &record, const QString &players) {
            files.MP_KifuWrite(record, players, 2);
        };
    }

    // The window's client index on the server: the last one it connected.
    int windowClient() const
    {
        for (int i = lounge.server.clientCount() - 1; i >= 0; --i)
            if (lounge.server.client(i).name == QStringLiteral("tester") && lounge.server.client(i).socket)
                return i;
        return 0;
    }

    static bool windowRunning(mainwindow::MainWindow &w) { return w.p_Reversi && w.p_Reversi->p_StartCheck; }
    static bool windowToMove(mainwindow::MainWindow &w)
    {
        return windowRunning(w) && !w.reversiCanvas1(0)->AitenobanCheck && !w.reversiCanvas1(0)->WaitCheck;
    }
    bool synced(mainwindow::MainWindow &w) const { return core::sameItems(w.p_Reversi->p_Record, peer.record); }

    // The window opens its room and the peer challenges it.
    bool startMatch(mainwindow::MainWindow &w)
    {
        w.BevelButton1()->setValue(true);
        w.BevelButton1_Action();
        if (w.session().p_GamePlayCheck != 1 || !waitFor([&] { return peer.roomOf(w.session().p_JibunID) >= 0; }))
            return false;
        peer.challenge(peer.rooms().rows[peer.roomOf(w.session().p_JibunID)]);
        return waitFor([&] { return w.session().p_GamePlayCheck == 2 && windowRunning(w) && peer.running; });
    }

    // A 4x4 board (cells 33..66): a match on it is over in a dozen moves.
    static QString fourByFour()
    {
        QString flags;
        for (int i = 0; i < 100; ++i)
            flags += (i / 10 >= 3 && i / 10 <= 6 && i % 10 >= 3 && i % 10 <= 6) ? QStringLiteral("1,")
                                                                                : QStringLiteral("0,");
        return flags + QStringLiteral(" 144,245,254,155,");
    }

    // The peer opens a room on the 4x4 board and the window challenges it.
    bool startSmallMatch(mainwindow::MainWindow &w)
    {
        peer.boardChoice = QStringLiteral("オリジナル");
        peer.customBoards[QStringLiteral("オリジナル")] = fourByFour();
        peer.openRoom();
        if (!waitFor([&] { return w.ReversiListBox1()->rowCount() == 1; }))
            return false;
        w.ReversiListBox1()->setListIndex(0);
        w.ReversiListBox1_DoubleClick();
        return waitFor([&] { return w.session().p_GamePlayCheck == 2 && windowRunning(w) && peer.running; });
    }

    // One move of whichever side is to move, when it can; true when one was made.
    bool stepMatch(mainwindow::MainWindow &w)
    {
        if (!synced(w))
            return false;
        if (peer.ownTurn())
            return peer.click(peer.firstLegal());
        if (windowToMove(w)) {
            const int before = static_cast<int>(w.p_Reversi->p_Record.size());
            w.reversiCanvas1(peer.firstLegal())->Event_MouseDown(1, 1);
            return w.p_Reversi->p_Record.size() == before + 1;
        }
        return false;
    }

    // Plays the running match out, each side taking the first legal cell.
    void playOut(mainwindow::MainWindow &w)
    {
        for (int i = 0; i < 200 && (windowRunning(w) || peer.running); ++i) {
            ASSERT_TRUE(waitFor([&] {
                return synced(w) && (peer.ownTurn() || windowToMove(w) || (!windowRunning(w) && !peer.running));
            })) << "move "
                << i;
            stepMatch(w);
        }
        ASSERT_TRUE(waitFor([&] { return !windowRunning(w) && !peer.running && synced(w); }));
    }

    // Ends whatever session each side has, as their end buttons would.
    void endSessions(mainwindow::MainWindow &w)
    {
        if (w.session().p_GamePlayCheck != 0)
            w.MP_SessionEnd();
        if (peer.playState != 0)
            peer.flow.sessionEnd();
        EXPECT_TRUE(waitFor([&] { return w.session().p_GamePlayCheck == 0 && peer.playState == 0; }));
    }

    // No timer of a match is left running and the board takes no move.
    static void expectReset(mainwindow::MainWindow &w)
    {
        EXPECT_EQ(w.session().p_GamePlayCheck, 0);
        EXPECT_FALSE(windowRunning(w));
        EXPECT_TRUE(w.session().p_SessionID.isEmpty());
        EXPECT_FALSE(w.TaskCashTimer1()->isActive());
        EXPECT_FALSE(w.TaisenTimeOutTimer()->isActive());
        EXPECT_FALSE(w.AitekakuninTimeOutTimer()->isActive());
        EXPECT_FALSE(w.GameEndCheckTimer()->isActive());
        EXPECT_FALSE(w.ResCheckTimer()->isActive());
        EXPECT_FALSE(w.Timer3()->isActive());
        EXPECT_FALSE(w.CPUTimer()->isActive());
        EXPECT_FALSE(w.TimeLimitTimer()->isActive());
    }

    // The window's results row for the peer, or an empty list.
    QStringList resultRow(mainwindow::MainWindow &w) const
    {
        for (const QStringList &row : w.p_Reversi->p_Seiseki)
            if (row.value(records::SeisekiColumn::AppID) == peer.appId)
                return row;
        return {};
    }

    // A whole plain match from the room to the recorded result and the end.
    void plainMatch(mainwindow::MainWindow &w)
    {
        const QStringList before = resultRow(w);
        ASSERT_TRUE(startMatch(w));
        playOut(w);
        const QStringList after = resultRow(w);
        ASSERT_FALSE(after.isEmpty());
        EXPECT_NE(after, before) << "the match's result is recorded";
        ASSERT_TRUE(waitFor([&] { return w.GameEndCheckTimer()->isActive(); }));
        w.GameEndCheckTimer_Action();
        w.RStartButtonCanvas1_MouseDown(1, 1);
        ASSERT_TRUE(waitFor([&] { return w.session().p_GamePlayCheck == 0 && peer.playState == 0; }));
        expectReset(w);
    }

    // Every file the window wrote reads back whole, and so do the ones its
    // close writes.
    void expectFilesValid()
    {
        if (mainwindow::MainWindow *w = mainwindow::MainWindow::existing()) {
            mainwindow::MainWindow::appLinks().writeResults();
            mainwindow::MainWindow::appLinks().writeCustomBoards();
            records::BoardDictionary boards;
            files.MP_OriginalBoardRead(&boards);
            if (w->p_Reversi->p_OriginalBoard) {
                EXPECT_EQ(boards, *w->p_Reversi->p_OriginalBoard);
            }
        }
        // A file the window never wrote is as valid as an empty one.
        const auto written = [](const QString &path) {
            return QFileInfo::exists(path) ? testing_support::readFile(path) : QByteArray();
        };
        const QByteArray results = written(records::DataFiles::resultsFilePath());
        const records::SeisekiTable table = records::parseResultsFile(results);
        // Rows as they were written, and nothing else.
        EXPECT_EQ(records::resultsFileBytes(table), results);
        for (const QStringList &row : table) {
            EXPECT_EQ(row.size(), 7);
            EXPECT_TRUE(records::isStorableAppID(row.value(records::SeisekiColumn::AppID)));
        }
        const QByteArray db = written(records::DataFiles::wthorFilePath());
        if (!db.isEmpty()) {
            ASSERT_GE(db.size(), records::kWthorHeaderSize);
            const quint32 games = qFromLittleEndian<quint32>(db.constData() + 4);
            EXPECT_EQ(db.size(), records::kWthorHeaderSize + qint64(games) * records::kWthorRecordSize);
        }
    }

    records::DataFiles files;
};

} // namespace mwtest
