#include "output/export_walk.h"
#include "output/writers.h"
#include "text/text_records.h"

namespace morvenda {

namespace {

constexpr RecordLayout kPointLayout{"(SP,E16.10,A1,SP,E16.10,A1,SP,E16.10)"};

void WritePointLine(double x, double halfBreadth, double height) {
  WriteRecord(kRhinoUnit, kPointLayout, {x, ",", halfBreadth, ",", height});
}

// One interpolated curve per visited station, x measured aft from the fpp.
class RhinoCurves : public ExportWalkVisitor {
 public:
  void BeginStation(int) override { WriteRecord(kRhinoUnit, "(A10)", {"_InterpCrv"}); }
  void Point(double x, double halfBreadth, double height) override {
    WritePointLine(x, halfBreadth, height);
  }
  void EndStation(int) override { WriteRecord(kRhinoUnit, "(A6)", {"_Enter"}); }
};

}  // namespace

void WriteRhinoScript(const HullLines& lines) {
  WriteRecord(kRhinoUnit, "(A2)", {"! "});
  WriteRecord(kRhinoUnit, "(A60)",
              {";Hull sections created with Morvenda                        "});
  WriteRecord(kRhinoUnit, "(A2)", {"; "});

  // The stem above the bow overhang: station 42's deck edge first.
  const double x0 = lines.areaCurve.X0;
  const StationTableRecord& stations = lines.stations;
  WriteRecord(kRhinoUnit, "(A10)", {"_InterpCrv"});
  WritePointLine(x0 - stations.StemX(2), 0.0, ExportHeight(lines, stations.StemZ(2)));
  WritePointLine(x0 - stations.StemX(1), 0.0, ExportHeight(lines, stations.StemZ(1)));
  WriteRecord(kRhinoUnit, "(A6)", {"_Enter"});

  RhinoCurves curves;
  WalkExportPoints(lines, ExportOrigin::kForwardEnd, curves);

  WriteRecord(kRhinoUnit, "(A6)", {"_Zoom"});
  WriteRecord(kRhinoUnit, "(A10)", {"_Extents"});
  WriteRecord(kRhinoUnit, "(A6)", {"_Loft"});
  WriteRecord(kRhinoUnit, "(A10)", {"_SelAll"});
  WriteRecord(kRhinoUnit, "(A6)", {"_Enter"});
}

}  // namespace morvenda
