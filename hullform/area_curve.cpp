#include "hullform/area_curve.h"

#include <cmath>
#include <cstdint>

#include "hullform/brent.h"
#include "hullform/full_form_curve.h"
#include "run/fatal.h"
#include "run/maths.h"
#include "run/records.h"
#include "run/status.h"
#include "run/text_records.h"

namespace morvenda {

namespace {

// First moment about the maximum section of the polynomial curve's area
// between 0 and X.
double AreaMoment(double X, double v, double s0) {
  const double X2 = X * X;
  const double X4 = (X * X) * (X * X);
  return X2 * ((0.06428571428571428 * v * X2 + 0.225 * s0) * s0 + v * v * X4 / 168.0);
}

// Extremum of y'(x) = x (2v + 3c x) besides x = 0, for one body with cubic
// coefficient c. With c = 0, y = s0 + v x^2 has no other extremum.
bool ExtremumInside(double cubic, double lowerEnd, double upperEnd) {
  if (cubic == 0.0) return false;
  const double x = -(0.6666666666666666 * SectionalAreaCurve.SacQuad) / cubic;
  return x > lowerEnd && x < upperEnd;
}

void ReportAreaCurveFailure() {
  WriteFreeForm(kConsoleUnit, {"can not find sectional area curve for given CP", " and/or LCB"});
}

}  // namespace

double EvaluatePolynomialAreaCurve(double x0) {
  SectionalAreaCurve.X0 = x0;
  SectionalAreaCurve.XAft = x0 - HullParameters.Lwl;
  const double X0 = SectionalAreaCurve.X0;
  const double XAft = SectionalAreaCurve.XAft;
  const double s0 = SectionalAreaCurve.SacRoot;
  const double X0cube = (X0 * X0) * X0;
  const double XAftCube = (XAft * XAft) * XAft;
  const double P5 = ((X0 * X0) * (X0 * X0)) * X0 - ((XAft * XAft) * (XAft * XAft)) * XAft;
  const double p = 6.25 * s0 * (X0cube - XAftCube) / P5;
  const double disc =
      p * p - 105.0 * (0.6428571428571429 - HullParameters.CP) * (X0 - XAft) * (s0 * s0) / P5;
  if (disc < 0.0) return HullParameters.Lwl;
  const double v = maths::Sqrt(disc) - p;
  SectionalAreaCurve.SacQuad = v;
  SectionalAreaCurve.SacCubicFwd = -s0 / X0cube - v / X0;
  SectionalAreaCurve.SacCubicAft = -s0 / XAftCube - v / XAft;
  SectionalAreaCurve.SacLcb =
      (AreaMoment(X0, v, s0) - AreaMoment(XAft, v, s0)) / SectionalAreaCurve.HalfVolume;
  return SectionalAreaCurve.SacLcb - XAft - 0.5 * HullParameters.Lwl - HullParameters.LCB;
}

namespace {

// X0 between x1 and x2 where the polynomial curve's centroid lies at LCB.
void FindMaxSectionPosition(double x1, double x2, double tol, std::int32_t maxit, double eps,
                            std::int32_t& status) {
  double x0 = 0.0;
  status = RootSearchStatus(
      FindRootByBrent(EvaluatePolynomialAreaCurve, x1, x2, BrentWidening{}, tol, eps, maxit, x0),
      status::kIterationLimit);
  if (status != status::kSuccess) return;
  EvaluatePolynomialAreaCurve(x0);
}

}  // namespace

void FitSectionalAreaCurve(double eps, std::int32_t& status) {
  const double b = MainSection.HalfBwl;
  const double T = MainSection.SectionTcb;
  SectionalAreaCurve.HalfMaxArea = HullParameters.CM * b * T;
  SectionalAreaCurve.HalfVolume =
      HullParameters.Lwl * SectionalAreaCurve.HalfMaxArea * HullParameters.CP;
  SectionalAreaCurve.SacRoot = maths::Sqrt(SectionalAreaCurve.HalfMaxArea);

  const double Lwl = HullParameters.Lwl;
  FindMaxSectionPosition(0.2 * Lwl, 0.8 * Lwl, 1e-5, 200, eps, status);
  if (status != status::kSuccess) {
    ReportAreaCurveFailure();
    return;
  }

  if (SectionalAreaCurve.SacQuad > 0.0) {
    // A positive quadratic coefficient: the hull is full, the full-form
    // curve takes over and the maximum section moves to its centroid.
    SectionalAreaCurve.FullFormInUse = kTrue;
    FitFullFormAreaCurve(0.0, 100.0, 1e-7, eps, status);
    if (status == status::kNoBracket) FitFullFormAreaCurve(10.0, 10000.0, 1e-7, eps, status);
    if (status != status::kSuccess) {
      ReportAreaCurveFailure();
      return;
    }
    const double c = SectionalAreaCurve.FullFormCentroid;
    SectionalAreaCurve.X0 = (0.5 * Lwl - HullParameters.LCB - c * Lwl) / (1.0 - 2.0 * c);
    SectionalAreaCurve.XAft = SectionalAreaCurve.X0 - Lwl;
    return;
  }

  // Polynomial curve: its square root must not have an extremum inside
  // either body.
  SectionalAreaCurve.FullFormInUse = kFalse;
  CheckFloatingPoint();
  if (ExtremumInside(SectionalAreaCurve.SacCubicFwd, 0.0, SectionalAreaCurve.X0 - eps)) {
    WriteFreeForm(kConsoleUnit, {"CP too small"});
    status = status::kCpTooSmallForebody;
    ReportAreaCurveFailure();
    return;
  }
  if (ExtremumInside(SectionalAreaCurve.SacCubicAft, SectionalAreaCurve.XAft + eps, 0.0)) {
    WriteFreeForm(kConsoleUnit, {"CP too small"});
    status = status::kCpTooSmallAfterbody;
    ReportAreaCurveFailure();
    return;
  }
}

}  // namespace morvenda
