/*
 * Tests the sectional area curve fit on a hull of length 10 over chosen CP and LCB. The checks
 * cover the status, whether the polynomial or the full-form curve is used, and where the maximum
 * section X0 lands. The polynomial curve is checked for zeros at both ends and, by Simpson's rule,
 * for its volume and centroid. The full-form fit is also run alone over given a-brackets, and the
 * full-form area is evaluated at the bracket ends.
 */
#include "hullform/area_curve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <utility>

#include "hullform/full_form_curve.h"
#include "hullform/test_hooks.h"
#include "model/constants.h"
#include "model/records.h"
#include "model/status.h"
#include "tests/support/test_support.h"

namespace morvenda {
namespace {

constexpr double kLwl = 10.0;

// A hull of length 10 with the given CP and centre of buoyancy (as read:
// fraction of Lwl aft of the forward end); the area curve does not depend on
// the section's size, so beam, draft and CM are arbitrary.
struct AreaCurveRun {
  HullStatus status;
  RunRecordsPointer records;
  const SectionalAreaCurveRecord& curve() const { return records->SectionalAreaCurve; }
};

AreaCurveRun FitAreaCurve(double cp, double lcbFromFpp) {
  RunRecordsPointer r = MakeRunRecords();
  r->HullParameters.Lwl = kLwl;
  r->HullParameters.CP = cp;
  r->HullParameters.CM = 0.8;
  // LCB is forward of midship, computed from a fraction aft of the forward end. For example, 0.52
  // gives -0.2.
  r->HullParameters.LCB = (0.5 - lcbFromFpp) * kLwl;
  r->HullParameters.RoundoffEps = kRoundoffEps;
  r->MainSection.HalfBwl = 1.5;
  r->MainSection.SectionTcb = 0.6;
  const HullStatus status =
      FitSectionalAreaCurve(r->HullParameters, r->MainSection, r->SectionalAreaCurve, kRoundoffEps);
  // The records go into the result, so curve() reads the same record the fit wrote.
  return {status, std::move(r)};
}

struct AreaCurveCase {
  const char* name;
  double cp;
  double lcb;
  HullStatus status;
  bool fullForm;
  // X0 is the distance from the maximum section forward to the forward end of the curve.
  double x0OverLwl;  // 0: not checked
};

void PrintTo(const AreaCurveCase& c, std::ostream* os) { *os << c.name; }

class AreaCurveFit : public ::testing::TestWithParam<AreaCurveCase> {};

TEST_P(AreaCurveFit, GivesStatusBranchAndMaxSection) {
  const AreaCurveCase& c = GetParam();
  const AreaCurveRun run = FitAreaCurve(c.cp, c.lcb);
  const SectionalAreaCurveRecord& curve = run.curve();
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(curve.FullFormInUse, c.fullForm ? kTrue : kFalse);
  if (c.x0OverLwl != 0.0) {
    EXPECT_NEAR(curve.X0 / kLwl, c.x0OverLwl, 1e-5);
  }
  // The curve always spans exactly Lwl, so the aft end lies at X0 - Lwl, a negative value.
  EXPECT_EQ(curve.XAft, curve.X0 - kLwl);
}

// The forebody and afterbody rows mirror each other about midship: 0.55408 + 0.44592 = 1. With CP
// 0.3 neither bracket end gives a curve, so X0 is not checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, AreaCurveFit,
    ::testing::Values(
        AreaCurveCase{"PolynomialWithoutExtremum", 0.6, 0.52, HullStatus::kSuccess, false, 0.55024},
        AreaCurveCase{"ExtremumInsideTheForebody", 0.4, 0.55, HullStatus::kCpTooSmallForebody,
                      false, 0.55408},
        AreaCurveCase{"ExtremumInsideTheAfterbody", 0.4, 0.45, HullStatus::kCpTooSmallAfterbody,
                      false, 0.44592},
        // No curve at either bracket end: no extremum test.
        AreaCurveCase{"NoBracket", 0.3, 0.5, HullStatus::kNoBracket, false, 0.0},
        // The maximum section moved to the curve's centroid.
        AreaCurveCase{"FullForm", 0.7, 0.52, HullStatus::kSuccess, true, 0.57897},
        AreaCurveCase{"FullFormInTheRetryBracket", 0.96, 0.5, HullStatus::kSuccess, true, 0.5},
        // Neither full-form bracket holds the area.
        AreaCurveCase{"NoFullFormBracket", 0.99, 0.5, HullStatus::kNoBracket, true, 0.0}),
    testing::RowName());

TEST(AreaCurve, CentredBuoyancyGivesSymmetricPolynomialCurve) {
  const AreaCurveRun run = FitAreaCurve(0.6, 0.5);
  const SectionalAreaCurveRecord& curve = run.curve();
  ASSERT_EQ(run.status, HullStatus::kSuccess);
  EXPECT_NEAR(curve.X0, 0.5 * kLwl, 1e-5);
  // At LCB 0.5 the two halves mirror each other, so the cubic terms have opposite signs. A
  // negative quadratic term bends the curve down from its root value.
  EXPECT_NEAR(curve.SacCubicAft, -curve.SacCubicFwd, 1e-6);
  EXPECT_LT(curve.SacQuad, 0.0);
}

TEST(AreaCurve, PolynomialCurveEnclosesHalfVolumeAndEndsAtZero) {
  const AreaCurveRun run = FitAreaCurve(0.6, 0.52);
  const SectionalAreaCurveRecord& curve = run.curve();
  ASSERT_EQ(run.status, HullStatus::kSuccess);
  const double s0 = curve.SacRoot;
  const double v = curve.SacQuad;
  auto y = [&](double x) {
    // x is measured from the maximum section. The forward cubic applies for x >= 0 and the aft
    // cubic for x < 0.
    const double c = x >= 0.0 ? curve.SacCubicFwd : curve.SacCubicAft;
    return s0 + v * x * x + c * x * x * x;
  };
  EXPECT_NEAR(y(curve.X0), 0.0, 1e-12);
  EXPECT_NEAR(y(curve.XAft), 0.0, 1e-12);
  // Simpson's rule on A = y^2 for the volume and the centroid.
  const int n = 2000;
  const double h = (curve.X0 - curve.XAft) / n;
  double volume = 0.0;
  double moment = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double x = curve.XAft + h * i;
    const double w = (i == 0 || i == n) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
    volume += w * y(x) * y(x);
    moment += w * y(x) * y(x) * x;
  }
  volume *= h / 3.0;
  moment *= h / 3.0;
  EXPECT_NEAR(volume, curve.HalfVolume, 1e-9);
  // The centroid lies at LCB forward of midship.
  EXPECT_NEAR(moment / volume - curve.XAft - 0.5 * kLwl, run.records->HullParameters.LCB, 1e-5);
}

