#include "hullform/section_family.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "hullform/main_section.h"
#include "hullform/station_breadths.h"
#include "hullform/station_placement.h"
#include "hullform/test_hooks.h"
#include "model/indexed_array.h"
#include "model/point_grid.h"
#include "model/records.h"
#include "model/status.h"
#include "numerics/checked_maths.h"
#include "platform/floating_point_check.h"
#include "text/text_records.h"

namespace morvenda {

namespace {

// Station 20 at the fine points 1..100 of curve 1, with its cumulative half
// area from the keel point (0, T).
void BuildMainSectionPoints(const SectionFamilyRecords& r) {
  const double b = r.section.HalfBwl;
  const double T = r.section.SectionTcb;
  const auto [c1, c2, c3, c4, p] = ReadSectionCurve(r.section, 1);
  auto& fineY = r.fine.FineY;
  auto& fineZ = r.fine.FineZ;
  auto& fineArea = r.integrals.FineArea;
  for (std::int32_t i = 1; i < kWaterlinePoint; ++i) {
    const double a = r.spacing.CosineSpacing(i);
    const double u = 1.0 - a;
    const double l = c1 * a + c2 * (1.0 - a) + c3 * ((a * a) * a) / (p * (1.0 - a) + 1.0) +
                     c4 * ((u * u) * u) / (p * a + 1.0);
    const double y = a * b + l * T;
    const double z = (1.0 - a) * T + l * b;
    fineZ(i, kMainSectionStation) = z;
    fineY(i, kMainSectionStation) = y;
    fineArea(i, kMainSectionStation) =
        fineArea(i - 1, kMainSectionStation) +
        (fineZ(i - 1, kMainSectionStation) - z) * 0.5 * (fineY(i - 1, kMainSectionStation) + y);
  }
  // The DWL point, with the exact half area of the main section.
  fineZ(kWaterlinePoint, kMainSectionStation) = 0.0;
  fineY(kWaterlinePoint, kMainSectionStation) = b;
  fineArea(kWaterlinePoint, kMainSectionStation) = r.areaCurve.HalfMaxArea;
  r.stations.SectionArea(kMainSectionStation) = r.areaCurve.HalfMaxArea;
}

// Points below the cut point j0 of a fore station: on the centre plane, at
// station 20's depths.
void ClearBelowCut(const SectionFamilyRecords& r, std::int32_t k, std::int32_t j0) {
  for (std::int32_t i = 0; i <= j0 - 1; ++i) {
    r.fine.FineZ(i, k) = r.fine.FineZ(i, kMainSectionStation);
    r.fine.FineY(i, k) = 0.0;
    r.integrals.FineArea(i, k) = 0.0;
  }
}

// Half area of a fore station cut at j0, at point i before the breadth
// scale: station 20's area above the cut less the strip inside Yj0.
double CutArea(const SectionFamilyRecords& r, std::int32_t i, std::int32_t j0) {
  const auto& fineY = r.fine.FineY;
  const auto& fineZ = r.fine.FineZ;
  const auto& fineArea = r.integrals.FineArea;
  return fineArea(i, kMainSectionStation) - fineArea(j0, kMainSectionStation) -
         fineY(j0, kMainSectionStation) *
             (fineZ(j0, kMainSectionStation) - fineZ(i, kMainSectionStation));
}

// Fore station k cut sharply at j0: station 20 shifted in by Yj0 and scaled
// in breadth by S.
void BuildPlainForeStation(const SectionFamilyRecords& r, std::int32_t k, std::int32_t j0, double S,
                           StationBreadths& waterlineBreadth) {
  auto& fineY = r.fine.FineY;
  auto& fineZ = r.fine.FineZ;
  auto& fineArea = r.integrals.FineArea;
  const double yj0 = fineY(j0, kMainSectionStation);
  for (std::int32_t i = j0; i <= kWaterlinePoint; ++i) {
    fineZ(i, k) = fineZ(i, kMainSectionStation);
    fineY(i, k) = std::max(fineY(i, kMainSectionStation) - yj0, 0.0) * S;
    fineArea(i, k) = S * CutArea(r, i, j0);
  }
  ClearBelowCut(r, k, j0);
  waterlineBreadth(k) = 2.0 * fineY(kWaterlinePoint, k);
  r.stations.SectionArea(k) = fineArea(kWaterlinePoint, k);
}

// The points of a U station from the DWL down to its cut point j0: at or
// above the start of the U the plain cut of station 20 (unclamped), below it
// the U curve. plain(i, area) gets the point's half area before the scale;
// onCurve(i, y, z, meanBreadth, depth) the curve point and the strip between
// it and the point above.
template <typename Plain, typename OnCurve>
void WalkUStation(const SectionFamilyRecords& r, std::int32_t j0,
                  const IndexedArray<double, 1, 7>& curve, Plain plain, OnCurve onCurve) {
  const double b = r.section.HalfBwl;
  const double T = r.section.SectionTcb;
  const auto& fineY = r.fine.FineY;
  const auto& fineZ = r.fine.FineZ;
  const double yj0 = fineY(j0, kMainSectionStation);
  const double zs = curve(7);
  const double t0 = curve(1);
  const double dt = curve(2);

  bool started = false;
  std::int32_t i1 = 0;
  double w = 0.0;
  double yp = 0.0;
  double zp = 0.0;
  for (std::int32_t i = kWaterlinePoint; i >= j0; --i) {
    if (fineZ(i, kMainSectionStation) <= zs) {
      plain(i, CutArea(r, i, j0));
      continue;
    }
    if (!started) {
      started = true;
      i1 = i;
      yp = fineY(i1 + 1, kMainSectionStation);
      zp = fineZ(i1 + 1, kMainSectionStation);
      w = 1.0 / static_cast<double>(i1 + 1 - j0);
    }
    const double s = static_cast<double>(i1 + 1 - i) * w;
    const double t = t0 + dt * s;
    const double u = 1.0 - s;
    const double l =
        curve(3) * (1.0 - s) + curve(4) * s + curve(5) * ((u * u) * u) + curve(6) * ((s * s) * s);
    const double y = (1.0 - t) * b + l * T;
    const double z = t * T + l * b;
    onCurve(i, y, z, (yp + y) / 2.0 - yj0, zp - z);
    yp = y;
    zp = z;
  }
}

// Fore station k with a U-shaped bottom on its U curve.
void BuildUForeStation(const SectionFamilyRecords& r, std::int32_t k, std::int32_t j0, double S,
                       const IndexedArray<double, 1, 7>& curve, StationBreadths& waterlineBreadth) {
  auto& fineY = r.fine.FineY;
  auto& fineZ = r.fine.FineZ;
  auto& fineArea = r.integrals.FineArea;
  const double yj0 = fineY(j0, kMainSectionStation);
  WalkUStation(
      r, j0, curve,
      [&](std::int32_t i, double area) {
        fineZ(i, k) = fineZ(i, kMainSectionStation);
        fineY(i, k) = (fineY(i, kMainSectionStation) - yj0) * S;
        fineArea(i, k) = S * area;
      },
      [&](std::int32_t i, double y, double z, double meanBreadth, double depth) {
        fineZ(i, k) = z;
        fineY(i, k) = std::max(y - yj0, 0.0) * S;
        fineArea(i, k) = fineArea(i + 1, k) + S * meanBreadth * depth;
      });
  // The keel point j0 carries area 0.
  const double keelArea = fineArea(j0, k);
  for (std::int32_t i = kWaterlinePoint; i >= j0; --i) fineArea(i, k) = fineArea(i, k) - keelArea;
  r.stations.SectionArea(k) = fineArea(kWaterlinePoint, k);
  waterlineBreadth(k) = 2.0 * fineY(kWaterlinePoint, k);
  ClearBelowCut(r, k, j0);
}

// Station 40, the forward end of the waterline: no breadth, no area.
void BuildBowEndStation(const SectionFamilyRecords& r) {
  for (std::int32_t i = 0; i <= kWaterlinePoint; ++i) {
    r.fine.FineZ(i, kBowStation) = r.fine.FineZ(i, kMainSectionStation);
    r.fine.FineY(i, kBowStation) = 0.0;
    r.integrals.FineArea(i, kBowStation) = 0.0;
  }
  r.stations.SectionArea(kBowStation) = 0.0;
}

// Breadth scale of a fore station for the trial parameter F.
double ForeStationScale(const SectionFamilyRecords& r, const ForeStationParts& parts, double F) {
  const double shrink = 1.0 - F * parts.cutBreadth / r.section.HalfBwl;
  return shrink * shrink;
}

// The plain cut at j0: the DWL breadth and half area before the scale.
void KeepPlainCut(const SectionFamilyRecords& r, std::int32_t j0, ForeStationParts& parts) {
  parts.dwlBreadth =
      std::max(r.fine.FineY(kWaterlinePoint, kMainSectionStation) - parts.cutBreadth, 0.0);
  parts.area = CutArea(r, kWaterlinePoint, j0);
}

// The U bottom of station k: its DWL breadth and the steps of its half area,
// the points of BuildUForeStation without the scale.
void KeepUBottom(const SectionFamilyRecords& r, std::int32_t k, std::int32_t j0,
                 ForeStationParts& parts) {
  const double yj0 = parts.cutBreadth;
  parts.areaAbove = r.integrals.FineArea(kWaterlinePoint + 1, k);
  std::int32_t n = 0;
  auto keep = [&](const AreaStep& step) {
    // A plain point that only a later plain point reads is not kept.
    if (!step.addsStrip && n >= 2 && !parts.steps[static_cast<std::size_t>(n - 1)].addsStrip) {
      --n;
    }
    parts.steps[static_cast<std::size_t>(n)] = step;
    ++n;
  };
  WalkUStation(
      r, j0, parts.curve,
      [&](std::int32_t i, double area) {
        if (i == kWaterlinePoint)
          parts.dwlBreadth = r.fine.FineY(kWaterlinePoint, kMainSectionStation) - yj0;
        keep({false, area, 0.0});
      },
      [&](std::int32_t i, double y, double, double meanBreadth, double depth) {
        if (i == kWaterlinePoint) parts.dwlBreadth = std::max(y - yj0, 0.0);
        keep({true, meanBreadth, depth});
      });
  parts.stepCount = n;
}

// Half area of a U station at scale S, from its steps.
double UStationArea(const ForeStationParts& parts, double S) {
  double area = parts.areaAbove;
  double dwlArea = 0.0;
  for (std::int32_t n = 0; n < parts.stepCount; ++n) {
    const AreaStep& step = parts.steps[static_cast<std::size_t>(n)];
    area = step.addsStrip ? area + S * step.a * step.b : S * step.a;
    if (n == 0) dwlArea = area;
  }
  // The keel point carries area 0.
  return dwlArea - area;
}

// Aft stations 19..5: a uniform scale of station 20 about the point
// TransomHeight above the DWL; the breadth factor is the trial's.
void KeepAftStationScales(const SectionFamilyRecords& r,
                          IndexedArray<AftStationParts, 5, 19>& aftParts) {
  const double T = r.section.SectionTcb;
  const double th = r.stations.TransomHeight;
  const auto& fineY = r.fine.FineY;
  const auto& fineArea = r.integrals.FineArea;
  for (std::int32_t k = 19; k >= 5; --k) {
    AftStationParts& parts = aftParts(k);
    const double S = (th + r.spacing.KeelDepth(k)) / (T + th);
    r.stations.SectionScale(k) = S;
    r.stations.SectionScaleSq(k) = S * S;
    // The depth on station 20 that the scaling maps onto the DWL.
    const double zc = th / S - th;
    const auto [j, f] = LocateMainSectionDepth(r.fine, zc, kMainSectionStation);
    parts.area = S * S *
                 (fineArea(j, kMainSectionStation) +
                  f * (fineArea(j + 1, kMainSectionStation) - fineArea(j, kMainSectionStation)));
    parts.dwlBreadth = fineY(j, kMainSectionStation) +
                       f * (fineY(j + 1, kMainSectionStation) - fineY(j, kMainSectionStation));
  }
}

}  // namespace

HullStatus PrepareSectionFamily(const SectionFamilyRecords& records, SectionFamilyParts& family) {
  BuildMainSectionPoints(records);
  const bool uSections = records.hull.U_SEC > 1.0;
  for (std::int32_t k = 21; k <= 39; ++k) {
    const std::int32_t j0 = FirstFinePoint(k);
    ForeStationParts& parts = family.fore(k);
    parts.cutBreadth = records.fine.FineY(j0, kMainSectionStation);
    if (uSections) {
      const HullStatus status = FitUSection(records.fine, records.section, records.hull.U_SEC, k);
      if (status != HullStatus::kSuccess) return status;
      parts.curve = records.section.USectionCurve;
      KeepUBottom(records, k, j0, parts);
    } else {
      KeepPlainCut(records, j0, parts);
    }
  }
  BuildBowEndStation(records);
  KeepAftStationScales(records, family.aft);
  return HullStatus::kSuccess;
}

WaterplaneResiduals EvaluateSectionTrial(const SectionFamilyRecords& records,
                                         const SectionFamilyParts& family, double param1,
                                         double param2, StationBreadths& waterlineBreadth) {
  StationTableRecord& stations = records.stations;
  const double F = param1;
  stations.SectionScale(kBowStation) = (1.0 - F) * (1.0 - F);
  const bool uSections = records.hull.U_SEC > 1.0;
  for (std::int32_t k = 21; k <= 39; ++k) {
    const ForeStationParts& parts = family.fore(k);
    const double S = ForeStationScale(records, parts, F);
    stations.SectionScale(k) = S;
    waterlineBreadth(k) = 2.0 * (parts.dwlBreadth * S);
    stations.SectionArea(k) = uSections ? UStationArea(parts, S) : S * parts.area;
  }

  const double q = param2;
  const double halfMaxArea = records.areaCurve.HalfMaxArea;
  for (std::int32_t k = 19; k >= 5; --k) {
    const AftStationParts& parts = family.aft(k);
    const double factor = (1.0 + q) * halfMaxArea / (q * parts.area + halfMaxArea);
    stations.BreadthFactor(k) = factor;
    stations.SectionArea(k) = parts.area * factor;
    waterlineBreadth(k) = 2.0 * stations.SectionScale(k) * factor * parts.dwlBreadth;
  }

  return PlaceStationsAndResiduals(records.hull, records.areaCurve, stations, waterlineBreadth);
}

void BuildForeStationPoints(const SectionFamilyRecords& records, const SectionFamilyParts& family,
                            double param1, StationBreadths& waterlineBreadth) {
  const double F = param1;
  const bool uSections = records.hull.U_SEC > 1.0;
  for (std::int32_t k = 21; k <= 39; ++k) {
    const std::int32_t j0 = FirstFinePoint(k);
    const double S = ForeStationScale(records, family.fore(k), F);
    if (uSections) {
      BuildUForeStation(records, k, j0, S, family.fore(k).curve, waterlineBreadth);
    } else {
      BuildPlainForeStation(records, k, j0, S, waterlineBreadth);
    }
  }
}

// Only the tests and the bench build the family in one call: the program
// prepares it once per waterplane fit and tries it at every trial.
HullStatus BuildSectionFamily(const SectionFamilyRecords& records, WaterplaneFitRecord& fit) {
  SectionFamilyParts family;
  HullStatus status = PrepareSectionFamily(records, family);
  if (status != HullStatus::kSuccess) return status;
  const WaterplaneResiduals trial = EvaluateSectionTrial(
      records, family, fit.WaterplaneParam1, fit.WaterplaneParam2, fit.WaterlineBreadth);
  if (trial.status == HullStatus::kSuccess) {
    fit.AwlResidual = trial.awl;
    fit.LcfResidual = trial.lcf;
  }
  BuildForeStationPoints(records, family, fit.WaterplaneParam1, fit.WaterlineBreadth);
  return trial.status;
}

HullStatus FitUSection(const FineSectionsRecord& fine, MainSectionRecord& section, double exponent,
                       std::int32_t k) {
  const double b = section.HalfBwl;
  const double T = section.SectionTcb;
  const auto [c1, c2, c3, c4, p] = ReadSectionCurve(section, 1);
  const std::int32_t j0 = FirstFinePoint(k);
  const double yj0 = fine.FineY(j0, kMainSectionStation);
  const double zj0 = fine.FineZ(j0, kMainSectionStation);
  auto& curve = section.USectionCurve;

  // Start of the U part on the main section, above the cut point.
  const double z0 = T * maths::Pow(zj0 / T, exponent);
  const auto [j, f] = LocateMainSectionDepth(fine, z0, k);
  const double y0 =
      fine.FineY(j, kMainSectionStation) +
      f * (fine.FineY(j + 1, kMainSectionStation) - fine.FineY(j, kMainSectionStation));

  // Value, slope and second derivative of curve 1 there, in t.
  const double t0 = ((b - y0) * b + z0 * T) / section.DiagonalSq;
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

  // The U curve is a cubic in s = (t - t0) / dt that leaves curve 1 at t0
  // with its offset l0, slope d and second derivative l2 (coefficients 3 to
  // 5) and ends at t1 = t0 + dt on the half-breadth Yj0, meeting the centre
  // plane flat (coefficient 6). Those end conditions make t1 the larger root
  // of t^2 - 2 A t + t0^2 + C = 0; without a real root the bottom has no
  // radius that fits.
  const double A = t0 + (T / b + 3.0 * b / T - 2.0 * d) / l2;
  const double C = (6.0 * (b / T - yj0 / T + l0) + 2.0 * t0 * (T / b - 2.0 * d)) / l2;
  const double disc = A * A - t0 * t0 - C;
  CheckFloatingPoint();
  if (disc < 0.0) {
    WriteFreeForm(kConsoleUnit, {"Radius for U-section impossible"});
    return HullStatus::kUSectionImpossible;
  }
  const double t1 = A + maths::Sqrt(disc);
  const double dt = t1 - t0;
  const double q = dt * dt * l2 / 6.0;
  curve(2) = dt;
  curve(3) = l0 - q;
  curve(4) = l0 + 2.0 * q + d * dt;
  curve(5) = q;
  curve(6) = -(T / b + d) * dt / 3.0 - q;
  return HullStatus::kSuccess;
}

MainSectionDepth LocateMainSectionDepth(const FineSectionsRecord& fine, double z, std::int32_t k) {
  const auto& fineZ = fine.FineZ;
  std::int32_t lo = k > kMainSectionStation ? FirstFinePoint(k) : 0;
  std::int32_t hi = kDeckPoint;
  while (hi - lo > 1) {
    const std::int32_t mid = (lo + hi) / 2;
    if (fineZ(mid, kMainSectionStation) - z >= 0.0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const std::int32_t j = lo;
  return {j,
          std::max(0.0, (z - fineZ(j, kMainSectionStation)) /
                            (fineZ(j + 1, kMainSectionStation) - fineZ(j, kMainSectionStation)))};
}

}  // namespace morvenda
