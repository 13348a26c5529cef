/*
 * Tests the rational spline fit and its evaluation. A Fit keeps the points, the coefficients and
 * shape parameters returned by FitRationalSpline, and its status as an integer; Evaluate rebuilds
 * a SplineFit from those and calls EvaluateRationalSpline. Convex data are compared with
 * NaturalCubic, a reference natural cubic spline, while other tests check how passes raise shape
 * parameters, the pass limit, interpolation, smoothness, finite-difference derivatives,
 * independence from the hint, reversed abscissae and refused point counts.
 */
#include "numerics/rational_spline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace morvenda {
namespace {

// A fit with its points; the status as the number it stands for.
struct Fit {
  std::int32_t n = 0;
  SplineVector x;
  SplineVector y;
  SplineCoefficients c;
  SplineShapes p;
  // Stays -1 until FitPoints runs.
  std::int32_t status = -1;
};

void FitPoints(Fit& fit) {
  const SplineFit spline = FitRationalSpline(fit.n, fit.x, fit.y);
  fit.c = spline.coefficients;
  fit.p = spline.shapes;
  fit.status = static_cast<std::int32_t>(spline.status);
}

// xs and ys must have the same length; the values go into 1-based slots and are fitted at once.
Fit MakeFit(const std::vector<double>& xs, const std::vector<double>& ys) {
  Fit fit;
  fit.n = static_cast<std::int32_t>(xs.size());
  for (int i = 1; i <= fit.n; ++i) {
    fit.x(i) = xs[static_cast<std::size_t>(i - 1)];
    fit.y(i) = ys[static_cast<std::size_t>(i - 1)];
  }
  FitPoints(fit);
  return fit;
}

using Point = SplinePoint;

// Only the coefficients and shapes are copied into the SplineFit; y and the status are not passed,
// so a Fit built by hand without y can still be evaluated.
Point Evaluate(const Fit& fit, double xv, std::int32_t hint) {
  SplineFit spline;
  spline.coefficients = fit.c;
  spline.shapes = fit.p;
  return EvaluateRationalSpline(fit.n, fit.x, spline, xv, hint);
}

// A shape parameter raised in r passes, from 0.
double Raised(int r) {
  double p = 0.0;
  for (int k = 0; k < r; ++k) {
    // Each pass maps p to 1.1 p + 0.1: Raised(1) = 0.1, Raised(2) = 0.21, Raised(3) = 0.331; the
    // tests compare with EXPECT_EQ, so the fit must reach its parameters by these same steps.
    p = 1.1 * p + 0.1;
  }
  return p;
}

// The interval that holds xv (ascending abscissae), the end ones outside.
int IntervalOf(const Fit& fit, double xv) {
  int j = 1;
  // A point equal to x(j + 1) belongs to interval j + 1, except the last point, which stays in n -
  // 1; values below x(1) give 1. With the bending-back set, 0.8 gives 2 and 5.49 gives 5.
  while (j < fit.n - 1 && xv >= fit.x(j + 1)) {
    ++j;
  }
  return j;
}

// Natural cubic spline by the textbook three-moment equations, solved by
// Gaussian elimination with pivoting on the full matrix.
class NaturalCubic {
 public:
  NaturalCubic(std::vector<double> x, std::vector<double> y) : x_(std::move(x)), y_(std::move(y)) {
    const std::size_t n = x_.size();
    // Row i holds the three-moment equation for the second derivative at point i, with the right
    // side in column n; rows 0 and n - 1 force zero end values, the natural ends.
    std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
    a[0][0] = 1.0;
    a[n - 1][n - 1] = 1.0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
      const double hl = x_[i] - x_[i - 1];
      const double hr = x_[i + 1] - x_[i];
      a[i][i - 1] = hl;
      a[i][i] = 2.0 * (hl + hr);
      a[i][i + 1] = hr;
      a[i][n] = 6.0 * ((y_[i + 1] - y_[i]) / hr - (y_[i] - y_[i - 1]) / hl);
    }
    // Gauss-Jordan elimination: column k is cleared from every other row, not just those below, so
    // the matrix ends diagonal and each moment is its right side over its diagonal entry.
    for (std::size_t k = 0; k < n; ++k) {
      std::size_t pivot = k;
      for (std::size_t r = k + 1; r < n; ++r) {
        if (std::abs(a[r][k]) > std::abs(a[pivot][k])) pivot = r;
      }
      std::swap(a[k], a[pivot]);
      for (std::size_t r = 0; r < n; ++r) {
        if (r == k) continue;
        const double f = a[r][k] / a[k][k];
        for (std::size_t col = k; col <= n; ++col) a[r][col] -= f * a[k][col];
      }
    }
    m_.resize(n);
    for (std::size_t i = 0; i < n; ++i) m_[i] = a[i][n] / a[i][i];
  }

