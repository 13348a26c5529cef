// The hull-form driver: the steps of HullFormStep (hullform/test_hooks.h) in
// their fixed order, each run only when every step before it succeeded.
// The deck values, the transom constant, the solver's scales and the
// messages around the waterplane fit are the driver's own.

#include "hullform/hull_form.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "hullform/area_curve.h"
#include "hullform/main_section.h"
#include "hullform/section_family.h"
#include "hullform/stations_and_stern.h"
#include "hullform/test_hooks.h"
#include "hullform/topsides.h"
#include "hullform/waterplane_fit.h"
#include "model/records.h"
#include "model/status.h"
#include "platform/floating_point_check.h"
#include "text/text_records.h"

namespace morvenda {

namespace {

void SetWaterplaneScales(const HullParametersRecord& hull, WaterplaneFitRecord& fit) {
  fit.WaterplaneScale1 = 0.4;
  fit.WaterplaneScale2 = 1.0 / (3.5 + hull.SternInput);
}

// One step of the generation, by its name, with the status so far 0; the
// transom step hands AutoTransom on to the last step in progress.
HullStatus RunHullFormStep(RunRecords& records, HullFormStep step, HullFormProgress& progress,
                           int reportUnit) {
  const HullParametersRecord& hull = records.HullParameters;
  switch (step) {
    case HullFormStep::kMainSection:
      return FitMainSection(hull, records.MainSection, reportUnit);
    case HullFormStep::kAreaCurve:
      return FitSectionalAreaCurve(hull, records.MainSection, records.SectionalAreaCurve,
                                   hull.RoundoffEps);
    case HullFormStep::kDeckValues:
      return SetDeckValues(hull, records.MainSection);
    case HullFormStep::kTransom:
      progress.autoTransom = SetTransomHeight(hull, records.MainSection, records.StationTable);
      return HullStatus::kSuccess;
    case HullFormStep::kWaterplaneScales:
      SetWaterplaneScales(hull, records.WaterplaneFit);
      return HullStatus::kSuccess;
    case HullFormStep::kWaterplaneFit: {
      const WaterplaneFitOutcome fit =
          FitWaterplane(SectionFamilyRecords(records), records.WaterplaneFit);
      return ReportWaterplaneFit(hull, records.WaterplaneFit, fit.noMatch, fit.status);
    }
    case HullFormStep::kTopsides:
      return FitTopsides(hull, records.StationTable, records.MainSection, reportUnit);
    case HullFormStep::kStationsAndStern: {
      const HullStatus status = BuildStationsAndStern(records, progress.autoTransom);
      CheckFloatingPoint();
      if (status != HullStatus::kSuccess) {
        WriteFreeForm(kConsoleUnit, {"Fairing at stern impossible"});
      }
      return status;
    }
    case HullFormStep::kDone:
      break;
  }
  return HullStatus::kSuccess;
}

}  // namespace

HullStatus SetDeckValues(const HullParametersRecord& hull, MainSectionRecord& section) {
  section.HalfBdeck = 0.5 * hull.Bdeck;
  section.DeckDepth = hull.Tcb - hull.D;
  CheckFloatingPoint();
  if (section.DeckDepth >= 0.0) {
    WriteFreeForm(kConsoleUnit, {});
    WriteFreeForm(kConsoleUnit, {"Draft can not be greater than depth!"});
    return HullStatus::kDraftNotBelowDepth;
  }
  return HullStatus::kSuccess;
}

bool SetTransomHeight(const HullParametersRecord& hull, const MainSectionRecord& section,
                      StationTableRecord& stations) {
  const double deckDepth = section.DeckDepth;
  const double stern = hull.SternInput;
  if (std::fabs(hull.TransomInput - 999.0) < 1e-5) {
    // Automatic transom: the aft stations are scaled about a point at least
    // half the freeboard above the waterline.
    stations.TransomHeight = -std::max(stern, 0.5) * deckDepth;
    return true;
  }
  // Height of the transom point above the waterline; the stern control
  // moves the centre from there (0) to the deck (1).
  const double h = hull.TOH * hull.TransomInput * hull.Lwl;
  stations.TransomHeight = h - (deckDepth + h) * stern;
  return false;
}

HullStatus ReportWaterplaneFit(const HullParametersRecord& hull, const WaterplaneFitRecord& fit,
                               bool waterplaneNoMatch, HullStatus solverStatus) {
  if (solverStatus == HullStatus::kSuccess && !waterplaneNoMatch) return solverStatus;
  WriteFreeForm(kConsoleUnit, {});
  WriteFreeForm(kConsoleUnit, {"Unable to match given waterplane area"});
  if (!waterplaneNoMatch) return solverStatus;
  // What the hull reached at the solver's last trial, in the input's terms.
  WriteRecord(kConsoleUnit, "(A26,F8.4)",
              {" try input Awl / Vol^2/3 =", hull.AwlCoef + fit.AwlResidual});
  WriteRecord(kConsoleUnit, "(A26,F8.4)",
              {" try input LCF/Lwl       =", 0.5 - hull.LCF / hull.Lwl - fit.LcfResidual});
  return HullStatus::kWaterplaneNoMatch;
}

HullStatus GenerateHullFormThrough(RunRecords& records, HullFormStep last,
                                   HullFormProgress& progress, int reportUnit) {
  while (progress.status == HullStatus::kSuccess && progress.next <= last &&
         progress.next != HullFormStep::kDone) {
    const HullFormStep step = progress.next;
    progress.next = static_cast<HullFormStep>(static_cast<int>(step) + 1);
    progress.status = RunHullFormStep(records, step, progress, reportUnit);
    // Where the processor cannot trap, a fault of the step ends the run here.
    CheckFloatingPoint();
  }
  return progress.status;
}

HullStatus GenerateHullForm(RunRecords& records, int reportUnit) {
  HullFormProgress progress;
  return GenerateHullFormThrough(records, HullFormStep::kStationsAndStern, progress, reportUnit);
}

}  // namespace morvenda
