/*
 * Writes a Rhino command script that draws the hull as curves and lofts them. After the comment
 * header it draws the stem as one curve on the centre plane, then one curve per station of the
 * shared export walk, with x measured aft of the fpp. Each curve is an _InterpCrv command, its
 * point lines, and _Enter. Closing commands zoom to the extents and loft the curves.
 */
#include "output/export_walk.h"
#include "output/writers.h"
#include "text/text_records.h"

namespace morvenda {

namespace {

// SP forces a sign on every number; the commas make each line one x,y,z point.
constexpr RecordLayout kPointLayout{"(SP,E16.10,A1,SP,E16.10,A1,SP,E16.10)"};

void WritePointLine(int unit, double x, double halfBreadth, double height) {
  WriteRecord(unit, kPointLayout, {x, ",", halfBreadth, ",", height});
}

// One interpolated curve per visited station, x measured aft from the fpp.
class RhinoCurves : public ExportWalkVisitor {
 public:
  explicit RhinoCurves(int unit) : unit_(unit) {}
  void BeginStation(int) override { WriteRecord(unit_, "(A10)", {"_InterpCrv"}); }
  void Point(double x, double halfBreadth, double height) override {
    WritePointLine(unit_, x, halfBreadth, height);
  }
  void EndStation(int) override { WriteRecord(unit_, "(A6)", {"_Enter"}); }

 private:
  int unit_;
};

}  // namespace

void WriteRhinoScript(int unit, const HullLines& lines) {
  WriteRecord(unit, "(A2)", {"! "});
  WriteRecord(unit, "(A60)", {";Hull sections created with Morvenda                        "});
  WriteRecord(unit, "(A2)", {"; "});

  // The stem above the bow overhang: station 42's deck edge first.
  const double x0 = lines.areaCurve.X0;
  const StationTableRecord& stations = lines.stations;
  WriteRecord(unit, "(A10)", {"_InterpCrv"});
  // Both stem points have half-breadth 0, and stem point 2 comes before point 1.
  WritePointLine(unit, x0 - stations.StemX(2), 0.0, ExportHeight(lines, stations.StemZ(2)));
  WritePointLine(unit, x0 - stations.StemX(1), 0.0, ExportHeight(lines, stations.StemZ(1)));
  WriteRecord(unit, "(A6)", {"_Enter"});

  RhinoCurves curves(unit);
  WalkExportPoints(lines, ExportOrigin::kForwardEnd, curves);

  // The loft runs only after every curve exists; _SelAll gives it all of them and _Enter closes
  // the selection.
  WriteRecord(unit, "(A6)", {"_Zoom"});
  WriteRecord(unit, "(A10)", {"_Extents"});
  WriteRecord(unit, "(A6)", {"_Loft"});
  WriteRecord(unit, "(A10)", {"_SelAll"});
  WriteRecord(unit, "(A6)", {"_Enter"});
}

}  // namespace morvenda