  Point At(double xv) const {
    // Interval choice matches IntervalOf in 0-based form: a point at a knot uses the interval to
    // its right, and values outside use the end cubics.
    std::size_t i = 0;
    while (i + 2 < x_.size() && xv >= x_[i + 1]) ++i;
    const double h = x_[i + 1] - x_[i];
    const double a = (x_[i + 1] - xv) / h;
    const double b = (xv - x_[i]) / h;
    Point point;
    // a and b weight the left and right ends, with a + b = 1; the second derivative is linear in
    // them between the two moments.
    point.y = a * y_[i] + b * y_[i + 1] +
              ((a * a * a - a) * m_[i] + (b * b * b - b) * m_[i + 1]) * h * h / 6.0;
    point.dy = (y_[i + 1] - y_[i]) / h - (3.0 * a * a - 1.0) / 6.0 * h * m_[i] +
               (3.0 * b * b - 1.0) / 6.0 * h * m_[i + 1];
    point.d2y = a * m_[i] + b * m_[i + 1];
    return point;
  }

 private:
  std::vector<double> x_;
  std::vector<double> y_;
  std::vector<double> m_;
};

TEST(RationalSplineFit, ConvexDataGiveTheNaturalCubicSpline) {
  const std::vector<double> xs = {0.0, 0.5, 1.25, 2.0, 3.5, 4.0};
  std::vector<double> ys;
  for (double x : xs) ys.push_back(std::exp(x));
  const Fit fit = MakeFit(xs, ys);
  // Convex data need no raised parameters, so every shape stays 0 and the fit must be the cubic
  // spline itself.
  ASSERT_EQ(fit.status, 0);
  for (int j = 1; j <= fit.n - 1; ++j) EXPECT_EQ(fit.p(j), 0.0) << "interval " << j;

  const NaturalCubic cubic(xs, ys);
  // Points outside [0, 4] check that both agree on extrapolation too.
  for (double xv : {-0.3, 0.0, 0.2, 0.5, 0.9, 1.7, 2.0, 3.1, 3.9, 4.0, 4.4}) {
    const Point got = Evaluate(fit, xv, 1);
    const Point want = cubic.At(xv);
    // The tolerance is 1e-12 relative to 60, just above the largest y, exp(4).
    EXPECT_NEAR(got.y, want.y, 1e-12 * 60.0) << "x = " << xv;
    EXPECT_NEAR(got.dy, want.dy, 1e-12 * 60.0) << "x = " << xv;
    EXPECT_NEAR(got.d2y, want.d2y, 1e-12 * 60.0) << "x = " << xv;
  }
}

TEST(RationalSplineFit, TwoPointsGiveTheStraightLine) {
  Fit fit;
  fit.n = 2;
  fit.x(1) = 1.0;
  fit.x(2) = 3.0;
  fit.y(1) = 2.0;
  fit.y(2) = -1.0;
  FitPoints(fit);
  ASSERT_EQ(fit.status, 0);
  EXPECT_EQ(fit.p(1), 0.0);
  // Column 1 holds the end values 2 and -1 and zero second derivatives at both ends.
  EXPECT_EQ(fit.c(1, 1), 2.0);
  EXPECT_EQ(fit.c(2, 1), -1.0);
  EXPECT_EQ(fit.c(3, 1), 0.0);
  EXPECT_EQ(fit.c(4, 1), 0.0);
  // Column N is left holding the last row of the solve.
  EXPECT_EQ(fit.c(1, 2), 0.0);
  EXPECT_EQ(fit.c(2, 2), 1.0);
  EXPECT_EQ(fit.c(4, 2), 0.0);

  for (double xv : {0.0, 1.0, 2.2, 3.0, 5.0}) {
    const Point got = Evaluate(fit, xv, 1);
    EXPECT_NEAR(got.y, 2.0 - 1.5 * (xv - 1.0), 1e-14) << "x = " << xv;
    EXPECT_NEAR(got.dy, -1.5, 1e-14) << "x = " << xv;
    EXPECT_EQ(got.d2y, 0.0) << "x = " << xv;
    EXPECT_EQ(got.interval, 1);
  }
}

