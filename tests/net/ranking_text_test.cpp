// The ranking list as the ranking page shows it, and the form of an ID that
// an ID recovery may take over.

#include "net/ranking_text.h"

#include <gtest/gtest.h>

namespace {

QStringList cellsOf(const QString &list, int row)
{
    const QList<net::ranking::RankingRow> rows = net::ranking::rankingRows(list);
    return row < rows.size() ? rows[row].cells() : QStringList();
}

TEST(RankingList, ColumnsComeInTheirOrderWithRateAndClassSwapped)
{
    // rank, class, rate, name, games, wins, losses, draws, win rate
    EXPECT_EQ(cellsOf(QStringLiteral("1500\tA\tくろ\t3\t1\t5\textra"), 0),
              (QStringList{"1", "A", "1500", "くろ", "9", "3", "1", "5", "75%"}));
}

TEST(RankingList, NumbersAndWinRates)
{
    struct Case {
        const char *line;
        QStringList tail; // games, wins, losses, draws, win rate
    };
    const Case cases[] = {
        {"r\tc\tn\t2\t1\t0", {"3", "2", "1", "0", "67%"}},
        {"r\tc\tn\t007\tx\t", {"7", "7", "0", "0", "100%"}},
        {"r\tc\tn\t0\t0\t4", {"4", "0", "0", "4", "0%"}}, // nothing decided
        {"r\tc\tn", {"0", "0", "0", "0", "0%"}},
        {"r\tc\tn\t1\t3\t0", {"4", "1", "3", "0", "25%"}},
        {"r\tc\tn\t99999999999999999999\t1\t0", {"1", "0", "1", "0", "0%"}}, // no number
    };
    for (const Case &c : cases) {
        const QStringList cells = cellsOf(QString::fromUtf8(c.line), 0);
        ASSERT_EQ(cells.size(), 9) << c.line;
        EXPECT_EQ(cells.mid(4), c.tail) << c.line;
    }
}

TEST(RankingList, BlankLinesKeepTheirRankAndNoTabShowsTheWholeLineAsRate)
{
    const QList<net::ranking::RankingRow> rows = net::ranking::rankingRows(
        QStringLiteral("a\tA\tone\r\rc\tC\tthree\rjust text\r"));
    ASSERT_EQ(rows.size(), 3); // the trailing CR adds no row
    EXPECT_EQ(rows[0].rank, 1);
    EXPECT_EQ(rows[1].rank, 3);
    EXPECT_EQ(rows[1].name, QStringLiteral("three"));
    EXPECT_EQ(rows[2].cells().mid(0, 4), (QStringList{"4", "", "just text", ""}));
    EXPECT_TRUE(net::ranking::rankingRows(QString()).isEmpty());
}

TEST(RankingList, AnAbsurdlyLongListIsCut)
{
    QString list;
    for (int i = 0; i < net::ranking::kMaxRankingRows + 5; ++i)
        list += QStringLiteral("r\tc\tn\r");
    EXPECT_EQ(net::ranking::rankingRows(list).size(), net::ranking::kMaxRankingRows);
}

} // namespace