TEST(AreaCurve, NineFourteenthsStaysPolynomialWithoutExtremum) {
  // 9/14 is the integral of (1 - u^3)^2 over 0..1. With the quadratic term zero, each half is a
  // pure cubic y = s0 (1 - (x/X0)^3), whose area A = y^2 gives exactly this CP.
  const AreaCurveRun run = FitAreaCurve(0.6428571428571429, 0.52);
  const SectionalAreaCurveRecord& curve = run.curve();
  EXPECT_EQ(run.status, HullStatus::kSuccess);
  EXPECT_EQ(curve.FullFormInUse, kFalse);
  EXPECT_NEAR(curve.SacQuad, 0.0, 1e-12);
}

TEST(AreaCurve, FullFormWithCentredBuoyancyPutsMaxSectionAtMidship) {
  const AreaCurveRun run = FitAreaCurve(0.8, 0.5);
  const SectionalAreaCurveRecord& curve = run.curve();
  ASSERT_EQ(run.status, HullStatus::kSuccess);
  EXPECT_EQ(curve.FullFormInUse, kTrue);
  // With centred buoyancy the full-form maximum section lands exactly at midship, with no
  // rounding.
  EXPECT_EQ(curve.X0, 0.5 * kLwl);
}

// The second full-form search runs over a from 10 to 10,000: a CP near the
// area at 10,000 is still found, and the root inside the range keeps its
// last digits, which depend on where the search starts.
TEST(AreaCurve, SecondFullFormSearchSpansItsWholeRange) {
  const AreaCurveRun run = FitAreaCurve(0.9868, 0.5);
  const SectionalAreaCurveRecord& curve = run.curve();
  ASSERT_EQ(run.status, HullStatus::kSuccess);
  EXPECT_EQ(curve.FullFormInUse, kTrue);
  // 0.9868 lies just below the area 0.98701 at a = 10000, so the root lies far into the second
  // bracket.
  EXPECT_GT(curve.FullFormA, 7000.0);
  EXPECT_NEAR(curve.FullFormArea, 0.9868, 1e-9);

  const AreaCurveRun inside = FitAreaCurve(0.96, 0.5);
  ASSERT_EQ(inside.status, HullStatus::kSuccess);
  // The exact digits pin the search path as well as the root.
  EXPECT_EQ(inside.curve().FullFormA, 149.90187026244297);
  EXPECT_EQ(inside.curve().FullFormCentroid, 0.48236577254410967);
}

