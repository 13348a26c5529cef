#pragma once

// The export point walk: stations 41, 40, 39..20, then the aft stations
// 19..FirstAftStation that have LastPoint >= 1, each from its lowest point
// up to the deck edge. The Rhino, DelftShip and offsets writers share it.

namespace morvenda {

// Longitudinal origin of an export file.
enum class ExportOrigin {
  kForwardEnd,  // X0 - StationX(s): Rhino script, section file
  kAftEnd,      // StationX(s) - XAft: DelftShip text, offsets table
  kStation42,   // StationX(42) - StationX(s): ProSurf file
};

double ExportX(ExportOrigin origin, int station);
// Height above the main section's keel: SectionTcb - depth.
double ExportHeight(double depth);

class ExportWalkVisitor {
 public:
  virtual ~ExportWalkVisitor() = default;
  virtual void BeginStation(int /*station*/) {}
  virtual void Point(double x, double halfBreadth, double height) = 0;
  virtual void EndStation(int /*station*/) {}
};

void WalkExportPoints(ExportOrigin origin, ExportWalkVisitor& visitor);

}  // namespace morvenda
