#include "output/export_walk.h"

#include "run/records.h"

namespace morvenda {

double ExportX(ExportOrigin origin, int station) {
  const double stationX = StationTable.StationX(station);
  switch (origin) {
    case ExportOrigin::kForwardEnd:
      return SectionalAreaCurve.X0 - stationX;
    case ExportOrigin::kAftEnd:
      return stationX - SectionalAreaCurve.XAft;
    case ExportOrigin::kStation42:
      return StationTable.StationX(42) - stationX;
  }
  return 0.0;
}

double ExportHeight(double depth) { return MainSection.SectionTcb - depth; }

namespace {

// One station of the fine grid, points first..150 from the lowest point up.
void WalkFineStation(ExportOrigin origin, int station, int firstPoint, ExportWalkVisitor& visitor) {
  visitor.BeginStation(station);
  const double x = ExportX(origin, station);
  for (int i = firstPoint; i <= 150; ++i) {
    visitor.Point(x, FineSections.FineY(i, station), ExportHeight(FineSections.FineZ(i, station)));
  }
  visitor.EndStation(station);
}

}  // namespace

void WalkExportPoints(ExportOrigin origin, ExportWalkVisitor& visitor) {
  // Bow overhang from the stem point, then the DWL end from the centre plane.
  WalkFineStation(origin, 41, StationTable.BowFirstPoint, visitor);
  WalkFineStation(origin, 40, 100, visitor);
  // Fore stations from their keel point 5s - 100 up to the deck edge.
  for (int s = 39; s >= 20; --s) {
    WalkFineStation(origin, s, 5 * s - 100, visitor);
  }
  // Aft and overhang stations that have a section of more than one point.
  for (int s = 19; s >= StationTable.FirstAftStation; --s) {
    const int lastPoint = StationTable.LastPoint(s);
    if (lastPoint < 1) continue;
    visitor.BeginStation(s);
    const double x = ExportX(origin, s);
    for (int k = 0; k <= lastPoint; ++k) {
      visitor.Point(x, SectionOffsets.SectionY(k, s), ExportHeight(SectionOffsets.SectionZ(k, s)));
    }
    visitor.EndStation(s);
  }
}

}  // namespace morvenda
