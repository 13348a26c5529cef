/*
 * Tests FitWaterplane on reference cases, one at a time. Fit runs it inside the hull's Run on
 * freshly built SectionFamilyRecords. A second evaluation at the stored parameters checks that the
 * records hold the solver's final point. One test rebuilds the solver problem around
 * EvaluateSectionTrial to count rejected trials. Others cover the unmatched flag, failures at the
 * first evaluation, and how solver outcomes map to status codes.
 */
#include "hullform/waterplane_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "hullform/section_family.h"
#include "hullform/test_hooks.h"
#include "model/records.h"
#include "model/status.h"
#include "numerics/waterplane_solver.h"
#include "tests/support/case_hull.h"
#include "tests/support/test_support.h"

namespace morvenda {
namespace {

WaterplaneFitOutcome Fit(testing::CaseHull& hull) {
  // Both fields start at values the fit must overwrite for the tests to pass.
  WaterplaneFitOutcome summary{.status = HullStatus::kNoBracket, .noMatch = true};
  hull.Run([&] {
    summary = FitWaterplane(SectionFamilyRecords(hull.records()), hull.records().WaterplaneFit);
  });
  return summary;
}

TEST(FitWaterplane, MatchesAUSectionCaseAndLeavesTheRecordsAtTheSolution) {
  testing::CaseHull hull("case01");
  const RunRecords& r = hull.records();
  ASSERT_EQ(hull.PrepareWaterplaneFit(), HullStatus::kSuccess);
  // Clears what preparation printed, so the later check sees only the fit's own console output.
  hull.TakeConsole();
  const WaterplaneFitOutcome solve = Fit(hull);
  EXPECT_EQ(solve.status, HullStatus::kSuccess);
  EXPECT_FALSE(solve.noMatch);
  EXPECT_LT(std::fabs(r.WaterplaneFit.AwlResidual), 1e-8);
  EXPECT_LT(std::fabs(r.WaterplaneFit.LcfResidual), 1e-8);
  EXPECT_TRUE(hull.TakeConsole().empty());

  // Another evaluation at the solution rewrites exactly what is there.
  const WaterplaneFitRecord fit = r.WaterplaneFit;
  const StationTableRecord stations = r.StationTable;
  ASSERT_EQ(hull.Evaluate(fit.WaterplaneParam1, fit.WaterplaneParam2), HullStatus::kSuccess);
  EXPECT_EQ(r.WaterplaneFit.AwlResidual, fit.AwlResidual);
  EXPECT_EQ(r.WaterplaneFit.LcfResidual, fit.LcfResidual);
  for (int s = 4; s <= 40; ++s) {
    EXPECT_EQ(r.StationTable.StationX(s), stations.StationX(s)) << s;
    EXPECT_EQ(r.WaterplaneFit.WaterlineBreadth(s), fit.WaterlineBreadth(s)) << s;
  }
  const MainSectionRecord& section = r.MainSection;
  EXPECT_EQ(section.DiagonalSq,
            section.HalfBwl * section.HalfBwl + section.SectionTcb * section.SectionTcb);
  EXPECT_EQ(r.WaterplaneFit.WaterlineBreadth(20), r.HullParameters.Bwl);
}

TEST(FitWaterplane, TrialsThatCannotBePlacedAreRejectedAndTheFitGoesOn) {
  testing::CaseHull hull("case01");
  RunRecords& r = hull.records();
  ASSERT_EQ(hull.PrepareWaterplaneFit(), HullStatus::kSuccess);
  const SectionFamilyRecords records(r);
  SectionFamilyParts family;
  ASSERT_EQ(PrepareSectionFamily(records, family), HullStatus::kSuccess);
  // The real section family, its trials and rejections counted.
  int trials = 0;
  int rejections = 0;
  WaterplaneProblem counted;
  // Same trial as the fit uses; any non-success status marks the trial failed for the solver
  // instead of ending the solve.
  counted.evaluate = [&](const SolverVector& params) {
    ++trials;
    const WaterplaneResiduals trial = EvaluateSectionTrial(records, family, params(1), params(2),
                                                           r.WaterplaneFit.WaterlineBreadth);
    if (trial.status != HullStatus::kSuccess) ++rejections;
    WaterplaneTrial result;
    result.failed = trial.status != HullStatus::kSuccess;
    result.residuals(1) = trial.awl;
    result.residuals(2) = trial.lcf;
    return result;
  };
  counted.scale(1) = r.WaterplaneFit.WaterplaneScale1;
  counted.scale(2) = r.WaterplaneFit.WaterplaneScale2;
  WaterplaneSolverSummary solve{.outcome = WaterplaneSolverOutcome::kPassLimit, .noMatch = true};
  hull.Run([&] { solve = SolveWaterplane(counted); });
  EXPECT_EQ(solve.outcome, WaterplaneSolverOutcome::kSolved);
  EXPECT_FALSE(solve.noMatch);
  // At least one rejection, yet the solver still converges in under 100 trials.
  EXPECT_GT(rejections, 0);
  EXPECT_LT(trials, 100);
}

TEST(FitWaterplane, StopsWithTheFlagOnTheUnmatchedCase) {
  testing::CaseHull hull("case06");
  const RunRecords& r = hull.records();
  ASSERT_EQ(hull.PrepareWaterplaneFit(), HullStatus::kSuccess);
  const WaterplaneFitOutcome solve = Fit(hull);
  EXPECT_EQ(solve.status, HullStatus::kSuccess);
  EXPECT_TRUE(solve.noMatch);
  // What the driver suggests from the last residuals (the case's console).
  const HullParametersRecord& input = r.HullParameters;
  // 5e-5 is half a unit in the fourth decimal.
  EXPECT_NEAR(input.AwlCoef + r.WaterplaneFit.AwlResidual, 4.5568, 5e-5);
  EXPECT_NEAR(0.5 - input.LCF / input.Lwl - r.WaterplaneFit.LcfResidual, 0.5634, 5e-5);
  // The records belong to the point the solver stopped at.
  const WaterplaneFitRecord fit = r.WaterplaneFit;
  ASSERT_EQ(hull.Evaluate(fit.WaterplaneParam1, fit.WaterplaneParam2), HullStatus::kSuccess);
  EXPECT_EQ(r.WaterplaneFit.AwlResidual, fit.AwlResidual);
  EXPECT_EQ(r.WaterplaneFit.LcfResidual, fit.LcfResidual);
}

TEST(FitWaterplane, StationsThatCannotBePlacedAtTheStartEndTheFitWithThePlacementsCode) {
  testing::CaseHull hull("case01");
  ASSERT_EQ(hull.PrepareWaterplaneFit(), HullStatus::kSuccess);
  // An area curve of half the root: no station near the main section finds
  // its half area on it, whatever the waterplane parameters.
  hull.records().SectionalAreaCurve.SacRoot *= 0.5;
  const WaterplaneFitOutcome solve = Fit(hull);
  EXPECT_EQ(solve.status, HullStatus::kStationPlacementFailed);
  EXPECT_FALSE(solve.noMatch);
}

struct SolverEndCase {
  const char* name;
  WaterplaneSolverOutcome outcome;
  HullStatus status;
};

void PrintTo(const SolverEndCase& c, std::ostream* os) { *os << c.name; }

class WaterplaneSolverEnds : public ::testing::TestWithParam<SolverEndCase> {};

TEST_P(WaterplaneSolverEnds, KeepTheCodesTheFitHasAlwaysHad) {
  const SolverEndCase& c = GetParam();
  // Only kEvaluationFailed takes the failure status passed in; the other failures map to fixed
  // codes 12, 14 and 15.
  EXPECT_EQ(WaterplaneSolverStatus(c.outcome, HullStatus::kStationPlacementFailed), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, WaterplaneSolverEnds,
    ::testing::Values(
        SolverEndCase{"Solved", WaterplaneSolverOutcome::kSolved, HullStatus::kSuccess},
        SolverEndCase{"TrialFailed", WaterplaneSolverOutcome::kEvaluationFailed,
                      HullStatus::kStationPlacementFailed},
        SolverEndCase{"PassLimit", WaterplaneSolverOutcome::kPassLimit, HullStatus{12}},
        SolverEndCase{"SingularJacobian", WaterplaneSolverOutcome::kSingularJacobian,
                      HullStatus{14}},
        SolverEndCase{"ZeroDiagonal", WaterplaneSolverOutcome::kZeroDiagonal, HullStatus{15}}),
    testing::RowName());

TEST(FitWaterplane, ImpossibleURadiusEndsTheFitAtTheFirstEvaluation) {
  // A full, flat-floored main section: the U fit of a fore station has no
  // solution, for any waterplane parameters.
  testing::CaseHull hull("case01", {{8, "6"}, {14, "0.95"}, {22, "15"}, {24, "0"}, {34, "2"}});
  ASSERT_EQ(hull.PrepareWaterplaneFit(), HullStatus::kSuccess);
  hull.TakeConsole();
  const WaterplaneFitOutcome solve = Fit(hull);
  EXPECT_EQ(solve.status, HullStatus::kUSectionImpossible);
  EXPECT_FALSE(solve.noMatch);
  EXPECT_EQ(hull.TakeConsole(), std::vector<std::string>{" Radius for U-section impossible"});
}

}  // namespace
}  // namespace morvenda
