#include "hullform/stern.h"

#include <cstdint>

#include "hullform/aft_stations.h"
#include "model/point_grid.h"
#include "numerics/rational_spline.h"
#include "platform/floating_point_check.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

// One five-knot spline of the stern with its abscissae.
struct SternSpline {
  SplineVector x;
  SplineVector y;
  SplineFit fit;
};

// A spline that cannot be fitted stops the stern with the fit's own code.
HullStatus Fit(SternSpline& spline) {
  spline.fit = FitRationalSpline(5, spline.x, spline.y);
  switch (spline.fit.status) {
    case SplineFitStatus::kNotIncreasing:
      return HullStatus::kSternSplineNotIncreasing;
    case SplineFitStatus::kCollinearTriple:
      return HullStatus::kSternSplineCollinearTriple;
    case SplineFitStatus::kPassLimit:
      return HullStatus::kSternSplinePassLimit;
    case SplineFitStatus::kOk:
      break;
  }
  return HullStatus::kSuccess;
}

// The spline at xv, the interval search starting at the first interval.
SplinePoint Evaluate(const SternSpline& spline, double xv) {
  return EvaluateRationalSpline(5, spline.x, spline.fit, xv, 1);
}

}  // namespace

HullStatus BuildSternAndOverhangStations(const HullParametersRecord& hull,
                                         const MainSectionRecord& section,
                                         const SectionalAreaCurveRecord& areaCurve,
                                         const FineSectionsRecord& fine,
                                         StationTableRecord& stations,
                                         SectionOffsetsRecord& offsets, bool autoTransom) {
  auto& X = stations.StationX;
  auto& SS = stations.SectionScale;
  auto& BF = stations.BreadthFactor;
  const auto& sectionY = offsets.SectionY;
  const double T = section.SectionTcb;
  const double H = stations.TransomHeight;
  const double XAft = areaCurve.XAft;
  const double Lo = hull.TOH * hull.Lwl;

  // Transom knot: the DWL end itself for the automatic transom, otherwise Lo
  // aft of it and TransomInput times Lo above the DWL.
  double xt = 0.0;
  double zt = 0.0;
  if (autoTransom) {
    xt = XAft;
    zt = 0.0;
  } else {
    xt = XAft - Lo;
    zt = -(Lo * hull.TransomInput);
  }

  // Keel depths of stations 5..8, the images of station 20's keel.
  IndexedArray<double, 5, 8> zk;
  for (std::int32_t s = 5; s <= 8; ++s) {
    zk(s) = (offsets.SectionZ(0, kMainSectionStation) + H) * SS(s) - H;
  }

  // Spline A: x along the keel profile as a function of the depth.
  SternSpline a;
  a.x(1) = zt;
  a.y(1) = xt;
  for (std::int32_t s = 5; s <= 8; ++s) {
    a.x(s - 3) = zk(s);
    a.y(s - 3) = X(s);
  }
  HullStatus status = Fit(a);
  if (status != HullStatus::kSuccess) return status;
  const SplinePoint dwlEnd = Evaluate(a, 0.0);
  X(4) = dwlEnd.y;
  const double sA = dwlEnd.dy;

  // The automatic transom moves its knot Lo aft, onto the tangent of the
  // keel profile at the DWL, and fits again.
  if (autoTransom) {
    xt = XAft - Lo;
    zt = -(Lo / sA);
    a.x(1) = zt;
    a.y(1) = xt;
    status = Fit(a);
    if (status != HullStatus::kSuccess) return status;
    X(4) = Evaluate(a, 0.0).y;
  }

  // Spline B: the keel depth as a function of x, through the transom knot and
  // the DWL end.
  SternSpline b;
  b.x(1) = xt;
  b.y(1) = zt;
  b.x(2) = X(4);
  b.y(2) = 0.0;
  for (std::int32_t s = 5; s <= 7; ++s) {
    b.x(s - 2) = X(s);
    b.y(s - 2) = zk(s);
  }
  status = Fit(b);
  if (status != HullStatus::kSuccess) return status;

  // Spline C: the half-breadth of coarse point 20, the image of the main
  // section's DWL point, along x; r is its relative slope at station 5.
  SternSpline c;
  for (std::int32_t s = 5; s <= 9; ++s) {
    c.x(s - 4) = X(s);
    c.y(s - 4) = sectionY(kCoarseWaterlinePoint, s);
  }
  status = Fit(c);
  if (status != HullStatus::kSuccess) return status;
  const double r = Evaluate(c, X(5)).dy / sectionY(kCoarseWaterlinePoint, kMainSectionStation);

  // Overhang stations in quarter steps of the overhang aft of station 4.
  for (std::int32_t k = 4; k >= 0; --k) {
    X(k) = (k - 4) * (0.25 * Lo) + X(4);
    const double z0 = Evaluate(b, X(k)).y;
    offsets.SectionZ(0, k) = z0;
    SS(k) = (H + z0) / (T + H);
    stations.SectionScaleSq(k) = SS(k) * SS(k);
    CheckFloatingPoint();
    if (SS(k) < 0.0) {
      WriteFreeForm(kConsoleUnit, {});
      WriteFreeForm(kConsoleUnit, {"TRANSOM too small or Transom Overhang too large"});
      return HullStatus::kTransomTooSmall;
    }
    // Breadth: the product SS*BF continued linearly from station 5.
    if (SS(k) == 0.0) {
      BF(k) = BF(k + 1);
      stations.FirstAftStation = k + 1;
    } else {
      stations.FirstAftStation = 0;
      BF(k) = (BF(5) * SS(5) + (X(k) - X(5)) * r) / SS(k);
    }
    if (BF(k) <= 0.0) BF(k) = BF(k + 1);
    BuildScaledStationPoints(hull, section, fine, stations, offsets, k, SS(k), BF(k), true);
  }
  return status;
}

}  // namespace morvenda
