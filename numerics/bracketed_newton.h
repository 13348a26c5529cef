#pragma once

// The root of a cubic inside a bracket, as the station placement needs it:
// Newton steps kept inside the bracket, with bisection where a step would
// leave it. Inline: the placement calls it for every station of every trial
// of the waterplane fit.

#include <cmath>
#include <cstdint>

#include "platform/floating_point_check.h"

namespace morvenda {

// The root a search ends on, and whether it is one.
struct CubicRoot {
  double x = 0.0;
  bool found = false;
};

// The far end is widened by this factor, at most kBracketWidenings times,
// until the bracket holds a sign change.
inline constexpr double kBracketWidening = 1.001;
inline constexpr std::int32_t kBracketWidenings = 5;
// Newton or bisection steps before the search gives up.
inline constexpr std::int32_t kBracketedNewtonSteps = 100;

namespace detail {

inline double CubicValue(double x, double c3, double c2, double c1, double c0, double target) {
  return ((c3 * x + c2) * x + c1) * x + c0 - target;
}

inline double CubicSlope(double x, double c3, double c2, double c1) {
  return (2.0 * c2 + 3.0 * c3 * x) * x + c1;
}

}  // namespace detail

// The root of c3 x^3 + c2 x^2 + c1 x + c0 = target between x1 and x2 (the
// far end widened by 0.1 per cent up to five times), to xacc; not found
// when there is none, with the last far end or the last iterate.
inline CubicRoot SolveCubicInBracket(double x1, double x2, double c3, double c2, double c1,
                                     double c0, double target, double xacc) {
  const double f1 = detail::CubicValue(x1, c3, c2, c1, c0, target);
  if (f1 == 0.0) return {x1, true};
  // Widen the far end outward until the root is bracketed.
  std::int32_t widenings = 0;
  while (true) {
    const double f2 = detail::CubicValue(x2, c3, c2, c1, c0, target);
    if (f2 == 0.0) return {x2, true};
    if (f1 * f2 <= 0.0) break;
    if (widenings == kBracketWidenings) {
      CheckFloatingPoint();
      return {x2, false};
    }
    x2 = kBracketWidening * x2;
    ++widenings;
  }

  // Newton steps kept inside the bracket, bisection where they would leave it.
  double xl = x2;
  double xh = x1;
  if (f1 < 0.0) {
    xl = x1;
    xh = x2;
  }
  double rts = 0.5 * (x1 + x2);
  double dxold = std::fabs(x2 - x1);
  double dx = dxold;
  double f = detail::CubicValue(rts, c3, c2, c1, c0, target);
  double df = detail::CubicSlope(rts, c3, c2, c1);
  for (std::int32_t step = 1; step <= kBracketedNewtonSteps; ++step) {
    bool converged = false;
    if (((rts - xh) * df - f) * ((rts - xl) * df - f) >= 0.0 ||
        std::fabs(2.0 * f) > std::fabs(dxold * df)) {
      dxold = dx;
      dx = 0.5 * (xh - xl);
      rts = xl + dx;
      if (rts == xl) converged = true;
    } else {
      dxold = dx;
      dx = f / df;
      const double r0 = rts;
      rts = r0 - dx;
      if (rts == r0) converged = true;
    }
    if (converged || std::fabs(dx) < xacc) return {rts, true};
    f = detail::CubicValue(rts, c3, c2, c1, c0, target);
    df = detail::CubicSlope(rts, c3, c2, c1);
    if (f < 0.0) {
      xl = rts;
    } else {
      xh = rts;
    }
  }
  CheckFloatingPoint();
  return {rts, false};
}

}  // namespace morvenda
