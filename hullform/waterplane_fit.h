#pragma once

// The waterplane fit: the two shape parameters of the section family for
// which the waterplane has the area coefficient AwlCoef and the centre of
// flotation LCF. The solver itself is in numerics/waterplane_solver.h.

#include "hullform/section_family.h"
#include "model/records.h"
#include "model/status.h"
#include "numerics/waterplane_solver.h"

namespace morvenda {

// Solves for WaterplaneParam1 and WaterplaneParam2 from the scales the
// driver set in fit; the records end in the state of the last evaluation.
WaterplaneSolverSummary FitWaterplane(const SectionFamilyRecords& records,
                                      WaterplaneFitRecord& fit);

// The values every evaluation of the fit starts from: DiagonalSq, station
// 20's scale and breadth, station 40's breadth and the keel point of station
// 20. FitWaterplane sets them first; public for tests that build the section
// family without the fit.
void SetWaterplaneFitEntry(const SectionFamilyRecords& records, WaterplaneFitRecord& fit);

}  // namespace morvenda
