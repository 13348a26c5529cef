#pragma once

// The waterplane solver: Broyden's method for the two scaled unknowns x1, x2
// with WaterplaneParam1 = x1 * WaterplaneScale1 and WaterplaneParam2 =
// x2 * WaterplaneScale2. FitWaterplane runs it on the section family; the
// evaluation is a parameter, a callable that carries what it needs, so that
// the solver can also be driven by a plain function.

#include <cmath>
#include <cstdint>
#include <functional>

#include "model/constants.h"
#include "model/indexed_array.h"

namespace morvenda {

using SolverVector = IndexedArray<double, 1, 2>;

// The solver's tests, in units of the scaled unknowns.
// A match: the larger residual below this after a line search.
inline constexpr double kWaterplaneMatchTolerance = 1e-8;
// At the start point a hundredth of it: the start is the solution as it is.
inline constexpr double kWaterplaneStartTolerance = 0.01 * kWaterplaneMatchTolerance;
// A vanished step: the larger relative change of an unknown below this ends
// the solve without a match.
inline constexpr double kWaterplaneStepTolerance = 10.0 * kRoundoffEps;
// Spurious convergence: when a search stalls after an update, a relative
// gradient below this (the geometric mean of the two above) ends the solve.
inline const double kWaterplaneGradientTolerance =
    std::sqrt(kWaterplaneMatchTolerance * kWaterplaneStepTolerance);
static_assert(kWaterplaneStartTolerance == 1e-10);
static_assert(kWaterplaneStepTolerance == 8.881784197001252e-15);

// What one evaluation gives: the residuals of the area coefficient and of
// the centre of flotation, or a failure (the residuals then mean nothing).
struct WaterplaneTrial {
  bool failed = false;
  SolverVector residuals;
};

// One evaluation at the two waterplane parameters.
using WaterplaneEvaluation = std::function<WaterplaneTrial(const SolverVector& params)>;

// What the solver works on: the evaluation, the scales of the two unknowns
// (the parameters are x1 * scale(1) and x2 * scale(2)), and the residuals as
// the evaluations leave them: those of the last one that succeeded, or 1e10
// each after a trial that the line search rejected.
struct WaterplaneProblem {
  WaterplaneEvaluation evaluate;
  SolverVector scale;
  SolverVector residuals;
};

// How a solve ended.
enum class WaterplaneSolverOutcome {
  kSolved,            // at its solution, a match unless noMatch
  kEvaluationFailed,  // an evaluation outside the line search failed
  kPassLimit,         // the passes ran out
  kSingularJacobian,  // the difference Jacobian has no QR factors
  kZeroDiagonal,      // an update left a zero on the diagonal of R
};
struct WaterplaneSolverSummary {
  WaterplaneSolverOutcome outcome = WaterplaneSolverOutcome::kSolved;
  bool noMatch = false;  // it stopped without a match
};

// The whole solver from the start point (1, 1). It ends with one more
// evaluation at its solution.
WaterplaneSolverSummary SolveWaterplane(WaterplaneProblem& problem);

}  // namespace morvenda
