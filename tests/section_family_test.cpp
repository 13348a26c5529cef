
/*
 * Checks the fore and aft stations of the section family against values worked out from the main
 * section, station 20. It covers the depth search over the main section's fine points and the
 * frame parameter of those points. It then covers the cut stations 21 to 39, which start at point
 * 5(k−20), with their breadth and area scaling and the U-section blend. The aft scaling about the
 * transom height, repeat runs and the agreement of a trial evaluation with the built points come
 * last. Every test on a reference case runs PrepareWaterplaneFit before any evaluation, so the
 * family finds the fit's entry values set, and reads its results straight from the shared records.
 */
#include "hullform/section_family.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "hullform/hull_form.h"
#include "run/records.h"
#include "run/status.h"
#include "tests/case_hull.h"

namespace morvenda {
namespace {

// --- Depth search in the main section ----------------------------------------

struct DepthCase {
  // z is the depth sought and k the station whose first point bounds the search; j and f are the
  // expected point and the fraction of the way on toward point j+1.
  const char* name;
  double z;
  int k;
  int j;
  double f;
};

// Lets gtest show a failing case by its name rather than its raw bytes.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class MainSectionDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(MainSectionDepth, FindsThePointAboveAndTheFraction) {
  const DepthCase& c = GetParam();
  ResetRecordsForTest();
  // Depths falling by 1/128 a point, from 150/128 at the keel to 0 at point 150.
  for (int i = 0; i <= 150; ++i) FineSections.FineZ(i, 20) = (150 - i) * 0.0078125;
  // Start values that no case expects, so a call that leaves them unset fails.
  int j = -1;
  double f = -1.0;
  LocateMainSectionDepth(c.z, c.k, j, f);
  EXPECT_EQ(j, c.j);
  EXPECT_EQ(f, c.f);
}

// BetweenPoints: 109.25/128 lies between point 40 (110/128) and point 41 (109/128), giving j=40
// and f=(110−109.25)/1=0.75. A fore station starts at point 5(k−20), so a deeper depth stops there
// (k=30 gives 50), and 80.5/128 at k=25 gives 69 and 0.5. Above the deck the last interval is
// extended: (1−(−2))/1 gives f=3 at j=149.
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

// Inverts the frame coordinates y=(1−t)b+lT and z=tT+lb, which the U-curve checks below use. The
// offset l cancels, leaving t(b²+T²) over b²+T². The DWL point (b,0) gives 0 and the keel (0,T)
// gives 1.
double FrameT(double y, double z) {
  const double b = MainSection.HalfBwl;
  const double T = MainSection.SectionTcb;
  return ((b - y) * b + z * T) / (b * b + T * T);
}

TEST(SectionFamily, MainSectionLiesOnCurve1WithItsExactHalfArea) {
  testing::CaseHull hull("case04");
  ASSERT_EQ(hull.PrepareWaterplaneFit(), 0);
  ASSERT_EQ(hull.Evaluate(0.4, 0.25), 0);
  for (int i = 1; i <= 99; ++i) {
    const double y = FineSections.FineY(i, 20);
    const double z = FineSections.FineZ(i, 20);
    EXPECT_NEAR(FrameT(y, z), 1.0 - SpacingTables.CosineSpacing(i), 1e-14) << i;
  }
  // Point 100 sits exactly at the DWL end of the curve and carries the exact half area rather than
  // a trapezoid sum.
  EXPECT_EQ(FineSections.FineY(100, 20), MainSection.HalfBwl);
  EXPECT_EQ(FineSections.FineZ(100, 20), 0.0);
  EXPECT_EQ(SectionIntegrals.FineArea(100, 20), SectionalAreaCurve.HalfMaxArea);
  EXPECT_EQ(StationTable.SectionArea(20), SectionalAreaCurve.HalfMaxArea);
  // The trapezoids up to point 99 and on to the DWL point come close to it.
  const double last =
      (FineSections.FineZ(99, 20) - 0.0) * 0.5 * (FineSections.FineY(99, 20) + MainSection.HalfBwl);
  EXPECT_NEAR(SectionIntegrals.FineArea(99, 20) + last, SectionalAreaCurve.HalfMaxArea,
              1e-4 * SectionalAreaCurve.HalfMaxArea);
}

TEST(SectionFamily, StationFortyHasNoBreadth) {
  testing::CaseHull hull("case04");
  ASSERT_EQ(hull.PrepareWaterplaneFit(), 0);
  ASSERT_EQ(hull.Evaluate(0.4, 0.25), 0);
  for (int i = 0; i <= 100; ++i) {
    EXPECT_EQ(FineSections.FineZ(i, 40), FineSections.FineZ(i, 20)) << i;
    EXPECT_EQ(FineSections.FineY(i, 40), 0.0) << i;
    EXPECT_EQ(SectionIntegrals.FineArea(i, 40), 0.0) << i;
  }
  EXPECT_EQ(StationTable.SectionArea(40), 0.0);
  // (1 − 0.4)² is 0.36, the square of the first parameter's complement.
  EXPECT_EQ(StationTable.SectionScale(40), (1.0 - 0.4) * (1.0 - 0.4));
}

TEST(SectionFamily, UExponentOfOneGivesThePlainCut) {
  // Setting the U-section exponent to 1 leaves only the plain cut, with no U curve.
  testing::CaseHull hull("case01", {{kUSecLine, "1"}});
  ASSERT_EQ(hull.PrepareWaterplaneFit(), 0);
  ASSERT_EQ(HullParameters.U_SEC, 1.0);
  // A first parameter of 0 keeps the fore breadth factor at 1, so the cut is tested on its own.
  ASSERT_EQ(hull.Evaluate(0.0, 0.25), 0);
  const double b = MainSection.HalfBwl;
  // The main section's exact area exceeds its trapezoids by this much; the
  // cut stations inherit the same excess in their last interval.
  double excess = SectionalAreaCurve.HalfMaxArea;
  for (int i = 1; i <= 100; ++i) {
    excess -= (FineSections.FineZ(i - 1, 20) - FineSections.FineZ(i, 20)) * 0.5 *
              (FineSections.FineY(i - 1, 20) + FineSections.FineY(i, 20));
  }
  for (int k = 21; k <= 39; ++k) {
    // First point of cut station k: 5 at k=21, up to 95 at k=39.
    const int j0 = 5 * (k - 20);
    const double yj0 = FineSections.FineY(j0, 20);
    // Without a waterplane parameter the cut keeps the full breadth.
    EXPECT_EQ(StationTable.SectionScale(k), 1.0) << k;
    double trapezoids = 0.0;
    for (int i = 0; i <= 100; ++i) {
      EXPECT_EQ(FineSections.FineZ(i, k), FineSections.FineZ(i, 20)) << i << ", " << k;
      if (i <= j0) {
        EXPECT_EQ(FineSections.FineY(i, k), 0.0) << i << ", " << k;
        EXPECT_EQ(SectionIntegrals.FineArea(i, k), 0.0) << i << ", " << k;
      } else {
        trapezoids += (FineSections.FineZ(i - 1, k) - FineSections.FineZ(i, k)) * 0.5 *
                      (FineSections.FineY(i - 1, k) + FineSections.FineY(i, k));
      }
    }
    // The cut moves each offset inward by the main section's breadth at j0, so the DWL half
    // breadth becomes b − Y(j0).
    EXPECT_EQ(FineSections.FineY(100, k), b - yj0) << k;
    EXPECT_EQ(WaterplaneFit.WaterlineBreadth(k), 2.0 * (b - yj0)) << k;
    EXPECT_EQ(StationTable.SectionArea(k), SectionIntegrals.FineArea(100, k)) << k;
    // The cut's trapezoids start at j0 with zero breadth, and the exact area adds back the main
    // section's excess over its own trapezoids.
    EXPECT_NEAR(StationTable.SectionArea(k), trapezoids + excess,
                1e-13 * SectionalAreaCurve.HalfMaxArea)
        << k;
  }
  // With the plain cut, all seven U-curve coefficients remain zero.
  for (int c = 1; c <= 7; ++c) EXPECT_EQ(MainSection.USectionCurve(c), 0.0);
}

TEST(SectionFamily, ForeBreadthFactorShrinksWithTheFirstParameter) {
  testing::CaseHull hull("case06");
  ASSERT_EQ(hull.PrepareWaterplaneFit(), 0);
  ASSERT_EQ(hull.Evaluate(0.4, 0.25), 0);
  const double b = MainSection.HalfBwl;
  for (int k = 21; k <= 39; ++k) {
    const int j0 = 5 * (k - 20);
    // For example, with first parameter 0.4 and Y(j0)=b/2, shrink is 0.8 and the scale is 0.64;
    // both the scale and the DWL half breadth carry its square.
    const double shrink = 1.0 - 0.4 * FineSections.FineY(j0, 20) / b;
    EXPECT_NEAR(StationTable.SectionScale(k), shrink * shrink, 1e-15) << k;
    EXPECT_NEAR(FineSections.FineY(100, k), (b - FineSections.FineY(j0, 20)) * shrink * shrink,
                1e-14)
        << k;
  }
}

// Curve 1 as the frame offset l of parameter t (0 at the DWL, 1 at the keel).
double Curve1(double t) {
  const auto& c = MainSection.SectionCoef;
  const double a = 1.0 - t;
  const double p = c(1, 5);
  // At t=0 (a=1) this is c(1,1)+c(1,3); at t=1 (a=0) it is c(1,2)+c(1,4).
  return c(1, 1) * a + c(1, 2) * (1.0 - a) + c(1, 3) * a * a * a / (p * (1.0 - a) + 1.0) +
         c(1, 4) * (1.0 - a) * (1.0 - a) * (1.0 - a) / (p * a + 1.0);
}

TEST(SectionFamily, UCurveLeavesCurve1SmoothlyAndMeetsTheCentrePlaneFlat) {
  testing::CaseHull hull("case01");
  ASSERT_EQ(hull.PrepareWaterplaneFit(), 0);
  ASSERT_GT(HullParameters.U_SEC, 1.0);
  ASSERT_EQ(hull.Evaluate(0.4, 0.25), 0);
  const double b = MainSection.HalfBwl;
  const double T = MainSection.SectionTcb;
  const auto& u = MainSection.USectionCurve;
  for (int k = 21; k <= 39; ++k) {
    std::int32_t status = 0;
    FitUSection(HullParameters.U_SEC, k, status);
    ASSERT_EQ(status, 0) << k;
    // u(1) is the start parameter and u(2) the span. The checks read the curve as
    // l(s)=u3(1−s)+u4·s+u5(1−s)³+u6·s³ with s=(t−t0)/dt, so u3+u5 is its start value and u4+u6 its
    // end value.
    const double t0 = u(1);
    const double dt = u(2);
    // Start: value, slope and curvature of curve 1 at t0.
    const double l0 = Curve1(t0);
    EXPECT_NEAR(u(3) + u(5), l0, 1e-14) << k;
    const double h1 = 1e-5;
    const double slope = (Curve1(t0 + h1) - Curve1(t0 - h1)) / (2.0 * h1);
    EXPECT_NEAR((-u(3) + u(4) - 3.0 * u(5)) / dt, slope, 1e-7 * (1.0 + std::fabs(slope))) << k;
    // Central differences: the curvature takes a larger step because its second difference divides
    // roundoff by h² rather than by h.
    const double h2 = 1e-4;
    const double curvature = (Curve1(t0 + h2) - 2.0 * l0 + Curve1(t0 - h2)) / (h2 * h2);
    EXPECT_NEAR(6.0 * u(5) / (dt * dt), curvature, 1e-4 * (1.0 + std::fabs(curvature))) << k;
    // u(7) is the start depth, z = T·t0 + b·l0.
    EXPECT_NEAR(u(7), T * t0 + b * l0, 1e-14) << k;
    // End: on the cut's centre plane, with slope -T/b (no change of depth).
    const double t1 = t0 + dt;
    const double l1 = u(4) + u(6);
    EXPECT_NEAR((1.0 - t1) * b + l1 * T, FineSections.FineY(5 * (k - 20), 20), 1e-12) << k;
    // dz/dt = T + b·dl/dt vanishes exactly when dl/dt = −T/b.
    EXPECT_NEAR((-u(3) + u(4) + 3.0 * u(6)) / dt, -T / b, 1e-12) << k;
  }
}

TEST(SectionFamily, UStationsEndOnTheCentrePlaneAtTheBottomOfTheU) {
  testing::CaseHull hull("case01");
  ASSERT_EQ(hull.PrepareWaterplaneFit(), 0);
  ASSERT_EQ(hull.Evaluate(0.4, 0.25), 0);
  int deeper = 0;
  for (int k = 21; k <= 39; ++k) {
    const int j0 = 5 * (k - 20);
    EXPECT_EQ(SectionIntegrals.FineArea(j0, k), 0.0) << k;
    EXPECT_NEAR(FineSections.FineY(j0, k), 0.0, 1e-12) << k;
    EXPECT_EQ(StationTable.SectionArea(k), SectionIntegrals.FineArea(100, k)) << k;
    EXPECT_EQ(WaterplaneFit.WaterlineBreadth(k), 2.0 * FineSections.FineY(100, k)) << k;
    for (int i = 0; i < j0; ++i) {
      EXPECT_EQ(FineSections.FineY(i, k), 0.0);
      EXPECT_EQ(FineSections.FineZ(i, k), FineSections.FineZ(i, 20));
    }
    // The keel point is the deepest of the station.
    for (int i = j0 + 1; i <= 100; ++i) {
      EXPECT_LE(FineSections.FineZ(i, k), FineSections.FineZ(j0, k)) << i << ", " << k;
    }
    // Counts the stations whose keel point moved below the main section's depth at j0.
    if (FineSections.FineZ(j0, k) != FineSections.FineZ(j0, 20)) ++deeper;
  }
  EXPECT_GT(deeper, 0);  // the U form has changed the keel of some station
}

TEST(SectionFamily, ImpossibleURadiusStopsTheFamilyBeforeAnyTrial) {
  testing::CaseHull hull("case01",
                         {{8, "6"}, {14, "0.95"}, {22, "15"}, {24, "0"}, {kUSecLine, "2"}});
  ASSERT_EQ(hull.PrepareWaterplaneFit(), 0);
  // Discards the preparation's console lines, so only the evaluation's message is left.
  hull.TakeConsole();
  // Sentinels in outputs the evaluation writes: they must survive, showing the family stopped
  // before any station scale, area or residual changed.
  for (int k = 21; k <= 40; ++k) StationTable.SectionScale(k) = -5.0;
  StationTable.SectionArea(40) = -5.0;
  StationTable.SectionArea(19) = -5.0;
  WaterplaneFit.AwlResidual = -6.0;
  WaterplaneFit.LcfResidual = -7.0;
  EXPECT_EQ(hull.Evaluate(0.4, 0.25), status::kUSectionImpossible);
  EXPECT_EQ(hull.TakeConsole(), std::vector<std::string>{" Radius for U-section impossible"});
  EXPECT_EQ(StationTable.SectionScale(40), -5.0);
  EXPECT_EQ(StationTable.SectionScale(21), -5.0);
  EXPECT_EQ(StationTable.SectionScale(39), -5.0);
  EXPECT_EQ(StationTable.SectionArea(40), -5.0);
  EXPECT_EQ(StationTable.SectionArea(19), -5.0);
  EXPECT_EQ(WaterplaneFit.AwlResidual, -6.0);
  EXPECT_EQ(WaterplaneFit.LcfResidual, -7.0);
}

TEST(SectionFamily, AftStationsScaleAboutTheTransomHeight) {
  testing::CaseHull hull("case04");
  ASSERT_EQ(hull.PrepareWaterplaneFit(), 0);
  const double T = MainSection.SectionTcb;
  const double th = StationTable.TransomHeight;
  ASSERT_GT(th, 0.0);
  ASSERT_EQ(hull.Evaluate(0.4, 0.0), 0);
  double plainArea[20];
  double plainBreadth[20];
  for (int k = 5; k <= 19; ++k) {
    const double S = StationTable.SectionScale(k);
    // The keel goes to the station's keel depth, the point TH above stays.
    EXPECT_NEAR((T + th) * S - th, SpacingTables.KeelDepth(k), 1e-14) << k;
    EXPECT_EQ(StationTable.SectionScaleSq(k), S * S) << k;
    EXPECT_EQ(StationTable.BreadthFactor(k), 1.0) << k;
    plainArea[k] = StationTable.SectionArea(k);
    plainBreadth[k] = WaterplaneFit.WaterlineBreadth(k);
    EXPECT_GT(plainArea[k], 0.0);
    EXPECT_LT(plainArea[k], S * S * SectionalAreaCurve.HalfMaxArea) << k;
  }
  // The second parameter widens small sections most: 1 + Q for none at all.
  const double q = 0.5;
  const double h = SectionalAreaCurve.HalfMaxArea;
  ASSERT_EQ(hull.Evaluate(0.4, q), 0);
  for (int k = 5; k <= 19; ++k) {
    // Example: an area of 0 gives 1 + q = 1.5, and an area equal to h gives 1.0.
    const double factor = (1.0 + q) * h / (q * plainArea[k] + h);
    EXPECT_NEAR(StationTable.BreadthFactor(k), factor, 1e-15) << k;
    EXPECT_NEAR(StationTable.SectionArea(k), plainArea[k] * factor, 1e-14 * h) << k;
    EXPECT_NEAR(WaterplaneFit.WaterlineBreadth(k), plainBreadth[k] * factor, 1e-12) << k;
  }
}

TEST(SectionFamily, SameParametersGiveTheSameFamily) {
  testing::CaseHull hull("case01");
  ASSERT_EQ(hull.PrepareWaterplaneFit(), 0);
  ASSERT_EQ(hull.Evaluate(0.3, 0.2), 0);
  // Copies of the first results; the evaluation in between, at other parameters, must leave no
  // trace in the repeat.
  const FineSectionsRecord fine = FineSections;
  const WaterplaneFitRecord fit = WaterplaneFit;
  ASSERT_EQ(hull.Evaluate(0.5, -0.1), 0);
  ASSERT_EQ(hull.Evaluate(0.3, 0.2), 0);
  EXPECT_EQ(WaterplaneFit.AwlResidual, fit.AwlResidual);
  EXPECT_EQ(WaterplaneFit.LcfResidual, fit.LcfResidual);
  for (int s = 20; s <= 40; ++s) {
    for (int i = 0; i <= 100; ++i) {
      EXPECT_EQ(FineSections.FineY(i, s), fine.FineY(i, s));
      EXPECT_EQ(FineSections.FineZ(i, s), fine.FineZ(i, s));
    }
  }
}

// A trial works out the DWL breadths and half areas of the fore stations
// without their points; they must be the points' own, to the last bit.
class SectionTrial : public ::testing::TestWithParam<const char*> {};

TEST_P(SectionTrial, GivesTheBuiltStationsBreadthsAndAreasToTheBit) {
  testing::CaseHull hull(GetParam());
  ASSERT_EQ(hull.PrepareWaterplaneFit(), 0);
  std::int32_t status = 0;
  SectionFamilyParts family;
  PrepareSectionFamily(family, status);
  ASSERT_EQ(status, 0);
  // The trials include parameters below 0 and above 1 as well as ordinary ones.
  const double trials[][2] = {{0.4, 0.25}, {0.1, -0.2}, {0.85, 0.6}, {-0.3, 1.5}};
  for (const auto& trial : trials) {
    WaterplaneFit.WaterplaneParam1 = trial[0];
    WaterplaneFit.WaterplaneParam2 = trial[1];
    EvaluateSectionTrial(family, WaterplaneFit.AwlResidual, WaterplaneFit.LcfResidual,
                         WaterplaneFit.WaterlineBreadth, status);
    // Snapshots taken before the points are built, so BuildForeStationPoints cannot alter the
    // values it is compared against.
    const StationBreadths breadth = WaterplaneFit.WaterlineBreadth;
    const StationTableRecord table = StationTable;
    BuildForeStationPoints(family, WaterplaneFit.WaterlineBreadth);
    for (int k = 21; k <= 39; ++k) {
      EXPECT_EQ(breadth(k), 2.0 * FineSections.FineY(100, k)) << trial[0] << " station " << k;
      EXPECT_EQ(breadth(k), WaterplaneFit.WaterlineBreadth(k)) << trial[0] << " station " << k;
      EXPECT_EQ(table.SectionArea(k), StationTable.SectionArea(k)) << trial[0] << " station " << k;
      EXPECT_EQ(table.SectionArea(k), SectionIntegrals.FineArea(100, k))
          << trial[0] << " station " << k;
    }
  }
}

// Each of these reference cases runs all four trials through the same family preparation.
INSTANTIATE_TEST_SUITE_P(ReferenceCases, SectionTrial,
                         ::testing::Values("case01", "case02", "case03", "case04", "case09",
                                           "case11"));

}  // namespace
}  // namespace morvenda
