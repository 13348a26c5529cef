#include "numerics/waterplane_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "model/constants.h"
#include "numerics/test_hooks.h"
#include "tests/support/test_support.h"

namespace morvenda {
namespace {

// The residuals as a function of the two parameters; setting failed
// rejects the evaluation (the residuals are then left as they were).
using Model = std::function<void(double p1, double p2, double& r1, double& r2, bool& failed)>;

Model gModel;
std::vector<std::pair<double, double>> gCalls;  // parameters of every evaluation
WaterplaneProblem gProblem;                     // the model as the solver sees it

// A model that leaves a residual unset leaves it as the solver holds it.
WaterplaneTrial EvaluateModel(const SolverVector& params) {
  const double p1 = params(1);
  const double p2 = params(2);
  gCalls.emplace_back(p1, p2);
  WaterplaneTrial trial;
  trial.residuals = gProblem.residuals;
  gModel(p1, p2, trial.residuals(1), trial.residuals(2), trial.failed);
  return trial;
}

void UseModel(const Model& model, double scale1 = 1.0, double scale2 = 1.0) {
  gProblem = WaterplaneProblem{};
  gProblem.evaluate = EvaluateModel;
  gProblem.scale(1) = scale1;
  gProblem.scale(2) = scale2;
  gModel = model;
  gCalls.clear();
}

SolverVector Vec(double a, double b) {
  SolverVector v;
  v(1) = a;
  v(2) = b;
  return v;
}

using SearchRun = WaterplaneSearchOutcome;

SearchRun Search(const SolverVector& xold, double fold, const SolverVector& g,
                 const SolverVector& p) {
  return SearchWaterplaneStep(gProblem, xold, fold, g, p);
}

TEST(WaterplaneSearch, FirstBacktrackGoesToTheMinimumOfTheQuadraticModel) {
  // F1 = x1: from x1 = 1 the step -4 overshoots to -3; along the line the
  // merit value is exactly quadratic, so the model's minimum x1 = 0 is hit.
  UseModel([](double p1, double, double& r1, double& r2, bool&) {
    r1 = p1;
    r2 = 0.0;
  });
  const SearchRun run = Search(Vec(1.0, 0.0), 0.5, Vec(1.0, 0.0), Vec(-4.0, 0.0));
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].first, -3.0);
  EXPECT_EQ(gCalls[1].first, 0.0);
  EXPECT_FALSE(run.stopped);
  EXPECT_TRUE(run.evaluated);
  EXPECT_EQ(run.x(1), 0.0);
  EXPECT_EQ(run.f, 0.0);
}

TEST(WaterplaneSearch, FullStepLoweringTheMeritByAFractionOfTheSlopeIsTaken) {
  // Slope -1 from merit 1; the full step ends at 0.995, half a per cent of
  // the slope lower, which is decrease enough.
  UseModel([](double, double, double& r1, double& r2, bool&) {
    r1 = std::sqrt(1.99);
    r2 = 0.0;
  });
  const SearchRun run = Search(Vec(0.0, 0.0), 1.0, Vec(1.0, 0.0), Vec(-1.0, 0.0));
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(run.x(1), -1.0);
  EXPECT_NEAR(run.f, 0.995, 1e-15);
  EXPECT_FALSE(run.stopped);
}

TEST(WaterplaneSearch, LaterBacktracksGoToTheMinimumOfTheCubicModel) {
  // Merit along the line phi(lambda) = 1 - lambda + 2000 lambda^3 (x1 = -lambda):
  // the quadratic step is floored at 0.1, which still fails; the cubic through
  // the two trials is phi itself, whose minimum is at 1/sqrt(6000).
  UseModel([](double p1, double, double& r1, double& r2, bool&) {
    const double lambda = -p1;
    r1 = std::sqrt(2.0 * (1.0 - lambda + 2000.0 * lambda * lambda * lambda));
    r2 = 0.0;
  });
  const SearchRun run = Search(Vec(0.0, 0.0), 1.0, Vec(1.0, 0.0), Vec(-1.0, 0.0));
  ASSERT_EQ(gCalls.size(), 3u);
  EXPECT_EQ(gCalls[0].first, -1.0);
  EXPECT_NEAR(gCalls[1].first, -0.1, 1e-16);
  EXPECT_NEAR(gCalls[2].first, -1.0 / std::sqrt(6000.0), 1e-12);
  EXPECT_FALSE(run.stopped);
}

