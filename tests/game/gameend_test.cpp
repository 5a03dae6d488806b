// The game end: counts, message, banner, sound, game record, and what the
// board hands the match layer (the report made of it is the match layer's).

#include "game/shapes.h"
#include "game/testhost.h"

#include <gtest/gtest.h>

using gametest::TestHost;

namespace {

const QChar TAB(9);

// A board of `white + black + empty` cells in row 4 onwards, filled with
// the given pieces; black cannot move, so the game ends at once (full board)
// or by two passes (empty cells nobody can take).
QString filledBoard(int white, int black, int empty = 0)
{
    std::initializer_list<int> none{};
    (void)none;
    QString pieces;
    std::vector<int> cells;
    int cell = 0;
    for (int i = 0; i < white; ++i, ++cell)
        pieces += QStringLiteral("1%1,").arg(cell), cells.push_back(cell);
    for (int i = 0; i < black; ++i, ++cell)
        pieces += QStringLiteral("2%1,").arg(cell), cells.push_back(cell);
    // Empty cells stand apart from every piece (row 9), so no move can reach them.
    for (int i = 0; i < empty; ++i)
        cells.push_back(90 + 2 * i);
    QString rows(109, QLatin1Char('.'));
    for (int r = 1; r < 10; ++r)
        rows[r * 11 - 1] = QLatin1Char('/');
    for (int c : cells)
        rows[(c / 10) * 11 + c % 10] = QLatin1Char('#');
    return gametest::shapeOf(rows, pieces);
}

// Plays the game on board 51 until it ends. `own` is the own piece code.
void endOn(TestHost &h, const QString &board, int own)
{
    h.model->p_BattleBoard = board;
    h.model->p_BattleBoardName = QStringLiteral("test");
    ASSERT_TRUE(h.model->MP_ReversiStart(own == 0 ? 3 : 2, own == 0 ? 1 : own, 51));
    h.settle();
    ASSERT_FALSE(h.model->p_StartCheck);
}

// The match layer's hand-over: the players black first, as the board names
// them for the own piece (1 white, 2 black).
TestHost::Handover handover(records::GameResult result, int own, const QString &record = QString())
{
    const QString me = QStringLiteral("me"), opp = QStringLiteral("opp");
    return own == 1 ? TestHost::Handover{result, opp, me, record} : TestHost::Handover{result, me, opp, record};
}

} // namespace

TEST(GameEnd, TheTableOfResults)
{
    const struct {
        int white, black, empty, own; // own 0: spectator
        QString suffix;
        int banner, sound;
        int result; // -1: nothing handed over
    } rows[] = {
        {33, 31, 0, 1, QStringLiteral("あなたの勝ちです"), 1, 7, records::Won},
        {33, 31, 0, 2, QStringLiteral("あなたの負けです"), 2, 8, records::Lost},
        {31, 33, 0, 2, QStringLiteral("あなたの勝ちです"), 1, 7, records::Won},
        {31, 33, 0, 1, QStringLiteral("あなたの負けです"), 2, 8, records::Lost},
        {32, 32, 0, 1, QStringLiteral("引き分けです"), 3, 9, records::Drawn},
        {32, 32, 0, 2, QStringLiteral("引き分けです"), 3, 9, records::Drawn},
        {20, 20, 3, 2, QStringLiteral("引き分けです"), 3, 9, records::Drawn},
        {5, 3, 0, 0, QStringLiteral("Shiroの勝ちです"), 4, 9, -1},
        {3, 5, 0, 0, QStringLiteral("Kuroの勝ちです"), 4, 9, -1},
        {4, 4, 0, 0, QStringLiteral("引き分けです"), 3, 9, -1},
    };
    for (const auto &r : rows) {
        TestHost h;
        h.state = r.own == 0 ? 3 : 2;
        h.model->p_WatchSenkouName = QStringLiteral("Kuro");
        h.model->p_WatchKoukouName = QStringLiteral("Shiro");
        endOn(h, filledBoard(r.white, r.black, r.empty), r.own);
        const QString where = QStringLiteral("%1-%2 own %3").arg(r.white).arg(r.black).arg(r.own);
        EXPECT_EQ(h.message(), QStringLiteral("白=%1  黒=%2  ").arg(r.white).arg(r.black) + r.suffix)
            << where.toStdString();
        EXPECT_EQ(h.area.info->p_WinCheck, r.banner) << where.toStdString();
        EXPECT_EQ(h.sounds.back(), r.sound) << where.toStdString();
        if (r.result < 0) {
            EXPECT_TRUE(h.handedOver.empty()) << where.toStdString();
            EXPECT_FALSE(h.gameEnd.isActive());
        } else {
            // Off the 8x8 board there is no game record to hand over.
            EXPECT_EQ(h.handedOver, std::vector<TestHost::Handover>{handover(records::GameResult(r.result), r.own)})
                << where.toStdString();
            EXPECT_TRUE(h.gameEnd.isActive());
            EXPECT_TRUE(h.gameEnd.isSingleShot());
        }
        EXPECT_EQ(h.kifuAsked, 0) << "not the 8x8 board";
        EXPECT_TRUE(h.kifuWrites.empty());
    }
}

