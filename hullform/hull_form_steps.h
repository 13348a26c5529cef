#pragma once

// The steps of the hull generation by name, in the driver's order, and a run
// of the generation up to a given step, so that tests and the bench can stop
// where they look without repeating the order. The driver's own steps (deck
// values, transom constant, waterplane messages) are public for tests.

#include "model/records.h"
#include "model/status.h"

namespace morvenda {

enum class HullFormStep {
  kMainSection,       // frame values, shape parameter for CM, concavity warnings
  kAreaCurve,         // sectional area curve, polynomial or full-form
  kDeckValues,        // deck values and the depth check
  kTransom,           // transom constant: AutoTransom and TransomHeight
  kWaterplaneScales,  // scales of the waterplane solver's two unknowns
  kWaterplaneFit,     // waterplane fit and its messages
  kTopsides,          // topsides of the main section and the bow
  kStationsAndStern,  // stations, bow, hydrostatics, stern and transom
  kDone,              // nothing left to run
};

// Where a generation stands between steps: the next step, the status so
// far and what the steps before it hand on besides the records.
struct HullFormProgress {
  HullFormStep next = HullFormStep::kMainSection;
  HullStatus status = HullStatus::kSuccess;
  bool autoTransom = false;  // from the transom step, for the last one
};

// Runs the steps from progress.next through `last`, each only while the
// status is 0, and returns the status. GenerateHullForm runs them all from
// the start.
HullStatus GenerateHullFormThrough(RunRecords& records, HullFormStep last,
                                   HullFormProgress& progress, int reportUnit);

// The driver's own steps, public for tests.
// HalfBdeck, DeckDepth and the depth check (99).
HullStatus SetDeckValues(const HullParametersRecord& hull, MainSectionRecord& section);
// TransomHeight; returns AutoTransom.
bool SetTransomHeight(const HullParametersRecord& hull, const MainSectionRecord& section,
                      StationTableRecord& stations);
// The waterplane solver's messages after it ended with solverStatus, and 999
// when it found no match.
HullStatus ReportWaterplaneFit(const HullParametersRecord& hull, const WaterplaneFitRecord& fit,
                               bool waterplaneNoMatch, HullStatus solverStatus);

}  // namespace morvenda
