#pragma once

// The last step of the hull generation, and its first two parts: the topsides
// of the fore stations, their 31-point sections and the section integrals.

#include <cstdint>

#include "model/records.h"
#include "model/status.h"

namespace morvenda {

// The last step, on every record of the run: the fore-station topsides and
// sections, the bow overhang and stem, the hydrostatic sums with the aft
// stations, and the stern with the overhang stations (status 1-3 or 100).
HullStatus BuildStationsAndStern(RunRecords& records, bool autoTransom);

// The first two parts of the last step, public so that tests can look at
// the hull between them.
// Fine points 101..150 of station 20 from curve 2 and of station 40 from
// curve 3 (station 40's are the raw bow shape until the next part).
void BuildEndStationTopsides(const MainSectionRecord& section, FineSectionsRecord& fine);
// Stations 20..40 in increasing order: topsides blended between stations 20
// and 40, the 31-point sections, and the running area, girth and moment.
void BuildForeStationSections(const MainSectionRecord& section, const StationTableRecord& stations,
                              FineSectionsRecord& fine, SectionIntegralsRecord& integrals,
                              SectionOffsetsRecord& offsets);

}  // namespace morvenda