TEST(WaterplaneSearch, LimitsTheStepToLength30) {
  UseModel([](double p1, double p2, double& r1, double& r2, bool&) {
    r1 = p1 - 1.0;
    r2 = p2 - 1.0;
  });
  const SearchRun run = Search(Vec(1.0, 1.0), 0.0, Vec(-1.0, -1.0), Vec(30.0, 40.0));
  EXPECT_NEAR(run.p(1), 18.0, 1e-13);
  EXPECT_NEAR(run.p(2), 24.0, 1e-13);
  ASSERT_FALSE(gCalls.empty());
  EXPECT_NEAR(gCalls[0].first, 19.0, 1e-13);
}

struct BoundCase {
  const char* name;
  double scale1;
  double scale2;
  SolverVector xold;
  SolverVector p;
  SolverVector want;  // step after the bound keeping
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class WaterplaneBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(WaterplaneBounds, ShortenTheStepByPowersOf07) {
  const BoundCase& c = GetParam();
  UseModel(
      [](double, double, double& r1, double& r2, bool&) {
        r1 = 0.0;
        r2 = 0.0;
      },
      c.scale1, c.scale2);
  const SearchRun run = Search(c.xold, 1.0, Vec(-1.0, -1.0), c.p);
  EXPECT_NEAR(run.p(1), c.want(1), 1e-15);
  EXPECT_NEAR(run.p(2), c.want(2), 1e-15);
}

const double k07p4 = 0.7 * 0.7 * 0.7 * 0.7;
const double k07p2 = 0.7 * 0.7;

INSTANTIATE_TEST_SUITE_P(Steps, WaterplaneBounds,
                         ::testing::Values(
                             // Param1 from 0.9 towards 1.2: four shrinks bring the trial to 0.972.
                             BoundCase{"Param1KeptBelowOne", 1.0, 1.0, Vec(0.9, 0.0), Vec(0.3, 0.0),
                                       Vec(0.3 * k07p4, 0.0)},
                             // Through the scale: x1 = 2.25 is param1 0.9.
                             BoundCase{"Param1KeptThroughItsScale", 0.4, 1.0, Vec(2.25, 0.0),
                                       Vec(0.75, 0.0), Vec(0.75 * k07p4, 0.0)},
                             BoundCase{"Param1AboveOneNotHeld", 1.0, 1.0, Vec(1.1, 0.0),
                                       Vec(0.3, 0.0), Vec(0.3, 0.0)},
                             // Param2 from -0.5 towards -1.5 is shortened twice (to -0.99).
                             BoundCase{"Param2KeptAboveMinusOne", 1.0, 1.0, Vec(0.0, -0.5),
                                       Vec(0.0, -1.0), Vec(0.0, -1.0 * k07p2)},
                             BoundCase{"Param2TrialOfMinusOneShortened", 1.0, 1.0, Vec(0.0, -0.5),
                                       Vec(0.0, -0.5), Vec(0.0, -0.5 * 0.7)},
                             // Param2 already at -1 or below is not held.
                             BoundCase{"Param2AtMinusOneNotHeld", 1.0, 1.0, Vec(0.0, -1.0),
                                       Vec(0.0, -0.5), Vec(0.0, -0.5)}),
                         testing::RowName());

TEST(WaterplaneSearch, UphillDirectionStopsWithoutATrial) {
  UseModel([](double, double, double& r1, double& r2, bool&) {
    r1 = 0.0;
    r2 = 0.0;
  });
  const SearchRun run = Search(Vec(1.0, 1.0), 1.0, Vec(1.0, 0.0), Vec(1.0, 0.0));
  EXPECT_TRUE(gCalls.empty());
  EXPECT_TRUE(run.stopped);
  EXPECT_FALSE(run.evaluated);
}

TEST(WaterplaneSearch, VanishingFactorReturnsToTheOldPointWithTheLastTrialsResiduals) {
  // The merit value never falls below the start: the factor shrinks until it
  // is below 100 RoundoffEps.
  UseModel([](double, double, double& r1, double& r2, bool&) {
    r1 = 2.0;
    r2 = 0.0;
  });
  const SearchRun run = Search(Vec(1.0, 1.0), 1.0, Vec(1.0, 0.0), Vec(-1.0, 0.0));
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(run.x(1), 1.0);
  EXPECT_EQ(run.x(2), 1.0);
  EXPECT_EQ(run.F(1), 2.0);
  EXPECT_EQ(run.f, 2.0);
  // The last trial lay within 100 RoundoffEps of the old point.
  EXPECT_LT(1.0 - gCalls.back().first, 100.0 * kRoundoffEps);
  EXPECT_GT(gCalls.size(), 10u);
}

TEST(WaterplaneSearch, RejectedTrialCountsAsResiduals1e10AndTheSearchBacktracks) {
  UseModel([](double p1, double, double& r1, double& r2, bool& failed) {
    if (p1 < 0.5) {
      failed = true;
      return;
    }
    r1 = p1 - 0.8;
    r2 = 0.0;
  });
  const SearchRun run = Search(Vec(1.0, 0.0), 0.02, Vec(0.2, 0.0), Vec(-1.0, 0.0));
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].first, 0.0);
  EXPECT_NEAR(gCalls[1].first, 0.9, 1e-15);  // the quadratic step floored at 0.1
  EXPECT_FALSE(run.stopped);
  EXPECT_NEAR(run.F(1), 0.1, 1e-15);
}

