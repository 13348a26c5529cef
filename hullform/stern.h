#pragma once

// The stern: the keel profile from the aft stations up to the transom, the
// aft end of the DWL (station 4) and the overhang stations 4..0 down to the
// transom end.

#include "model/records.h"
#include "model/status.h"

namespace morvenda {

// Status 1, 2 or 3 from a failed stern spline, 100 with its console lines
// when an overhang station's scale is negative.
HullStatus BuildSternAndOverhangStations(const HullParametersRecord& hull,
                                         const MainSectionRecord& section,
                                         const SectionalAreaCurveRecord& areaCurve,
                                         const FineSectionsRecord& fine,
                                         StationTableRecord& stations,
                                         SectionOffsetsRecord& offsets, bool autoTransom);

}  // namespace morvenda
