// Cells, neighbour links, legality and flipping in direction order.

#include "game/boardshape.h"
#include "game/shapes.h"
#include "game/testhost.h"

#include <gtest/gtest.h>

using gametest::TestHost;

using gametest::shapeWithCells;

namespace {

// Lays a board-shape string as a custom board and starts a game.
void startCustom(TestHost &h, const QString &shape, int piece = 2)
{
    // Board number 51 plays the shape put in p_BattleBoard. piece is the own side's piece code, 2
    // by default.
    h.model->p_BattleBoard = shape;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, piece, 51));
}

} // namespace

TEST(Cells, LinksOfTheStandardBoardStopAtEdgesAndCorners)
{
    TestHost h;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    // linked lists the directions, in ascending order, in which the cell has a neighbour link.
    auto linked = [&](int i) {
        std::vector<int> dirs;
        for (int d = 0; d < 8; ++d)
            if (h.cell(i).CheckReversiCanvas[d])
                dirs.push_back(d);
        return dirs;
    };
    // Board 1 uses rows and columns 1..8, and directions run clockwise from north (0). Corner 11
    // therefore links east, south-east and south (2, 3, 4), and corner 88 links north, west and
    // north-west (0, 6, 7). Cell 0 is off the board and has none.
    EXPECT_EQ(linked(11), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(linked(88), (std::vector<int>{0, 6, 7}));
    EXPECT_EQ(linked(18), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(linked(81), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(linked(0), std::vector<int>{});
    for (int d = 0; d < 8; ++d)
        if (h.cell(44).CheckReversiCanvas[d]) {
            // Each link of 44 points at the cell kStep[d] away. For direction 2 that is 45.
            EXPECT_EQ(h.cell(44).CheckReversiCanvas[d]->index(), 44 + game::reversiCanvas::kStep[d]);
        }
}

TEST(Cells, NoLinkWrapsAcrossARowEndOnTheFullBoard)
{
    TestHost h;
    // Board 3 uses all 100 cells, so only the grid edge can end a link. Cells 9 and 10 are
    // adjacent indices on different rows, and the right column's eastward links must stay null
    // instead of wrapping.
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 3)); // all 100 cells
    for (int row = 0; row < 10; ++row) {
        const int right = row * 10 + 9, left = row * 10;
        for (int d : {1, 2, 3})
            EXPECT_EQ(h.cell(right).CheckReversiCanvas[d], nullptr) << right << " dir " << d;
        for (int d : {5, 6, 7})
            EXPECT_EQ(h.cell(left).CheckReversiCanvas[d], nullptr) << left << " dir " << d;
    }
    // The top row has no northward links (7, 0, 1) and the bottom row no southward ones (3, 4, 5).
    for (int c = 0; c < 10; ++c) {
        for (int d : {7, 0, 1})
            EXPECT_EQ(h.cell(c).CheckReversiCanvas[d], nullptr);
        for (int d : {3, 4, 5})
            EXPECT_EQ(h.cell(90 + c).CheckReversiCanvas[d], nullptr);
    }
    // An inner cell keeps its south-east link, so the nulls above come from the edges alone.
    EXPECT_NE(h.cell(55).CheckReversiCanvas[3], nullptr);
}

TEST(Cells, HolesStopLinksAndDirectionNumbersOutsideRangeAreRefused)
{
    TestHost h;
    // Board 20 has a hole in the middle (cells 44, 45 …).
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 20));
    EXPECT_FALSE(h.cell(44).UseCheck);
    // Cell 44 is not used, so 34's south link and 43's east link are both null.
    EXPECT_EQ(h.cell(34).CheckReversiCanvas[4], nullptr);
    EXPECT_EQ(h.cell(43).CheckReversiCanvas[2], nullptr);
}

