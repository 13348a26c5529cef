#pragma once

// The sectional area curve: the half maximum-section area and half volume,
// the position X0 of the maximum section that puts the curve's centroid at
// LCB, and the choice between the polynomial and the full-form curve.

#include <cstdint>

namespace morvenda {

// The whole curve (status 1, 101, 133 or 134 with the console lines when it
// cannot be found); eps is the round-off of the root searches.
void FitSectionalAreaCurve(double eps, std::int32_t& status);

// For tests: the polynomial curve for the maximum section at x0 from the
// forward end; returns the centroid's distance from LCB.
double EvaluatePolynomialAreaCurve(double x0);

}  // namespace morvenda
