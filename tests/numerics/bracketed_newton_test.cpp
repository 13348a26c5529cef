#include "numerics/bracketed_newton.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/test_support.h"

namespace morvenda {
namespace {

using testing::Widened;

struct CubicCase {
  const char* name;
  double x1;
  double x2;
  double c3;
  double c2;
  double c1;
  double c0;
  double target;
  double root;  // expected
  double tol;   // 0: exact
  bool found;
};

void PrintTo(const CubicCase& c, std::ostream* os) { *os << c.name; }

class CubicInBracket : public ::testing::TestWithParam<CubicCase> {};

TEST_P(CubicInBracket, FindsTheRootOrGivesUp) {
  const CubicCase& c = GetParam();
  const CubicRoot root = SolveCubicInBracket(c.x1, c.x2, c.c3, c.c2, c.c1, c.c0, c.target, 1e-12);
  EXPECT_EQ(root.found, c.found);
  if (c.tol == 0.0) {
    EXPECT_EQ(root.x, c.root);
  } else {
    EXPECT_NEAR(root.x, c.root, c.tol);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CubicInBracket,
    ::testing::Values(
        // x^3 = 0.125 at the near end and at the far end.
        CubicCase{"AtNearEnd", 0.5, 2.0, 1.0, 0.0, 0.0, 0.0, 0.125, 0.5, 0.0, true},
        CubicCase{"AtFarEnd", 0.0, 0.5, 1.0, 0.0, 0.0, -0.125, 0.0, 0.5, 0.0, true},
        // x^3 - x^2 + 2x = 0.3 in [0, 1].
        CubicCase{"Inside", 0.0, 1.0, 1.0, -1.0, 2.0, 0.0, 0.3, 0.16085631869226008, 1e-12, true},
        // Roots just beyond the far end, forward and aft.
        CubicCase{"WidenedFore", 0.0, 1.0, 0.0, 0.0, 1.0, -1.002, 0.0, 1.002, 1e-12, true},
        CubicCase{"WidenedAft", 0.0, -1.0, 0.0, 0.0, 1.0, 1.003, 0.0, -1.003, 1e-12, true},
        // Beyond the fifth widening: the last far end tried.
        CubicCase{"NoBracketFore", 0.0, 1.0, 0.0, 0.0, 1.0, -1.006, 0.0, Widened(1.0), 0.0, false},
        CubicCase{"NoBracketAft", 0.0, -1.0, 0.0, 0.0, 1.0, 1.006, 0.0, Widened(-1.0), 0.0, false}),
    testing::RowName());

}  // namespace
}  // namespace morvenda