namespace {

// Plays board 1 to the end, both sides taking the lowest legal cell; the own
// side clicks, the opponent's moves come as remote moves.
void playStandard(TestHost &h, int own)
{
    h.state = 2;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, own, 1));
    for (int guard = 0; guard < 200 && h.model->p_StartCheck; ++guard) {
        const std::vector<int> legal = h.legalCells();
        ASSERT_FALSE(legal.empty());
        const bool ownTurn = (h.model->p_TurnCount % 2 == 0) == (own == 2);
        if (ownTurn) {
            h.click(legal.front());
        } else {
            h.cell(legal.front()).MouseDownCheck = true;
            h.cell(legal.front()).MP_Action(true);
        }
        h.settle();
    }
}

} // namespace

TEST(GameEnd, StandardBoardHandsTheGameToTheRecordsAndTheMatch)
{
    // The lowest-cell game ends 45 white to 19 black: white wins.
    TestHost h;
    h.kifu = QStringLiteral("f5d6c3");
    h.prefs.KifuKiroku = 1;
    playStandard(h, 1);
    EXPECT_EQ(h.message(), QStringLiteral("白=45  黒=19  あなたの勝ちです"));
    EXPECT_EQ(h.kifuAsked, 1);
    ASSERT_EQ(h.kifuWrites.size(), 1u);
    EXPECT_EQ(h.kifuWrites[0].first, QStringLiteral("f5d6c3"));
    EXPECT_EQ(h.kifuWrites[0].second, QStringLiteral("opp") + TAB + QStringLiteral("me"));
    EXPECT_EQ(h.handedOver, std::vector<TestHost::Handover>{handover(records::Won, 1, QStringLiteral("f5d6c3"))});
    EXPECT_EQ(h.model->p_Record.size(), 60);

    // Saving off: no write, yet the match still gets the game record.
    TestHost off;
    off.kifu = QStringLiteral("f5");
    off.prefs.KifuKiroku = 0;
    playStandard(off, 1);
    EXPECT_TRUE(off.kifuWrites.empty());
    EXPECT_EQ(off.handedOver, std::vector<TestHost::Handover>{handover(records::Won, 1, QStringLiteral("f5"))});

    // The loser writes its record too (names black first) and hands its loss on.
    TestHost loser;
    loser.kifu = QStringLiteral("f5");
    loser.prefs.KifuKiroku = 2;
    playStandard(loser, 2);
    EXPECT_EQ(loser.handedOver, std::vector<TestHost::Handover>{handover(records::Lost, 2, QStringLiteral("f5"))});
    ASSERT_EQ(loser.kifuWrites.size(), 1u);
    EXPECT_EQ(loser.kifuWrites[0].second, QStringLiteral("me") + TAB + QStringLiteral("opp"));

    // An empty game-record string is handed on as it is.
    TestHost empty;
    empty.prefs.KifuKiroku = 1;
    playStandard(empty, 1);
    EXPECT_EQ(empty.handedOver, std::vector<TestHost::Handover>{handover(records::Won, 1)});
    EXPECT_EQ(empty.kifuWrites.size(), 1u) << "the writer is called even with an empty record";
}

TEST(GameEnd, AFailedRecordWriteIsToldOnceAndTheResultStillCounts)
{
    TestHost h;
    h.kifu = QStringLiteral("f5d6c3");
    h.prefs.KifuKiroku = 2;
    h.kifuThrows = true;
    playStandard(h, 1);
    EXPECT_EQ(h.messages.filter(QStringLiteral("棋譜を保存できませんでした")).size(), 1);
    EXPECT_EQ(h.handedOver, std::vector<TestHost::Handover>{handover(records::Won, 1, QStringLiteral("f5d6c3"))});

    // A resignation or time-out crossed the last move: the board still
    // shows the end, but nothing more is written or handed to the match.
    TestHost late;
    late.kifu = QStringLiteral("f5");
    late.prefs.KifuKiroku = 1;
    late.resultTaken = true;
    playStandard(late, 1);
    EXPECT_EQ(late.message(), QStringLiteral("白=45  黒=19  あなたの勝ちです"));
    EXPECT_TRUE(late.handedOver.empty());
    EXPECT_TRUE(late.kifuWrites.empty());
}

TEST(GameEnd, SpectatorOnTheStandardBoardWritesTheWatchedPlayers)
{
    TestHost h;
    h.state = 3;
    h.kifu = QStringLiteral("f5");
    h.prefs.KifuKiroku = 1;
    h.model->p_WatchSenkouName = QStringLiteral("Kuro");
    h.model->p_WatchKoukouName = QStringLiteral("Shiro");
    ASSERT_TRUE(h.model->MP_ReversiStart(3, 1, 1));
    for (int guard = 0; guard < 200 && h.model->p_StartCheck; ++guard) {
        const std::vector<int> legal = h.legalCells();
        ASSERT_FALSE(legal.empty());
        h.cell(legal.front()).MouseDownCheck = true;
        h.cell(legal.front()).MP_Action(true);
        h.settle();
    }
    EXPECT_EQ(h.area.info->p_WinCheck, 4);
    EXPECT_EQ(h.sounds.back(), 9);
    ASSERT_EQ(h.kifuWrites.size(), 1u);
    EXPECT_EQ(h.kifuWrites[0].second, QStringLiteral("Kuro") + TAB + QStringLiteral("Shiro"));
    EXPECT_TRUE(h.handedOver.empty());
    EXPECT_FALSE(h.gameEnd.isActive());
}