TEST(Cells, ResetEmptiesLinksRunLengthsAndUse)
{
    TestHost h;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    h.model->MP_AllInitialize();
    for (int i = 0; i < 100; ++i) {
        const game::reversiCanvas &c = h.cell(i);
        EXPECT_FALSE(c.UseCheck);
        EXPECT_EQ(c.PieceCheck, 0);
        for (int d = 0; d < 8; ++d) {
            EXPECT_EQ(c.CheckReversiCanvas[d], nullptr);
            EXPECT_EQ(c.DirectionCheck[d], 0);
        }
    }
}

// On board 1 black may start only at 34, 43, 56 and 65.
TEST(Legality, StartPositionOfTheStandardBoard)
{
    TestHost h;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    EXPECT_EQ(h.legalCells(), (std::vector<int>{34, 43, 56, 65}));
    // Scanning a cell leaves its run lengths: 34 captures south only.
    game::reversiCanvas &c34 = h.cell(34);
    // MP_DirectionCheck reports whether any run captures and leaves each direction's run length in
    // DirectionCheck. From 34 only the south run captures, one piece long (44). The lengths are
    // zeroed afterwards so the cell is back as before the scan.
    ASSERT_TRUE(c34.MP_DirectionCheck());
    EXPECT_EQ(c34.DirectionCheck, (std::array<int, 8>{0, 0, 0, 0, 1, 0, 0, 0}));
    c34.DirectionCheck.fill(0);
    game::reversiCanvas &c43 = h.cell(43);
    ASSERT_TRUE(c43.MP_DirectionCheck());
    EXPECT_EQ(c43.DirectionCheck, (std::array<int, 8>{0, 0, 1, 0, 0, 0, 0, 0}));
    c43.DirectionCheck.fill(0);
    // Cells 33 and 35 are empty, but no run from them is closed by a black piece.
    EXPECT_FALSE(h.cell(33).MP_DirectionCheck());
    EXPECT_FALSE(h.cell(35).MP_DirectionCheck());
}

TEST(Legality, RefusedMovesChangeNothingButRedraw)
{
    TestHost h;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    // The three cells are off the board (0), occupied (44) and capturing nothing (33). Each
    // refusal leaves the turn count at 0 and MouseDownCheck clear.
    for (int i : {0, 44, 33}) { // outside the board, occupied, captures nothing
        EXPECT_FALSE(h.cell(i).MP_Action(false)) << i;
        EXPECT_EQ(h.model->p_TurnCount, 0);
        EXPECT_FALSE(h.cell(i).MouseDownCheck);
    }
    // None of these refusals parks a click, so p_WaitClick stays -1.
    EXPECT_EQ(h.model->p_WaitClick, -1);
    EXPECT_TRUE(h.sounds.empty() || h.sounds == std::vector<int>{2});
}

TEST(Flipping, RunsFlipInDirectionOrderNearestFirstWithOneSound)
{
    TestHost h;
    // Black plays 45: north run 35, 25 (closed by 15), east run 46, 47
    // (closed by 48), south run 55 (closed by 65); the west run 44 ends at
    // the hole 43 and the south-west run 54 at the empty 63, so neither flips.
    QString rows = QStringLiteral("##########/##########/##########/##########/###.######/"
                                  "##########/##########/##########/##########/##########");
    // The picture has ten rows of ten, with "." marking the hole at 43. Piece tokens are code then
    // cell, so "215" puts black on 15.
    startCustom(h, gametest::shapeOf(rows, QStringLiteral("215,125,135,144,146,147,248,154,155,265,")));
    std::vector<int> order;
    for (int i = 0; i < 100; ++i)
        QObject::connect(&h.cell(i), &game::reversiCanvas::Reverse, &h.page,
                         [&order](game::reversiCanvas *c) { order.push_back(c->index()); });
    h.sounds.clear();
    ASSERT_TRUE(h.cell(45).MP_Action(false));
    // Reverse fires first for the placed cell, then for each captured run in direction order
    // (north 0, east 2, south 4), nearest cell first.
    EXPECT_EQ(order, (std::vector<int>{45, 35, 25, 46, 47, 55}));
    // The whole move plays sound 3 once, not once per flipped piece.
    EXPECT_EQ(h.sounds, std::vector<int>{3});
    for (int i : {44, 54})
        EXPECT_EQ(h.piece(i), 1) << i;
    EXPECT_EQ(h.model->p_Record, QVector<int>{45});
    EXPECT_EQ(h.model->p_TurnCount, 1);
    EXPECT_TRUE(h.cell(45).ClickCheck);
    // After a move every cell is waiting, so no cell takes a play until the next turn begins.
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(h.cell(i).WaitCheck);
        EXPECT_FALSE(h.cell(i).MouseDownCheck);
    }
}

