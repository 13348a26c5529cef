#pragma once

// The numbering of the stations along the hull and of the points of their
// sections, as the hull generation builds them and the exports read them.
// Stations run 0..42 from the transom end forward. The fine grid numbers
// the points of stations 20..42 from 0 at the keel to the deck edge; the
// coarse grid the 31 points of stations 0..40, for stations 20..40 every
// fifth fine point.

#include <cstdint>

namespace morvenda {

// The stations with a name.
inline constexpr std::int32_t kMainSectionStation = 20;  // the maximum section, x = 0
inline constexpr std::int32_t kBowStation = 40;          // the forward end of the DWL, x = X0
inline constexpr std::int32_t kStemStation = 41;         // the bow overhang, from the stem point
inline constexpr std::int32_t kStemTopStation = 42;  // where the deck edge meets the centre plane

// Fine points: the DWL point and the deck edge; the topsides lie between.
inline constexpr std::int32_t kWaterlinePoint = 100;
inline constexpr std::int32_t kDeckPoint = 150;

// Coarse points: coarse point j is fine point kCoarseStep * j.
inline constexpr std::int32_t kCoarseStep = 5;
inline constexpr std::int32_t kCoarseWaterlinePoint = kWaterlinePoint / kCoarseStep;
inline constexpr std::int32_t kCoarseDeckPoint = kDeckPoint / kCoarseStep;
static_assert(kCoarseWaterlinePoint == 20 && kCoarseDeckPoint == 30);

// The first point of fore station s (20..40), its keel point: the fine
// points below it lie on the centre plane.
constexpr std::int32_t FirstCoarsePoint(std::int32_t station) {
  return station - kMainSectionStation;
}
constexpr std::int32_t FirstFinePoint(std::int32_t station) {
  return kCoarseStep * (station - kMainSectionStation);
}

}  // namespace morvenda
