#include "hullform/fore_stations.h"

#include <cmath>
#include <cstdint>

#include "hullform/main_section.h"
#include "model/point_grid.h"
#include "numerics/checked_maths.h"

namespace morvenda {
namespace {

// Points 101..150 of station s from topsides curve `row` with frame value m.
void BuildTopsidesFromCurve(const MainSectionRecord& section, FineSectionsRecord& fine, int s,
                            int row, double m) {
  const double b = section.HalfBwl;
  const double T = section.SectionTcb;
  const auto [c1, c2, c3, c4, p] = ReadSectionCurve(section, row);
  constexpr int kTopsidePoints = kDeckPoint - kWaterlinePoint;
  for (int i = 1; i <= kTopsidePoints; ++i) {
    const double h = static_cast<double>(i) / static_cast<double>(kTopsidePoints);
    const double g = 1.0 - h;
    const double h3 = (h * h) * h;
    const double g3 = (g * g) * g;
    const double v =
        c1 * h + c2 * (1.0 - h) + c3 * h3 / (p * (1.0 - h) + 1.0) + c4 * g3 / (p * h + 1.0);
    fine.FineZ(kWaterlinePoint + i, s) = b * v + T * m * h;
    fine.FineY(kWaterlinePoint + i, s) = T * v + b * (1.0 - m * h);
  }
}

// Running sums along a section, from one point to the next.
struct SectionWalk {
  double yp;
  double zp;
  double area;
  double girth;
  double moment;

  void StepTo(double y, double z) {
    area = area + (zp - z) * (yp + y) / 2.0;
    girth = girth + maths::Sqrt((z - zp) * (z - zp) + (y - yp) * (y - yp));
    // Exact integral of z y dz along the segment when y is linear in z.
    moment = moment + (zp - z) * (yp * zp + (yp + y) * (zp + z) + y * z) / 6.0;
    yp = y;
    zp = z;
  }
};

void BuildForeStation(const MainSectionRecord& section, const StationTableRecord& stations,
                      FineSectionsRecord& fine, SectionIntegralsRecord& integrals,
                      SectionOffsetsRecord& offsets, int s) {
  auto& fineY = fine.FineY;
  auto& fineZ = fine.FineZ;
  auto& fineArea = integrals.FineArea;
  auto& fineGirth = integrals.FineGirth;
  auto& fineMoment = integrals.FineMomentZ;
  auto& sectionY = offsets.SectionY;
  auto& sectionZ = offsets.SectionZ;

  const int j0 = FirstFinePoint(s);
  const double xRatio = stations.StationX(s) / stations.StationX(kBowStation);
  const double W = xRatio * xRatio;

  sectionY(0, s) = 0.0;
  sectionZ(0, s) = section.SectionTcb;
  fineGirth(0, s) = 0.0;
  fineMoment(0, s) = 0.0;

  // Below the station's first point.
  for (int k = 1; k <= FirstCoarsePoint(s); ++k) {
    for (int i = kCoarseStep * (k - 1) + 1; i <= kCoarseStep * k; ++i) {
      fineGirth(i, s) = 0.0;
      fineMoment(i, s) = 0.0;
    }
    sectionY(k, s) = fineY(kCoarseStep * k, s);
    sectionZ(k, s) = fineZ(kCoarseStep * k, s);
  }

  // Underwater: the first segment starts on the centre plane at the depth of
  // the first point; the areas of the section family stay as they are.
  SectionWalk walk{0.0, fineZ(j0, s), 0.0, 0.0, 0.0};
  for (int i = j0 + 1; i <= kWaterlinePoint; ++i) {
    const double y = fineY(i, s);
    const double z = fineZ(i, s);
    walk.StepTo(y, z);
    fineGirth(i, s) = walk.girth;
    fineMoment(i, s) = walk.moment;
    if (i % kCoarseStep == 0) {
      sectionY(i / kCoarseStep, s) = y;
      sectionZ(i / kCoarseStep, s) = z;
    }
  }

  // Topsides, blended between station 20 and the raw bow shape of station 40,
  // shifted inboard as the section family shifts the station underwater.
  walk = SectionWalk{fineY(kWaterlinePoint, s), fineZ(kWaterlinePoint, s),
                     fineArea(kWaterlinePoint, s), fineGirth(kWaterlinePoint, s),
                     fineMoment(kWaterlinePoint, s)};
  const double yShift = fineY(j0, kMainSectionStation);
  const double scale = stations.SectionScale(s);
  for (int i = kWaterlinePoint + 1; i <= kDeckPoint; ++i) {
    const double z =
        fineZ(i, kMainSectionStation) + (fineZ(i, kBowStation) - fineZ(i, kMainSectionStation)) * W;
    const double y = (fineY(i, kMainSectionStation) - yShift +
                      (fineY(i, kBowStation) - fineY(i, kMainSectionStation)) * W) *
                     scale;
    walk.StepTo(y, z);
    fineZ(i, s) = z;
    fineY(i, s) = y;
    fineArea(i, s) = walk.area;
    fineGirth(i, s) = walk.girth;
    fineMoment(i, s) = walk.moment;
    if (i % kCoarseStep == 0) {
      sectionY(i / kCoarseStep, s) = y;
      sectionZ(i / kCoarseStep, s) = z;
    }
  }
}

}  // namespace

void BuildEndStationTopsides(const MainSectionRecord& section, FineSectionsRecord& fine) {
  BuildTopsidesFromCurve(section, fine, kMainSectionStation, 2, section.MainTopsideFrame);
  BuildTopsidesFromCurve(section, fine, kBowStation, 3, section.BowTopsideFrame);
}

void BuildForeStationSections(const MainSectionRecord& section, const StationTableRecord& stations,
                              FineSectionsRecord& fine, SectionIntegralsRecord& integrals,
                              SectionOffsetsRecord& offsets) {
  // Station 40 comes last: every other station blends with its raw points.
  for (int s = kMainSectionStation; s <= kBowStation; ++s) {
    BuildForeStation(section, stations, fine, integrals, offsets, s);
  }
}

}  // namespace morvenda
