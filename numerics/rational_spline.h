#pragma once

// Convexity-preserving rational spline (Spaeth form): interval i from X(i)
// to X(i+1) has a shape parameter P(i) >= 0; P = 0 is the cubic spline.
// Room for at most 46 points; callers keep N in 2..46.

#include <cstdint>

#include "model/indexed_array.h"

namespace morvenda {

inline constexpr int kMaxSplinePoints = 46;

using SplineVector = IndexedArray<double, 1, kMaxSplinePoints>;               // X(1..N), Y(1..N)
using SplineShapes = IndexedArray<double, 1, kMaxSplinePoints - 1>;           // P(1..N-1)
using SplineCoefficients = IndexedArray2<double, 1, 4, 1, kMaxSplinePoints>;  // C(1..4, 1..N)

// The status of a fit.
enum class SplineFitStatus : std::int32_t {
  kOk = 0,
  kNotIncreasing = 1,    // abscissae not strictly increasing
  kCollinearTriple = 2,  // zero second difference inside
  kPassLimit = 3,        // the passes ran out
};

// A fitted spline: column i of `coefficients` holds interval i, column N is
// work space; `shapes` holds P(1..N-1). With kNotIncreasing nothing is
// written (both stay zero); kCollinearTriple and kPassLimit (from the 501st
// solve) come with a complete fit.
struct SplineFit {
  SplineCoefficients coefficients;
  SplineShapes shapes;
  SplineFitStatus status = SplineFitStatus::kOk;
};

// Fits the spline through (X(i), Y(i)), i = 1..N. N outside 2..46 is the
// caller's error, caught by assert in debug builds.
SplineFit FitRationalSpline(std::int32_t n, const SplineVector& x, const SplineVector& y);

// Value and first and second derivatives at one abscissa, and the interval
// used.
struct SplinePoint {
  double y = 0.0;
  double dy = 0.0;
  double d2y = 0.0;
  std::int32_t interval = 0;
};

// The spline at xv; the search for its interval starts from the hint
// (1..N), and a caller that evaluates again nearby passes the interval of
// the last point as the next hint. Outside the points the end interval
// extrapolates. At a point itself the hint decides which of its two
// intervals is used; the results agree up to rounding.
SplinePoint EvaluateRationalSpline(std::int32_t n, const SplineVector& x, const SplineFit& fit,
                                   double xv, std::int32_t hint);

}  // namespace morvenda
