#pragma once

// Hydrostatic sums along the hull and the aft stations 19..4, each a scaled
// image of the main section (station 20).

#include <cstdint>

#include "hullform/station_breadths.h"
#include "model/records.h"

namespace morvenda {

// The sums over stations 40 down to 20, the aft stations 19..4 with their
// 31-point sections and their part of the sums, then the results (BM, VCB,
// wetted and friction surface). Writes the stations' values, the sections,
// the aft girths and the results; reads the rest but the area curve.
void BuildAftStationsAndHydrostatics(RunRecords& records, const StationBreadths& waterlineBreadth);

// The 31-point section of an aft or overhang station s as an image of the
// main section: depths scaled by S about the point TransomHeight above the
// DWL, half-breadths by S*B. Writes SectionY, SectionZ (0..30, s) and
// LastPoint(s). With a stern control above 1 the section is cut at the deck:
// the cut point sits at DeckDepth and the points after it repeat it. With
// keelAboveDeckEmpty, a station whose keel lies at or above the deck keeps
// only its keel point and the deck point on the centre plane (LastPoint 0).
void BuildScaledStationPoints(const HullParametersRecord& hull, const MainSectionRecord& section,
                              const FineSectionsRecord& fine, StationTableRecord& stations,
                              SectionOffsetsRecord& offsets, std::int32_t s, double S, double B,
                              bool keelAboveDeckEmpty);

}  // namespace morvenda
