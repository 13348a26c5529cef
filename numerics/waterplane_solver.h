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
#include "model/status.h"

namespace morvenda {

using SolverVector = IndexedArray<double, 1, 2>;

// The solver's tests, in units of the scaled unknowns: the larger residual
// against the match tolerance after a line search and against a hundredth
// of it at the start point; the relative step against the step tolerance;
// the gradient, when a search stalls after an update, against the geometric
// mean of the match and step tolerances.
inline constexpr double kWaterplaneMatchTolerance = 1e-8;
inline constexpr double kWaterplaneStartTolerance = 0.01 * kWaterplaneMatchTolerance;
inline constexpr double kWaterplaneStepTolerance = 10.0 * kRoundoffEps;
inline const double kWaterplaneGradientTolerance =
    std::sqrt(kWaterplaneMatchTolerance * kWaterplaneStepTolerance);
static_assert(kWaterplaneStartTolerance == 1e-10);
static_assert(kWaterplaneStepTolerance == 8.881784197001252e-15);

// One evaluation at the two waterplane parameters: on success the status 0
// and the residuals of the area coefficient and of the centre of flotation
// in residuals; on failure another status and residuals as they were.
using WaterplaneEvaluation =
    std::function<HullStatus(const SolverVector& params, SolverVector& residuals)>;

// What the solver works on: the evaluation, the scales of the two unknowns
// (the parameters are x1 * scale(1) and x2 * scale(2)), and the residuals as
// the evaluations leave them: those of the last one that succeeded, or 1e10
// each after a trial that the line search rejected.
struct WaterplaneProblem {
  WaterplaneEvaluation evaluate;
  SolverVector scale;
  SolverVector residuals;
};

// The whole solver from the start point (1, 1): status 0, 12, 14, 15 or an
// evaluation's own; waterplaneNoMatch is set when it stopped without a
// match. It ends with one more evaluation at its solution.
HullStatus SolveWaterplane(WaterplaneProblem& problem, bool& waterplaneNoMatch);

// What one line search leaves besides x, F and f.
struct WaterplaneSearchOutcome {
  bool stopped = false;    // no acceptable step (uphill direction or vanishing factor)
  bool evaluated = false;  // at least one trial was evaluated
};

// One pass's line search, public for tests: the bounded backtracking line
// search from xold along p (p is limited to length 30 and shortened by the
// bound keeping in place). x, F and f are the point, residuals and merit
// value it ends on; a trial that the evaluation rejects counts as residuals
// 1e10.
WaterplaneSearchOutcome SearchWaterplaneStep(WaterplaneProblem& problem, const SolverVector& xold,
                                             double fold, const SolverVector& g, SolverVector& p,
                                             SolverVector& x, SolverVector& F, double& f,
                                             bool& waterplaneNoMatch);

}  // namespace morvenda
