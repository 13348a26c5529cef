#include <string>

#include "model/point_grid.h"
#include "output/fixed_width_title.h"
#include "output/writers.h"
#include "text/text_records.h"

namespace morvenda {

void WriteSectionalAreaCurve(int unit, const StationTableRecord& stations,
                             std::string_view runTitle) {
  WriteFreeForm(unit, {FixedWidthTitle(runTitle, kRunTitleWidth), ","});
  WriteFreeForm(unit, {"Curve of sectional areas created with Morvenda", " - bow at X=0,"});
  WriteFreeForm(unit, {"  X  ,  AREA  ,"});
  // Distance aft of the fpp and the full area of both sides, bow first.
  for (int n = kBowStation; n >= 4; --n) {
    const double x = stations.StationX(kBowStation) - stations.StationX(n);
    const double area = 2.0 * stations.SectionArea(n);
    WriteRecord(unit, "(F8.4,A1,F10.6,A1)", {x, ",", area, ","});
  }
}

}  // namespace morvenda
