#include <string>

#include "output/writers.h"
#include "run/records.h"
#include "run/text_records.h"

namespace morvenda {

void WriteSectionalAreaCurve(std::string_view runTitle) {
  std::string title(runTitle.substr(0, 70));
  title.resize(70, ' ');
  WriteFreeForm(kAsecUnit, {title, ","});
  WriteFreeForm(kAsecUnit, {"Curve of sectional areas created with Morvenda", " - bow at X=0,"});
  WriteFreeForm(kAsecUnit, {"  X  ,  AREA  ,"});
  // Distance aft of the fpp and the full area of both sides, bow first.
  for (int n = 40; n >= 4; --n) {
    const double x = StationTable.StationX(40) - StationTable.StationX(n);
    const double area = 2.0 * StationTable.SectionArea(n);
    WriteRecord(kAsecUnit, "(F8.4,A1,F10.6,A1)", {x, ",", area, ","});
  }
}

}  // namespace morvenda
