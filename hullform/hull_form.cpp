// The hull-form driver: the nine steps in their fixed order, each run only
// when every step before it succeeded. The deck values, the transom constant
// and the messages around the waterplane solver are the driver's own.

#include "hullform/hull_form.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "run/records.h"
#include "run/status.h"
#include "run/text_records.h"

namespace morvenda {

void SetDeckValues(std::int32_t& status) {
  MainSection.HalfBdeck = 0.5 * HullParameters.Bdeck;
  MainSection.DeckDepth = HullParameters.Tcb - HullParameters.D;
  if (MainSection.DeckDepth >= 0.0) {
    WriteFreeForm(kConsoleUnit, {});
    WriteFreeForm(kConsoleUnit, {"Draft can not be greater than depth!"});
    status = status::kDraftNotBelowDepth;
  }
}

bool SetTransomHeight() {
  const double deckDepth = MainSection.DeckDepth;
  const double stern = HullParameters.SternInput;
  if (std::fabs(HullParameters.TransomInput - 999.0) < 1e-5) {
    // Automatic transom: the aft stations are scaled about a point at least
    // half the freeboard above the waterline.
    StationTable.TransomHeight = -std::max(stern, 0.5) * deckDepth;
    return true;
  }
  // Height of the transom point above the waterline; the stern control
  // moves the centre from there (0) to the deck (1).
  const double h = HullParameters.TOH * HullParameters.TransomInput * HullParameters.Lwl;
  StationTable.TransomHeight = h - (deckDepth + h) * stern;
  return false;
}

void SetWaterplaneScales() {
  WaterplaneFit.WaterplaneScale1 = 0.4;
  WaterplaneFit.WaterplaneScale2 = 1.0 / (3.5 + HullParameters.SternInput);
}

void ReportWaterplaneFit(bool waterplaneNoMatch, std::int32_t& status) {
  if (status == status::kSuccess && !waterplaneNoMatch) return;
  WriteFreeForm(kConsoleUnit, {});
  WriteFreeForm(kConsoleUnit, {"Unable to match given waterplane area"});
  if (!waterplaneNoMatch) return;
  // What the hull reached at the solver's last trial, in the input's terms.
  WriteRecord(kConsoleUnit, "(A26,F8.4)",
              {" try input Awl / Vol^2/3 =", HullParameters.AwlCoef + WaterplaneFit.AwlResidual});
  WriteRecord(kConsoleUnit, "(A26,F8.4)",
              {" try input LCF/Lwl       =",
               0.5 - HullParameters.LCF / HullParameters.Lwl - WaterplaneFit.LcfResidual});
  status = status::kWaterplaneNoMatch;
}

void GenerateHullForm(std::int32_t& status) {
  // S1-S3: main section and its warnings.
  FitMainSection(status);
  if (status != status::kSuccess) return;

  // S4: sectional area curve.
  FitSectionalAreaCurve(HullParameters.RoundoffEps, status);
  if (status != status::kSuccess) return;

  // S5: deck values and depth check.
  SetDeckValues(status);
  if (status != status::kSuccess) return;

  // S6: transom constant.
  const bool autoTransom = SetTransomHeight();

  // S7: waterplane fit.
  SetWaterplaneScales();
  bool waterplaneNoMatch = false;
  FitWaterplane(status, waterplaneNoMatch);
  ReportWaterplaneFit(waterplaneNoMatch, status);
  if (status != status::kSuccess) return;

  // S8: topsides of the main section and the bow.
  FitTopsides(status);
  if (status != status::kSuccess) return;

  // S9: stations, bow, hydrostatics, stern and transom.
  BuildStationsAndStern(WaterplaneFit.WaterlineBreadth, autoTransom, status);
  if (status != status::kSuccess) {
    WriteFreeForm(kConsoleUnit, {"Fairing at stern impossible"});
  }
}

}  // namespace morvenda
