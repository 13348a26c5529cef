#pragma once

// The bow overhang forward of the DWL's end: stations 41 and 42, the stem
// point of station 41 on the centre plane and the two stem-top points.

#include "model/records.h"

namespace morvenda {

// From the topsides of stations 39 and 40; a stem spline that cannot be
// fitted starts station 41 at the DWL point.
void BuildBowOverhangAndStem(const SectionOffsetsRecord& offsets, StationTableRecord& stations,
                             FineSectionsRecord& fine);

}  // namespace morvenda