TEST(RationalSplineFit, AbscissaeThatDoNotIncreaseGiveNoCoefficients) {
  const std::vector<std::pair<std::string, std::vector<double>>> cases = {
      {"first two equal", {1.0, 1.0, 2.0, 3.0, 4.0}},
      {"last two equal", {1.0, 2.0, 3.0, 4.0, 4.0}},
      {"one decreasing", {1.0, 2.0, 1.5, 3.0, 4.0}},
      {"all decreasing", {4.0, 3.0, 2.0, 1.0, 0.0}},
  };
  for (const auto& [name, xs] : cases) {
    SplineVector x;
    SplineVector y;
    for (int i = 1; i <= 5; ++i) {
      x(i) = xs[static_cast<std::size_t>(i - 1)];
      y(i) = i * i;
    }
    const SplineFit fit = FitRationalSpline(5, x, y);
    EXPECT_EQ(fit.status, SplineFitStatus::kNotIncreasing) << name;
    // The whole work space is checked, not just the five points: columns up to kMaxSplinePoints
    // and shapes up to one fewer must all be zero.
    for (int j = 1; j <= kMaxSplinePoints; ++j) {
      for (int k = 1; k <= 4; ++k) ASSERT_EQ(fit.coefficients(k, j), 0.0) << name;
      if (j < kMaxSplinePoints) {
        ASSERT_EQ(fit.shapes(j), 0.0) << name;
      }
    }
  }
}

// Each interval's parameter tells how many passes marked it.
TEST(RationalSplineFit, PassesRaiseTheIntervalsAtPointsThatBendAgainstTheData) {
  struct Case {
    std::string name;
    std::vector<double> y;
    std::int32_t status;
    std::vector<int> raises;  // per interval
  };
  // Each raises entry is the number of passes in which that interval was raised; the abscissae are
  // 0, 1, 2 and so on.
  const std::vector<Case> cases = {
      // Points 3 and 4 mark in three passes; interval 3 lies between them
      // and is raised once per pass, not twice.
      {"adjacent points both mark", {6, 9, 7, 4, 2, 5}, 0, {0, 3, 3, 3, 0}},
      // Point 5 is collinear with its neighbours and bends nowhere; its
      // intervals stay cubic while point 2 needs eleven passes.
      {"collinear point never marks", {0, 0, 1, 10, 10, 10}, 2, {11, 11, 0, 0, 0}},
      // Point 2 lies a hair off the line through its neighbours, far too
      // little for any parameter to cure: 501 solves, 500 raises.
      {"never settles", {0, 0, 1e-100, 1}, 3, {500, 500, 0}},
      {"never settles, collinear point too", {0, 0, 1e-100, 1, 2}, 3, {500, 500, 0, 0}},
  };
  for (const Case& test : cases) {
    std::vector<double> xs;
    for (std::size_t i = 0; i < test.y.size(); ++i) xs.push_back(static_cast<double>(i));
    const Fit fit = MakeFit(xs, test.y);
    EXPECT_EQ(fit.status, test.status) << test.name;
    for (int j = 1; j <= fit.n - 1; ++j) {
      EXPECT_EQ(fit.p(j), Raised(test.raises[static_cast<std::size_t>(j - 1)]))
          << test.name << ", interval " << j;
    }
  }
}

TEST(RationalSplineFit, PassLimitDeliversTheCoefficientsOfTheLastSolve) {
  const Fit fit = MakeFit({0, 1, 2, 3}, {0, 0, 1e-100, 1});
  ASSERT_EQ(fit.status, static_cast<std::int32_t>(SplineFitStatus::kPassLimit));
  // The slope at point 2 is tiny and set by the parameters of intervals 1
  // and 2; it matches from both sides only if the second derivatives come
  // from a solve with the parameters returned.
  const Point right = Evaluate(fit, fit.x(2), 2);
  const Point left = Evaluate(fit, fit.x(2), 4);
  ASSERT_EQ(right.interval, 2);
  ASSERT_EQ(left.interval, 1);
  EXPECT_NE(right.dy, 0.0);
  // Tolerances are relative to the right-hand values, since the slope is tiny.
  EXPECT_NEAR(left.dy, right.dy, 1e-9 * std::abs(right.dy));
  EXPECT_NEAR(left.d2y, right.d2y, 1e-9 * std::abs(right.d2y));
}

struct DataSet {
  std::string name;
  std::vector<double> x;
  std::vector<double> y;
};