TEST(WaterplaneSearch, RejectedLastTrialLeaves1e10InTheRecords) {
  UseModel([](double, double, double&, double&, bool& failed) { failed = true; });
  const SearchRun run = Search(Vec(1.0, 0.0), 0.5, Vec(1.0, 0.0), Vec(-1.0, 0.0));
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(gProblem.residuals(1), 1e10);
  EXPECT_EQ(gProblem.residuals(2), 1e10);
  EXPECT_EQ(run.f, 1e20);
}

TEST(WaterplaneSolver, TolerancesFormedFromRoundoffAreTheirDecimalsToTheBit) {
  EXPECT_EQ(kWaterplaneStepTolerance, 8.881784197001252e-15);
  EXPECT_EQ(kWaterplaneGradientTolerance, 9.424321830774484e-12);
}

using SolveRun = WaterplaneSolverSummary;

SolveRun Solve() { return SolveWaterplane(gProblem); }

// A linear model with its root at parameters (0.3, -0.2).
void Linear(double p1, double p2, double& r1, double& r2, bool&) {
  r1 = 2.0 * (p1 - 0.3) + 0.5 * (p2 + 0.2);
  r2 = -1.0 * (p1 - 0.3) + 3.0 * (p2 + 0.2);
}

TEST(WaterplaneSolver, MatchesALinearModelInOnePassAndEndsAtTheSolution) {
  UseModel(Linear);
  const SolveRun run = Solve();
  EXPECT_EQ(run.outcome, WaterplaneSolverOutcome::kSolved);
  EXPECT_FALSE(run.noMatch);
  // Start, two differences, one trial, final evaluation.
  ASSERT_EQ(gCalls.size(), 5u);
  EXPECT_EQ(gCalls[0], std::make_pair(1.0, 1.0));
  EXPECT_EQ(gCalls[1].second, 1.0);
  EXPECT_NEAR(gCalls[1].first, 1.0 + 1e-7, 1e-15);
  EXPECT_EQ(gCalls[2].first, 1.0);
  EXPECT_EQ(gCalls[4], gCalls[3]);
  EXPECT_NEAR(gCalls.back().first, 0.3, 1e-8);
  EXPECT_NEAR(gCalls.back().second, -0.2, 1e-8);
  EXPECT_LT(std::fabs(gProblem.residuals(1)), 1e-8);
  EXPECT_LT(std::fabs(gProblem.residuals(2)), 1e-8);
}

