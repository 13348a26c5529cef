/*
 * Checks FindRootByBrent on simple functions: how its iteration limit is counted, when a missing
 * sign change is reported, convergence to the absolute tolerance, and one widening of the bracket.
 * Call counters show how often each search evaluates the function.
 */
#include "numerics/brent.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/constants.h"

namespace morvenda {
namespace {

TEST(Brent, LastEvaluationOfTheIterationLimitIsNotTested) {
  // The first bisection of [0, 1] lands on the root 0.5 exactly.
  int calls = 0;
  auto f = [&calls](double x) {
    ++calls;
    return x - 0.5;
  };
  double root = -1.0;
  // With a limit of one, the three calls are the two ends and the first bisection point, and that
  // point is not yet accepted; a limit of two accepts it without a fourth call.
  EXPECT_EQ(FindRootByBrent(f, 0.0, 1.0, BrentWidening{}, 1e-7, kRoundoffEps, 1, root),
            BrentOutcome::kIterationLimit);
  EXPECT_EQ(calls, 3);
  calls = 0;
  EXPECT_EQ(FindRootByBrent(f, 0.0, 1.0, BrentWidening{}, 1e-7, kRoundoffEps, 2, root),
            BrentOutcome::kConverged);
  EXPECT_EQ(root, 0.5);
  EXPECT_EQ(calls, 3);
}

TEST(Brent, NoIterationsMeansLimitAfterTheBracketTest) {
  auto f = [](double x) { return x - 0.3; };
  double root = 0.0;
  EXPECT_EQ(FindRootByBrent(f, 0.0, 1.0, BrentWidening{}, 1e-7, kRoundoffEps, 0, root),
            BrentOutcome::kIterationLimit);
  // A zero limit still runs the sign test, so [0.5, 1], with no root of x - 0.3, reports no
  // bracket rather than the limit.
  EXPECT_EQ(FindRootByBrent(f, 0.5, 1.0, BrentWidening{}, 1e-7, kRoundoffEps, 0, root),
            BrentOutcome::kNoBracket);
}

TEST(Brent, ConvergesWithinTheAbsoluteTolerance) {
  auto f = [](double x) { return std::exp(x) - 3.0; };
  double root = 0.0;
  ASSERT_EQ(FindRootByBrent(f, 0.0, 5.0, BrentWidening{}, 1e-10, kRoundoffEps, 100, root),
            BrentOutcome::kConverged);
  EXPECT_NEAR(root, std::log(3.0), 1e-10);
}

TEST(Brent, WidensOnceBeforeTheBracketTest) {
  int calls = 0;
  auto f = [&calls](double x) {
    ++calls;
    return x - 60.0;
  };
  double root = 0.0;
  ASSERT_EQ(
      FindRootByBrent(f, 1.0, 20.0, BrentWidening{true, 100.0}, 1e-7, kRoundoffEps, 100, root),
      BrentOutcome::kConverged);
  EXPECT_NEAR(root, 60.0, 1e-7);
  calls = 0;
  auto g = [&calls](double x) {
    ++calls;
    return x - 200.0;
  };
  // Even after widening, 200 lies outside the bracket, so the search stops after three calls and
  // runs no iteration.
  EXPECT_EQ(
      FindRootByBrent(g, 1.0, 20.0, BrentWidening{true, 100.0}, 1e-7, kRoundoffEps, 100, root),
      BrentOutcome::kNoBracket);
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace morvenda
