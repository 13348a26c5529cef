#pragma once

// The steps of the hull generation by name, in the driver's order, and a run
// of the generation up to a given step, so that tests and the bench can stop
// where they look without repeating the order. The driver's own steps (deck
// values, transom constant, waterplane messages) are public for tests.

#include <cstdint>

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

// Where a generation stands between steps: the next step and what the
// steps before it hand on besides the records.
struct HullFormProgress {
  HullFormStep next = HullFormStep::kMainSection;
  bool autoTransom = false;  // from the transom step, for the last one
};

// Runs the steps from progress.next through `last`, each only while the
// status is 0. GenerateHullForm runs them all from the start.
void GenerateHullFormThrough(HullFormStep last, HullFormProgress& progress, std::int32_t& status);

// The driver's own steps, public for tests.
// HalfBdeck, DeckDepth and the depth check (99).
void SetDeckValues(std::int32_t& status);
// TransomHeight; returns AutoTransom.
bool SetTransomHeight();
// The waterplane solver's messages, and 999 when it found no match.
void ReportWaterplaneFit(bool waterplaneNoMatch, std::int32_t& status);

}  // namespace morvenda
