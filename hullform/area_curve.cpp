#include "hullform/area_curve.h"

#include <cmath>
#include <cstdint>

#include "hullform/full_form_curve.h"
#include "hullform/root_search_status.h"
#include "hullform/test_hooks.h"
#include "model/records.h"
#include "model/status.h"
#include "numerics/brent.h"
#include "numerics/checked_maths.h"
#include "platform/floating_point_check.h"
#include "text/text_records.h"

namespace morvenda {

namespace {

// The search of X0: its tolerance and its iterations before status 101.
constexpr double kMaxSectionTolerance = 1e-5;
constexpr std::int32_t kMaxSectionIterations = 200;
// The tolerance of the search of the full-form parameter, over 0..100 and,
// when that holds no root, over 10..10000.
constexpr double kFullFormTolerance = 1e-7;

// First moment about the maximum section of the polynomial curve's area
// between 0 and X.
double AreaMoment(double X, double v, double s0) {
  const double X2 = X * X;
  const double X4 = (X * X) * (X * X);
  return X2 * ((0.06428571428571428 * v * X2 + 0.225 * s0) * s0 + v * v * X4 / 168.0);
}

// Extremum of y'(x) = x (2v + 3c x) besides x = 0, for one body with cubic
// coefficient c. With c = 0, y = s0 + v x^2 has no other extremum.
bool ExtremumInside(double quad, double cubic, double lowerEnd, double upperEnd) {
  if (cubic == 0.0) return false;
  const double x = -(0.6666666666666666 * quad) / cubic;
  return x > lowerEnd && x < upperEnd;
}

void ReportAreaCurveFailure() {
  WriteFreeForm(kConsoleUnit, {"can not find sectional area curve for given CP", " and/or LCB"});
}

}  // namespace

double EvaluatePolynomialAreaCurve(const HullParametersRecord& hull,
                                   SectionalAreaCurveRecord& areaCurve, double x0) {
  areaCurve.X0 = x0;
  areaCurve.XAft = x0 - hull.Lwl;
  const double X0 = areaCurve.X0;
  const double XAft = areaCurve.XAft;
  const double s0 = areaCurve.SacRoot;
  const double X0cube = (X0 * X0) * X0;
  const double XAftCube = (XAft * XAft) * XAft;
  const double P5 = ((X0 * X0) * (X0 * X0)) * X0 - ((XAft * XAft) * (XAft * XAft)) * XAft;
  const double p = 6.25 * s0 * (X0cube - XAftCube) / P5;
  const double disc = p * p - 105.0 * (0.6428571428571429 - hull.CP) * (X0 - XAft) * (s0 * s0) / P5;
  if (disc < 0.0) return hull.Lwl;
  const double v = maths::Sqrt(disc) - p;
  areaCurve.SacQuad = v;
  areaCurve.SacCubicFwd = -s0 / X0cube - v / X0;
  areaCurve.SacCubicAft = -s0 / XAftCube - v / XAft;
  areaCurve.SacLcb = (AreaMoment(X0, v, s0) - AreaMoment(XAft, v, s0)) / areaCurve.HalfVolume;
  return areaCurve.SacLcb - XAft - 0.5 * hull.Lwl - hull.LCB;
}

namespace {

// X0 between x1 and x2 where the polynomial curve's centroid lies at LCB.
HullStatus FindMaxSectionPosition(const HullParametersRecord& hull,
                                  SectionalAreaCurveRecord& areaCurve, double x1, double x2,
                                  double tol, std::int32_t maxit, double eps) {
  const auto residual = [&hull, &areaCurve](double x0) {
    return EvaluatePolynomialAreaCurve(hull, areaCurve, x0);
  };
  const BrentRoot x0 = FindRootByBrent(
      residual, x1, x2, {.tolerance = tol, .eps = eps, .iterationLimit = maxit, .widening = {}});
  const HullStatus status = RootSearchStatus(x0.outcome, HullStatus::kIterationLimit);
  if (status != HullStatus::kSuccess) return status;
  EvaluatePolynomialAreaCurve(hull, areaCurve, x0.x);
  return status;
}

}  // namespace

HullStatus FitSectionalAreaCurve(const HullParametersRecord& hull, const MainSectionRecord& section,
                                 SectionalAreaCurveRecord& areaCurve, double eps) {
  const double b = section.HalfBwl;
  const double T = section.SectionTcb;
  areaCurve.HalfMaxArea = hull.CM * b * T;
  areaCurve.HalfVolume = hull.Lwl * areaCurve.HalfMaxArea * hull.CP;
  areaCurve.SacRoot = maths::Sqrt(areaCurve.HalfMaxArea);

  const double Lwl = hull.Lwl;
  HullStatus status = FindMaxSectionPosition(hull, areaCurve, 0.2 * Lwl, 0.8 * Lwl,
                                             kMaxSectionTolerance, kMaxSectionIterations, eps);
  if (status != HullStatus::kSuccess) {
    ReportAreaCurveFailure();
    return status;
  }

  if (areaCurve.SacQuad > 0.0) {
    // A positive quadratic coefficient: the hull is full, the full-form
    // curve takes over and the maximum section moves to its centroid.
    areaCurve.FullFormInUse = kTrue;
    status = FitFullFormAreaCurve(hull.CP, areaCurve, 0.0, 100.0, kFullFormTolerance, eps);
    if (status == HullStatus::kNoBracket) {
      status = FitFullFormAreaCurve(hull.CP, areaCurve, 10.0, 10000.0, kFullFormTolerance, eps);
    }
    if (status != HullStatus::kSuccess) {
      ReportAreaCurveFailure();
      return status;
    }
    const double c = areaCurve.FullFormCentroid;
    areaCurve.X0 = (0.5 * Lwl - hull.LCB - c * Lwl) / (1.0 - 2.0 * c);
    areaCurve.XAft = areaCurve.X0 - Lwl;
    return status;
  }

  // Polynomial curve: its square root must not have an extremum inside
  // either body.
  areaCurve.FullFormInUse = kFalse;
  CheckFloatingPoint();
  if (ExtremumInside(areaCurve.SacQuad, areaCurve.SacCubicFwd, 0.0, areaCurve.X0 - eps)) {
    WriteFreeForm(kConsoleUnit, {"CP too small"});
    ReportAreaCurveFailure();
    return HullStatus::kCpTooSmallForebody;
  }
  if (ExtremumInside(areaCurve.SacQuad, areaCurve.SacCubicAft, areaCurve.XAft + eps, 0.0)) {
    WriteFreeForm(kConsoleUnit, {"CP too small"});
    ReportAreaCurveFailure();
    return HullStatus::kCpTooSmallAfterbody;
  }
  return status;
}

}  // namespace morvenda
