// DelftShip text file: a leading 0, the two stem-top points, the points of
// the export walk with an empty line after each station, the end mark and a
// comment. x is measured forward from the aft end of the DWL.

#include <cstdint>

#include "model/point_grid.h"
#include "output/export_walk.h"
#include "output/writers.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

constexpr RecordLayout kPointLayout{"(3F18.10)"};

class DelftShipPoints : public ExportWalkVisitor {
 public:
  explicit DelftShipPoints(int unit) : unit_(unit) {}
  void Point(double x, double halfBreadth, double height) override {
    WriteRecord(unit_, kPointLayout, {x, halfBreadth, height});
  }
  void EndStation(int /*station*/) override { WriteFreeForm(unit_, {}); }

 private:
  int unit_;
};

}  // namespace

void WriteDelftShipFile(int unit, const HullLines& lines) {
  const StationTableRecord& stations = lines.stations;
  WriteRecord(unit, "(I3)", {std::int32_t{0}});

  // Lower stem-top point, then station 42's deck edge on the centre plane.
  const double stemX = stations.StemX(1) - lines.areaCurve.XAft;
  WriteRecord(unit, kPointLayout, {stemX, 0.0, ExportHeight(lines, stations.StemZ(1))});
  WriteRecord(unit, kPointLayout,
              {ExportX(lines, ExportOrigin::kAftEnd, kStemTopStation), 0.0,
               ExportHeight(lines, lines.fine.FineZ(kDeckPoint, kStemTopStation))});
  WriteFreeForm(unit, {});

  DelftShipPoints points(unit);
  WalkExportPoints(lines, ExportOrigin::kAftEnd, points);

  WriteRecord(unit, "(A5)", {"EOF"});
  WriteRecord(unit, "(A60)", {"Hull sections created with Morvenda                        "});
}

}  // namespace morvenda
