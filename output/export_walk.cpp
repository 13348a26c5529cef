#include "output/export_walk.h"

namespace morvenda {

double ExportX(const HullLines& lines, ExportOrigin origin, int station) {
  const double stationX = lines.stations.StationX(station);
  switch (origin) {
    case ExportOrigin::kForwardEnd:
      return lines.areaCurve.X0 - stationX;
    case ExportOrigin::kAftEnd:
      return stationX - lines.areaCurve.XAft;
    case ExportOrigin::kStation42:
      return lines.stations.StationX(42) - stationX;
  }
  return 0.0;
}

double ExportHeight(const HullLines& lines, double depth) {
  return lines.section.SectionTcb - depth;
}

namespace {

// One station of the fine grid, points first..150 from the lowest point up.
void WalkFineStation(const HullLines& lines, ExportOrigin origin, int station, int firstPoint,
                     ExportWalkVisitor& visitor) {
  visitor.BeginStation(station);
  const double x = ExportX(lines, origin, station);
  for (int i = firstPoint; i <= 150; ++i) {
    visitor.Point(x, lines.fine.FineY(i, station),
                  ExportHeight(lines, lines.fine.FineZ(i, station)));
  }
  visitor.EndStation(station);
}

}  // namespace

void WalkExportPoints(const HullLines& lines, ExportOrigin origin, ExportWalkVisitor& visitor) {
  const StationTableRecord& stations = lines.stations;
  // Bow overhang from the stem point, then the DWL end from the centre plane.
  WalkFineStation(lines, origin, 41, stations.BowFirstPoint, visitor);
  WalkFineStation(lines, origin, 40, 100, visitor);
  // Fore stations from their keel point 5s - 100 up to the deck edge.
  for (int s = 39; s >= 20; --s) {
    WalkFineStation(lines, origin, s, 5 * s - 100, visitor);
  }
  // Aft and overhang stations that have a section of more than one point.
  for (int s = 19; s >= stations.FirstAftStation; --s) {
    const int lastPoint = stations.LastPoint(s);
    if (lastPoint < 1) continue;
    visitor.BeginStation(s);
    const double x = ExportX(lines, origin, s);
    for (int k = 0; k <= lastPoint; ++k) {
      visitor.Point(x, lines.offsets.SectionY(k, s),
                    ExportHeight(lines, lines.offsets.SectionZ(k, s)));
    }
    visitor.EndStation(s);
  }
}

}  // namespace morvenda
