// Whole games through the turn cycle: turn and pass messages, passes in a
// row, a full board, and the side to move on every cell.

#include "game/shapes.h"
#include "game/testhost.h"

#include <gtest/gtest.h>

using gametest::TestHost;

namespace {

const QString kMine = QStringLiteral("あなたの番です");
const QString kTheirs = QStringLiteral("相手の番です");
// Shown whenever the side to move has no legal cell.
const QString kPass = QStringLiteral("打つ場所がありませんのでパスします");

struct Script {
    int board;
    // Each move as played by the lowest legal cell; -1 a pass. Worked out
    // by a separate script.
    std::vector<int> events;
    // The final counts of white (piece code 1) and black (piece code 2), as MP_ColorCount reports
    // them.
    int white, black;
};

// Plays a whole game, both sides taking the lowest legal cell: black's moves
// as own clicks, white's as the opponent's remote moves. Checks the messages
// of every turn on the way; returns the events seen.
std::vector<int> playOut(TestHost &h)
{
    std::vector<int> events;
    for (int guard = 0; guard < 200 && h.model->p_StartCheck; ++guard) {
        const std::vector<int> legal = h.legalCells();
        // Even turn counts are black's, since turn 0 is black's first move. Passes also advance
        // the count, so the parity stays right after one.
        const bool black = h.model->p_TurnCount % 2 == 0;
        // Turn 0 shows the first-move text in place of the turn text.
        const QString expected = h.model->p_TurnCount == 0 ? QStringLiteral("あなたは先手です")
                                 : black                   ? kMine
                                                           : kTheirs;
        EXPECT_EQ(h.message(), expected) << "turn " << h.model->p_TurnCount;
        // Every cell carries the colour of the side to move: 2 while black is to move, 1 while
        // white is.
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(h.cell(i).PlayPieceColor, black ? 2 : 1);
        if (legal.empty())
            break;
        const int before = h.model->p_TurnCount;
        const int printedBefore = h.printed.size();
        if (black) {
            h.click(legal.front());
        } else {
            // The opponent's move is made by marking the cell pressed and calling MP_Action(true)
            // directly, not through a click.
            h.cell(legal.front()).MouseDownCheck = true;
            h.cell(legal.front()).MP_Action(true);
        }
        // A move must count as exactly one turn before any timer runs. A following pass is counted
        // only while settling.
        EXPECT_EQ(h.model->p_TurnCount, before + 1);
        events.push_back(legal.front());
        h.settle();
        // Passes met while settling show the pass text after the turn text.
        const QStringList shown = h.printed.mid(printedBefore);
        // Starting at k + 1 means the turn text at index 0 is never taken as a pass. For example,
        // shown {kTheirs, kPass} adds one -1.
        for (int k = 0; k + 1 < shown.size(); ++k)
            if (shown[k + 1] == kPass)
                events.push_back(-1);
    }
    return events;
}

} // namespace

