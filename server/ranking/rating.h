#pragma once
// The rating: Elo with a fixed K. Integer ratings; the change is rounded
// once and what one player gains the other loses.

#include "store/queries.h"

namespace qvl::ranking {

inline constexpr int kStartRating = 1500;
inline constexpr int kEloK = 32;

// first: the winner (or the room owner of a draw); other: the other player.
store::RatingChange elo(int first, int other, bool drawn);

} // namespace qvl::ranking
