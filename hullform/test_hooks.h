#pragma once

// What only the tests and the bench call of the hull generation: the steps
// by name with a run of the generation up to a given step, so that they can
// stop where they look without repeating the driver's order; the driver's
// own steps; the whole section family in one call; and the inner parts of
// the main section, the area curves, the U curves and the waterplane fit.

#include <cstdint>

#include "hullform/section_family.h"
#include "model/records.h"
#include "model/status.h"
#include "numerics/waterplane_solver.h"

namespace morvenda {

// --- The steps of the generation and the driver's own ----------------------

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

// HalfBdeck, DeckDepth and the depth check (99).
HullStatus SetDeckValues(const HullParametersRecord& hull, MainSectionRecord& section);
// TransomHeight; returns AutoTransom.
bool SetTransomHeight(const HullParametersRecord& hull, const MainSectionRecord& section,
                      StationTableRecord& stations);
// The waterplane solver's messages after it ended with solverStatus, and 999
// when it found no match.
HullStatus ReportWaterplaneFit(const HullParametersRecord& hull, const WaterplaneFitRecord& fit,
                               bool waterplaneNoMatch, HullStatus solverStatus);

// --- The main section and the area curves ------------------------------------

// The area coefficient of curve 1 with shape parameter k (SectionCoef row 1
// is written), and the search of k for a target.
double EvaluateMainSectionArea(MainSectionRecord& section, double k);
HullStatus FindMainSectionShape(MainSectionRecord& section, double lower, double upper,
                                double target, double tol, double eps);

// The polynomial curve for the maximum section at x0 from the forward end;
// returns the centroid's distance from LCB.
double EvaluatePolynomialAreaCurve(const HullParametersRecord& hull,
                                   SectionalAreaCurveRecord& areaCurve, double x0);

// Area and centroid of the full-form curve with parameter a; returns the
// area less cp.
double EvaluateFullFormAreaCurve(double cp, SectionalAreaCurveRecord& areaCurve, double a);

// --- The section family and the waterplane fit -------------------------------

// The whole family at the parameters of fit, prepared, tried and built in
// one call, the breadths and (when the status is 0) the residuals into fit.
// The program itself prepares the family once per fit and tries it at every
// trial of the solver (hullform/waterplane_fit.cpp).
HullStatus BuildSectionFamily(const SectionFamilyRecords& records, WaterplaneFitRecord& fit);

// The U curve of fore station k into USectionCurve (status 20 when its radius
// is impossible), as PrepareSectionFamily fits it.
HullStatus FitUSection(const FineSectionsRecord& fine, MainSectionRecord& section, double exponent,
                       std::int32_t k);

// The values every evaluation of the fit starts from: DiagonalSq, station
// 20's scale and breadth, station 40's breadth and the keel point of station
// 20, as FitWaterplane sets them first; for a section family built without
// the fit.
void SetWaterplaneFitEntry(const SectionFamilyRecords& records, WaterplaneFitRecord& fit);

// The hull's status after a solve that ended with outcome, as FitWaterplane
// gives it; failedTrial is the code of the last trial that failed.
HullStatus WaterplaneSolverStatus(WaterplaneSolverOutcome outcome, HullStatus failedTrial);

}  // namespace morvenda
