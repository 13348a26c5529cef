// Convexity-preserving rational spline: fit and evaluation.
//
// On interval i, with h = X(i+1) - X(i), t = (x - X(i))/h, u = 1 - t, p = P(i):
//   s(x) = C(1,i)*u + C(2,i)*t + C(3,i)*u^3/(p*t + 1) + C(4,i)*t^3/(p*u + 1).
// The fit starts from the natural cubic spline (all p = 0) and raises the
// shape parameters around every interior point where the spline bends against
// the data, pass after pass, until no such point is left or 501 passes ran.

#include "numerics/rational_spline.h"

#include <algorithm>
#include <cassert>

#include "platform/floating_point_check.h"

namespace morvenda {

namespace {

// The 501st pass is the last one; its marks are not applied.
constexpr int kLastRaisingPass = 500;

}  // namespace

// While the passes run, column i of C holds row i of the tridiagonal system:
// C(1,i) lower, C(2,i) diagonal, C(4,i) upper, C(3,i) the eliminated right
// side and then the second derivative M_i. The final step overwrites columns
// 1..N-1 with the coefficients; column N keeps row N (0, 1, M_N = 0, 0).
SplineFit FitRationalSpline(std::int32_t n, const SplineVector& x, const SplineVector& y) {
  // The work space below has room for kMaxSplinePoints; a caller outside
  // 2..46 is in error (checked in debug builds only).
  assert(n >= 2 && n <= kMaxSplinePoints);

  SplineVector h;  // interval lengths h(1..N-1)
  SplineVector d;  // right-hand sides D(1..N)
  SplineVector g;  // elimination factors, then next pass's shape parameters

  SplineFit fit;
  SplineCoefficients& c = fit.coefficients;
  SplineShapes& p = fit.shapes;

  // Interval lengths; every interval is tested before anything is written.
  bool increasing = true;
  for (int i = 1; i <= n - 1; ++i) {
    h(i) = x(i + 1) - x(i);
    if (h(i) <= 0.0) {
      increasing = false;
    }
  }
  CheckFloatingPoint();
  if (!increasing) {
    fit.status = SplineFitStatus::kNotIncreasing;
    return fit;
  }

  // Twice the change of slope at every interior point.
  d(1) = 0.0;
  d(n) = 0.0;
  for (int i = 2; i <= n - 1; ++i) {
    d(i) = 2.0 * ((y(i + 1) - y(i)) / h(i) - (y(i) - y(i - 1)) / h(i - 1));
    if (d(i) == 0.0) {
      CheckFloatingPoint();
      fit.status = SplineFitStatus::kCollinearTriple;
    }
  }

  for (int i = 1; i <= n - 1; ++i) {
    p(i) = 0.0;
  }

  for (int pass = 1;; ++pass) {
    // Rows of the system for M(1..N): natural ends, continuous slope inside.
    c(1, 1) = 0.0;
    c(2, 1) = 1.0;
    c(4, 1) = 0.0;
    c(1, n) = 0.0;
    c(2, n) = 1.0;
    c(4, n) = 0.0;
    for (int i = 2; i <= n - 1; ++i) {
      const double q_left = p(i - 1) * p(i - 1) + 3.0 * p(i - 1) + 3.0;
      const double q_right = p(i) * p(i) + 3.0 * p(i) + 3.0;
      c(1, i) = h(i - 1) / q_left;
      c(2, i) = (2.0 + p(i - 1)) * h(i - 1) / q_left + (2.0 + p(i)) * h(i) / q_right;
      c(4, i) = h(i) / q_right;
    }

    // Elimination without pivoting, then back substitution.
    double beta = 1.0;
    c(3, 1) = d(1);
    for (int i = 1; i <= n - 1; ++i) {
      g(i + 1) = c(4, i) / beta;
      beta = c(2, i + 1) - c(1, i + 1) * g(i + 1);
      c(3, i + 1) = (d(i + 1) - c(1, i + 1) * c(3, i)) / beta;
    }
    for (int i = n - 1; i >= 1; --i) {
      c(3, i) = c(3, i) - g(i + 1) * c(3, i + 1);
    }

    // Mark both intervals at every point where the spline bends against the
    // data; a marked interval is raised once from this pass's value.
    for (int j = 1; j <= n - 1; ++j) {
      g(j) = p(j);
    }
    bool marked = false;
    for (int i = 2; i <= n - 1; ++i) {
      if (c(3, i) * d(i) < 0.0) {
        marked = true;
        g(i - 1) = 1.1 * p(i - 1) + 0.1;
        g(i) = 1.1 * p(i) + 0.1;
      }
    }

    if (pass > kLastRaisingPass) {
      CheckFloatingPoint();
      fit.status = SplineFitStatus::kPassLimit;
      break;
    }
    if (!marked) {
      break;
    }
    for (int j = 1; j <= n - 1; ++j) {
      p(j) = g(j);
    }
  }

  // Coefficients of every interval from its end values M(i), M(i+1).
  for (int i = 1; i <= n - 1; ++i) {
    const double e = h(i) * h(i) / (2.0 * (p(i) * p(i) + 3.0 * p(i) + 3.0));
    c(3, i) = c(3, i) * e;
    c(4, i) = c(3, i + 1) * e;
    c(1, i) = y(i) - c(3, i);
    c(2, i) = y(i + 1) - c(4, i);
  }
  return fit;
}

// Near a pole of an extrapolated interval with p > 0 (p*t + 1 = 0 or
// p*u + 1 = 0, far outside the points) the values grow without bound; an
// exact zero divisor is left to the floating-point trap of the run.
SplinePoint EvaluateRationalSpline(std::int32_t n, const SplineVector& x, const SplineFit& fit,
                                   double xv, std::int32_t hint) {
  assert(n >= 2 && n <= kMaxSplinePoints);
  assert(hint >= 1 && hint <= n);
  const SplineCoefficients& c = fit.coefficients;
  const SplineShapes& p = fit.shapes;

  const bool ascending = x(n) > x(1);
  const auto beyond = [&](int i) { return (xv >= x(i)) == ascending; };

  // Hunt from the hint with doubling steps until xv is bracketed.
  int jlo = 0;
  int jhi = 0;
  int step = 1;
  if (beyond(hint)) {
    jlo = hint;
    jhi = jlo + 1;
    for (;;) {
      if (jhi > n) {
        jhi = n + 1;
        break;
      }
      if (!beyond(jhi)) {
        break;
      }
      jlo = jhi;
      step = 2 * step;
      jhi = jlo + step;
    }
  } else {
    jhi = hint;
    jlo = jhi - 1;
    for (;;) {
      if (jlo < 1) {
        jlo = 0;
        break;
      }
      if ((xv < x(jlo)) != ascending) {
        break;
      }
      jhi = jlo;
      step = 2 * step;
      jlo = jhi - step;
    }
  }

  // Bisection down to one interval.
  while (jhi - jlo != 1) {
    const int jm = (jhi + jlo) / 2;
    if ((xv > x(jm)) == ascending) {
      jlo = jm;
    } else {
      jhi = jm;
    }
  }

  // Outside the points the end interval extrapolates.
  const int j = std::min(std::max(jlo, 1), n - 1);
  SplinePoint point;
  point.interval = j;

  const double h = x(j + 1) - x(j);
  const double t = (xv - x(j)) / h;
  const double u = 1.0 - t;
  const double pj = p(j);
  const double c1 = c(1, j);
  const double c2 = c(2, j);
  const double c3 = c(3, j);
  const double c4 = c(4, j);

  point.y =
      c2 * t + c1 * u + c3 * ((u * u) * u) / (pj * t + 1.0) + c4 * ((t * t) * t) / (pj * u + 1.0);
  point.dy =
      (c2 - c1 -
       c4 * (t * t) * (2.0 * pj * t - 3.0 * (pj + 1.0)) / ((pj * u + 1.0) * (pj * u + 1.0)) +
       c3 * (u * u) * (2.0 * pj * u - 3.0 * (pj + 1.0)) / ((pj * t + 1.0) * (pj * t + 1.0))) /
      h;
  point.d2y =
      (c4 * t *
           (6.0 * ((pj + 1.0) * (pj + 1.0) - (pj + 1.0) * pj * t) + 2.0 * (pj * pj) * (t * t)) /
           (((pj * u + 1.0) * (pj * u + 1.0)) * (pj * u + 1.0)) +
       c3 * u *
           (6.0 * ((pj + 1.0) * (pj + 1.0) - (pj + 1.0) * pj * u) + 2.0 * (pj * pj) * (u * u)) /
           (((pj * t + 1.0) * (pj * t + 1.0)) * (pj * t + 1.0))) /
      (h * h);
  return point;
}

}  // namespace morvenda
