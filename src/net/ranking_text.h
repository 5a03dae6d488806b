#pragma once
// The texts of the ranking service that the window reads: the ranking list
// (lines at CR, fields at TAB) turned into the rows of the ranking page, and
// the form of a player ID that an ID recovery may hand back.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace net::ranking {

// One row of the ranking page, its cells in column order.
struct RankingRow {
    int rank = 0;  // the line's number in the list, counted from 1
    QString klass; // field 2
    QString rate;  // field 1
    QString name;  // field 3
    std::int64_t wins = 0, losses = 0, draws = 0;
    std::int64_t games() const { return wins + losses + draws; }
    QStringList cells() const;
};

// More rows than this are not shown; a list of that length is no ranking.
inline constexpr int kMaxRankingRows = 10000;

// The rows of a ranking list. An empty line gives no row but still counts,
// so the ranks after it show a gap. A number field that is missing or no
// number reads as 0.
QList<RankingRow> rankingRows(const QString &list);

// wins / (wins + losses) as a whole percentage followed by "%"; "0%" when
// no game was decided.
QString winRateText(std::int64_t wins, std::int64_t losses);

} // namespace net::ranking
