#pragma once

// The hull-form generation: every operation that one room of hullform/ offers
// another, or that the run sequence and the writers call. All of them work on
// the shared records (run/records.h); failures are status codes.

#include <cstdint>

#include "hullform/station_breadths.h"

namespace morvenda {

// The driver: steps S1..S9 in their order; status 0 on entry (AbortFlag).
void GenerateHullForm(std::int32_t& status);
// The driver's own steps. S5: HalfBdeck, DeckDepth and the depth check (99).
void SetDeckValues(std::int32_t& status);
// S6: TransomHeight; returns AutoTransom.
bool SetTransomHeight();
// S7 before the solver: the scales of its two unknowns.
void SetWaterplaneScales();
// S7 after the solver: its messages, and 999 when it found no match.
void ReportWaterplaneFit(bool waterplaneNoMatch, std::int32_t& status);

// The coefficients SectionCoef(row, 1..5) of one curve of the main section:
// row 1 underwater, 2 the topsides, 3 the bow topsides; p is the shape
// parameter.
struct SectionCurve {
  double c1;
  double c2;
  double c3;
  double c4;
  double p;
};
SectionCurve ReadSectionCurve(std::int32_t row);

// Main section (S1..S3): frame values, shape parameter k of curve 1 so that
// the area coefficient equals CM, and the concavity warnings.
void FitMainSection(std::int32_t& status);
void EvaluateMainSectionArea(double k, double& cm);
void FindMainSectionShape(double lower, double upper, double target, double tol, double eps,
                          std::int32_t& status);

// Sectional area curve (S4).
void FitSectionalAreaCurve(double eps, std::int32_t& status);
void FindMaxSectionPosition(double x1, double x2, double tol, std::int32_t maxit, double eps,
                            std::int32_t& status);
double EvaluatePolynomialAreaCurve(double x0);
void FitFullFormAreaCurve(double aLo, double aHi, double tol, double eps, std::int32_t& status);
double EvaluateFullFormAreaCurve(double a);

// Depth z in the main section's fine points: the point j above it (searched
// from fore station k's first point on) and the fraction f towards j + 1.
void LocateMainSectionDepth(double z, std::int32_t k, std::int32_t& j, double& f);
void SolveCubicInBracket(double x1, double x2, double& root, double c3, double c2, double c1,
                         double c0, double target, double xacc, std::int32_t& status);

// Waterplane fit (S7): Broyden's method on the two waterplane parameters.
void FitWaterplane(std::int32_t& status, bool& waterplaneNoMatch);
// The values every evaluation of the fit starts from: DiagonalSq, station
// 20's scale and breadth, station 40's breadth and the keel point of station
// 20. FitWaterplane sets them first.
void SetWaterplaneFitEntry();

// Topsides of the main section and the bow (S8).
void FitTopsides(std::int32_t& status);

// Stations, bow, hydrostatics and stern (S9). Steps 1-2 (fore-station
// topsides and integrals) and 3 (bow overhang and stem) are called from here;
// steps 4-6 and 7-8 are the two operations below.
void BuildStationsAndStern(StationBreadths& waterlineBreadth, bool autoTransom,
                           std::int32_t& status);
void BuildBowOverhangAndStem();
// Steps 4-6: sums over stations 40..20, aft stations 19..4, results.
void BuildAftStationsAndHydrostatics(StationBreadths& waterlineBreadth);
// Steps 7-8: stern profile, transom, overhang stations 4..0 (status 1-3, 100).
void BuildSternAndOverhangStations(bool autoTransom, std::int32_t& status);

}  // namespace morvenda
