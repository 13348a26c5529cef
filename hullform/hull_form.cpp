// The hull-form driver: the steps of HullFormStep (hullform/hull_form_steps.h)
// in their fixed order, each run only when every step before it succeeded.
// The deck values, the transom constant, the solver's scales and the
// messages around the waterplane fit are the driver's own.

#include "hullform/hull_form.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "hullform/area_curve.h"
#include "hullform/fore_stations.h"
#include "hullform/hull_form_steps.h"
#include "hullform/main_section.h"
#include "hullform/station_breadths.h"
#include "hullform/topsides.h"
#include "hullform/waterplane_fit.h"
#include "run/fatal.h"
#include "run/records.h"
#include "run/status.h"
#include "run/text_records.h"

namespace morvenda {

namespace {

void SetWaterplaneScales() {
  WaterplaneFit.WaterplaneScale1 = 0.4;
  WaterplaneFit.WaterplaneScale2 = 1.0 / (3.5 + HullParameters.SternInput);
}

// One step of the generation, by its name; the transom step hands
// AutoTransom on to the last step in progress.
void RunHullFormStep(HullFormStep step, HullFormProgress& progress, std::int32_t& status) {
  switch (step) {
    case HullFormStep::kMainSection:
      FitMainSection(status);
      break;
    case HullFormStep::kAreaCurve:
      FitSectionalAreaCurve(HullParameters.RoundoffEps, status);
      break;
    case HullFormStep::kDeckValues:
      SetDeckValues(status);
      break;
    case HullFormStep::kTransom:
      progress.autoTransom = SetTransomHeight();
      break;
    case HullFormStep::kWaterplaneScales:
      SetWaterplaneScales();
      break;
    case HullFormStep::kWaterplaneFit: {
      bool waterplaneNoMatch = false;
      FitWaterplane(status, waterplaneNoMatch);
      ReportWaterplaneFit(waterplaneNoMatch, status);
      break;
    }
    case HullFormStep::kTopsides:
      FitTopsides(status);
      break;
    case HullFormStep::kStationsAndStern:
      BuildStationsAndStern(WaterplaneFit.WaterlineBreadth, progress.autoTransom, status);
      CheckFloatingPoint();
      if (status != status::kSuccess) {
        WriteFreeForm(kConsoleUnit, {"Fairing at stern impossible"});
      }
      break;
    case HullFormStep::kDone:
      break;
  }
}

}  // namespace

void SetDeckValues(std::int32_t& status) {
  MainSection.HalfBdeck = 0.5 * HullParameters.Bdeck;
  MainSection.DeckDepth = HullParameters.Tcb - HullParameters.D;
  CheckFloatingPoint();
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

void GenerateHullFormThrough(HullFormStep last, HullFormProgress& progress, std::int32_t& status) {
  while (status == status::kSuccess && progress.next <= last &&
         progress.next != HullFormStep::kDone) {
    const HullFormStep step = progress.next;
    progress.next = static_cast<HullFormStep>(static_cast<int>(step) + 1);
    RunHullFormStep(step, progress, status);
    // Where the processor cannot trap, a fault of the step ends the run here.
    CheckFloatingPoint();
  }
}

void GenerateHullForm(std::int32_t& status) {
  HullFormProgress progress;
  GenerateHullFormThrough(HullFormStep::kStationsAndStern, progress, status);
}

}  // namespace morvenda
