#include "output/export_walk.h"

#include "model/point_grid.h"

namespace morvenda {

double ExportX(const HullLines& lines, ExportOrigin origin, int station) {
  const double stationX = lines.stations.StationX(station);
  switch (origin) {
    case ExportOrigin::kForwardEnd:
      return lines.areaCurve.X0 - stationX;
    case ExportOrigin::kAftEnd:
      return stationX - lines.areaCurve.XAft;
    case ExportOrigin::kStation42:
      return lines.stations.StationX(kStemTopStation) - stationX;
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
  for (int i = firstPoint; i <= kDeckPoint; ++i) {
    visitor.Point(x, lines.fine.FineY(i, station),
                  ExportHeight(lines, lines.fine.FineZ(i, station)));
  }
  visitor.EndStation(station);
}

}  // namespace

void WalkExportPoints(const HullLines& lines, ExportOrigin origin, ExportWalkVisitor& visitor) {
  const StationTableRecord& stations = lines.stations;
  // Bow overhang from the stem point, then the DWL end from the centre plane.
  WalkFineStation(lines, origin, kStemStation, stations.BowFirstPoint, visitor);
  WalkFineStation(lines, origin, kBowStation, kWaterlinePoint, visitor);
  // Fore stations from their keel point up to the deck edge.
  for (int s = 39; s >= kMainSectionStation; --s) {
    WalkFineStation(lines, origin, s, FirstFinePoint(s), visitor);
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
