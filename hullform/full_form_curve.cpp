#include "hullform/full_form_curve.h"

#include <cstdint>

#include "hullform/brent.h"
#include "run/records.h"
#include "run/status.h"

namespace morvenda {

double EvaluateFullFormAreaCurve(double a) {
  SectionalAreaCurve.FullFormA = a;
  // Trapezoid rule on y^2 with 40 strips of 0.025; each strip's area is
  // taken at its midpoint for the centroid.
  auto y = [a](int i) {
    const double u = 0.025 * i;
    return 1.0 - (u * u) * u / ((1.0 - u) * a + 1.0);
  };
  double area = 0.0;
  double moment = 0.0;
  double yLeft = y(0);
  for (int i = 0; i <= 39; ++i) {
    const double yRight = y(i + 1);
    const double strip = 0.0125 * (yLeft * yLeft + yRight * yRight);
    area = area + strip;
    moment = moment + strip * (2 * i + 1) * 0.0125;
    yLeft = yRight;
  }
  SectionalAreaCurve.FullFormArea = area;
  SectionalAreaCurve.FullFormCentroid = moment / area;
  return SectionalAreaCurve.FullFormArea - HullParameters.CP;
}

void FitFullFormAreaCurve(double aLo, double aHi, double tol, double eps, std::int32_t& status) {
  double a = 0.0;
  status = RootSearchStatus(
      FindRootByBrent(EvaluateFullFormAreaCurve, aLo, aHi, BrentWidening{}, tol, eps, 1000, a),
      status::kIterationLimit);
  if (status != status::kSuccess) return;
  EvaluateFullFormAreaCurve(a);
}

}  // namespace morvenda
