#pragma once

// The second half of one section-family evaluation: the stations 5..39 are
// placed along the hull where the sectional area curve has their half areas,
// and the waterplane that their breadths span is compared with the targets.

#include <cstdint>

#include "hullform/station_breadths.h"
#include "model/records.h"
#include "model/status.h"

namespace morvenda {

// The two waterplane residuals, achieved less target: the area coefficient,
// and the centre of flotation as a fraction of Lwl. Both 0 unless the status
// is 0.
struct WaterplaneResiduals {
  HullStatus status = HullStatus::kSuccess;
  double awl = 0.0;
  double lcf = 0.0;
};

// Gives station 4 no breadth and places stations 21..39 and 19..5 where the
// area curve has their half areas (status 131 when one cannot be placed,
// returning at once), then writes StationX(4) and gives both residuals.
WaterplaneResiduals PlaceStationsAndResiduals(const HullParametersRecord& hull,
                                              const SectionalAreaCurveRecord& areaCurve,
                                              StationTableRecord& stations,
                                              StationBreadths& waterlineBreadth);

}  // namespace morvenda
