// The waterplane solver: Broyden's method on QR factors of the Jacobian,
// with a bounded backtracking line search on half the squared residual norm.

#include "numerics/waterplane_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/constants.h"
#include "numerics/checked_maths.h"
#include "numerics/qr_factors.h"
#include "numerics/test_hooks.h"
#include "platform/floating_point_check.h"

namespace morvenda {

namespace {

constexpr std::int32_t kOrder = 2;
// Passes (a fresh Jacobian or an update, then a line search) before the
// solve stops at the pass limit.
constexpr std::int32_t kPassLimit = 2000;
// Forward-difference step of an unknown, relative to it (absolute at 0).
constexpr double kDifferenceStep = 1e-7;
// Longest Newton step in the scaled unknowns; a longer one is cut to it.
constexpr double kMaxStep = 30.0;
// Shortens the step while it would take a parameter across its bound.
constexpr double kBoundShrink = 0.7;
// Sufficient decrease: a trial is taken when its merit value lies below the
// start's by at least this fraction of the slope times the factor.
constexpr double kSufficientDecrease = 1e-4;
// Smallest factor, in round-off units over the larger relative step: below
// it the search gives up.
constexpr double kMinStepRoundoffs = 100.0;
// Each backtrack takes the factor to at least a tenth and, from the second
// on, at most half of the last one.
constexpr double kBacktrackFloor = 0.1;
constexpr double kBacktrackCeiling = 0.5;
// The residuals of a trial whose evaluation failed.
constexpr double kFailedTrialResidual = 1e10;

// Evaluates at the parameters of the scaled unknowns x; false when the
// evaluation failed.
bool EvaluateWaterplaneAt(WaterplaneProblem& problem, const SolverVector& x) {
  SolverVector params;
  params(1) = x(1) * problem.scale(1);
  params(2) = x(2) * problem.scale(2);
  const WaterplaneTrial trial = problem.evaluate(params);
  if (!trial.failed) problem.residuals = trial.residuals;
  return !trial.failed;
}

double Merit(const SolverVector& F) { return 0.5 * (F(1) * F(1) + F(2) * F(2)); }

double LargestResidual(const SolverVector& F) { return std::max(std::fabs(F(1)), std::fabs(F(2))); }

// The Jacobian by forward differences against the solver's residuals F;
// false when an evaluation failed.
bool FormDifferenceJacobian(WaterplaneProblem& problem, SolverVector& x, const SolverVector& F,
                            QrMatrix& jacobian) {
  for (std::int32_t j = 1; j <= kOrder; ++j) {
    double h = kDifferenceStep * std::fabs(x(j));
    if (h == 0.0) h = kDifferenceStep;
    const double xj0 = x(j);
    x(j) = xj0 + h;
    h = x(j) - xj0;  // the step actually taken
    if (!EvaluateWaterplaneAt(problem, x)) return false;
    x(j) = xj0;
    jacobian(1, j) = (problem.residuals(1) - F(1)) / h;
    jacobian(2, j) = (problem.residuals(2) - F(2)) / h;
  }
  return true;
}

// Broyden's rank-one update of the factors for the step from xold to x.
// Returns false when a diagonal element of R comes out exactly 0.
bool UpdateBroydenFactors(const SolverVector& x, const SolverVector& xold, const SolverVector& F,
                          const SolverVector& Fold, QrFactors& factors) {
  QrMatrix& r = factors.r;
  QrMatrix& qt = factors.qt;
  const double eps = kRoundoffEps;
  QrVector s;
  QrVector t;
  QrVector w;
  s(1) = x(1) - xold(1);
  s(2) = x(2) - xold(2);
  t(1) = r(1, 1) * s(1) + r(1, 2) * s(2);
  t(2) = r(2, 2) * s(2);
  bool skip = true;
  for (std::int32_t i = 1; i <= kOrder; ++i) {
    w(i) = (F(i) - Fold(i)) - (qt(1, i) * t(1) + qt(2, i) * t(2));
    // Changes within the rounding noise of the residuals are no information.
    if (std::fabs(w(i)) < eps * (std::fabs(F(i)) + std::fabs(Fold(i)))) {
      w(i) = 0.0;
    } else {
      skip = false;
    }
  }
  if (skip) return true;
  t(1) = qt(1, 1) * w(1) + qt(1, 2) * w(2);
  t(2) = qt(2, 1) * w(1) + qt(2, 2) * w(2);
  const double den = s(1) * s(1) + s(2) * s(2);
  s(1) = s(1) / den;
  s(2) = s(2) / den;
  UpdateQrFactors(r, qt, t, s, kOrder);
  return r(1, 1) != 0.0 && r(2, 2) != 0.0;
}

}  // namespace

WaterplaneSearchOutcome SearchWaterplaneStep(WaterplaneProblem& problem, const SolverVector& xold,
                                             double fold, const SolverVector& g, SolverVector p) {
  WaterplaneSearchOutcome outcome;
  SolverVector& x = outcome.x;
  SolverVector& F = outcome.F;
  double& f = outcome.f;
  const double scale1 = problem.scale(1);
  const double scale2 = problem.scale(2);

  // Step limit.
  const double length = maths::Sqrt(p(1) * p(1) + p(2) * p(2));
  if (length > kMaxStep) {
    p(1) = p(1) * kMaxStep / length;
    p(2) = p(2) * kMaxStep / length;
  }
  // Bound keeping: WaterplaneParam1 may not cross 1 upward, nor
  // WaterplaneParam2 reach -1 from above.
  double lambdaB = 1.0;
  while (((xold(1) + lambdaB * p(1)) * scale1 > 1.0 && xold(1) * scale1 < 1.0) ||
         ((xold(2) + lambdaB * p(2)) * scale2 <= -1.0 && xold(2) * scale2 > -1.0)) {
    lambdaB = kBoundShrink * lambdaB;
  }
  p(1) = lambdaB * p(1);
  p(2) = lambdaB * p(2);
  outcome.p = p;

  const double slope = g(1) * p(1) + g(2) * p(2);
  CheckFloatingPoint();
  if (slope >= 0.0) {
    // Uphill: no trial at all.
    outcome.stopped = true;
    return outcome;
  }
  const double lambdaMin = kMinStepRoundoffs * kRoundoffEps /
                           std::max(std::fabs(p(1)) / std::max(std::fabs(xold(1)), 1.0),
                                    std::fabs(p(2)) / std::max(std::fabs(xold(2)), 1.0));
  double lambda = 1.0;
  double lambda2 = 0.0;
  double f2 = 0.0;
  while (true) {
    x(1) = xold(1) + lambda * p(1);
    x(2) = xold(2) + lambda * p(2);
    const bool evaluated = EvaluateWaterplaneAt(problem, x);
    outcome.evaluated = true;
    CheckFloatingPoint();
    if (!evaluated) {
      // A failed evaluation counts as very large residuals.
      problem.residuals(1) = kFailedTrialResidual;
      problem.residuals(2) = kFailedTrialResidual;
    }
    F = problem.residuals;
    f = Merit(F);

    if (lambda < lambdaMin) {
      x(1) = xold(1);
      x(2) = xold(2);
      outcome.stopped = true;
      return outcome;
    }
    if (f <= fold + kSufficientDecrease * slope * lambda) return outcome;

    double lambdaT = 0.0;
    if (lambda == 1.0) {
      // First backtrack: the minimum of the parabola in lambda with the merit
      // value and slope of the start and the merit value of the full step.
      lambdaT = -slope / (2.0 * (f - fold - slope));
    } else {
      // Later ones: the minimum of the cubic in lambda with the start's value
      // and slope through the last two trials.
      const double r1 = f - fold - lambda * slope;
      const double r2 = f2 - fold - lambda2 * slope;
      const double a = (r1 / (lambda * lambda) - r2 / (lambda2 * lambda2)) / (lambda - lambda2);
      const double b = (-lambda2 * r1 / (lambda * lambda) + lambda * r2 / (lambda2 * lambda2)) /
                       (lambda - lambda2);
      if (a == 0.0) {
        lambdaT = -slope / (2.0 * b);
      } else {
        const double D = b * b - 3.0 * a * slope;
        if (D < 0.0) {
          lambdaT = kBacktrackCeiling * lambda;
        } else if (b > 0.0) {
          lambdaT = -slope / (b + maths::Sqrt(D));
        } else {
          lambdaT = (maths::Sqrt(D) - b) / (3.0 * a);
        }
      }
      lambdaT = std::min(lambdaT, kBacktrackCeiling * lambda);
    }
    lambda2 = lambda;
    f2 = f;
    lambda = std::max(lambdaT, kBacktrackFloor * lambda);
  }
}

WaterplaneSolverSummary SolveWaterplane(WaterplaneProblem& problem) {
  WaterplaneSolverSummary summary;
  bool& noMatch = summary.noMatch;
  WaterplaneSolverOutcome& outcome = summary.outcome;
  SolverVector x;
  x(1) = 1.0;
  x(2) = 1.0;
  if (!EvaluateWaterplaneAt(problem, x)) {
    outcome = WaterplaneSolverOutcome::kEvaluationFailed;
    return summary;
  }

  SolverVector F = problem.residuals;
  double f = Merit(F);

  if (!(LargestResidual(F) < kWaterplaneStartTolerance)) {
    SolverVector xold;
    SolverVector Fold;
    double fold = 0.0;
    SolverVector g;
    SolverVector p;
    QrFactors factors;
    const QrMatrix& r = factors.r;
    const QrMatrix& qt = factors.qt;
    bool restart = true;
    bool solved = false;
    for (std::int32_t pass = 1; pass <= kPassLimit && !solved; ++pass) {
      if (restart) {
        QrMatrix jacobian;
        if (!FormDifferenceJacobian(problem, x, F, jacobian)) {
          outcome = WaterplaneSolverOutcome::kEvaluationFailed;
          return summary;
        }
        const HouseholderQr qr = FactorQr(jacobian, kOrder);
        CheckFloatingPoint();
        if (qr.singular) {
          outcome = WaterplaneSolverOutcome::kSingularJacobian;
          return summary;
        }
        factors = FormQrFactors(qr, kOrder);
      } else if (!UpdateBroydenFactors(x, xold, F, Fold, factors)) {
        outcome = WaterplaneSolverOutcome::kZeroDiagonal;
        return summary;
      }

      // Newton step on the factors, and the gradient of the merit value.
      const double q1 = qt(1, 1) * F(1) + qt(1, 2) * F(2);
      const double q2 = qt(2, 1) * F(1) + qt(2, 2) * F(2);
      g(1) = r(1, 1) * q1;
      g(2) = r(1, 2) * q1 + r(2, 2) * q2;
      xold = x;
      Fold = F;
      fold = f;
      p(2) = -q2 / r(2, 2);
      p(1) = (-q1 - r(1, 2) * p(2)) / r(1, 1);

      const WaterplaneSearchOutcome search = SearchWaterplaneStep(problem, xold, fold, g, p);
      if (search.evaluated) {
        x = search.x;
        F = search.F;
        f = search.f;
      }
      noMatch = search.stopped;

      CheckFloatingPoint();
      if (search.evaluated && LargestResidual(F) < kWaterplaneMatchTolerance) {
        noMatch = false;
        solved = true;
      } else if (search.stopped) {
        if (restart) {
          solved = true;  // a fresh Jacobian gives no better direction
        } else {
          double test = 0.0;
          const double den = std::max(f, 1.0);
          for (std::int32_t i = 1; i <= kOrder; ++i) {
            test = std::max(test, std::fabs(g(i)) * std::max(std::fabs(x(i)), 1.0) / den);
          }
          if (test < kWaterplaneGradientTolerance) {
            solved = true;  // spurious convergence
          } else {
            restart = true;
          }
        }
      } else {
        double test = 0.0;
        for (std::int32_t i = 1; i <= kOrder; ++i) {
          test = std::max(test, std::fabs(x(i) - xold(i)) / std::max(std::fabs(x(i)), 1.0));
        }
        if (test < kWaterplaneStepTolerance) {
          noMatch = true;  // the step vanished
          solved = true;
        } else {
          restart = false;
        }
      }
    }
    if (!solved) {
      outcome = WaterplaneSolverOutcome::kPassLimit;
      return summary;
    }
  }

  // The last evaluation is the solution's.
  if (!EvaluateWaterplaneAt(problem, x)) outcome = WaterplaneSolverOutcome::kEvaluationFailed;
  return summary;
}

}  // namespace morvenda
