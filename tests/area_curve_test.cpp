#include "hullform/area_curve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "hullform/full_form_curve.h"
#include "run/constants.h"
#include "run/records.h"
#include "run/status.h"
#include "tests/test_support.h"

namespace morvenda {
namespace {

constexpr double kLwl = 10.0;

// A hull of length 10 with the given CP and centre of buoyancy (as read:
// fraction of Lwl aft of the forward end); the area curve does not depend on
// the section's size, so beam, draft and CM are arbitrary.
std::int32_t FitAreaCurve(double cp, double lcbFromFpp) {
  ResetRecordsForTest();
  HullParameters.Lwl = kLwl;
  HullParameters.CP = cp;
  HullParameters.CM = 0.8;
  HullParameters.LCB = (0.5 - lcbFromFpp) * kLwl;
  HullParameters.RoundoffEps = kRoundoffEps;
  MainSection.HalfBwl = 1.5;
  MainSection.SectionTcb = 0.6;
  std::int32_t status = 0;
  FitSectionalAreaCurve(kRoundoffEps, status);
  return status;
}

struct AreaCurveCase {
  const char* name;
  double cp;
  double lcb;
  std::int32_t status;
  bool fullForm;
  double x0OverLwl;  // 0: not checked
};

void PrintTo(const AreaCurveCase& c, std::ostream* os) { *os << c.name; }

class AreaCurveFit : public ::testing::TestWithParam<AreaCurveCase> {};

TEST_P(AreaCurveFit, GivesStatusBranchAndMaxSection) {
  const AreaCurveCase& c = GetParam();
  EXPECT_EQ(FitAreaCurve(c.cp, c.lcb), c.status);
  EXPECT_EQ(SectionalAreaCurve.FullFormInUse, c.fullForm ? kTrue : kFalse);
  if (c.x0OverLwl != 0.0) {
    EXPECT_NEAR(SectionalAreaCurve.X0 / kLwl, c.x0OverLwl, 1e-5);
  }
  EXPECT_EQ(SectionalAreaCurve.XAft, SectionalAreaCurve.X0 - kLwl);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AreaCurveFit,
    ::testing::Values(
        AreaCurveCase{"PolynomialWithoutExtremum", 0.6, 0.52, status::kSuccess, false, 0.55024},
        AreaCurveCase{"ExtremumInsideTheForebody", 0.4, 0.55, status::kCpTooSmallForebody, false,
                      0.55408},
        AreaCurveCase{"ExtremumInsideTheAfterbody", 0.4, 0.45, status::kCpTooSmallAfterbody, false,
                      0.44592},
        // No curve at either bracket end: no extremum test.
        AreaCurveCase{"NoBracket", 0.3, 0.5, status::kNoBracket, false, 0.0},
        // The maximum section moved to the curve's centroid.
        AreaCurveCase{"FullForm", 0.7, 0.52, status::kSuccess, true, 0.57897},
        AreaCurveCase{"FullFormInTheRetryBracket", 0.96, 0.5, status::kSuccess, true, 0.5},
        // Neither full-form bracket holds the area.
        AreaCurveCase{"NoFullFormBracket", 0.99, 0.5, status::kNoBracket, true, 0.0}),
    testing::RowName());

TEST(AreaCurve, CentredBuoyancyGivesSymmetricPolynomialCurve) {
  ASSERT_EQ(FitAreaCurve(0.6, 0.5), status::kSuccess);
  EXPECT_NEAR(SectionalAreaCurve.X0, 0.5 * kLwl, 1e-5);
  EXPECT_NEAR(SectionalAreaCurve.SacCubicAft, -SectionalAreaCurve.SacCubicFwd, 1e-6);
  EXPECT_LT(SectionalAreaCurve.SacQuad, 0.0);
}

TEST(AreaCurve, PolynomialCurveEnclosesHalfVolumeAndEndsAtZero) {
  ASSERT_EQ(FitAreaCurve(0.6, 0.52), status::kSuccess);
  const double s0 = SectionalAreaCurve.SacRoot;
  const double v = SectionalAreaCurve.SacQuad;
  auto y = [&](double x) {
    const double c = x >= 0.0 ? SectionalAreaCurve.SacCubicFwd : SectionalAreaCurve.SacCubicAft;
    return s0 + v * x * x + c * x * x * x;
  };
  EXPECT_NEAR(y(SectionalAreaCurve.X0), 0.0, 1e-12);
  EXPECT_NEAR(y(SectionalAreaCurve.XAft), 0.0, 1e-12);
  // Simpson's rule on A = y^2 for the volume and the centroid.
  const int n = 2000;
  const double h = (SectionalAreaCurve.X0 - SectionalAreaCurve.XAft) / n;
  double volume = 0.0;
  double moment = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double x = SectionalAreaCurve.XAft + h * i;
    const double w = (i == 0 || i == n) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
    volume += w * y(x) * y(x);
    moment += w * y(x) * y(x) * x;
  }
  volume *= h / 3.0;
  moment *= h / 3.0;
  EXPECT_NEAR(volume, SectionalAreaCurve.HalfVolume, 1e-9);
  // The centroid lies at LCB forward of midship.
  EXPECT_NEAR(moment / volume - SectionalAreaCurve.XAft - 0.5 * kLwl, HullParameters.LCB, 1e-5);
}

TEST(AreaCurve, NineFourteenthsStaysPolynomialWithoutExtremum) {
  EXPECT_EQ(FitAreaCurve(0.6428571428571429, 0.52), status::kSuccess);
  EXPECT_EQ(SectionalAreaCurve.FullFormInUse, kFalse);
  EXPECT_NEAR(SectionalAreaCurve.SacQuad, 0.0, 1e-12);
}

TEST(AreaCurve, FullFormWithCentredBuoyancyPutsMaxSectionAtMidship) {
  ASSERT_EQ(FitAreaCurve(0.8, 0.5), status::kSuccess);
  EXPECT_EQ(SectionalAreaCurve.FullFormInUse, kTrue);
  EXPECT_EQ(SectionalAreaCurve.X0, 0.5 * kLwl);
}

// The second full-form search runs over a from 10 to 10,000: a CP near the
// area at 10,000 is still found, and the root inside the range keeps its
// last digits, which depend on where the search starts.
TEST(AreaCurve, SecondFullFormSearchSpansItsWholeRange) {
  ASSERT_EQ(FitAreaCurve(0.9868, 0.5), status::kSuccess);
  EXPECT_EQ(SectionalAreaCurve.FullFormInUse, kTrue);
  EXPECT_GT(SectionalAreaCurve.FullFormA, 7000.0);
  EXPECT_NEAR(SectionalAreaCurve.FullFormArea, 0.9868, 1e-9);

  ASSERT_EQ(FitAreaCurve(0.96, 0.5), status::kSuccess);
  EXPECT_EQ(SectionalAreaCurve.FullFormA, 149.90187026244297);
  EXPECT_EQ(SectionalAreaCurve.FullFormCentroid, 0.48236577254410967);
}

TEST(AreaCurve, FailedPolynomialSearchDoesNotTryFullForm) {
  // A full-form curve with this centroid exists, but the polynomial
  // residual has one sign over the whole bracket.
  EXPECT_EQ(FitAreaCurve(0.95, 0.52), status::kNoBracket);
  EXPECT_EQ(SectionalAreaCurve.FullFormInUse, kFalse);
  EXPECT_EQ(SectionalAreaCurve.FullFormA, 0.0);
}

TEST(AreaCurve, NoCurveAtATrialReturnsLwlAndKeepsCoefficients) {
  FitAreaCurve(0.6, 0.52);
  const double v = SectionalAreaCurve.SacQuad;
  HullParameters.CP = 0.3;
  EXPECT_EQ(EvaluatePolynomialAreaCurve(2.0), kLwl);
  EXPECT_EQ(SectionalAreaCurve.X0, 2.0);
  EXPECT_EQ(SectionalAreaCurve.XAft, 2.0 - kLwl);
  EXPECT_EQ(SectionalAreaCurve.SacQuad, v);
}

// The full-form curve alone.
void SetCp(double cp) {
  ResetRecordsForTest();
  HullParameters.CP = cp;
}

struct FullFormCase {
  const char* name;
  double cp;
  double aLo;
  double aHi;
  double a;
  double centroid;
};

void PrintTo(const FullFormCase& c, std::ostream* os) { *os << c.name; }

class FullFormFit : public ::testing::TestWithParam<FullFormCase> {};

TEST_P(FullFormFit, MatchesAreaAndCentroid) {
  const FullFormCase& c = GetParam();
  SetCp(c.cp);
  std::int32_t status = 7;
  FitFullFormAreaCurve(c.aLo, c.aHi, 1e-7, kRoundoffEps, status);
  EXPECT_EQ(status, status::kSuccess);
  EXPECT_NEAR(SectionalAreaCurve.FullFormA, c.a, 1e-5 * c.a);
  EXPECT_NEAR(SectionalAreaCurve.FullFormArea, c.cp, 1e-9);
  EXPECT_NEAR(SectionalAreaCurve.FullFormCentroid, c.centroid, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, FullFormFit,
                         ::testing::Values(FullFormCase{"Cp070", 0.7, 0.0, 100.0, 1.21613, 0.37337},
                                           FullFormCase{"Cp080", 0.8, 0.0, 100.0, 6.57989, 0.41520},
                                           FullFormCase{"Cp095InTheRetryBracket", 0.95, 10.0,
                                                        10000.0, 102.731, 0.47818}),
                         testing::RowName());

TEST(FullForm, BracketsAndTheirLimits) {
  SetCp(0.95);
  std::int32_t status = 0;
  FitFullFormAreaCurve(0.0, 100.0, 1e-7, kRoundoffEps, status);
  EXPECT_EQ(status, status::kNoBracket);
  SetCp(0.99);
  FitFullFormAreaCurve(0.0, 100.0, 1e-7, kRoundoffEps, status);
  EXPECT_EQ(status, status::kNoBracket);
  FitFullFormAreaCurve(10.0, 10000.0, 1e-7, kRoundoffEps, status);
  EXPECT_EQ(status, status::kNoBracket);
}

TEST(FullForm, TrapezoidAreasAtTheBracketEnds) {
  SetCp(0.0);
  // a = 0: y = 1 - u^3 at the 41 points.
  EXPECT_EQ(EvaluateFullFormAreaCurve(0.0), 0.6428570777587893);
  EXPECT_NEAR(SectionalAreaCurve.FullFormCentroid, 0.35016, 1e-5);
  EXPECT_NEAR(EvaluateFullFormAreaCurve(10.0), 0.82910, 1e-5);
  EXPECT_NEAR(EvaluateFullFormAreaCurve(100.0), 0.94919, 1e-5);
  EXPECT_NEAR(SectionalAreaCurve.FullFormCentroid, 0.47784, 1e-5);
  EXPECT_NEAR(EvaluateFullFormAreaCurve(10000.0), 0.98701, 1e-5);
  EXPECT_NEAR(SectionalAreaCurve.FullFormCentroid, 0.49362, 1e-5);
  EXPECT_EQ(SectionalAreaCurve.FullFormA, 10000.0);
}

}  // namespace
}  // namespace morvenda