// Fits of every kind, on uneven and even spacing.
const std::vector<DataSet>& DataSets() {
  // The bending-back set, index 1, is reused by the hint and reversal tests.
  static const std::vector<DataSet> sets = {
      {"convex", {0.0, 0.5, 1.25, 2.0, 3.5, 4.0}, {1.0, 1.2, 2.0, 3.5, 9.0, 12.0}},
      {"bending back", {0.0, 0.8, 2.0, 2.5, 4.0, 5.5}, {6, 9, 7, 4, 2, 5}},
      {"collinear", {0, 1, 2, 3, 4, 5}, {0, 0, 1, 10, 10, 10}},
      {"never settles", {0, 1, 2, 3}, {0, 0, 1e-100, 1}},
  };
  return sets;
}

double MaxAbs(const std::vector<double>& v) {
  double m = 0.0;
  for (double e : v) m = std::max(m, std::abs(e));
  return m;
}

TEST(RationalSplineEvaluation, MatchesTheDataAtThePoints) {
  for (const DataSet& set : DataSets()) {
    const Fit fit = MakeFit(set.x, set.y);
    // The tolerance scales with the largest |y| of the set; every point is tried with every hint,
    // so whichever interval meets it must reproduce the data.
    const double tol = 1e-13 * MaxAbs(set.y);
    for (int i = 1; i <= fit.n; ++i) {
      for (std::int32_t hint = 1; hint <= fit.n; ++hint) {
        EXPECT_NEAR(Evaluate(fit, fit.x(i), hint).y, fit.y(i), tol)
            << set.name << ", point " << i << ", hint " << hint;
      }
    }
    // Natural ends.
    EXPECT_EQ(Evaluate(fit, fit.x(1), 1).d2y, 0.0) << set.name;
    EXPECT_EQ(Evaluate(fit, fit.x(fit.n), fit.n).d2y, 0.0) << set.name;
  }
}

TEST(RationalSplineEvaluation, IsSmoothAcrossInteriorPoints) {
  for (const DataSet& set : DataSets()) {
    const Fit fit = MakeFit(set.x, set.y);
    const double tol = 1e-12 * MaxAbs(set.y);
    for (int i = 2; i <= fit.n - 1; ++i) {
      // Which side a point is taken from depends on the hint.
      std::vector<Point> seen(static_cast<std::size_t>(fit.n + 1));
      std::vector<bool> found(static_cast<std::size_t>(fit.n + 1), false);
      // Each hint yields one of the two intervals at point i; collecting by interval gets both
      // one-sided values, and the assert below requires that both were reached.
      for (std::int32_t hint = 1; hint <= fit.n; ++hint) {
        const Point point = Evaluate(fit, fit.x(i), hint);
        ASSERT_TRUE(point.interval == i - 1 || point.interval == i)
            << set.name << ", point " << i << ", hint " << hint;
        seen[static_cast<std::size_t>(point.interval)] = point;
        found[static_cast<std::size_t>(point.interval)] = true;
      }
      ASSERT_TRUE(found[static_cast<std::size_t>(i - 1)] && found[static_cast<std::size_t>(i)])
          << set.name << ", point " << i;
      const Point& left = seen[static_cast<std::size_t>(i - 1)];
      const Point& right = seen[static_cast<std::size_t>(i)];
      // h is the shorter neighbouring interval; the tolerances grow by 1/h and 1/h^2 for the first
      // and second derivatives.
      const double h = std::min(fit.x(i) - fit.x(i - 1), fit.x(i + 1) - fit.x(i));
      EXPECT_NEAR(left.y, right.y, tol) << set.name << ", point " << i;
      EXPECT_NEAR(left.dy, right.dy, tol / h) << set.name << ", point " << i;
      EXPECT_NEAR(left.d2y, right.d2y, tol / (h * h)) << set.name << ", point " << i;
    }
  }
}

TEST(RationalSplineEvaluation, DerivativesAgreeWithFiniteDifferences) {
  double largest_p = 0.0;
  for (const DataSet& set : DataSets()) {
    const Fit fit = MakeFit(set.x, set.y);
    for (int j = 1; j <= fit.n - 1; ++j) {
      const double h = fit.x(j + 1) - fit.x(j);
      // Central differences with delta = 1e-4 h; t of 0.3 and 0.7 keep xv plus or minus delta
      // inside interval j, away from the knots where another interval's formula takes over.
      const double delta = 1e-4 * h;
      // scale is max|y| / h^2, the size of a second derivative; the slope check multiplies it by
      // h.
      const double scale = MaxAbs(set.y) / (h * h);
      largest_p = std::max(largest_p, fit.p(j));
      for (double t : {0.3, 0.7}) {
        const double xv = fit.x(j) + t * h;
        const Point mid = Evaluate(fit, xv, j);
        const Point below = Evaluate(fit, xv - delta, j);
        const Point above = Evaluate(fit, xv + delta, j);
        EXPECT_NEAR(mid.dy, (above.y - below.y) / (2.0 * delta), 1e-6 * scale * h)
            << set.name << ", x = " << xv;
        EXPECT_NEAR(mid.d2y, (above.dy - below.dy) / (2.0 * delta), 1e-6 * scale)
            << set.name << ", x = " << xv;
      }
    }
  }
  // Guards that at least one checked interval had a raised parameter, not only cubic ones.
  EXPECT_GT(largest_p, 0.1) << "no interval with a raised parameter was checked";
}

