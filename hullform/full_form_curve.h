#pragma once

// The full-form area curve of full hulls: y(u) = 1 - u^3 / ((1 - u) a + 1)
// over the run u from the maximum section (0) to the end of the waterline
// (1), with the half section area HalfMaxArea y^2. Its parameter a is fitted
// so that the area of y^2 over the run equals CP.

#include "model/records.h"
#include "model/status.h"

namespace morvenda {

// The parameter a in [aLo, aHi] (status 1 without a bracket, 101 without
// convergence), with the curve's area and centroid.
HullStatus FitFullFormAreaCurve(double cp, SectionalAreaCurveRecord& areaCurve, double aLo,
                                double aHi, double tol, double eps);

}  // namespace morvenda
