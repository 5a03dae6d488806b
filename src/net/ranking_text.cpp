#include "net/ranking_text.h"

#include <cmath>

namespace net::ranking {

namespace {

std::int64_t number(const QString &field)
{
    bool ok = false;
    const qlonglong v = field.trimmed().toLongLong(&ok);
    // Bounded so that adding three of them never overflows.
    return ok && v > -(1LL << 60) && v < (1LL << 60) ? v : 0;
}

} // namespace

QStringList RankingRow::cells() const
{
    return {QString::number(rank),
            klass,
            rate,
            name,
            QString::number(games()),
            QString::number(wins),
            QString::number(losses),
            QString::number(draws),
            winRateText(wins, losses)};
}

QList<RankingRow> rankingRows(const QString &list)
{
    QList<RankingRow> rows;
    // Split once: reading line k afresh from the whole text would make a
    // long list quadratic. One-character separators split exactly as the
    // field splitter counts.
    const QStringList lines = list.split(QChar(13));
    for (qsizetype k = 0; k < lines.size() && rows.size() < kMaxRankingRows; ++k) {
        const QString &line = lines.at(k);
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QChar(9));
        auto field = [&f](int n) { return n <= f.size() ? f.at(n - 1) : QString(); };
        RankingRow row;
        row.rank = static_cast<int>(k + 1);
        row.rate = field(1);
        row.klass = field(2);
        row.name = field(3);
        row.wins = number(field(4));
        row.losses = number(field(5));
        row.draws = number(field(6));
        rows << row;
    }
    return rows;
}

QString winRateText(std::int64_t wins, std::int64_t losses)
{
    const double decided = static_cast<double>(wins) + static_cast<double>(losses);
    const double rate = decided == 0 ? 0.0 : static_cast<double>(wins) / decided * 100.0;
    double rounded = std::isfinite(rate) ? std::round(rate) : 0.0;
    if (rounded == 0)
        rounded = 0; // no "-0"
    return QString::number(rounded, 'f', 0) + QLatin1Char('%');
}

} // namespace net::ranking