TEST(WaterplaneSolver, MatchesANonlinearModelThroughBroydenUpdates) {
  UseModel([](double p1, double p2, double& r1, double& r2, bool&) {
    r1 = std::exp(p1) - 2.0 + 0.3 * p2;
    r2 = p1 * p2 + p2 * p2 * p2 - 0.5;
  });
  const SolveRun run = Solve();
  EXPECT_EQ(run.outcome, WaterplaneSolverOutcome::kSolved);
  EXPECT_FALSE(run.noMatch);
  EXPECT_LT(std::fabs(gProblem.residuals(1)), 1e-8);
  EXPECT_LT(std::fabs(gProblem.residuals(2)), 1e-8);
  // Passes after the first update the factors without differences: far
  // fewer evaluations than a fresh Jacobian in every pass would need.
  EXPECT_LT(gCalls.size(), 20u);
}

TEST(WaterplaneSolver, StartPointWithin1e10EvaluatesTwiceAtTheStart) {
  UseModel([](double, double, double& r1, double& r2, bool&) {
    r1 = 5e-11;
    r2 = -9e-11;
  });
  const SolveRun run = Solve();
  EXPECT_EQ(run.outcome, WaterplaneSolverOutcome::kSolved);
  EXPECT_FALSE(run.noMatch);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0], std::make_pair(1.0, 1.0));
  EXPECT_EQ(gCalls[1], std::make_pair(1.0, 1.0));
}

TEST(WaterplaneSolver, StartResidualsBetween1e10And1e8StillRunAPass) {
  // Linear with residuals of 5e-9 at the start.
  UseModel([](double p1, double p2, double& r1, double& r2, bool&) {
    r1 = (p1 - 1.0) + 5e-9;
    r2 = (p2 - 1.0) - 5e-9;
  });
  const SolveRun run = Solve();
  EXPECT_EQ(run.outcome, WaterplaneSolverOutcome::kSolved);
  EXPECT_FALSE(run.noMatch);
  EXPECT_EQ(gCalls.size(), 5u);
}

