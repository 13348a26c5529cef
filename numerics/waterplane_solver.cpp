// The waterplane solver: Broyden's method on QR factors of the Jacobian,
// with a bounded backtracking line search on half the squared residual norm.

#include "numerics/waterplane_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/constants.h"
#include "model/status.h"
#include "numerics/checked_maths.h"
#include "numerics/qr_factors.h"
#include "platform/floating_point_check.h"

namespace morvenda {

namespace {

constexpr std::int32_t kOrder = 2;
constexpr std::int32_t kPassLimit = 2000;
constexpr double kDifferenceStep = 1e-7;
constexpr double kMaxStep = 30.0;
constexpr double kBoundShrink = 0.7;
constexpr double kSufficientDecrease = 1e-4;
constexpr double kFailedTrialResidual = 1e10;

// Evaluates at the parameters of the scaled unknowns x.
HullStatus EvaluateWaterplaneAt(WaterplaneProblem& problem, const SolverVector& x) {
  SolverVector params;
  params(1) = x(1) * problem.scale(1);
  params(2) = x(2) * problem.scale(2);
  return problem.evaluate(params, problem.residuals);
}

double Merit(const SolverVector& F) { return 0.5 * (F(1) * F(1) + F(2) * F(2)); }

double LargestResidual(const SolverVector& F) { return std::max(std::fabs(F(1)), std::fabs(F(2))); }

// The Jacobian by forward differences against the solver's residuals F.
HullStatus FormDifferenceJacobian(WaterplaneProblem& problem, SolverVector& x,
                                  const SolverVector& F, QrMatrix& jacobian) {
  for (std::int32_t j = 1; j <= kOrder; ++j) {
    double h = kDifferenceStep * std::fabs(x(j));
    if (h == 0.0) h = kDifferenceStep;
    const double xj0 = x(j);
    x(j) = xj0 + h;
    h = x(j) - xj0;  // the step actually taken
    const HullStatus status = EvaluateWaterplaneAt(problem, x);
    if (status != HullStatus::kSuccess) return status;
    x(j) = xj0;
    jacobian(1, j) = (problem.residuals(1) - F(1)) / h;
    jacobian(2, j) = (problem.residuals(2) - F(2)) / h;
  }
  return HullStatus::kSuccess;
}

// Broyden's rank-one update of the factors for the step from xold to x.
// Returns false when a diagonal element of R comes out exactly 0.
bool UpdateBroydenFactors(const SolverVector& x, const SolverVector& xold, const SolverVector& F,
                          const SolverVector& Fold, QrMatrix& r, QrMatrix& qt) {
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
                                             double fold, const SolverVector& g, SolverVector& p,
                                             SolverVector& x, SolverVector& F, double& f,
                                             bool& waterplaneNoMatch) {
  WaterplaneSearchOutcome outcome;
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

  const double slope = g(1) * p(1) + g(2) * p(2);
  CheckFloatingPoint();
  if (slope >= 0.0) {
    // Uphill: no trial at all.
    waterplaneNoMatch = true;
    outcome.stopped = true;
    return outcome;
  }
  waterplaneNoMatch = false;
  const double lambdaMin = 100.0 * kRoundoffEps /
                           std::max(std::fabs(p(1)) / std::max(std::fabs(xold(1)), 1.0),
                                    std::fabs(p(2)) / std::max(std::fabs(xold(2)), 1.0));
  double lambda = 1.0;
  double lambda2 = 0.0;
  double f2 = 0.0;
  while (true) {
    x(1) = xold(1) + lambda * p(1);
    x(2) = xold(2) + lambda * p(2);
    const HullStatus status = EvaluateWaterplaneAt(problem, x);
    outcome.evaluated = true;
    CheckFloatingPoint();
    if (status != HullStatus::kSuccess) {
      // A section family that cannot be built counts as very large residuals.
      problem.residuals(1) = kFailedTrialResidual;
      problem.residuals(2) = kFailedTrialResidual;
    }
    F = problem.residuals;
    f = Merit(F);

    if (lambda < lambdaMin) {
      x(1) = xold(1);
      x(2) = xold(2);
      waterplaneNoMatch = true;
      outcome.stopped = true;
      return outcome;
    }
    if (f <= fold + kSufficientDecrease * slope * lambda) return outcome;

    double lambdaT = 0.0;
    if (lambda == 1.0) {
      // Quadratic model on the first backtrack.
      lambdaT = -slope / (2.0 * (f - fold - slope));
    } else {
      // Cubic model through the last two trials.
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
          lambdaT = 0.5 * lambda;
        } else if (b > 0.0) {
          lambdaT = -slope / (b + maths::Sqrt(D));
        } else {
          lambdaT = (maths::Sqrt(D) - b) / (3.0 * a);
        }
      }
      lambdaT = std::min(lambdaT, 0.5 * lambda);
    }
    lambda2 = lambda;
    f2 = f;
    lambda = std::max(lambdaT, 0.1 * lambda);
  }
}

HullStatus SolveWaterplane(WaterplaneProblem& problem, bool& waterplaneNoMatch) {
  waterplaneNoMatch = false;
  SolverVector x;
  x(1) = 1.0;
  x(2) = 1.0;
  HullStatus status = EvaluateWaterplaneAt(problem, x);
  if (status != HullStatus::kSuccess) return status;

  SolverVector F = problem.residuals;
  double f = Merit(F);

  if (!(LargestResidual(F) < kWaterplaneStartTolerance)) {
    SolverVector xold;
    SolverVector Fold;
    double fold = 0.0;
    SolverVector g;
    SolverVector p;
    QrMatrix r;
    QrMatrix qt;
    bool restart = true;
    bool solved = false;
    for (std::int32_t pass = 1; pass <= kPassLimit && !solved; ++pass) {
      if (restart) {
        QrMatrix jacobian;
        status = FormDifferenceJacobian(problem, x, F, jacobian);
        if (status != HullStatus::kSuccess) return status;
        QrVector c;
        QrVector d;
        bool singular = false;
        FactorQr(jacobian, c, d, singular, kOrder);
        CheckFloatingPoint();
        if (singular) return HullStatus::kWaterplaneSingularJacobian;
        FormQrFactors(jacobian, c, d, r, qt, kOrder);
      } else if (!UpdateBroydenFactors(x, xold, F, Fold, r, qt)) {
        return HullStatus::kWaterplaneZeroDiagonal;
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

      const WaterplaneSearchOutcome search =
          SearchWaterplaneStep(problem, xold, fold, g, p, x, F, f, waterplaneNoMatch);

      CheckFloatingPoint();
      if (search.evaluated && LargestResidual(F) < kWaterplaneMatchTolerance) {
        waterplaneNoMatch = false;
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
          waterplaneNoMatch = true;  // the step vanished
          solved = true;
        } else {
          restart = false;
        }
      }
    }
    if (!solved) return HullStatus::kWaterplaneIterationLimit;
  }

  // The last evaluation is the solution's.
  return EvaluateWaterplaneAt(problem, x);
}

}  // namespace morvenda
