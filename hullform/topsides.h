#pragma once

// Topsides of the main section (curve 2) and of the bow (curve 3): both
// continue the underwater main section above the DWL with the same slope and
// curvature at the DWL point, written in the diagonal frame of curve 1.

#include "model/records.h"
#include "model/status.h"

namespace morvenda {

// Both curves (status 4 or 5 with the console line when one cannot be
// built) into SectionCoef rows 2 and 3, and the warning of a bow curve that
// bends back, to the console and the report on reportUnit. The bow deck
// point follows from station 40's scale.
HullStatus FitTopsides(const HullParametersRecord& hull, const StationTableRecord& stations,
                       MainSectionRecord& section, int reportUnit);

}  // namespace morvenda
