
/*
 * Tests the family of stations grown from the main section. LocateMainSectionDepth is checked on a
 * hand-filled depth column. The other tests load reference cases through CaseHull, where
 * PrepareWaterplaneFit must succeed before Evaluate(first, second) builds the fine points 0..100
 * of each station, their running half areas, the station table and the DWL breadths. Station 20
 * lies on curve 1, fore stations 21..39 are cut from it at point 5(k - 20) and may take a U form,
 * aft stations 5..19 are scaled and widened, and station 40 has no breadth. EvaluateSectionTrial
 * must match the built points to the bit.
 */
#include "hullform/section_family.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "hullform/test_hooks.h"
#include "model/records.h"
#include "model/status.h"
#include "tests/support/case_hull.h"

namespace morvenda {
namespace {

// --- Depth search in the main section ----------------------------------------

struct DepthCase {
  // z is the sought depth and k the station; j and f are the expected point and fraction.
  const char* name;
  double z;
  int k;
  int j;
  double f;
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class MainSectionDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(MainSectionDepth, FindsThePointAboveAndTheFraction) {
  const DepthCase& c = GetParam();
  const auto r = MakeRunRecords();
  // Depths falling by 1/128 a point, from 150/128 at the keel to 0 at point 150.
  for (int i = 0; i <= 150; ++i) r->FineSections.FineZ(i, 20) = (150 - i) * 0.0078125;
  const auto depth = LocateMainSectionDepth(r->FineSections, c.z, c.k);
  EXPECT_EQ(depth.point, c.j);
  EXPECT_EQ(depth.fraction, c.f);
}

// The fraction runs from point j towards j + 1: 109.25/128 lies 0.75 of the way from point 40
// (110/128) to point 41 (109/128). Above the deck it is extrapolated, giving (1 + 2) / (1 - 0) = 3
// at point 149, while below the keel the result is point 0. A fore station k gives no point below
// 5(k - 20), so at k = 30 the depth 110/128 yields point 50, not 40.
INSTANTIATE_TEST_SUITE_P(
    Depths, MainSectionDepth,
    ::testing::Values(DepthCase{"AtAPoint", 110 * 0.0078125, 20, 40, 0.0},
                      DepthCase{"BetweenPoints", 109.25 * 0.0078125, 20, 40, 0.75},
                      DepthCase{"BelowTheKeel", 2.0, 20, 0, 0.0},
                      DepthCase{"BelowTheStartOfAForeStation", 110 * 0.0078125, 30, 50, 0.0},
                      DepthCase{"WithinAForeStation", 80.5 * 0.0078125, 25, 69, 0.5},
                      DepthCase{"AboveTheDeck", -2 * 0.0078125, 20, 149, 3.0}),
    testing::RowName());

// --- The family of a reference case ------------------------------------------

constexpr int kUSecLine = 34;  // input line of the U-section exponent

// Frame parameter of a point, found by projecting (b - y, z) onto (b, T): 0 at the DWL point (b,
// 0) and 1 at the keel point (0, T).
double FrameT(const MainSectionRecord& section, double y, double z) {
  const double b = section.HalfBwl;
  const double T = section.SectionTcb;
  return ((b - y) * b + z * T) / (b * b + T * T);
}

TEST(SectionFamily, MainSectionLiesOnCurve1WithItsExactHalfArea) {
  testing::CaseHull hull("case04");
  RunRecords& r = hull.records();
  ASSERT_EQ(hull.PrepareWaterplaneFit(), HullStatus::kSuccess);
  ASSERT_EQ(hull.Evaluate(0.4, 0.25), HullStatus::kSuccess);
  for (int i = 1; i <= 99; ++i) {
    const double y = r.FineSections.FineY(i, 20);
    const double z = r.FineSections.FineZ(i, 20);
    // The points of station 20 are spaced along the frame parameter by the cosine spacing table.
    EXPECT_NEAR(FrameT(r.MainSection, y, z), 1.0 - r.SpacingTables.CosineSpacing(i), 1e-14) << i;
  }
  EXPECT_EQ(r.FineSections.FineY(100, 20), r.MainSection.HalfBwl);
  EXPECT_EQ(r.FineSections.FineZ(100, 20), 0.0);
  // The DWL point's area is the exact half maximum area rather than a sum of trapezoids, and the
  // station table takes the same value.
  EXPECT_EQ(r.SectionIntegrals.FineArea(100, 20), r.SectionalAreaCurve.HalfMaxArea);
  EXPECT_EQ(r.StationTable.SectionArea(20), r.SectionalAreaCurve.HalfMaxArea);
  // The trapezoids up to point 99 and on to the DWL point come close to it.
  const double last = (r.FineSections.FineZ(99, 20) - 0.0) * 0.5 *
                      (r.FineSections.FineY(99, 20) + r.MainSection.HalfBwl);
  EXPECT_NEAR(r.SectionIntegrals.FineArea(99, 20) + last, r.SectionalAreaCurve.HalfMaxArea,
              1e-4 * r.SectionalAreaCurve.HalfMaxArea);
}

TEST(SectionFamily, StationFortyHasNoBreadth) {
  testing::CaseHull hull("case04");
  RunRecords& r = hull.records();
  ASSERT_EQ(hull.PrepareWaterplaneFit(), HullStatus::kSuccess);
  ASSERT_EQ(hull.Evaluate(0.4, 0.25), HullStatus::kSuccess);
  for (int i = 0; i <= 100; ++i) {
    EXPECT_EQ(r.FineSections.FineZ(i, 40), r.FineSections.FineZ(i, 20)) << i;
    EXPECT_EQ(r.FineSections.FineY(i, 40), 0.0) << i;
    EXPECT_EQ(r.SectionIntegrals.FineArea(i, 40), 0.0) << i;
  }
  EXPECT_EQ(r.StationTable.SectionArea(40), 0.0);
  // With first parameter 0.4 the scale is 0.6 * 0.6 = 0.36, even though the breadth is zero.
  EXPECT_EQ(r.StationTable.SectionScale(40), (1.0 - 0.4) * (1.0 - 0.4));
}

TEST(SectionFamily, UExponentOfOneGivesThePlainCut) {
  testing::CaseHull hull("case01", {{kUSecLine, "1"}});
  RunRecords& r = hull.records();
  ASSERT_EQ(hull.PrepareWaterplaneFit(), HullStatus::kSuccess);
  ASSERT_EQ(r.HullParameters.U_SEC, 1.0);
  ASSERT_EQ(hull.Evaluate(0.0, 0.25), HullStatus::kSuccess);
  const double b = r.MainSection.HalfBwl;
  // The main section's exact area exceeds its trapezoids by this much; the
  // cut stations inherit the same excess in their last interval.
  double excess = r.SectionalAreaCurve.HalfMaxArea;
  for (int i = 1; i <= 100; ++i) {
    excess -= (r.FineSections.FineZ(i - 1, 20) - r.FineSections.FineZ(i, 20)) * 0.5 *
              (r.FineSections.FineY(i - 1, 20) + r.FineSections.FineY(i, 20));
  }
  for (int k = 21; k <= 39; ++k) {
    // The cut point: station 21 starts at point 5, station 39 at point 95.
    const int j0 = 5 * (k - 20);
    const double yj0 = r.FineSections.FineY(j0, 20);
    // Without a waterplane parameter the cut keeps the full breadth.
    EXPECT_EQ(r.StationTable.SectionScale(k), 1.0) << k;
    double trapezoids = 0.0;
    for (int i = 0; i <= 100; ++i) {
      EXPECT_EQ(r.FineSections.FineZ(i, k), r.FineSections.FineZ(i, 20)) << i << ", " << k;
      if (i <= j0) {
        EXPECT_EQ(r.FineSections.FineY(i, k), 0.0) << i << ", " << k;
        EXPECT_EQ(r.SectionIntegrals.FineArea(i, k), 0.0) << i << ", " << k;
      } else {
        trapezoids += (r.FineSections.FineZ(i - 1, k) - r.FineSections.FineZ(i, k)) * 0.5 *
                      (r.FineSections.FineY(i - 1, k) + r.FineSections.FineY(i, k));
      }
    }
    // The cut moves the main section's breadth at j0 onto the centre plane, so the DWL half
    // breadth shrinks by that amount.
    EXPECT_EQ(r.FineSections.FineY(100, k), b - yj0) << k;
    EXPECT_EQ(r.WaterplaneFit.WaterlineBreadth(k), 2.0 * (b - yj0)) << k;
    EXPECT_EQ(r.StationTable.SectionArea(k), r.SectionIntegrals.FineArea(100, k)) << k;
    EXPECT_NEAR(r.StationTable.SectionArea(k), trapezoids + excess,
                1e-13 * r.SectionalAreaCurve.HalfMaxArea)
        << k;
  }
  // No U curve is fitted, so all seven coefficients stay zero.
  for (int c = 1; c <= 7; ++c) EXPECT_EQ(r.MainSection.USectionCurve(c), 0.0);
}

TEST(SectionFamily, ForeBreadthFactorShrinksWithTheFirstParameter) {
  testing::CaseHull hull("case06");
  RunRecords& r = hull.records();
  ASSERT_EQ(hull.PrepareWaterplaneFit(), HullStatus::kSuccess);
  ASSERT_EQ(hull.Evaluate(0.4, 0.25), HullStatus::kSuccess);
  const double b = r.MainSection.HalfBwl;
  for (int k = 21; k <= 39; ++k) {
    const int j0 = 5 * (k - 20);
    // A cut half as broad as the main section at j0 gives shrink = 1 - 0.4 * 0.5 = 0.8 and scale
    // 0.64; the scale also multiplies the DWL half breadth.
    const double shrink = 1.0 - 0.4 * r.FineSections.FineY(j0, 20) / b;
    EXPECT_NEAR(r.StationTable.SectionScale(k), shrink * shrink, 1e-15) << k;
    EXPECT_NEAR(r.FineSections.FineY(100, k), (b - r.FineSections.FineY(j0, 20)) * shrink * shrink,
                1e-14)
        << k;
  }
}

// Curve 1 as the frame offset l of parameter t (0 at the DWL, 1 at the keel).
double Curve1(const MainSectionRecord& section, double t) {
  // Same formula as curve 1 in the main section fit, with a = 1 - t and c(1, 5) as the shape k; t
  // = 0 gives the DWL point and t = 1 the keel point.
  const auto& c = section.SectionCoef;
  const double a = 1.0 - t;
  const double p = c(1, 5);
  return c(1, 1) * a + c(1, 2) * (1.0 - a) + c(1, 3) * a * a * a / (p * (1.0 - a) + 1.0) +
         c(1, 4) * (1.0 - a) * (1.0 - a) * (1.0 - a) / (p * a + 1.0);
}

TEST(SectionFamily, UCurveLeavesCurve1SmoothlyAndMeetsTheCentrePlaneFlat) {
  testing::CaseHull hull("case01");
  RunRecords& r = hull.records();
  ASSERT_EQ(hull.PrepareWaterplaneFit(), HullStatus::kSuccess);
  ASSERT_GT(r.HullParameters.U_SEC, 1.0);
  ASSERT_EQ(hull.Evaluate(0.4, 0.25), HullStatus::kSuccess);
  const double b = r.MainSection.HalfBwl;
  const double T = r.MainSection.SectionTcb;
  const auto& u = r.MainSection.USectionCurve;
  for (int k = 21; k <= 39; ++k) {
    ASSERT_EQ(FitUSection(r.FineSections, r.MainSection, r.HullParameters.U_SEC, k),
              HullStatus::kSuccess)
        << k;
    // u(1) is the start parameter t0 and u(2) the span dt. The value, slope and curvature checks
    // fit a curve l = u(3)(1 - s) + u(4)s + u(5)(1 - s)^3 + u(6)s^3 in s = (t - t0)/dt. u(7) is
    // the depth T*t0 + b*l0 of the start point.
    const double t0 = u(1);
    const double dt = u(2);
    // Start: value, slope and curvature of curve 1 at t0.
    const double l0 = Curve1(r.MainSection, t0);
    EXPECT_NEAR(u(3) + u(5), l0, 1e-14) << k;
    const double h1 = 1e-5;
    const double slope =
        (Curve1(r.MainSection, t0 + h1) - Curve1(r.MainSection, t0 - h1)) / (2.0 * h1);
    EXPECT_NEAR((-u(3) + u(4) - 3.0 * u(5)) / dt, slope, 1e-7 * (1.0 + std::fabs(slope))) << k;
    const double h2 = 1e-4;
    const double curvature =
        (Curve1(r.MainSection, t0 + h2) - 2.0 * l0 + Curve1(r.MainSection, t0 - h2)) / (h2 * h2);
    EXPECT_NEAR(6.0 * u(5) / (dt * dt), curvature, 1e-4 * (1.0 + std::fabs(curvature))) << k;
    EXPECT_NEAR(u(7), T * t0 + b * l0, 1e-14) << k;
    // End: on the cut's centre plane, with slope -T/b (no change of depth).
    const double t1 = t0 + dt;
    const double l1 = u(4) + u(6);
    EXPECT_NEAR((1.0 - t1) * b + l1 * T, r.FineSections.FineY(5 * (k - 20), 20), 1e-12) << k;
    // Depth is z = T*t + b*l, so dz/dt = T + b*dl/dt vanishes when dl/dt = -T/b.
    EXPECT_NEAR((-u(3) + u(4) + 3.0 * u(6)) / dt, -T / b, 1e-12) << k;
  }
}

TEST(SectionFamily, UStationsEndOnTheCentrePlaneAtTheBottomOfTheU) {
  testing::CaseHull hull("case01");
  RunRecords& r = hull.records();
  ASSERT_EQ(hull.PrepareWaterplaneFit(), HullStatus::kSuccess);
  ASSERT_EQ(hull.Evaluate(0.4, 0.25), HullStatus::kSuccess);
  // Counts stations whose keel point depth differs from station 20's at the same point.
  int deeper = 0;
  for (int k = 21; k <= 39; ++k) {
    const int j0 = 5 * (k - 20);
    EXPECT_EQ(r.SectionIntegrals.FineArea(j0, k), 0.0) << k;
    EXPECT_NEAR(r.FineSections.FineY(j0, k), 0.0, 1e-12) << k;
    EXPECT_EQ(r.StationTable.SectionArea(k), r.SectionIntegrals.FineArea(100, k)) << k;
    EXPECT_EQ(r.WaterplaneFit.WaterlineBreadth(k), 2.0 * r.FineSections.FineY(100, k)) << k;
    // Below the cut point the station keeps the main section's depths with zero breadth.
    for (int i = 0; i < j0; ++i) {
      EXPECT_EQ(r.FineSections.FineY(i, k), 0.0);
      EXPECT_EQ(r.FineSections.FineZ(i, k), r.FineSections.FineZ(i, 20));
    }
    // The keel point is the deepest of the station.
    for (int i = j0 + 1; i <= 100; ++i) {
      EXPECT_LE(r.FineSections.FineZ(i, k), r.FineSections.FineZ(j0, k)) << i << ", " << k;
    }
    if (r.FineSections.FineZ(j0, k) != r.FineSections.FineZ(j0, 20)) ++deeper;
  }
  EXPECT_GT(deeper, 0);  // the U form has changed the keel of some station
}

TEST(SectionFamily, ImpossibleURadiusStopsTheFamilyBeforeAnyTrial) {
  // Overrides five input lines so that no U radius can be found, then fills the outputs with
  // sentinels. The sentinels surviving shows that no scale, area or residual was written, and only
  // the console message came out.
  testing::CaseHull hull("case01",
                         {{8, "6"}, {14, "0.95"}, {22, "15"}, {24, "0"}, {kUSecLine, "2"}});
  RunRecords& r = hull.records();
  ASSERT_EQ(hull.PrepareWaterplaneFit(), HullStatus::kSuccess);
  // Drops the console lines from the preparation so that only the evaluation's output is compared.
  hull.TakeConsole();
  for (int k = 21; k <= 40; ++k) r.StationTable.SectionScale(k) = -5.0;
  r.StationTable.SectionArea(40) = -5.0;
  r.StationTable.SectionArea(19) = -5.0;
  r.WaterplaneFit.AwlResidual = -6.0;
  r.WaterplaneFit.LcfResidual = -7.0;
  EXPECT_EQ(hull.Evaluate(0.4, 0.25), HullStatus::kUSectionImpossible);
  EXPECT_EQ(hull.TakeConsole(), std::vector<std::string>{" Radius for U-section impossible"});
  EXPECT_EQ(r.StationTable.SectionScale(40), -5.0);
  EXPECT_EQ(r.StationTable.SectionScale(21), -5.0);
  EXPECT_EQ(r.StationTable.SectionScale(39), -5.0);
  EXPECT_EQ(r.StationTable.SectionArea(40), -5.0);
  EXPECT_EQ(r.StationTable.SectionArea(19), -5.0);
  EXPECT_EQ(r.WaterplaneFit.AwlResidual, -6.0);
  EXPECT_EQ(r.WaterplaneFit.LcfResidual, -7.0);
}

TEST(SectionFamily, AftStationsScaleAboutTheTransomHeight) {
  testing::CaseHull hull("case04");
  RunRecords& r = hull.records();
  ASSERT_EQ(hull.PrepareWaterplaneFit(), HullStatus::kSuccess);
  const double T = r.MainSection.SectionTcb;
  const double th = r.StationTable.TransomHeight;
  ASSERT_GT(th, 0.0);
  ASSERT_EQ(hull.Evaluate(0.4, 0.0), HullStatus::kSuccess);
  double plainArea[20];
  double plainBreadth[20];
  for (int k = 5; k <= 19; ++k) {
    const double S = r.StationTable.SectionScale(k);
    // The keel goes to the station's keel depth, the point TH above stays.
    EXPECT_NEAR((T + th) * S - th, r.SpacingTables.KeelDepth(k), 1e-14) << k;
    EXPECT_EQ(r.StationTable.SectionScaleSq(k), S * S) << k;
    EXPECT_EQ(r.StationTable.BreadthFactor(k), 1.0) << k;
    plainArea[k] = r.StationTable.SectionArea(k);
    plainBreadth[k] = r.WaterplaneFit.WaterlineBreadth(k);
    EXPECT_GT(plainArea[k], 0.0);
    // Without widening, the area stays below S squared times the half maximum area.
    EXPECT_LT(plainArea[k], S * S * r.SectionalAreaCurve.HalfMaxArea) << k;
  }
  // The second parameter widens small sections most: 1 + Q for none at all.
  const double q = 0.5;
  const double h = r.SectionalAreaCurve.HalfMaxArea;
  ASSERT_EQ(hull.Evaluate(0.4, q), HullStatus::kSuccess);
  for (int k = 5; k <= 19; ++k) {
    // An empty section (area 0) is widened by 1 + Q = 1.5, and one with the maximum area (area h)
    // by 1.
    const double factor = (1.0 + q) * h / (q * plainArea[k] + h);
    EXPECT_NEAR(r.StationTable.BreadthFactor(k), factor, 1e-15) << k;
    EXPECT_NEAR(r.StationTable.SectionArea(k), plainArea[k] * factor, 1e-14 * h) << k;
    EXPECT_NEAR(r.WaterplaneFit.WaterlineBreadth(k), plainBreadth[k] * factor, 1e-12) << k;
  }
}

TEST(SectionFamily, SameParametersGiveTheSameFamily) {
  testing::CaseHull hull("case01");
  RunRecords& r = hull.records();
  ASSERT_EQ(hull.PrepareWaterplaneFit(), HullStatus::kSuccess);
  ASSERT_EQ(hull.Evaluate(0.3, 0.2), HullStatus::kSuccess);
  // Copies taken before evaluating at other parameters; the repeat must match them exactly, so no
  // state from that evaluation may carry over.
  const FineSectionsRecord fine = r.FineSections;
  const WaterplaneFitRecord fit = r.WaterplaneFit;
  ASSERT_EQ(hull.Evaluate(0.5, -0.1), HullStatus::kSuccess);
  ASSERT_EQ(hull.Evaluate(0.3, 0.2), HullStatus::kSuccess);
  EXPECT_EQ(r.WaterplaneFit.AwlResidual, fit.AwlResidual);
  EXPECT_EQ(r.WaterplaneFit.LcfResidual, fit.LcfResidual);
  for (int s = 20; s <= 40; ++s) {
    for (int i = 0; i <= 100; ++i) {
      EXPECT_EQ(r.FineSections.FineY(i, s), fine.FineY(i, s));
      EXPECT_EQ(r.FineSections.FineZ(i, s), fine.FineZ(i, s));
    }
  }
}

// A trial works out the DWL breadths and half areas of the fore stations
// without their points; they must be the points' own, to the last bit.
class SectionTrial : public ::testing::TestWithParam<const char*> {};

TEST_P(SectionTrial, GivesTheBuiltStationsBreadthsAndAreasToTheBit) {
  testing::CaseHull hull(GetParam());
  RunRecords& r = hull.records();
  ASSERT_EQ(hull.PrepareWaterplaneFit(), HullStatus::kSuccess);
  // Built from the run records; the trial writes station areas through it into r.StationTable, and
  // family holds what PrepareSectionFamily derives once for all trials.
  const SectionFamilyRecords records(r);
  SectionFamilyParts family;
  ASSERT_EQ(PrepareSectionFamily(records, family), HullStatus::kSuccess);
  WaterplaneFitRecord& fit = r.WaterplaneFit;
  // Trial parameters include values below 0 and above 1.
  const double trials[][2] = {{0.4, 0.25}, {0.1, -0.2}, {0.85, 0.6}, {-0.3, 1.5}};
  for (const auto& trial : trials) {
    EvaluateSectionTrial(records, family, trial[0], trial[1], fit.WaterlineBreadth);
    // Copies of the trial's breadths and areas, taken before BuildForeStationPoints overwrites
    // both.
    const StationBreadths breadth = fit.WaterlineBreadth;
    const StationTableRecord table = r.StationTable;
    BuildForeStationPoints(records, family, trial[0], fit.WaterlineBreadth);
    for (int k = 21; k <= 39; ++k) {
      EXPECT_EQ(breadth(k), 2.0 * r.FineSections.FineY(100, k)) << trial[0] << " station " << k;
      EXPECT_EQ(breadth(k), r.WaterplaneFit.WaterlineBreadth(k)) << trial[0] << " station " << k;
      EXPECT_EQ(table.SectionArea(k), r.StationTable.SectionArea(k))
          << trial[0] << " station " << k;
      EXPECT_EQ(table.SectionArea(k), r.SectionIntegrals.FineArea(100, k))
          << trial[0] << " station " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ReferenceCases, SectionTrial,
                         ::testing::Values("case01", "case02", "case03", "case04", "case09",
                                           "case11"));

}  // namespace
}  // namespace morvenda
