// The waterplane fit: the two shape parameters of the section family for
// which the waterplane has the area coefficient AwlCoef and the centre of
// flotation LCF, found by the waterplane solver. The parts of the section
// family that no trial changes are built once, before the first trial, and
// handed to every trial and to the final build of the fore stations' points.

#include "hullform/waterplane_fit.h"

#include "hullform/section_family.h"
#include "hullform/test_hooks.h"
#include "model/point_grid.h"
#include "model/records.h"
#include "model/status.h"
#include "numerics/waterplane_solver.h"

namespace morvenda {

void SetWaterplaneFitEntry(const SectionFamilyRecords& records, WaterplaneFitRecord& fit) {
  const double b = records.section.HalfBwl;
  const double T = records.section.SectionTcb;
  records.section.DiagonalSq = b * b + T * T;
  records.stations.SectionScale(kMainSectionStation) = 1.0;
  fit.WaterlineBreadth(kMainSectionStation) = 2.0 * b;
  fit.WaterlineBreadth(kBowStation) = 0.0;
  records.fine.FineZ(0, kMainSectionStation) = T;
  records.fine.FineY(0, kMainSectionStation) = 0.0;
  records.integrals.FineArea(0, kMainSectionStation) = 0.0;
}

HullStatus WaterplaneSolverStatus(WaterplaneSolverOutcome outcome, HullStatus failedTrial) {
  switch (outcome) {
    case WaterplaneSolverOutcome::kSolved:
      return HullStatus::kSuccess;
    case WaterplaneSolverOutcome::kEvaluationFailed:
      return failedTrial;
    case WaterplaneSolverOutcome::kPassLimit:
      return HullStatus::kWaterplaneIterationLimit;
    case WaterplaneSolverOutcome::kSingularJacobian:
      return HullStatus::kWaterplaneSingularJacobian;
    case WaterplaneSolverOutcome::kZeroDiagonal:
      return HullStatus::kWaterplaneZeroDiagonal;
  }
  return HullStatus::kSuccess;
}

WaterplaneFitOutcome FitWaterplane(const SectionFamilyRecords& records, WaterplaneFitRecord& fit) {
  SetWaterplaneFitEntry(records, fit);
  // What no trial changes, built once for all of them.
  SectionFamilyParts family;
  const HullStatus status = PrepareSectionFamily(records, family);
  if (status != HullStatus::kSuccess) return {.status = status};
  // A failed evaluation ends the solve unless the line search made it: the
  // code of the last failed trial is the code of the solve's end.
  HullStatus failedTrial = HullStatus::kSuccess;
  WaterplaneProblem problem;
  problem.evaluate = [&records, &family, &fit, &failedTrial](const SolverVector& params) {
    fit.WaterplaneParam1 = params(1);
    fit.WaterplaneParam2 = params(2);
    const WaterplaneResiduals trial = EvaluateSectionTrial(
        records, family, fit.WaterplaneParam1, fit.WaterplaneParam2, fit.WaterlineBreadth);
    WaterplaneTrial result;
    if (trial.status != HullStatus::kSuccess) {
      result.failed = true;
      failedTrial = trial.status;
    }
    result.residuals(1) = trial.awl;
    result.residuals(2) = trial.lcf;
    return result;
  };
  problem.scale(1) = fit.WaterplaneScale1;
  problem.scale(2) = fit.WaterplaneScale2;
  problem.residuals(1) = fit.AwlResidual;
  problem.residuals(2) = fit.LcfResidual;
  const WaterplaneSolverSummary summary = SolveWaterplane(problem);
  fit.AwlResidual = problem.residuals(1);
  fit.LcfResidual = problem.residuals(2);
  // The fore stations' points of the last trial.
  BuildForeStationPoints(records, family, fit.WaterplaneParam1, fit.WaterlineBreadth);
  return {.status = WaterplaneSolverStatus(summary.outcome, failedTrial),
          .noMatch = summary.noMatch};
}

}  // namespace morvenda