struct FailureCase {
  const char* name;
  std::size_t failingCall;  // 1 = the first evaluation
  std::size_t calls;        // evaluations made in all
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class WaterplaneEvaluationFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WaterplaneEvaluationFailure, OutsideTheSearchEndsTheFitAtOnce) {
  const FailureCase& c = GetParam();
  UseModel([&c](double p1, double p2, double& r1, double& r2, bool& failed) {
    if (gCalls.size() == c.failingCall) {
      failed = true;
      return;
    }
    Linear(p1, p2, r1, r2, failed);
  });
  const SolveRun run = Solve();
  EXPECT_EQ(run.outcome, WaterplaneSolverOutcome::kEvaluationFailed);
  EXPECT_FALSE(run.noMatch);
  EXPECT_EQ(gCalls.size(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(Exits, WaterplaneEvaluationFailure,
                         ::testing::Values(FailureCase{"first", 1, 1},
                                           FailureCase{"difference1", 2, 2},
                                           FailureCase{"difference2", 3, 3},
                                           FailureCase{"final", 5, 5}),
                         testing::RowName());

TEST(WaterplaneSolver, RejectedTrialIsBacktrackedOverAndTheFitStillMatches) {
  // The first Newton step from 1 overshoots to about -1.55, where the model
  // rejects every trial (param1 < -1); the root lies at -0.3.
  UseModel([](double p1, double p2, double& r1, double& r2, bool& failed) {
    if (p1 < -1.0) {
      failed = true;
      return;
    }
    r1 = std::atan(p1 + 0.5) - std::atan(0.2);
    r2 = p2 - 1.0;
  });
  const SolveRun run = Solve();
  EXPECT_EQ(run.outcome, WaterplaneSolverOutcome::kSolved);
  EXPECT_FALSE(run.noMatch);
  ASSERT_GE(gCalls.size(), 5u);
  EXPECT_LT(gCalls[3].first, -1.0);
  EXPECT_LT(std::fabs(gProblem.residuals(1)), 1e-8);
  EXPECT_NEAR(gCalls.back().first, -0.3, 1e-7);
}

TEST(WaterplaneSolver, FirstJacobianColumnOfZerosIsSingular) {
  UseModel([](double, double p2, double& r1, double& r2, bool&) {
    r1 = p2 + 1.0;
    r2 = p2 - 3.0;
  });
  const SolveRun run = Solve();
  EXPECT_EQ(run.outcome, WaterplaneSolverOutcome::kSingularJacobian);
  EXPECT_FALSE(run.noMatch);
  EXPECT_EQ(gCalls.size(), 3u);
}

TEST(WaterplaneSolver, ZeroDiagonalAfterTheUpdateEndsTheSolve) {
  // F = (x1, 2 x2) around the start, but (2, 0) at the Newton point (0, 0):
  // the step is accepted and the update wipes out the first column of R.
  UseModel([](double p1, double p2, double& r1, double& r2, bool&) {
    r1 = p1 == 0.0 && p2 == 0.0 ? 2.0 : p1;
    r2 = 2.0 * p2;
  });
  const SolveRun run = Solve();
  EXPECT_EQ(run.outcome, WaterplaneSolverOutcome::kZeroDiagonal);
  EXPECT_FALSE(run.noMatch);
  EXPECT_EQ(gCalls.size(), 4u);
}

TEST(WaterplaneSolver, StalledSearchWithAFreshJacobianStopsWithTheFlag) {
  // Linear for the start and the differences; every trial is worse.
  UseModel([](double p1, double p2, double& r1, double& r2, bool& failed) {
    if (gCalls.size() > 3) {
      r1 = 5.0;
      r2 = 5.0;
      return;
    }
    Linear(p1, p2, r1, r2, failed);
  });
  const SolveRun run = Solve();
  EXPECT_EQ(run.outcome, WaterplaneSolverOutcome::kSolved);
  EXPECT_TRUE(run.noMatch);
  // The final evaluation is back at the start point.
  EXPECT_EQ(gCalls.back(), std::make_pair(1.0, 1.0));
  EXPECT_EQ(gProblem.residuals(1), 5.0);
}

TEST(WaterplaneSolver, StopsAtThePassLimitAfterPass2000) {
  // F1 = 1/x1 has its root at infinity: every pass takes an accepted step of
  // at most 30 and the residual never gets below 1e-8.
  UseModel(
      [](double p1, double p2, double& r1, double& r2, bool&) {
        r1 = 1e-6 / p1;
        r2 = p2 - 1.0;
      },
      1e-6, 1.0);
  const SolveRun run = Solve();
  EXPECT_EQ(run.outcome, WaterplaneSolverOutcome::kPassLimit);
  EXPECT_FALSE(run.noMatch);
  // One evaluation a pass after the first; no final evaluation: the records
  // hold the last trial.
  EXPECT_GE(gCalls.size(), 2000u);
  EXPECT_EQ(gProblem.residuals(1), 1e-6 / gCalls.back().first);
  EXPECT_GT(std::fabs(gProblem.residuals(1)), 1e-8);
}

}  // namespace
}  // namespace morvenda
