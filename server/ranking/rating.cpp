/*
 * Computes one match's Elo change: the first player's expected score from the rating gap, scaled
 * by K and rounded once.
 */
#include "ranking/rating.h"

#include <cmath>

namespace qvl::ranking {

store::RatingChange elo(int first, int other, bool drawn)
{
    const double expected = 1.0 / (1.0 + std::pow(10.0, (other - first) / 400.0));
    const double score = drawn ? 0.5 : 1.0;
    const int delta = static_cast<int>(std::lround(kEloK * (score - expected)));
    return {first + delta, other - delta};
}

} // namespace qvl::ranking