TEST(AreaCurve, FailedPolynomialSearchDoesNotTryFullForm) {
  // A full-form curve with this centroid exists, but the polynomial
  // residual has one sign over the whole bracket.
  const AreaCurveRun run = FitAreaCurve(0.95, 0.52);
  const SectionalAreaCurveRecord& curve = run.curve();
  EXPECT_EQ(run.status, HullStatus::kNoBracket);
  EXPECT_EQ(curve.FullFormInUse, kFalse);
  // FullFormA stays at zero, which shows the full-form curve was not evaluated at all.
  EXPECT_EQ(curve.FullFormA, 0.0);
}

TEST(AreaCurve, NoCurveAtATrialReturnsLwlAndKeepsCoefficients) {
  const AreaCurveRun run = FitAreaCurve(0.6, 0.52);
  RunRecords& r = *run.records;
  const SectionalAreaCurveRecord& curve = run.curve();
  const double v = curve.SacQuad;
  r.HullParameters.CP = 0.3;
  // With CP 0.3 no curve exists at the trial X0 = 2, so the function returns Lwl, 10.
  EXPECT_EQ(EvaluatePolynomialAreaCurve(r.HullParameters, r.SectionalAreaCurve, 2.0), kLwl);
  // The trial still stores X0 = 2 and XAft = 2 - 10 = -8, but it keeps the coefficients of the
  // earlier fit.
  EXPECT_EQ(curve.X0, 2.0);
  EXPECT_EQ(curve.XAft, 2.0 - kLwl);
  EXPECT_EQ(curve.SacQuad, v);
}

// The full-form curve alone.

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
  SectionalAreaCurveRecord curve{};
  // The arguments are target CP, record, bracket ends of a, tolerance on a, and roundoff epsilon.
  // The fitted area must match CP to 1e-9.
  EXPECT_EQ(FitFullFormAreaCurve(c.cp, curve, c.aLo, c.aHi, 1e-7, kRoundoffEps),
            HullStatus::kSuccess);
  EXPECT_NEAR(curve.FullFormA, c.a, 1e-5 * c.a);
  EXPECT_NEAR(curve.FullFormArea, c.cp, 1e-9);
  EXPECT_NEAR(curve.FullFormCentroid, c.centroid, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, FullFormFit,
                         ::testing::Values(FullFormCase{"Cp070", 0.7, 0.0, 100.0, 1.21613, 0.37337},
                                           FullFormCase{"Cp080", 0.8, 0.0, 100.0, 6.57989, 0.41520},
                                           FullFormCase{"Cp095InTheRetryBracket", 0.95, 10.0,
                                                        10000.0, 102.731, 0.47818}),
                         testing::RowName());

TEST(FullForm, BracketsAndTheirLimits) {
  SectionalAreaCurveRecord curve{};
  // At a = 100 the area is 0.94919, so a CP of 0.95 is outside [0, 100].
  EXPECT_EQ(FitFullFormAreaCurve(0.95, curve, 0.0, 100.0, 1e-7, kRoundoffEps),
            HullStatus::kNoBracket);
  EXPECT_EQ(FitFullFormAreaCurve(0.99, curve, 0.0, 100.0, 1e-7, kRoundoffEps),
            HullStatus::kNoBracket);
  // 0.99 is above the area 0.98701 at a = 10000, so even the second bracket does not hold it.
  EXPECT_EQ(FitFullFormAreaCurve(0.99, curve, 10.0, 10000.0, 1e-7, kRoundoffEps),
            HullStatus::kNoBracket);
}

TEST(FullForm, TrapezoidAreasAtTheBracketEnds) {
  SectionalAreaCurveRecord curve{};
  // a = 0: y = 1 - u^3 at the 41 points.
  EXPECT_EQ(EvaluateFullFormAreaCurve(0.0, curve, 0.0), 0.6428570777587893);
  EXPECT_NEAR(curve.FullFormCentroid, 0.35016, 1e-5);
  EXPECT_NEAR(EvaluateFullFormAreaCurve(0.0, curve, 10.0), 0.82910, 1e-5);
  EXPECT_NEAR(EvaluateFullFormAreaCurve(0.0, curve, 100.0), 0.94919, 1e-5);
  // Each evaluation overwrites the centroid, so this is the centroid at a = 100 and not at a = 10.
  EXPECT_NEAR(curve.FullFormCentroid, 0.47784, 1e-5);
  EXPECT_NEAR(EvaluateFullFormAreaCurve(0.0, curve, 10000.0), 0.98701, 1e-5);
  EXPECT_NEAR(curve.FullFormCentroid, 0.49362, 1e-5);
  // The record keeps the last a it was evaluated at.
  EXPECT_EQ(curve.FullFormA, 10000.0);
}

}  // namespace
}  // namespace morvenda
