#pragma once

// The 31-point section of an aft or overhang station as an image of the main
// section (station 20): depths scaled by S about the point TransomHeight above
// the DWL, half-breadths by S*B.

#include <cstdint>

namespace morvenda {

// Writes SectionY, SectionZ (0..30, s) and LastPoint(s). With a stern control
// above 1 the section is cut at the deck: the cut point sits at DeckDepth and
// the points after it repeat it. With keelAboveDeckEmpty, a station whose keel
// lies at or above the deck keeps only its keel point and the deck point on
// the centre plane (LastPoint 0).
void BuildScaledStationPoints(std::int32_t s, double S, double B, bool keelAboveDeckEmpty);

}  // namespace morvenda
