/*
 * Fits the parameter a of the full-form area curve by a Brent root search so that the curve's area
 * over the run equals cp. Each evaluation writes FullFormA, the area and the centroid into the
 * record, so a failed search leaves a trial's values there.
 */
#include "hullform/full_form_curve.h"

#include <cstdint>

#include "hullform/root_search_status.h"
#include "hullform/test_hooks.h"
#include "numerics/brent.h"

namespace morvenda {

namespace {

// Iterations of the search of a before status 101.
constexpr std::int32_t kFullFormIterations = 1000;

}  // namespace

double EvaluateFullFormAreaCurve(double cp, SectionalAreaCurveRecord& areaCurve, double a) {
  areaCurve.FullFormA = a;
  // Trapezoid rule on y^2 with 40 strips of 0.025; each strip's area is
  // taken at its midpoint for the centroid.
  auto y = [a](int i) {
    const double u = 0.025 * i;
    // y runs from 1 at u = 0 to exactly 0 at u = 1, whatever a is.
    return 1.0 - (u * u) * u / ((1.0 - u) * a + 1.0);
  };
  double area = 0.0;
  double moment = 0.0;
  double yLeft = y(0);
  for (int i = 0; i <= 39; ++i) {
    const double yRight = y(i + 1);
    // Trapezoid strip of width 0.025: 0.025 * (yLeft^2 + yRight^2) / 2.
    const double strip = 0.0125 * (yLeft * yLeft + yRight * yRight);
    area = area + strip;
    // Strip i's midpoint is u = (2i + 1) * 0.0125, so 0.0125 for i = 0.
    moment = moment + strip * (2 * i + 1) * 0.0125;
    yLeft = yRight;
  }
  areaCurve.FullFormArea = area;
  areaCurve.FullFormCentroid = moment / area;
  return areaCurve.FullFormArea - cp;
}

HullStatus FitFullFormAreaCurve(double cp, SectionalAreaCurveRecord& areaCurve, double aLo,
                                double aHi, double tol, double eps) {
  const auto residual = [cp, &areaCurve](double a) {
    return EvaluateFullFormAreaCurve(cp, areaCurve, a);
  };
  const BrentRoot a = FindRootByBrent(
      residual, aLo, aHi,
      {.tolerance = tol, .eps = eps, .iterationLimit = kFullFormIterations, .widening = {}});
  const HullStatus status = RootSearchStatus(a.outcome, HullStatus::kIterationLimit);
  if (status != HullStatus::kSuccess) return status;
  // Re-evaluates at the root, since the search's last trial need not be a.x.
  EvaluateFullFormAreaCurve(cp, areaCurve, a.x);
  return status;
}

}  // namespace morvenda
