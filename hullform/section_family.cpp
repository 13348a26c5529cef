// The section family of one waterplane trial: the main section (station 20)
// at its fine points, the fore stations 21..39 cut from its lower part (with
// a U-shaped bottom when U_SEC > 1), station 40 without breadth, and the
// scales, breadth factors and half areas of the aft stations 5..19. The
// stations are then placed along the hull and the waterplane checked.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "hullform/hull_form.h"
#include "hullform/station_placement.h"
#include "run/records.h"
#include "run/status.h"
#include "run/text_records.h"

namespace morvenda {

namespace {

// Station 20 at the fine points 1..100 of curve 1, with its cumulative half
// area from the keel point (0, T).
void BuildMainSectionPoints() {
  const double b = MainSection.HalfBwl;
  const double T = MainSection.SectionTcb;
  const auto [c1, c2, c3, c4, p] = ReadSectionCurve(1);
  auto& fineY = FineSections.FineY;
  auto& fineZ = FineSections.FineZ;
  auto& fineArea = SectionIntegrals.FineArea;
  for (std::int32_t i = 1; i <= 99; ++i) {
    const double a = SpacingTables.CosineSpacing(i);
    const double u = 1.0 - a;
    const double l = c1 * a + c2 * (1.0 - a) + c3 * ((a * a) * a) / (p * (1.0 - a) + 1.0) +
                     c4 * ((u * u) * u) / (p * a + 1.0);
    const double y = a * b + l * T;
    const double z = (1.0 - a) * T + l * b;
    fineZ(i, 20) = z;
    fineY(i, 20) = y;
    fineArea(i, 20) = fineArea(i - 1, 20) + (fineZ(i - 1, 20) - z) * 0.5 * (fineY(i - 1, 20) + y);
  }
  // The DWL point, with the exact half area of the main section.
  fineZ(100, 20) = 0.0;
  fineY(100, 20) = b;
  fineArea(100, 20) = SectionalAreaCurve.HalfMaxArea;
  StationTable.SectionArea(20) = SectionalAreaCurve.HalfMaxArea;
}

// Points below the cut point j0 of a fore station: on the centre plane, at
// station 20's depths.
void ClearBelowCut(std::int32_t k, std::int32_t j0) {
  for (std::int32_t i = 0; i <= j0 - 1; ++i) {
    FineSections.FineZ(i, k) = FineSections.FineZ(i, 20);
    FineSections.FineY(i, k) = 0.0;
    SectionIntegrals.FineArea(i, k) = 0.0;
  }
}

// Fore station k cut sharply at j0: station 20 shifted in by Yj0 and scaled
// in breadth by S.
void BuildPlainForeStation(std::int32_t k, std::int32_t j0, double S,
                           StationBreadths& waterlineBreadth) {
  auto& fineY = FineSections.FineY;
  auto& fineZ = FineSections.FineZ;
  auto& fineArea = SectionIntegrals.FineArea;
  const double yj0 = fineY(j0, 20);
  const double zj0 = fineZ(j0, 20);
  for (std::int32_t i = j0; i <= 100; ++i) {
    fineZ(i, k) = fineZ(i, 20);
    fineY(i, k) = std::max(fineY(i, 20) - yj0, 0.0) * S;
    fineArea(i, k) = S * (fineArea(i, 20) - fineArea(j0, 20) - yj0 * (zj0 - fineZ(i, 20)));
  }
  ClearBelowCut(k, j0);
  waterlineBreadth(k) = 2.0 * fineY(100, k);
  StationTable.SectionArea(k) = fineArea(100, k);
}

// Fore station k with a U-shaped bottom from the curve FitUSection left.
void BuildUForeStation(std::int32_t k, std::int32_t j0, double S,
                       StationBreadths& waterlineBreadth) {
  const double b = MainSection.HalfBwl;
  const double T = MainSection.SectionTcb;
  const auto& curve = MainSection.USectionCurve;
  auto& fineY = FineSections.FineY;
  auto& fineZ = FineSections.FineZ;
  auto& fineArea = SectionIntegrals.FineArea;
  const double yj0 = fineY(j0, 20);
  const double zj0 = fineZ(j0, 20);
  const double zs = curve(7);
  const double t0 = curve(1);
  const double dt = curve(2);

  bool onCurve = false;
  std::int32_t i1 = 0;
  double w = 0.0;
  double yp = 0.0;
  double zp = 0.0;
  for (std::int32_t i = 100; i >= j0; --i) {
    if (fineZ(i, 20) <= zs) {
      // At or above the start of the U: the plain cut, unclamped.
      fineZ(i, k) = fineZ(i, 20);
      fineY(i, k) = (fineY(i, 20) - yj0) * S;
      fineArea(i, k) = S * (fineArea(i, 20) - fineArea(j0, 20) - yj0 * (zj0 - fineZ(i, 20)));
      continue;
    }
    if (!onCurve) {
      onCurve = true;
      i1 = i;
      yp = fineY(i1 + 1, 20);
      zp = fineZ(i1 + 1, 20);
      w = 1.0 / static_cast<double>(i1 + 1 - j0);
    }
    const double s = static_cast<double>(i1 + 1 - i) * w;
    const double t = t0 + dt * s;
    const double r = 1.0 - s;
    const double l =
        curve(3) * (1.0 - s) + curve(4) * s + curve(5) * ((r * r) * r) + curve(6) * ((s * s) * s);
    const double y = (1.0 - t) * b + l * T;
    const double z = t * T + l * b;
    fineZ(i, k) = z;
    fineY(i, k) = std::max(y - yj0, 0.0) * S;
    fineArea(i, k) = fineArea(i + 1, k) + S * ((yp + y) / 2.0 - yj0) * (zp - z);
    yp = y;
    zp = z;
  }
  // The keel point j0 carries area 0.
  const double keelArea = fineArea(j0, k);
  for (std::int32_t i = 100; i >= j0; --i) fineArea(i, k) = fineArea(i, k) - keelArea;
  StationTable.SectionArea(k) = fineArea(100, k);
  waterlineBreadth(k) = 2.0 * fineY(100, k);
  ClearBelowCut(k, j0);
}

// Station 40, the forward end of the waterline: no breadth, no area.
void BuildBowEndStation() {
  for (std::int32_t i = 0; i <= 100; ++i) {
    FineSections.FineZ(i, 40) = FineSections.FineZ(i, 20);
    FineSections.FineY(i, 40) = 0.0;
    SectionIntegrals.FineArea(i, 40) = 0.0;
  }
  StationTable.SectionArea(40) = 0.0;
}

// Aft stations 19..5: a uniform scale of station 20 about the point
// TransomHeight above the DWL, widened by the breadth factor.
void BuildAftStationScales(StationBreadths& waterlineBreadth) {
  const double T = MainSection.SectionTcb;
  const double th = StationTable.TransomHeight;
  const double q = WaterplaneFit.WaterplaneParam2;
  const double halfMaxArea = SectionalAreaCurve.HalfMaxArea;
  const auto& fineY = FineSections.FineY;
  const auto& fineArea = SectionIntegrals.FineArea;
  for (std::int32_t k = 19; k >= 5; --k) {
    const double S = (th + SpacingTables.KeelDepth(k)) / (T + th);
    StationTable.SectionScale(k) = S;
    StationTable.SectionScaleSq(k) = S * S;
    // The depth on station 20 that the scaling maps onto the DWL.
    const double zc = th / S - th;
    std::int32_t j = 0;
    double f = 0.0;
    LocateMainSectionDepth(zc, 20, j, f);
    const double area = S * S * (fineArea(j, 20) + f * (fineArea(j + 1, 20) - fineArea(j, 20)));
    const double factor = (1.0 + q) * halfMaxArea / (q * area + halfMaxArea);
    StationTable.BreadthFactor(k) = factor;
    StationTable.SectionArea(k) = area * factor;
    waterlineBreadth(k) = 2.0 * S * factor * (fineY(j, 20) + f * (fineY(j + 1, 20) - fineY(j, 20)));
  }
}

}  // namespace

void BuildSectionFamily(double& awlResidual, double& lcfResidual, StationBreadths& waterlineBreadth,
                        std::int32_t& status) {
  const double b = MainSection.HalfBwl;
  const double F = WaterplaneFit.WaterplaneParam1;

  BuildMainSectionPoints();
  StationTable.SectionScale(40) = (1.0 - F) * (1.0 - F);

  const bool uSections = HullParameters.U_SEC > 1.0;
  for (std::int32_t k = 21; k <= 39; ++k) {
    const std::int32_t j0 = 5 * (k - 20);
    const double yj0 = FineSections.FineY(j0, 20);
    const double shrink = 1.0 - F * yj0 / b;
    const double S = shrink * shrink;
    StationTable.SectionScale(k) = S;
    if (uSections) {
      FitUSection(HullParameters.U_SEC, k, status);
      if (status != status::kSuccess) return;
      BuildUForeStation(k, j0, S, waterlineBreadth);
    } else {
      BuildPlainForeStation(k, j0, S, waterlineBreadth);
    }
  }
  BuildBowEndStation();
  BuildAftStationScales(waterlineBreadth);

  PlaceStationsAndResiduals(awlResidual, lcfResidual, waterlineBreadth, status);
}

void FitUSection(double exponent, std::int32_t k, std::int32_t& status) {
  const double b = MainSection.HalfBwl;
  const double T = MainSection.SectionTcb;
  const auto [c1, c2, c3, c4, p] = ReadSectionCurve(1);
  const std::int32_t j0 = 5 * (k - 20);
  const double yj0 = FineSections.FineY(j0, 20);
  const double zj0 = FineSections.FineZ(j0, 20);
  auto& curve = MainSection.USectionCurve;

  // Start of the U part on the main section, above the cut point.
  const double z0 = T * std::pow(zj0 / T, exponent);
  std::int32_t j = 0;
  double f = 0.0;
  LocateMainSectionDepth(z0, k, j, f);
  const double y0 =
      FineSections.FineY(j, 20) + f * (FineSections.FineY(j + 1, 20) - FineSections.FineY(j, 20));

  // Value, slope and second derivative of curve 1 there, in t.
  const double t0 = ((b - y0) * b + z0 * T) / MainSection.DiagonalSq;
  const double u0 = 1.0 - t0;
  const double R1 = u0 / (p * t0 + 1.0);
  const double R2 = t0 / (p * u0 + 1.0);
  const double l0 = (c3 * R1 * u0 + c1) * u0 + (c4 * R2 * t0 + c2) * t0;
  const double d = c2 - c1 + c4 * t0 * R2 * (p * R2 + 3.0) - c3 * u0 * R1 * (p * R1 + 3.0);
  const double pR1 = p * R1;
  const double pR2 = p * R2;
  const double l2 = 2.0 * c3 * R1 * (pR1 * pR1 + 3.0 * p * R1 + 3.0) +
                    2.0 * c4 * R2 * (pR2 * pR2 + 3.0 * p * R2 + 3.0);
  curve(1) = t0;
  curve(7) = T * t0 + b * l0;

  // End parameter t1: half-breadth Yj0 there, meeting the centre plane flat.
  const double A = t0 + (T / b + 3.0 * b / T - 2.0 * d) / l2;
  const double C = (6.0 * (b / T - yj0 / T + l0) + 2.0 * t0 * (T / b - 2.0 * d)) / l2;
  const double disc = A * A - t0 * t0 - C;
  if (disc < 0.0) {
    WriteFreeForm(kConsoleUnit, {"Radius for U-section impossible"});
    status = status::kUSectionImpossible;
    return;
  }
  const double t1 = A + std::sqrt(disc);
  const double dt = t1 - t0;
  const double q = dt * dt * l2 / 6.0;
  curve(2) = dt;
  curve(3) = l0 - q;
  curve(4) = l0 + 2.0 * q + d * dt;
  curve(5) = q;
  curve(6) = -(T / b + d) * dt / 3.0 - q;
}

void LocateMainSectionDepth(double z, std::int32_t k, std::int32_t& j, double& f) {
  const auto& fineZ = FineSections.FineZ;
  std::int32_t lo = k > 20 ? 5 * k - 100 : 0;
  std::int32_t hi = 150;
  while (hi - lo > 1) {
    const std::int32_t mid = (lo + hi) / 2;
    if (fineZ(mid, 20) - z >= 0.0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  j = lo;
  f = std::max(0.0, (z - fineZ(j, 20)) / (fineZ(j + 1, 20) - fineZ(j, 20)));
}

}  // namespace morvenda
