#pragma once

// The one root finder of the hull generation: Brent's method. Each caller
// chooses its objective, bracket, tolerance, iteration limit and what each
// outcome means; the steps themselves are the same for all of them.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace morvenda {

enum class BrentOutcome {
  kConverged,       // b is the root
  kNoBracket,       // f(x1) and f(x2) have the same strict sign
  kIterationLimit,  // iterationLimit iterations without convergence
};

// An optional second upper end: tried once, before the bracket test, when
// the first bracket holds no sign change.
struct BrentWidening {
  bool enabled = false;
  double upper = 0.0;
};

// What a caller asks of a search.
struct BrentOptions {
  // Absolute tolerance: the search stops when the bracket's half width is
  // within 2 eps |b| + tolerance / 2 of the best point b.
  double tolerance = 0.0;
  // Relative tolerance of each step, as a round-off unit (RoundoffEps).
  double eps = 0.0;
  // Iterations before the search stops with kIterationLimit.
  std::int32_t iterationLimit = 0;
  BrentWidening widening;
};

// Where a search ended: the best point b and how it got there.
struct BrentRoot {
  double x = 0.0;
  BrentOutcome outcome = BrentOutcome::kConverged;
};

// Root of f between x1 and x2. The objective is called with one double and
// returns one.
template <typename Objective>
BrentRoot FindRootByBrent(Objective&& f, double x1, double x2, const BrentOptions& options) {
  const BrentWidening& widening = options.widening;
  const double tol = options.tolerance;
  const double eps = options.eps;
  double a = x1;
  double b = x2;
  double fa = f(a);
  double fb = f(b);
  if (widening.enabled && fa * fb > 0.0) {
    b = widening.upper;
    fb = f(b);
  }
  if (fa * fb > 0.0) return {b, BrentOutcome::kNoBracket};
  double c = b;
  double fc = fb;
  double d = 0.0;
  double e = 0.0;
  for (std::int32_t iter = 1; iter <= options.iterationLimit; ++iter) {
    if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0)) {
      c = a;
      fc = fa;
      d = b - a;
      e = d;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol1 = 2.0 * eps * std::fabs(b) + 0.5 * tol;
    const double xm = 0.5 * (c - b);
    if (std::fabs(xm) <= tol1 || fb == 0.0) return {b, BrentOutcome::kConverged};
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const double s = fb / fa;
      double p;
      double q;
      if (a == c) {
        // Secant step through the two distinct points.
        p = 2.0 * xm * s;
        q = 1.0 - s;
      } else {
        // Inverse quadratic interpolation.
        q = fa / fc;
        const double r = fb / fc;
        p = s * (2.0 * xm * q * (q - r) - (b - a) * (r - 1.0));
        q = (q - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0.0) q = -q;
      p = std::fabs(p);
      if (2.0 * p < std::min(3.0 * xm * q - std::fabs(tol1 * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    if (std::fabs(d) > tol1) {
      b = b + d;
    } else if (xm >= 0.0) {
      b = b + tol1;
    } else {
      b = b - tol1;
    }
    fb = f(b);
  }
  return {b, BrentOutcome::kIterationLimit};
}

}  // namespace morvenda
