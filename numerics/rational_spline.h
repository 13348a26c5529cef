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
inline constexpr std::int32_t kSplineFitOk = 0;
inline constexpr std::int32_t kSplineNotIncreasing = 1;    // abscissae not strictly increasing
inline constexpr std::int32_t kSplineCollinearTriple = 2;  // zero second difference inside
inline constexpr std::int32_t kSplinePassLimit = 3;        // the passes ran out

// Fits the spline through (X(i), Y(i)), i = 1..N. status: kSplineFitOk,
// kSplineNotIncreasing (C and P untouched), kSplineCollinearTriple (fit
// complete) or kSplinePassLimit (fit complete, from the 501st solve).
// Column i of C holds interval i; column N is work space. N outside 2..46
// is the caller's error, caught by assert in debug builds.
void FitRationalSpline(std::int32_t n, const SplineVector& x, const SplineVector& y,
                       SplineCoefficients& c, SplineShapes& p, std::int32_t& status);

// Value and first and second derivatives at xv; jlo is the interval hint
// (1..N on entry), returned as the interval used. Outside the points the
// end interval extrapolates. At a point itself the hint decides which of its
// two intervals is used; the results agree up to rounding.
void EvaluateRationalSpline(std::int32_t n, const SplineVector& x, const SplineCoefficients& c,
                            const SplineShapes& p, double xv, double& y, double& dy, double& d2y,
                            std::int32_t& jlo);

}  // namespace morvenda