TEST(Games, SmallAndStandardBoardsPlayToAFullBoard)
{
    // Each game fills its board. Board 7 has 4 opening pieces plus 12 moves, for 10 + 6 = 16.
    // Board 2 has 4 plus 32, for 36. Board 1 has 4 plus its 60 moves, for 64, with 4 passes among
    // its events.
    const Script scripts[] = {
        {7, {34, 33, 43, 35, 36, 53, 63, 46, 56, 64, 65, 66}, 10, 6},
        {2,
         {34, 33, 32, 22, 43, 35, 23, 24, 25, 26, 36, 42, 56, 37, 27, 46,
          47, 63, 53, 62, 52, 64, 72, 57, 65, 66, 67, 73, 74, 75, 76, 77},
         18,
         18},
        {1,
         {34, 33, 32, 22, 12, 11, 43, 13, 23, 24, 14, 15, 21, 31, 56, 25, 16, 17, -1, 26, -1, 35,
          -1, 52, 42, 51, 41, 53, 61, 46, 36, 37, 27, 28, 18, 38, 48, 47, 63, 57, 58, 62, 73, 64,
          65, 66, 67, 68, 78, 71, -1, 72, 81, 74, 75, 76, 77, 87, 82, 83, 84, 85, 86, 88},
         45,
         19},
    };
    for (const Script &s : scripts) {
        TestHost h;
        h.state = 2;
        ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, s.board));
        // Starting prints an empty text, then the game-start text, then the first-move text,
        // before any move.
        EXPECT_EQ(h.printed.mid(0, 3),
                  (QStringList{QString(), QStringLiteral("ゲーム開始"), QStringLiteral("あなたは先手です")}));
        EXPECT_EQ(playOut(h), s.events) << "board " << s.board;
        EXPECT_FALSE(h.model->p_StartCheck);
        EXPECT_EQ(h.model->MP_ColorCount(1), s.white);
        EXPECT_EQ(h.model->MP_ColorCount(2), s.black);
        // For board 1 this gives 60 moves and 4 passes: the record holds 60 cells and the turn
        // count reaches 64.
        int moves = 0, passes = 0;
        for (int e : s.events)
            (e < 0 ? passes : moves)++;
        EXPECT_EQ(h.model->p_Record.size(), moves);
        EXPECT_EQ(h.model->p_TurnCount, moves + passes);
        EXPECT_EQ(gametest::countOf(h.sounds, 4), passes) << "one pass sound per pass";
        EXPECT_TRUE(h.model->MP_GameEndCheck());
        // A full board ends before the next turn's message.
        EXPECT_TRUE(h.message().startsWith(QStringLiteral("白=")));
    }
}

// White is on 42 and black on 43. Black's 41 takes 42, leaving white with no pieces. Cell 44 has
// no white piece to flank, so each side passes once and the game ends at 0 to 3.
TEST(Games, TwoPassesInARowEndTheGameWithEmptyCells)
{
    TestHost h;
    h.state = 2;
    // One row 41..44: black plays 41, then neither side can move on 44.
    h.model->p_BattleBoard = gametest::shapeWithCells({41, 42, 43, 44}, QStringLiteral("142,243,"));
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 51));
    // Cleared so that only the texts following the move are compared.
    h.printed.clear();
    ASSERT_TRUE(h.play(41));
    EXPECT_EQ(h.printed, (QStringList{kTheirs, kPass, kMine, kPass, QStringLiteral("白=0  黒=3  あなたの勝ちです")}));
    EXPECT_EQ(h.model->p_TurnCount, 2);
    EXPECT_EQ(h.model->p_TurnSkip, 2);
    EXPECT_EQ(gametest::countOf(h.sounds, 4), 2);
    EXPECT_FALSE(h.model->p_StartCheck);
    EXPECT_EQ(h.piece(44), 0);
    // At the end the clock is stopped and set back to the host's 180-second limit.
    EXPECT_FALSE(h.clock.isActive());
    EXPECT_EQ(h.clock.TimeOutSeconds, 180.0);
}

TEST(Games, APassFollowedByAMoveResetsThePassCount)
{
    TestHost h;
    // The standard-board script above: black passes after white's 17.
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    const int moves[] = {34, 33, 32, 22, 12, 11, 43, 13, 23, 24, 14, 15, 21, 31, 56, 25, 16, 17};
    for (int m : moves) {
        if (h.model->p_TurnCount % 2 == 0) {
            ASSERT_TRUE(h.click(m)) << m;
        } else {
            h.cell(m).MouseDownCheck = true;
            ASSERT_TRUE(h.cell(m).MP_Action(true)) << m;
        }
        // Settling is left out after 17 so that the pass's two timer steps can be run by hand.
        if (m != 17)
            h.settle();
    }
    ASSERT_TRUE(h.next.isActive());
    h.next.stop();
    h.nextTurnAction();
    EXPECT_EQ(h.model->p_TurnSkip, 1);
    EXPECT_EQ(h.message(), kPass);
    // Showing the pass sets p_TurnSkip but leaves the turn count alone. Only turnSkipAction
    // advances it, and white's next move resets p_TurnSkip to 0.
    EXPECT_EQ(h.model->p_TurnCount, 18) << "the pass counts when its pause ends";
    ASSERT_TRUE(h.skip.isActive());
    h.skip.stop();
    h.turnSkipAction();
    EXPECT_EQ(h.model->p_TurnCount, 19);
    h.settle();
    EXPECT_EQ(h.model->p_TurnSkip, 0) << "white has a move";
    EXPECT_EQ(h.message(), kTheirs);
    EXPECT_EQ(h.model->p_Record.size(), 18);
}

