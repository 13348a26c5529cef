/*
 * Checks the fit of the main section's curve 1. MainSectionRecords builds hull parameters from a
 * breadth, a depth, two further values and CM, and FitMainSection fills the MainSectionRecord from
 * them. The tests then rebuild the curve from its stored coefficients and measure its area and end
 * slopes numerically. Other tests drive EvaluateMainSectionArea and FindMainSectionShape directly.
 * EvaluateMainSectionArea stores the coefficients for the k it is given, so later SectionCoef
 * reads see that k.
 */
#include "hullform/main_section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>

#include "hullform/test_hooks.h"
#include "model/constants.h"
#include "model/records.h"
#include "model/status.h"
#include "tests/support/test_support.h"

namespace morvenda {
namespace {

using testing::MainSectionInput;
using testing::MainSectionRecords;

// Point of curve 1 at parameter a, from the stored coefficients.
void CurvePoint(const MainSectionRecord& section, double a, double& y, double& z) {
  const double b = section.HalfBwl;
  const double T = section.SectionTcb;
  // At a = 0 the offset reduces to c2 + c4, and at a = 1 to c1 + c3; the end-point checks below
  // need both to be zero.
  const auto [c1, c2, c3, c4, k] = ReadSectionCurve(section, 1);
  const double l = c1 * a + c2 * (1 - a) + c3 * a * a * a / (k * (1 - a) + 1) +
                   c4 * (1 - a) * (1 - a) * (1 - a) / (k * a + 1);
  // The offset l moves the point along (T, b), at right angles to the diagonal from the keel point
  // (0, T) to the DWL point (b, 0) that a traces.
  y = a * b + l * T;
  z = (1 - a) * T + l * b;
}

struct SectionCase {
  const char* name;
  MainSectionInput input;
};

void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

class MainSectionFit : public ::testing::TestWithParam<SectionCase> {};

// The fitted curve, measured as a polygon, has the area coefficient CM and
// meets the DWL and the keel at the given angles.
TEST_P(MainSectionFit, CurveHasCmAndEndAngles) {
  const SectionCase& c = GetParam();
  const auto r = MainSectionRecords(c.input);
  const MainSectionRecord& section = r->MainSection;
  ASSERT_EQ(FitMainSection(r->HullParameters, r->MainSection, kReportUnit), HullStatus::kSuccess);
  EXPECT_EQ(section.HalfBwl, 0.5 * c.input.bwl);
  EXPECT_EQ(section.SectionTcb, c.input.tcb);
  EXPECT_EQ(section.TanKeelAngle, std::tan(r->HullParameters.KeelAngle));
  const double b = section.HalfBwl;
  const double T = section.SectionTcb;
  // For b = 1.5 and T = 0.6 the ratio is (2.25 + 0.36) / 0.9 = 2.9.
  EXPECT_NEAR(section.DiagonalRatio, (b * b + T * T) / (b * T), 1e-14);

  // Shoelace area of centre plane, curve from keel to DWL, and DWL.
  const int n = 20000;
  double twiceArea = 0.0;
  double yPrev = 0.0;
  double zPrev = 0.0;
  // The polygon starts at the origin, then i = 0 adds the keel point (0, T), i = 1..n the curve,
  // and i = n + 1 goes back to the origin, closing along the DWL and the centre plane. This order
  // of travel makes the sum negative, hence fabs.
  for (int i = 0; i <= n + 1; ++i) {
    double y = 0.0;
    double z = 0.0;
    if (i <= n) CurvePoint(section, static_cast<double>(i) / n, y, z);
    twiceArea += yPrev * z - y * zPrev;
    yPrev = y;
    zPrev = z;
  }
  EXPECT_NEAR(std::fabs(0.5 * twiceArea) / (b * T), c.input.cm, 1e-7);
  // End points, and the end slopes by a one-sided difference of second order.
  double yK = 0.0, zK = 0.0, yW = 0.0, zW = 0.0;
  CurvePoint(section, 0.0, yK, zK);
  CurvePoint(section, 1.0, yW, zW);
  EXPECT_NEAR(yK, 0.0, 1e-15);
  EXPECT_NEAR(zK, T, 1e-15);
  EXPECT_NEAR(yW, b, 1e-15);
  EXPECT_NEAR(zW, 0.0, 1e-15);
  // The three-point formula (-3f0 + 4f1 - f2) / 2h keeps its samples inside 0..1 because h is
  // positive at the keel end and negative at the DWL end.
  auto derivative = [&section](double a, double h, double& dy, double& dz) {
    double y[3], z[3];
    for (int i = 0; i < 3; ++i) CurvePoint(section, a + i * h, y[i], z[i]);
    dy = (-3 * y[0] + 4 * y[1] - y[2]) / (2 * h);
    dz = (-3 * z[0] + 4 * z[1] - z[2]) / (2 * h);
  };
  double dy = 0.0, dz = 0.0;
  derivative(0.0, 1e-5, dy, dz);
  EXPECT_NEAR(-dz / dy, std::tan(r->HullParameters.KeelAngle), 1e-6);
  derivative(1.0, -1e-5, dy, dz);
  EXPECT_NEAR(-dy / dz, std::tan(r->HullParameters.DwlAngle), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainSectionFit,
    ::testing::Values(SectionCase{"WideAndShallow", {3.0, 0.6, 10.0, 10.0, 0.7}},
                      SectionCase{"SquareEnds", {3.0, 0.6, 0.0, 0.0, 0.9}},
                      SectionCase{"NarrowAndDeep", {2.0, 1.2, 20.0, 5.0, 0.65}},
                      // Root between k = 20 and the widened end 100.
                      SectionCase{"ShapeBeyondTwenty", {3.0, 0.6, 10.0, 10.0, 0.55}}),
    testing::RowName());

TEST(MainSection, ShapeBeyondTwentyFoundAfterWidening) {
  const auto r = MainSectionRecords({3.0, 0.6, 10.0, 10.0, 0.55});
  ASSERT_EQ(FitMainSection(r->HullParameters, r->MainSection, kReportUnit), HullStatus::kSuccess);
  EXPECT_GT(r->MainSection.SectionCoef(1, 5), 20.0);
  EXPECT_LT(r->MainSection.SectionCoef(1, 5), 100.0);
}

// Neither CM lies within reach of the search, so k is left at the widened end 100 and the status
// is kNoBracket.
TEST(MainSection, UnreachableCmGivesStatusOneAfterTheWidenedEnd) {
  for (double cm : {0.5, 1.2}) {
    const auto r = MainSectionRecords({3.0, 0.6, 10.0, 10.0, cm});
    EXPECT_EQ(FitMainSection(r->HullParameters, r->MainSection, kReportUnit),
              HullStatus::kNoBracket)
        << cm;
    EXPECT_EQ(r->MainSection.SectionCoef(1, 5), 100.0) << cm;
  }
}

// The target CM is the area at k itself, so the root lies exactly at k. 1e-4 and 20 are the ends
// of the given bracket and 100 the end after widening, and each must come back unchanged.
TEST(MainSection, ExactZeroAtABracketEndIsTheRoot) {
  for (double k : {1e-4, 20.0, 100.0}) {
    const auto r = MainSectionRecords({3.0, 0.6, 10.0, 10.0, 0.0});
    FitMainSection(r->HullParameters, r->MainSection,
                   kReportUnit);  // frame values; status 1 for CM 0
    const double cm = EvaluateMainSectionArea(r->MainSection, k);
    EXPECT_EQ(FindMainSectionShape(r->MainSection, 1e-4, 20.0, cm, 1e-7, kRoundoffEps),
              HullStatus::kSuccess)
        << k;
    EXPECT_EQ(r->MainSection.SectionCoef(1, 5), k);
  }
}

TEST(MainSection, ClosedFormLosesItsDigitsAtTheLowerEnd) {
  const auto r = MainSectionRecords({3.0, 0.6, 10.0, 10.0, 0.7});
  MainSectionRecord& section = r->MainSection;
  FitMainSection(r->HullParameters, section, kReportUnit);
  // (Cm - 0.5) / ((c1 + c2) DiagonalRatio) = 0.5 - J(k). The integral J
  // tends to 0.25 as k goes to 0, but the closed form gives 0.1396 at 1e-4;
  // at k = 1 it is exact: 8 ln 2 - 16/3.
  auto j = [&section](double k) {
    const double cm = EvaluateMainSectionArea(section, k);
    const double c1 = section.SectionCoef(1, 1);
    const double c2 = section.SectionCoef(1, 2);
    // Inverts the relation above to recover J from the area that EvaluateMainSectionArea gives at
    // k.
    return 0.5 - (cm - 0.5) / ((c1 + c2) * section.DiagonalRatio);
  };
  EXPECT_NEAR(j(1e-4), 0.1396, 1e-4);
  EXPECT_NEAR(j(1e-3), 0.2498, 1e-4);
  // 8 ln 2 - 16/3 is about 0.2118.
  EXPECT_NEAR(j(1.0), 8.0 * std::log(2.0) - 16.0 / 3.0, 1e-14);
}

TEST(MainSection, CoefficientsMeetBothEndSlopes) {
  const auto r = MainSectionRecords({2.0, 1.2, 20.0, 5.0, 0.65});
  MainSectionRecord& section = r->MainSection;
  FitMainSection(r->HullParameters, section, kReportUnit);
  for (double k : {0.5, 7.0}) {
    EvaluateMainSectionArea(section, k);
    const double c1 = section.SectionCoef(1, 1);
    const double c2 = section.SectionCoef(1, 2);
    EXPECT_EQ(section.SectionCoef(1, 3), -c1);
    EXPECT_EQ(section.SectionCoef(1, 4), -c2);
    // With c3 = -c1 and c4 = -c2, k enters the keel slope through c2 and the DWL slope through c1;
    // at k = 0.5 the factor 2 + k is 2.5.
    EXPECT_NEAR(c1 + (2 + k) * c2, section.KeelSlope, 1e-14);
    EXPECT_NEAR((2 + k) * c1 + c2, section.DwlSlope, 1e-14);
  }
}

}  // namespace
}  // namespace morvenda