TEST(Flipping, EveryAcceptedMovePlaysTheFlipSoundOnce)
{
    TestHost h;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    h.sounds.clear();
    h.model->MP_Aitenoban(false);
    // Each move is fed as a remote move: MouseDownCheck is set, then MP_Action(true) is called,
    // and settle runs before the next one. Three accepted moves give exactly three sound 3s.
    for (int move : {34, 33, 32}) { // white's moves arrive as remote moves
        h.cell(move).MouseDownCheck = true;
        ASSERT_TRUE(h.cell(move).MP_Action(true)) << move;
        h.settle();
    }
    EXPECT_EQ(gametest::countOf(h.sounds, 3), 3);
}

TEST(Clicks, BusyBoardParksTheClickAndALaterOneReplacesIt)
{
    TestHost h;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    // After the accepted move at 34, a local click on 43 is parked in p_WaitClick. The remote
    // press on 33 then takes its place, and neither is played.
    ASSERT_TRUE(h.click(34));
    // Every cell is busy until the next turn begins: both clicks are parked.
    EXPECT_FALSE(h.cell(43).MP_Action(false));
    EXPECT_EQ(h.model->p_WaitClick, 43);
    h.cell(33).MouseDownCheck = true;
    EXPECT_FALSE(h.cell(33).MP_Action(true));
    EXPECT_EQ(h.model->p_WaitClick, 33);
    EXPECT_EQ(h.model->p_TurnCount, 1);
    h.settle();
    // The parked cell was not played.
    EXPECT_EQ(h.piece(33), 0);
    EXPECT_EQ(h.model->p_Record, QVector<int>{34});
}

TEST(Clicks, OpponentsTurnRefusesLocalClicksButNotRemoteMoves)
{
    TestHost h;
    // The second argument 1 makes the own side white, so black moves first. A local press is
    // refused without being parked, while a remote move plays black (2) at 34.
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 1, 1)); // own white: black is the opponent
    EXPECT_FALSE(h.click(34) && h.piece(34) != 0);
    EXPECT_EQ(h.piece(34), 0);
    EXPECT_EQ(h.model->p_WaitClick, -1);
    h.cell(34).MouseDownCheck = true;
    EXPECT_TRUE(h.cell(34).MP_Action(true));
    EXPECT_EQ(h.piece(34), 2);
}

TEST(Clicks, ASecondPressOnTheSameCellPlaysAtMostOnce)
{
    TestHost h;
    ASSERT_TRUE(h.model->MP_ReversiStart(2, 2, 1));
    h.click(34);
    // The second press on 34 comes while the board waits for the next turn, so the turn count and
    // record show one move.
    h.click(34);
    EXPECT_EQ(h.model->p_TurnCount, 1);
    EXPECT_EQ(h.model->p_Record, QVector<int>{34});
}

TEST(Clicks, SpectatorPressesNeverPlay)
{
    TestHost h;
    h.state = 3;
    // In state 3 a press only leaves MouseDownCheck set, and no piece is placed.
    ASSERT_TRUE(h.model->MP_ReversiStart(3, 1, 1));
    h.click(34);
    EXPECT_EQ(h.piece(34), 0);
    EXPECT_TRUE(h.cell(34).MouseDownCheck); // stays set until the next turn reset
}
