#pragma once

// The waterplane fit: the two shape parameters of the section family for
// which the waterplane has the area coefficient AwlCoef and the centre of
// flotation LCF. The solver itself is in numerics/waterplane_solver.h.

#include "hullform/section_family.h"
#include "model/records.h"
#include "model/status.h"

namespace morvenda {

// How the fit ended: status 0, the code of the section family or of the
// trial that ended it, or the solver's own (12, 14, 15); noMatch when the
// solver stopped without a match.
struct WaterplaneFitOutcome {
  HullStatus status = HullStatus::kSuccess;
  bool noMatch = false;
};

// Solves for WaterplaneParam1 and WaterplaneParam2 from the scales the
// driver set in fit; the records end in the state of the last evaluation.
WaterplaneFitOutcome FitWaterplane(const SectionFamilyRecords& records, WaterplaneFitRecord& fit);

}  // namespace morvenda
