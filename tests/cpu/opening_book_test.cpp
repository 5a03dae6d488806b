/*
 * Tests the opening book against its built-in text: the size of the text, the number of keys and
 * stored replies once parsed, and the reply counts for positions reached by playing square names
 * from the start. It also checks that every image of a position under the board turns stores the
 * turned replies, and it tests the turning helpers and square-name parsing. Further tests cover
 * the random draw a lookup makes among stored replies, the first-move rule that draws from the
 * legal list, and the process-wide loaded book. All tests share one parsed book through theBook.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "cpu/opening_book.h"
#include "search_fixtures.h"

using namespace search_fixtures;
namespace book = cpu::book;

namespace {

const book::OpeningBook &theBook()
{
    // A function-local static, so the text is parsed once on first use and every later test reuses
    // the same book.
    static const book::OpeningBook b = book::OpeningBook::fromText(book::builtInText());
    return b;
}

// Plays square names from the start, black first, alternating.
Block after(std::initializer_list<const char *> squares)
{
    Block b = startBoard();
    int colour = B;
    for (const char *sq : squares) {
        // A square name becomes the cell row*10+column (f5 gives 56). An illegal name fails the
        // expectation, but the loop goes on and the colour still alternates.
        EXPECT_TRUE(play(b, book::MP_KifuHenkan(sq), colour)) << sq;
        colour = other(colour);
    }
    return b;
}

// Each stored reply cell maps to how many times it is stored, so multiplicity is kept. A position
// with no key gives an empty map.
std::map<int, int> replyCounts(const Block &b, int toMove)
{
    std::map<int, int> out;
    if (const auto *r = theBook().replies(b, toMove))
        for (auto c : *r)
            ++out[c];
    return out;
}

// A scripted random source that records every (lo, hi) range asked for. It returns the scripted
// answers in order, then lo once they run out. The returned function captures this, so the Draws
// must outlive it.
struct Draws {
    std::vector<std::pair<int, int>> asked;
    std::vector<int> answers;
    book::RandomInt fn()
    {
        return [this](int lo, int hi) {
            asked.emplace_back(lo, hi);
            // After the push, asked.size() is the 1-based number of this draw. With answers {2},
            // the first draw returns 2 and the second returns lo.
            return asked.size() <= answers.size() ? answers[asked.size() - 1] : lo;
        };
    }
};

} // namespace

TEST(OpeningBook, BuiltInTextHas228LinesIn7343Bytes)
{
    const std::string text = book::builtInText();
    EXPECT_EQ(text.size(), 7343u);
    // 228 lines joined by 227 commas. The rfind check shows that the last line ends the text with
    // nothing after it.
    EXPECT_EQ(std::count(text.begin(), text.end(), ','), 227);
    EXPECT_EQ(text.rfind("F5d6C4d3C7"), text.size() - 10);
}

TEST(OpeningBook, LoadGivesItsKeyAndReplyCounts)
{
    EXPECT_EQ(theBook().keyCount(), 11044u);
    EXPECT_EQ(theBook().replyCount(), 26640u);
}

TEST(OpeningBook, RepliesAfterTheFirstMoveAndItsSymmetricImages)
{
    // The counts sum to 165+61+2 = 228, one stored reply per book line. This matches the 0..227
    // draw range in the proportional lookup test.
    const std::map<int, int> f5 = {{64, 165}, {66, 61}, {46, 2}};
    EXPECT_EQ(replyCounts(after({"f5"}), W), f5);
    // d3, c4 and e6 are the other three first moves. They store the same counts on the turned
    // cells.
    EXPECT_EQ(replyCounts(after({"d3"}), W), (std::map<int, int>{{53, 165}, {33, 61}, {35, 2}}));
    EXPECT_EQ(replyCounts(after({"c4"}), W), (std::map<int, int>{{35, 165}, {33, 61}, {53, 2}}));
    EXPECT_EQ(replyCounts(after({"e6"}), W), (std::map<int, int>{{46, 165}, {66, 61}, {64, 2}}));
    EXPECT_EQ(replyCounts(after({"f5", "d6"}), B), (std::map<int, int>{{33, 87}, {43, 51}, {53, 26}, {63, 1}}));
    // The same board with the other side to move is another key.
    EXPECT_TRUE(replyCounts(after({"f5"}), B).empty());
}

TEST(OpeningBook, EveryImageOfAPositionHasTheTurnedReplies)
{
    Block t = after({"f5", "d6", "c3"});
    std::map<int, int> expected = replyCounts(t, W);
    ASSERT_FALSE(expected.empty());
    for (int step = 0; step < 8; ++step) {
        EXPECT_EQ(replyCounts(t, W), expected) << step;
        // Quarter turns with mode 0, plus one mode-1 step at step 3, take the board through images
        // the four rotations alone do not reach.
        const int mode = step == 3 ? 1 : 0;
        book::MP_Kaiten(t, mode);
        std::map<int, int> turned;
        // The expected replies are turned in step with the board, so the next iteration compares
        // against the turned board.
        for (const auto &[cell, n] : expected)
            turned[book::MP_Kaiten2(cell, mode)] = n;
        expected = turned;
    }
}

TEST(OpeningBook, TurningABoardMovesEachDiscToTheTurnedCell)
{
    const Game g = randomPosition(9, 40);
    for (int mode : {0, 1}) {
        Block t = g.board;
        EXPECT_TRUE(book::MP_Kaiten(t, mode));
        for (int r = 1; r <= 8; ++r)
            for (int c = 1; c <= 8; ++c)
                EXPECT_EQ(t[book::MP_Kaiten2(r * 10 + c, mode)], g.board[r * 10 + c]);
        // These border cells keep the value 255 after a turn, so only the 8x8 playing cells move.
        for (int cell : {0, 9, 10, 19, 90, 99})
            EXPECT_EQ(t[cell], 255);
    }
    // Mode 0 cycles the corners 11→18→88→81→11, a quarter turn.
    EXPECT_EQ(book::MP_Kaiten2(11, 0), 18);
    EXPECT_EQ(book::MP_Kaiten2(18, 0), 88);
    EXPECT_EQ(book::MP_Kaiten2(88, 0), 81);
    EXPECT_EQ(book::MP_Kaiten2(81, 0), 11);
}

TEST(OpeningBook, SquareNames)
{
    EXPECT_EQ(book::MP_KifuHenkan("F5"), 56);
    EXPECT_EQ(book::MP_KifuHenkan("f5"), 56);
    EXPECT_EQ(book::MP_KifuHenkan("a1"), 11);
    EXPECT_EQ(book::MP_KifuHenkan("h8"), 88);
    // A letter outside a–h or an empty name gives 0. Letters are read in either case.
    EXPECT_EQ(book::MP_KifuHenkan("i5"), 0);
    EXPECT_EQ(book::MP_KifuHenkan(""), 0);
}

TEST(OpeningBook, FirstMoveRuleDrawsFromTheListWithoutTheBook)
{
    Draws d;
    d.answers = {2};
    const List moves = {34, 43, 56, 65};
    EXPECT_EQ(theBook().lookup(startBoard(), moves, B, d.fn()), 56);
    EXPECT_EQ(book::MG_Joseki(startBoard(), moves, B, d.fn()), 34); // works before any load
    // Both calls draw over 0..3 for the four start moves. The first gets the scripted 2 (cell 56);
    // the second has no answers left and gets lo 0 (cell 34).
    EXPECT_EQ(d.asked, (std::vector<std::pair<int, int>>{{0, 3}, {0, 3}}));
    // The start position itself is not in the book.
    EXPECT_EQ(theBook().lookup(startBoard(), {34, 43, 56}, B, d.fn()), -2);
}

TEST(OpeningBook, LookupDrawsAmongStoredRepliesInProportion)
{
    const Block b = after({"f5"});
    const List moves = legal(b, W);
    ASSERT_EQ(moves, (List{46, 64, 66}));
    Draws d;
    d.answers = {0};
    // The draw spans all 228 stored replies, and index 0 falls in the block of 64s.
    EXPECT_EQ(theBook().lookup(b, moves, W, d.fn()), 64); // line 1 answers d6
    EXPECT_EQ(d.asked, (std::vector<std::pair<int, int>>{{0, 227}}));
    // A drawn reply that is not in the list gives -1.
    EXPECT_EQ(theBook().lookup(b, {46, 66}, W, d.fn()), -1);
}

TEST(OpeningBook, SingleStoredReplyOnAnOccupiedCellGivesMinusOneInEveryImage)
{
    Block b = after({"f5", "d6", "c4", "d3", "e6", "f4", "e3", "f3", "c3", "c5", "d2", "c6", "g4", "f7"});
    const auto *r = theBook().replies(b, B);
    ASSERT_NE(r, nullptr);
    // The only stored reply, 36, is already occupied after these moves, so no image of the
    // position yields a playable book move.
    EXPECT_EQ(*r, (std::vector<std::uint8_t>{36}));
    for (int step = 0; step < 8; ++step) {
        Draws d;
        EXPECT_EQ(theBook().lookup(b, legal(b, B), B, d.fn()), -1) << step;
        EXPECT_TRUE(d.asked.empty()); // one reply: nothing to draw
        book::MP_Kaiten(b, step == 3 ? 1 : 0);
    }
}

TEST(OpeningBook, NoPositionBeyond36DiscsPlaced)
{
    int most = 0;
    // Keys hold discs as bitboards; subtracting the four start discs gives the discs placed.
    theBook().forEachKey([&](const book::BookKey &k) { most = std::max(most, std::popcount(k.white | k.black) - 4); });
    EXPECT_EQ(most, 36);
}

TEST(OpeningBook, ABoardWithAStrayByteIsNotInTheBook)
{
    Block b = after({"f5"});
    ASSERT_NE(theBook().replies(b, W), nullptr);
    // Changing only a border byte is enough for the lookup to miss, so the whole Block takes part
    // in matching.
    b[0] = 0;
    EXPECT_EQ(theBook().replies(b, W), nullptr);
}

TEST(OpeningBook, LoadsOnceAndStaysTheSame)
{
    book::MG_JosekiYomikomi();
    EXPECT_TRUE(book::g_JosekiCheck());
    const book::OpeningBook *first = book::loadedBook();
    ASSERT_NE(first, nullptr);
    // A second load keeps the same book object rather than parsing again.
    book::MG_JosekiYomikomi();
    EXPECT_EQ(book::loadedBook(), first);
    EXPECT_EQ(first->keyCount(), 11044u);
    Draws d1, d2;
    // Identical scripts on both sides, so the global-book path and the local book must make the
    // same draw and give the same cell.
    d1.answers = d2.answers = {100};
    const Block b = after({"f5"});
    EXPECT_EQ(book::MG_Joseki(b, legal(b, W), W, d1.fn()), theBook().lookup(b, legal(b, W), W, d2.fn()));
}
