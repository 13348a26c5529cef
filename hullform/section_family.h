#pragma once

// The section family of the waterplane fit: the main section (station 20)
// at its fine points, the fore stations 21..39 cut from its lower part (with
// a U-shaped bottom when U_SEC > 1), station 40 without breadth, and the
// scales, breadth factors and half areas of the aft stations 5..19. The
// stations are then placed along the hull and the waterplane checked.
//
// Only the breadth scales of the fore stations (from WaterplaneParam1) and
// the breadth factors of the aft stations (from WaterplaneParam2) change
// from one trial of the fit to the next. PrepareSectionFamily builds the
// rest once, into parts that the fit keeps; a trial then works out only the
// DWL breadths and half areas the placement needs, with the very operations
// of the point-by-point build, so its numbers are the built stations' to
// the last bit. BuildForeStationPoints builds the fore stations' points
// from the same parts once the fit is done.

#include <array>
#include <cstdint>

#include "hullform/station_breadths.h"
#include "hullform/station_placement.h"
#include "model/indexed_array.h"
#include "model/point_grid.h"
#include "model/records.h"
#include "model/status.h"

namespace morvenda {

// One step of a U station's half area, going down from the DWL: the plain
// cut's area at a point, or the strip of the U curve below the point above.
struct AreaStep {
  bool addsStrip = false;
  double a = 0.0;  // the point's area before the scale, or the strip's mean breadth
  double b = 0.0;  // the strip's depth
};

// What a fore station keeps from trial to trial; only its scale S changes.
struct ForeStationParts {
  double cutBreadth = 0.0;  // station 20's half-breadth at the cut point
  double dwlBreadth = 0.0;  // the DWL half-breadth before the scale
  double area = 0.0;        // plain cut: the half area before the scale
  // U bottom: the half area down to the keel point, DWL first; a plain
  // point only where the next strip or the result needs it.
  double areaAbove = 0.0;
  std::int32_t stepCount = 0;
  std::array<AreaStep, kWaterlinePoint + 1> steps{};  // at most one a point, DWL to keel
  IndexedArray<double, 1, 7> curve;
};

// What an aft station keeps; only its breadth factor changes.
struct AftStationParts {
  double area = 0.0;        // half area of the scaled section
  double dwlBreadth = 0.0;  // station 20's half-breadth at the depth scaled onto the DWL
};

// What the trials of one waterplane fit share: the parts of the fore and aft
// stations that do not depend on the two waterplane parameters.
struct SectionFamilyParts {
  IndexedArray<ForeStationParts, 21, 39> fore;
  IndexedArray<AftStationParts, 5, 19> aft;
};

// The records the section family reads and builds, besides the two
// waterplane parameters: the hull's input, the spacing of the main
// section's points and the area curve; the main section (its U curve is
// written), the fine points and their integrals, and the stations.
struct SectionFamilyRecords {
  explicit SectionFamilyRecords(RunRecords& records)
      : hull(records.HullParameters),
        spacing(records.SpacingTables),
        areaCurve(records.SectionalAreaCurve),
        section(records.MainSection),
        fine(records.FineSections),
        integrals(records.SectionIntegrals),
        stations(records.StationTable) {}

  const HullParametersRecord& hull;
  const SpacingTablesRecord& spacing;
  const SectionalAreaCurveRecord& areaCurve;
  MainSectionRecord& section;
  FineSectionsRecord& fine;
  SectionIntegralsRecord& integrals;
  StationTableRecord& stations;
};

// Station 20's points and half areas, the U curves of the fore stations
// (status 20 when one is impossible, returning at once), station 40 and the
// scales of the aft stations; the parts of the fore and aft stations go into
// family.
HullStatus PrepareSectionFamily(const SectionFamilyRecords& records, SectionFamilyParts& family);

// One trial at the waterplane parameters param1 and param2: the scales,
// breadth factors, DWL breadths and half areas of stations 5..39, then the
// placement and the two residuals (status 131 when a station cannot be
// placed).
WaterplaneResiduals EvaluateSectionTrial(const SectionFamilyRecords& records,
                                         const SectionFamilyParts& family, double param1,
                                         double param2, StationBreadths& waterlineBreadth);

// The fine points of fore stations 21..39 at the waterplane parameter param1.
void BuildForeStationPoints(const SectionFamilyRecords& records, const SectionFamilyParts& family,
                            double param1, StationBreadths& waterlineBreadth);

// A depth in the main section's fine points: the point above it and the
// fraction of the way from there to the next point.
struct MainSectionDepth {
  std::int32_t point = 0;
  double fraction = 0.0;
};

// Depth z in the main section, searched from fore station k's first point on
// (from the keel for k = 20). The section-file writer uses it too.
MainSectionDepth LocateMainSectionDepth(const FineSectionsRecord& fine, double z, std::int32_t k);

}  // namespace morvenda
