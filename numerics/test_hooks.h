#pragma once

// What only the tests call of the numerics: the parts of the QR update and
// of the waterplane solver that the solver itself calls from within.

#include <cstdint>

#include "numerics/qr_factors.h"
#include "numerics/waterplane_solver.h"

namespace morvenda {

// One plane rotation of rows i and i + 1 of R (columns i..n) and of Q^T
// (columns 1..n), chosen from a and b, as UpdateQrFactors makes it.
void RotateQrRows(QrMatrix& r, QrMatrix& qt, std::int32_t i, double a, double b, std::int32_t n);

// Where one line search ends.
struct WaterplaneSearchOutcome {
  bool stopped = false;    // no acceptable step (uphill direction or vanishing factor): no match
  bool evaluated = false;  // at least one trial was evaluated; x, F and f hold only then
  SolverVector p;          // the step after the step limit and the bound keeping
  SolverVector x;          // the point it ends on
  SolverVector F;          // the residuals of its last trial
  double f = 0.0;          // the merit value of its last trial
};

// One pass's line search of SolveWaterplane: the bounded backtracking line
// search from xold along p (p is limited to length 30 and shortened by the
// bound keeping). A trial that the evaluation rejects counts as residuals
// 1e10.
WaterplaneSearchOutcome SearchWaterplaneStep(WaterplaneProblem& problem, const SolverVector& xold,
                                             double fold, const SolverVector& g, SolverVector p);

}  // namespace morvenda
