#pragma once

// The topsides of the main section, the fore stations and the bow station,
// their 31-point sections and the section integrals: the first two parts of
// the last step of the hull generation (hullform/stations_and_stern.h).

#include <cstdint>

#include "model/records.h"

namespace morvenda {

// Fine points 101..150 of station 20 from curve 2 and of station 40 from
// curve 3 (station 40's are the raw bow shape until the next part).
void BuildEndStationTopsides(const MainSectionRecord& section, FineSectionsRecord& fine);
// Stations 20..40 in increasing order: topsides blended between stations 20
// and 40, the 31-point sections, and the running area, girth and moment.
void BuildForeStationSections(const MainSectionRecord& section, const StationTableRecord& stations,
                              FineSectionsRecord& fine, SectionIntegralsRecord& integrals,
                              SectionOffsetsRecord& offsets);

}  // namespace morvenda
