// The game end: counts, message, banner, sound, game record, results and
// the exact bytes of the result report.

#include "game/shapes.h"
#include "game/testhost.h"

#include <gtest/gtest.h>

using gametest::TestHost;

namespace {

const QChar S2(2);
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

QString report(const QString &code, const QString &kifuPart = QString())
{
    return QStringLiteral("LKS") + S2 + QStringLiteral("7") + S2 + code + S2 + QStringLiteral("me") + S2 +
           QStringLiteral("RMYOWNAPPID01") + S2 + QStringLiteral("opp") + S2 + QStringLiteral("ROPPONENT0001") + S2 +
           kifuPart;
}

} // namespace

TEST(GameEnd, TheTableOfResults)
{
    const struct {
        int white, black, empty, own; // own 0: spectator
        bool host;
        QString suffix;
        int banner, sound;
        int resultCode;     // -1: nothing recorded
        QString reportCode; // empty: no report
    } rows[] = {
        {33, 31, 0, 1, false, QStringLiteral("あなたの勝ちです"), 1, 7, 0, QStringLiteral("0")},
        {33, 31, 0, 2, false, QStringLiteral("あなたの負けです"), 2, 8, 1, QString()},
        {31, 33, 0, 2, false, QStringLiteral("あなたの勝ちです"), 1, 7, 0, QStringLiteral("0")},
        {31, 33, 0, 1, false, QStringLiteral("あなたの負けです"), 2, 8, 1, QString()},
        {32, 32, 0, 1, true, QStringLiteral("引き分けです"), 3, 9, 2, QStringLiteral("1")},
        {32, 32, 0, 2, false, QStringLiteral("引き分けです"), 3, 9, 2, QString()},
        {20, 20, 3, 2, true, QStringLiteral("引き分けです"), 3, 9, 2, QStringLiteral("1")},
        {5, 3, 0, 0, false, QStringLiteral("Shiroの勝ちです"), 4, 9, -1, QString()},
        {3, 5, 0, 0, false, QStringLiteral("Kuroの勝ちです"), 4, 9, -1, QString()},
        {4, 4, 0, 0, false, QStringLiteral("引き分けです"), 3, 9, -1, QString()},
    };
    for (const auto &r : rows) {
        TestHost h;
        h.state = r.own == 0 ? 3 : 2;
        h.select = 7;
        h.prefs.AppID = QStringLiteral("RMYOWNAPPID01");
        h.model->p_Machiuke = r.host;
        h.model->p_WatchSenkouName = QStringLiteral("Kuro");
        h.model->p_WatchKoukouName = QStringLiteral("Shiro");
        endOn(h, filledBoard(r.white, r.black, r.empty), r.own);
        const QString where = QStringLiteral("%1-%2 own %3").arg(r.white).arg(r.black).arg(r.own);
        EXPECT_EQ(h.message(), QStringLiteral("白=%1  黒=%2  ").arg(r.white).arg(r.black) + r.suffix)
            << where.toStdString();
        EXPECT_EQ(h.area.info->p_WinCheck, r.banner) << where.toStdString();
        EXPECT_EQ(h.sounds.back(), r.sound) << where.toStdString();
        if (r.reportCode.isEmpty())
            EXPECT_TRUE(h.sent.isEmpty()) << where.toStdString();
        else
            EXPECT_EQ(h.sent, QStringList{report(r.reportCode)}) << where.toStdString();
        if (r.resultCode < 0) {
            EXPECT_TRUE(h.seiseki.empty());
            EXPECT_FALSE(h.gameEnd.isActive());
        } else {
            ASSERT_EQ(h.seiseki.size(), 1u);
            EXPECT_EQ(h.seiseki[0],
                      std::make_tuple(QStringLiteral("ROPPONENT0001"), QStringLiteral("opp"), r.resultCode));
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
    h.select = 1;
    h.prefs.AppID = QStringLiteral("RMYOWNAPPID01");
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

TEST(GameEnd, StandardBoardHandsTheGameToTheRecordsAndReportsIt)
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
    const QString expected = QStringLiteral("LKS\x02"
                                            "1\x02"
                                            "0\x02me\x02RMYOWNAPPID01\x02opp\x02ROPPONENT0001\x02opp\tme\tf5d6c3\t");
    ASSERT_EQ(h.sent.size(), 1);
    EXPECT_EQ(h.sent[0].toUtf8(), expected.toUtf8());
    EXPECT_EQ(h.model->p_Record.size(), 60);

    // Saving off: no write, yet the report still carries the game record.
    TestHost off;
    off.kifu = QStringLiteral("f5");
    off.prefs.KifuKiroku = 0;
    playStandard(off, 1);
    EXPECT_TRUE(off.kifuWrites.empty());
    ASSERT_EQ(off.sent.size(), 1);
    EXPECT_TRUE(off.sent[0].endsWith(QStringLiteral("opp\tme\tf5\t")));

    // The loser writes its record too (names black first) and sends nothing.
    TestHost loser;
    loser.kifu = QStringLiteral("f5");
    loser.prefs.KifuKiroku = 2;
    playStandard(loser, 2);
    EXPECT_TRUE(loser.sent.isEmpty());
    ASSERT_EQ(loser.kifuWrites.size(), 1u);
    EXPECT_EQ(loser.kifuWrites[0].second, QStringLiteral("me") + TAB + QStringLiteral("opp"));

    // An empty game-record string leaves the report's last field empty.
    TestHost empty;
    empty.prefs.KifuKiroku = 1;
    playStandard(empty, 1);
    ASSERT_EQ(empty.sent.size(), 1);
    EXPECT_TRUE(empty.sent[0].endsWith(QStringLiteral("ROPPONENT0001") + S2));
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
    ASSERT_EQ(h.sent.size(), 1);
    EXPECT_TRUE(h.sent[0].endsWith(QStringLiteral("opp\tme\tf5d6c3\t")));
    EXPECT_EQ(h.seiseki.size(), 1u);

    // A resignation or time-out crossed the last move: the board still
    // shows the end, but nothing more is written, recorded or reported.
    TestHost late;
    late.kifu = QStringLiteral("f5");
    late.prefs.KifuKiroku = 1;
    late.resultTaken = true;
    playStandard(late, 1);
    EXPECT_EQ(late.message(), QStringLiteral("白=45  黒=19  あなたの勝ちです"));
    EXPECT_TRUE(late.sent.isEmpty());
    EXPECT_TRUE(late.seiseki.empty());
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
    EXPECT_TRUE(h.sent.isEmpty());
    EXPECT_TRUE(h.seiseki.empty());
    EXPECT_FALSE(h.gameEnd.isActive());
}
