/*
 * Exercises FindRootByBrent on how evaluations count against the iteration limit, how the bracket
 * test is ordered against that limit and against widening, and how close a converged root lies;
 * Options always uses the shared roundoff eps.
 */
#include "numerics/brent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "model/constants.h"

namespace morvenda {
namespace {

// Options of a search with tolerance tol and itmax iterations.
BrentOptions Options(double tol, std::int32_t itmax, BrentWidening widening = {}) {
  return {.tolerance = tol, .eps = kRoundoffEps, .iterationLimit = itmax, .widening = widening};
}

TEST(Brent, LastEvaluationOfTheIterationLimitIsNotTested) {
  // The first bisection of [0, 1] lands on the root 0.5 exactly.
  int calls = 0;
  auto f = [&calls](double x) {
    ++calls;
    return x - 0.5;
  };
  // Both ends and the bisection midpoint are evaluated, three calls; with a limit of one the
  // midpoint's value is never checked, so the limit is reported though it is the root, while a
  // limit of two accepts it with no further call.
  EXPECT_EQ(FindRootByBrent(f, 0.0, 1.0, Options(1e-7, 1)).outcome, BrentOutcome::kIterationLimit);
  EXPECT_EQ(calls, 3);
  calls = 0;
  const BrentRoot root = FindRootByBrent(f, 0.0, 1.0, Options(1e-7, 2));
  EXPECT_EQ(root.outcome, BrentOutcome::kConverged);
  EXPECT_EQ(root.x, 0.5);
  EXPECT_EQ(calls, 3);
}

TEST(Brent, NoIterationsMeansLimitAfterTheBracketTest) {
  auto f = [](double x) { return x - 0.3; };
  // Zero iterations still evaluate and test the ends: [0, 1] brackets 0.3 and hits the limit,
  // [0.5, 1] does not and reports kNoBracket.
  EXPECT_EQ(FindRootByBrent(f, 0.0, 1.0, Options(1e-7, 0)).outcome, BrentOutcome::kIterationLimit);
  EXPECT_EQ(FindRootByBrent(f, 0.5, 1.0, Options(1e-7, 0)).outcome, BrentOutcome::kNoBracket);
}

TEST(Brent, ConvergesWithinTheAbsoluteTolerance) {
  auto f = [](double x) { return std::exp(x) - 3.0; };
  const BrentRoot root = FindRootByBrent(f, 0.0, 5.0, Options(1e-10, 100));
  ASSERT_EQ(root.outcome, BrentOutcome::kConverged);
  EXPECT_NEAR(root.x, std::log(3.0), 1e-10);
}

TEST(Brent, WidensOnceBeforeTheBracketTest) {
  int calls = 0;
  auto f = [&calls](double x) {
    ++calls;
    return x - 60.0;
  };
  // With widening on, [1, 20] is widened once before the bracket test, far enough to take in 60
  // but not 200, which fails after three calls.
  const BrentRoot root = FindRootByBrent(f, 1.0, 20.0, Options(1e-7, 100, {true, 100.0}));
  ASSERT_EQ(root.outcome, BrentOutcome::kConverged);
  EXPECT_NEAR(root.x, 60.0, 1e-7);
  calls = 0;
  auto g = [&calls](double x) {
    ++calls;
    return x - 200.0;
  };
  EXPECT_EQ(FindRootByBrent(g, 1.0, 20.0, Options(1e-7, 100, {true, 100.0})).outcome,
            BrentOutcome::kNoBracket);
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace morvenda
