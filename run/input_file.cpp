#include "run/input_file.h"

#include <cmath>

#include "run/fatal.h"
#include "run/text_records.h"

namespace morvenda {

void ReadInputFile(HullParametersRecord& hull, std::string& runTitle,
                   std::int32_t& exportSelector) {
  runTitle.assign(70, ' ');
  ReadFixed(kInputUnit, "(/,A70,/)", {&runTitle});

  // Values 2, 3 and 18 are read into values of their own; a null value
  // leaves them 0 like the fields read straight into the record.
  double lengthBeamRatio = 0.0;
  double beamDraftRatio = 0.0;
  std::int32_t selector = 0;

  // Value lines 4, 6, ..., 38, each followed by a line that is passed over.
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.Lwl)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(lengthBeamRatio)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(beamDraftRatio)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.BdeckRatio)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.CP)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.CM)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.LCB)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.LCF)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.AwlCoef)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.DwlAngle)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.KeelAngle)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.D)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.TOH)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.TransomInput)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.SternInput)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.U_SEC)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.ForeshipFactor)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Integer(selector)});
  exportSelector = selector;

  // Pi is a stored constant, in place before the angles use it.
  hull.Pi = 3.141592653589793;
  hull.Bwl = hull.Lwl / lengthBeamRatio;
  hull.Tcb = hull.Bwl / beamDraftRatio;
  hull.Bdeck = hull.Bwl * hull.BdeckRatio;
  hull.LCB = (0.5 - hull.LCB) * hull.Lwl;
  hull.LCF = (0.5 - hull.LCF) * hull.Lwl;
  hull.DwlAngle = (hull.DwlAngle / 180) * hull.Pi;
  hull.KeelAngle = (hull.KeelAngle / 180) * hull.Pi;
  hull.D = hull.D * hull.Lwl;
  hull.TOH = hull.TOH * 0.01;
  hull.ForeshipFactor = 0.1 * hull.ForeshipFactor + 1;
  // Where the processor cannot trap, a fault of the conversions ends the
  // run here, as the trap would have.
  CheckFloatingPoint();
}

void InitSpacingTables(SpacingTablesRecord& tables, double tcb, double pi) {
  const double a = 0.005 * pi;
  for (int i = 1; i <= 100; ++i) {
    tables.CosineSpacing(i) = 1 - std::cos(a * i);
  }

  const double s = std::sin(0.1 * pi);
  const double t = (s * s) / (1 - s * s);
  const double b = 0.025 * pi;
  for (int i = 4; i <= 19; ++i) {
    const double w = std::sin(b * i);
    tables.KeelDepth(i) = ((1 + t) * w * w - t) * tcb;
  }
  tables.KeelDepth(20) = tcb;
  CheckFloatingPoint();
}

}  // namespace morvenda
