#pragma once

// The sectional area curve: the half maximum-section area and half volume,
// the position X0 of the maximum section that puts the curve's centroid at
// LCB, and the choice between the polynomial and the full-form curve.

#include "model/records.h"
#include "model/status.h"

namespace morvenda {

// The whole curve (status 1, 101, 133 or 134 with the console lines when it
// cannot be found) from the main section's area; eps is the round-off of the
// root searches.
HullStatus FitSectionalAreaCurve(const HullParametersRecord& hull, const MainSectionRecord& section,
                                 SectionalAreaCurveRecord& areaCurve, double eps);

}  // namespace morvenda