TEST(Games, BlackWithoutAFirstMovePassesAndABoardNobodyCanPlayEndsAtOnce)
{
    TestHost h;
    h.state = 2;
    // Black 44, white 45 on a board of 43, 44, 45: only white can capture.
    h.model->p_BattleBoard = gametest::shapeWithCells({43, 44, 45}, QStringLiteral("244,145,"));
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 1, 51)); // own white
    EXPECT_EQ(h.model->p_TurnSkip, 1);
    EXPECT_EQ(h.message(), kPass);
    EXPECT_TRUE(h.cpu.isActive()) << "the opponent passed: the own side's move is due";
    h.settle();
    EXPECT_EQ(h.model->p_TurnCount, 1);
    EXPECT_EQ(h.message(), kMine);
    EXPECT_EQ(h.legalCells(), std::vector<int>{43});

    TestHost none;
    // A lone black piece lets neither side capture. Two passes follow, and the game ends with the
    // one black piece counted.
    none.model->p_BattleBoard = gametest::shapeWithCells({44, 45, 46}, QStringLiteral("244,"));
    ASSERT_TRUE(none.model->MP_ReversiStart(2, 2, 51));
    none.settle();
    EXPECT_FALSE(none.model->p_StartCheck);
    EXPECT_EQ(none.model->p_TurnSkip, 2);
    EXPECT_EQ(none.message(), QStringLiteral("白=0  黒=1  あなたの勝ちです"));
}

TEST(Games, SpectatorSeesThePlayersNames)
{
    TestHost h;
    h.state = 3;
    h.model->p_WatchSenkouName = QStringLiteral("Kuro");
    h.model->p_WatchKoukouName = QStringLiteral("Shiro");
    ASSERT_TRUE(h.model->MP_ReversiStart(3, 1, 1));
    EXPECT_EQ(h.message(), QStringLiteral("Kuroの先手です"));
    // Each cell is in watch mode. Messages use the watched players' names, and the own-turn text
    // never appears.
    EXPECT_TRUE(h.cell(0).WatchMode);
    h.cell(34).MouseDownCheck = true;
    ASSERT_TRUE(h.cell(34).MP_Action(true));
    h.settle();
    EXPECT_EQ(h.message(), QStringLiteral("Shiroの番です"));
    for (const QString &t : h.printed)
        EXPECT_NE(t, kMine);
}

TEST(Games, ResetClearsTheGameButKeepsListsAndHost)
{
    TestHost h;
    h.model->MP_CreateReversiGameListMenu();
    h.model->p_Machiuke = true;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    h.play(34);
    // Set by hand so that the host's boardCleared visibly resets it to -1.
    h.last = 34;
    // MP_AllInitialize clears the message, record, turn count and banner. It keeps the 50 game IDs
    // built by MP_CreateReversiGameListMenu and the p_Machiuke flag.
    h.model->MP_AllInitialize();
    EXPECT_TRUE(h.message().isEmpty());
    EXPECT_TRUE(h.model->p_Record.isEmpty());
    EXPECT_EQ(h.last, -1);
    EXPECT_EQ(h.model->p_TurnCount, 0);
    EXPECT_EQ(h.model->p_ReversiGameIDList.size(), 50);
    EXPECT_TRUE(h.model->p_Machiuke);
    EXPECT_EQ(h.area.info->p_WinCheck, 0);
}