TEST(RationalSplineEvaluation, HintMattersOnlyAtThePoints) {
  const Fit fit = MakeFit(DataSets()[1].x, DataSets()[1].y);
  ASSERT_EQ(fit.status, 0);
  // The values sit just either side of the knots 0.8 and 4.0, inside intervals and beyond both
  // ends; away from the knots every hint must give bit-identical results and the interval
  // IntervalOf gives.
  for (double xv : {-1.0, 0.1, 0.79, 0.81, 1.4, 2.25, 3.9, 4.01, 5.49, 7.0}) {
    const Point first = Evaluate(fit, xv, 1);
    EXPECT_EQ(first.interval, IntervalOf(fit, xv)) << "x = " << xv;
    for (std::int32_t hint = 2; hint <= fit.n; ++hint) {
      const Point other = Evaluate(fit, xv, hint);
      EXPECT_EQ(other.interval, first.interval) << "x = " << xv << ", hint " << hint;
      EXPECT_EQ(other.y, first.y) << "x = " << xv << ", hint " << hint;
      EXPECT_EQ(other.dy, first.dy) << "x = " << xv << ", hint " << hint;
      EXPECT_EQ(other.d2y, first.d2y) << "x = " << xv << ", hint " << hint;
    }
  }
}

// The same curve listed from its last point to its first: interval j runs
// the other way, so its end coefficients swap.
TEST(RationalSplineEvaluation, DescendingAbscissaeGiveTheSameCurve) {
  const Fit fit = MakeFit(DataSets()[1].x, DataSets()[1].y);
  ASSERT_EQ(fit.status, 0);
  Fit reversed;
  reversed.n = fit.n;
  // Only x, the shapes and the coefficients are filled, as Evaluate does not pass y.
  for (int i = 1; i <= fit.n; ++i) reversed.x(i) = fit.x(fit.n + 1 - i);
  for (int j = 1; j <= fit.n - 1; ++j) {
    // For n = 6, reversed interval 1 is original interval 5.
    const int k = fit.n - j;
    reversed.p(j) = fit.p(k);
    reversed.c(1, j) = fit.c(2, k);
    reversed.c(2, j) = fit.c(1, k);
    reversed.c(3, j) = fit.c(4, k);
    reversed.c(4, j) = fit.c(3, k);
  }
  for (double xv : {-1.0, 0.1, 1.4, 2.25, 3.9, 5.49, 7.0}) {
    const Point want = Evaluate(fit, xv, 1);
    for (std::int32_t hint = 1; hint <= fit.n; ++hint) {
      const Point got = Evaluate(reversed, xv, hint);
      // Results agree only to round-off, with looser bounds for each derivative, as the same curve
      // is computed from the other end.
      EXPECT_EQ(got.interval, fit.n - want.interval) << "x = " << xv << ", hint " << hint;
      EXPECT_NEAR(got.y, want.y, 1e-12) << "x = " << xv << ", hint " << hint;
      EXPECT_NEAR(got.dy, want.dy, 1e-11) << "x = " << xv << ", hint " << hint;
      EXPECT_NEAR(got.d2y, want.d2y, 1e-10) << "x = " << xv << ", hint " << hint;
    }
  }
}

#ifndef NDEBUG
// Built only with assertions on: a count of 1 or 47 for the fit, hint 0, and n = 1 in evaluation
// must each abort.
TEST(RationalSplineDeathTest, RefusesPointCountsOutsideItsWorkSpace) {
  const Fit fit = MakeFit({0, 1, 2}, {0, 1, 0});
  EXPECT_DEATH(FitRationalSpline(1, fit.x, fit.y), "");
  EXPECT_DEATH(FitRationalSpline(47, fit.x, fit.y), "");
  EXPECT_DEATH(Evaluate(fit, 0.5, 0), "");
  Fit one = fit;
  one.n = 1;
  EXPECT_DEATH(Evaluate(one, 0.5, 1), "");
}
#endif

}  // namespace
}  // namespace morvenda
