#include "hullform/main_section.h"

#include <cmath>
#include <cstdint>

#include "hullform/root_search_status.h"
#include "hullform/test_hooks.h"
#include "model/records.h"
#include "model/status.h"
#include "numerics/brent.h"
#include "numerics/checked_maths.h"
#include "platform/floating_point_check.h"
#include "text/text_records.h"

namespace morvenda {

namespace {

// The search of the shape parameter k: its bracket, its tolerance, its
// iterations before status 3, and the factor of the one widening of the
// upper end when the bracket holds no root.
constexpr double kShapeLower = 1e-4;
constexpr double kShapeUpper = 20.0;
constexpr double kShapeTolerance = 1e-7;
constexpr std::int32_t kShapeIterations = 1000;
constexpr double kShapeWidening = 5.0;

// Frame values of the main section that every section curve uses.
void SetMainSectionFrame(const HullParametersRecord& hull, MainSectionRecord& section) {
  section.TanKeelAngle = std::tan(hull.KeelAngle);
  const double tD = std::tan(hull.DwlAngle);
  const double b = 0.5 * hull.Bwl;
  const double T = hull.Tcb;
  section.DwlSlope = (b - T * tD) / (b * tD + T);
  section.KeelSlope = (T - section.TanKeelAngle * b) / (section.TanKeelAngle * T + b);
  section.DiagonalRatio = (b * b + T * T) / (b * T);
  section.HalfBwl = b;
  section.SectionTcb = T;
}

// Warnings for a section hollow at the keel or at the DWL: console first,
// then an empty line and the same text in the report.
void WarnOfConcaveEnds(const MainSectionRecord& section, int reportUnit) {
  const double k = section.SectionCoef(1, 5);
  const double c3 = section.SectionCoef(1, 3);
  const double c4 = section.SectionCoef(1, 4);
  // Q is half the second derivative of the end terms (1 - a)^3 / (k a + 1)
  // at the keel (a = 0) and a^3 / (k (1 - a) + 1) at the DWL (a = 1): Q c4
  // and Q c3 are the section's bend there, hollow when positive.
  const double Q = (3.0 + k) * k + 3.0;
  if (Q * c4 > 0.0) {
    WriteFreeForm(kConsoleUnit, {"Warning! main section concave at keel"});
    WriteFreeForm(reportUnit, {});
    WriteFreeForm(reportUnit, {"Warning! main section concave at keel"});
  }
  if (Q * c3 > 0.0) {
    WriteFreeForm(kConsoleUnit, {"Warning! main section concave at DWL"});
    WriteFreeForm(reportUnit, {});
    WriteFreeForm(reportUnit, {"Warning! main section concave at DWL"});
  }
}

}  // namespace

SectionCurve ReadSectionCurve(const MainSectionRecord& section, std::int32_t row) {
  const auto& coef = section.SectionCoef;
  return {coef(row, 1), coef(row, 2), coef(row, 3), coef(row, 4), coef(row, 5)};
}

double EvaluateMainSectionArea(MainSectionRecord& section, double k) {
  // End slopes: c1 + d c2 = KeelSlope and d c1 + c2 = DwlSlope.
  const double d = 2.0 + k;
  const double c1 = section.KeelSlope / (1.0 - d * d) - (d / (1.0 - d * d)) * section.DwlSlope;
  const double c2 = (section.KeelSlope - c1) / d;
  const double c3 = -c1;
  const double c4 = -c2;
  // J(k) = integral of a^3 / (k (1 - a) + 1) over [0, 1], in closed form;
  // it loses most of its digits near the lower bracket end k = 1e-4.
  const double g = ((1.0 + k) * (1.0 + k)) * (1.0 + k);
  const double L = maths::Log(1.0 + k);
  const double J = (g * L - ((1.8333333333333333 * k + 2.5) * k + 1.0) * k) / ((k * k) * (k * k));
  const double cm = (c1 + c2) * section.DiagonalRatio * (0.5 - J) + 0.5;
  section.SectionCoef(1, 1) = c1;
  section.SectionCoef(1, 2) = c2;
  section.SectionCoef(1, 3) = c3;
  section.SectionCoef(1, 4) = c4;
  section.SectionCoef(1, 5) = k;
  return cm;
}

HullStatus FindMainSectionShape(MainSectionRecord& section, double lower, double upper,
                                double target, double tol, double eps) {
  auto residual = [&section, target](double k) {
    const double cm = EvaluateMainSectionArea(section, k);
    return target - cm;
  };
  const BrentOptions options{.tolerance = tol,
                             .eps = eps,
                             .iterationLimit = kShapeIterations,
                             .widening = {true, kShapeWidening * upper}};
  const BrentRoot k = FindRootByBrent(residual, lower, upper, options);
  CheckFloatingPoint();
  if (k.outcome != BrentOutcome::kConverged) {
    return RootSearchStatus(k.outcome, HullStatus::kNoConvergence);
  }
  EvaluateMainSectionArea(section, k.x);
  return k.x < 0.0 ? HullStatus::kNegativeShape : HullStatus::kSuccess;
}

HullStatus FitMainSection(const HullParametersRecord& hull, MainSectionRecord& section,
                          int reportUnit) {
  SetMainSectionFrame(hull, section);
  const HullStatus status = FindMainSectionShape(section, kShapeLower, kShapeUpper, hull.CM,
                                                 kShapeTolerance, hull.RoundoffEps);
  if (status != HullStatus::kSuccess) {
    WriteFreeForm(kConsoleUnit, {"Unable to determine main section for given", " parameters"});
    return status;
  }
  WarnOfConcaveEnds(section, reportUnit);
  return status;
}

}  // namespace morvenda
