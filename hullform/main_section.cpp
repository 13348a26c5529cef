#include "hullform/main_section.h"

#include <cmath>
#include <cstdint>

#include "hullform/brent.h"
#include "run/fatal.h"
#include "run/maths.h"
#include "run/records.h"
#include "run/status.h"
#include "run/text_records.h"

namespace morvenda {

namespace {

// Frame values of the main section that every section curve uses.
void SetMainSectionFrame() {
  MainSection.TanKeelAngle = std::tan(HullParameters.KeelAngle);
  const double tD = std::tan(HullParameters.DwlAngle);
  const double b = 0.5 * HullParameters.Bwl;
  const double T = HullParameters.Tcb;
  MainSection.DwlSlope = (b - T * tD) / (b * tD + T);
  MainSection.KeelSlope = (T - MainSection.TanKeelAngle * b) / (MainSection.TanKeelAngle * T + b);
  MainSection.DiagonalRatio = (b * b + T * T) / (b * T);
  MainSection.HalfBwl = b;
  MainSection.SectionTcb = T;
}

// Warnings for a section hollow at the keel or at the DWL: console first,
// then an empty line and the same text in the report.
void WarnOfConcaveEnds() {
  const double k = MainSection.SectionCoef(1, 5);
  const double c3 = MainSection.SectionCoef(1, 3);
  const double c4 = MainSection.SectionCoef(1, 4);
  const double Q = (3.0 + k) * k + 3.0;
  if (Q * c4 > 0.0) {
    WriteFreeForm(kConsoleUnit, {"Warning! main section concave at keel"});
    WriteFreeForm(kReportUnit, {});
    WriteFreeForm(kReportUnit, {"Warning! main section concave at keel"});
  }
  if (Q * c3 > 0.0) {
    WriteFreeForm(kConsoleUnit, {"Warning! main section concave at DWL"});
    WriteFreeForm(kReportUnit, {});
    WriteFreeForm(kReportUnit, {"Warning! main section concave at DWL"});
  }
}

}  // namespace

SectionCurve ReadSectionCurve(std::int32_t row) {
  const auto& coef = MainSection.SectionCoef;
  return {coef(row, 1), coef(row, 2), coef(row, 3), coef(row, 4), coef(row, 5)};
}

void EvaluateMainSectionArea(double k, double& cm) {
  // End slopes: c1 + d c2 = KeelSlope and d c1 + c2 = DwlSlope.
  const double d = 2.0 + k;
  const double c1 =
      MainSection.KeelSlope / (1.0 - d * d) - (d / (1.0 - d * d)) * MainSection.DwlSlope;
  const double c2 = (MainSection.KeelSlope - c1) / d;
  const double c3 = -c1;
  const double c4 = -c2;
  // J(k) = integral of a^3 / (k (1 - a) + 1) over [0, 1], in closed form;
  // it loses most of its digits near the lower bracket end k = 1e-4.
  const double g = ((1.0 + k) * (1.0 + k)) * (1.0 + k);
  const double L = maths::Log(1.0 + k);
  const double J = (g * L - ((1.8333333333333333 * k + 2.5) * k + 1.0) * k) / ((k * k) * (k * k));
  cm = (c1 + c2) * MainSection.DiagonalRatio * (0.5 - J) + 0.5;
  MainSection.SectionCoef(1, 1) = c1;
  MainSection.SectionCoef(1, 2) = c2;
  MainSection.SectionCoef(1, 3) = c3;
  MainSection.SectionCoef(1, 4) = c4;
  MainSection.SectionCoef(1, 5) = k;
}

void FindMainSectionShape(double lower, double upper, double target, double tol, double eps,
                          std::int32_t& status) {
  auto residual = [target](double k) {
    double cm = 0.0;
    EvaluateMainSectionArea(k, cm);
    return target - cm;
  };
  const BrentWidening widening{true, 5.0 * upper};
  double k = 0.0;
  const BrentOutcome outcome = FindRootByBrent(residual, lower, upper, widening, tol, eps, 1000, k);
  // A converged search leaves the status as it came.
  CheckFloatingPoint();
  if (outcome != BrentOutcome::kConverged) {
    status = RootSearchStatus(outcome, status::kNoConvergence);
    return;
  }
  double cm = 0.0;
  EvaluateMainSectionArea(k, cm);
  if (k < 0.0) status = status::kNegativeShape;
}

void FitMainSection(std::int32_t& status) {
  SetMainSectionFrame();
  FindMainSectionShape(1e-4, 20.0, HullParameters.CM, 1e-7, HullParameters.RoundoffEps, status);
  if (status != status::kSuccess) {
    WriteFreeForm(kConsoleUnit, {"Unable to determine main section for given", " parameters"});
    return;
  }
  WarnOfConcaveEnds();
}

}  // namespace morvenda
