#pragma once

// The export point walk: stations 41, 40, 39..20, then the aft stations
// 19..FirstAftStation that have LastPoint >= 1, each from its lowest point
// up to the deck edge. The Rhino, DelftShip and offsets writers share it.

#include "model/records.h"

namespace morvenda {

// Longitudinal origin of an export file.
enum class ExportOrigin {
  kForwardEnd,  // X0 - StationX(s): Rhino script, section file
  kAftEnd,      // StationX(s) - XAft: DelftShip text, offsets table
  kStation42,   // StationX(42) - StationX(s): ProSurf file
};

// What the exports read of a run: the lines of the built hull and where its
// stations lie.
struct HullLines {
  explicit HullLines(const RunRecords& records)
      : section(records.MainSection),
        areaCurve(records.SectionalAreaCurve),
        stations(records.StationTable),
        offsets(records.SectionOffsets),
        fine(records.FineSections) {}

  const MainSectionRecord& section;           // SectionTcb, the heights' zero
  const SectionalAreaCurveRecord& areaCurve;  // X0 and XAft, the x origins
  const StationTableRecord& stations;
  const SectionOffsetsRecord& offsets;
  const FineSectionsRecord& fine;
};

double ExportX(const HullLines& lines, ExportOrigin origin, int station);
// Height above the main section's keel: SectionTcb - depth.
double ExportHeight(const HullLines& lines, double depth);

class ExportWalkVisitor {
 public:
  virtual ~ExportWalkVisitor() = default;
  virtual void BeginStation(int /*station*/) {}
  virtual void Point(double x, double halfBreadth, double height) = 0;
  virtual void EndStation(int /*station*/) {}
};

void WalkExportPoints(const HullLines& lines, ExportOrigin origin, ExportWalkVisitor& visitor);

}  // namespace morvenda
