#include <cmath>
#include <string>

#include "numerics/checked_maths.h"
#include "output/fixed_width_title.h"
#include "output/writers.h"
#include "text/text_records.h"

namespace morvenda {

void WriteMainReport(const HullParametersRecord& hull, const SectionalAreaCurveRecord& areaCurve,
                     const StationTableRecord& stations, const SectionOffsetsRecord& offsets,
                     const HydrostaticResultsRecord& results, std::string_view runTitle,
                     int titleLength) {
  const double lwlFaired = stations.StationX(40) - stations.StationX(4);
  const double lcbFromFpp = 0.5 * hull.Lwl - hull.LCB;
  const double lcfFromFpp = 0.5 * hull.Lwl - hull.LCF;
  const double transomOverhang = stations.StationX(4) - stations.StationX(0);
  const double transomClearance = -offsets.SectionZ(0, 0);
  const double km = results.BM - results.VCB + hull.Tcb;
  const double volume = 2.0 * areaCurve.HalfVolume;

  WriteFreeForm(kReportUnit, {});
  const std::string title = FixedWidthTitle(runTitle, static_cast<std::size_t>(titleLength));
  WriteFreeForm(kReportUnit, {title});
  WriteFreeForm(kReportUnit, {});
  WriteFreeForm(kReportUnit, {"Dimensions after fairing (units as Lwl on input):"});
  WriteRecord(kReportUnit, "(A7,F8.3,A22)", {"Lwl =", lwlFaired, " length of water line"});
  WriteRecord(kReportUnit, "(A7,F8.3,A22)", {"Bwl =", hull.Bwl, " beam of water line  "});
  WriteRecord(kReportUnit, "(A7,F8.3,A22)", {"Tcb =", hull.Tcb, " draft of canoe body "});
  WriteRecord(kReportUnit, "(A7,F8.3,A44)",
              {"X0  =", areaCurve.X0, "distance of max. area section from fpp    "});
  WriteRecord(kReportUnit, "(A7,F8.3,A44)",
              {"LCB =", lcbFromFpp, "dist. longitd. center of buoyancy from fpp"});
  WriteRecord(kReportUnit, "(A7,F8.3,A44)",
              {"LCF =", lcfFromFpp, "dist. longit. center of flotation from fpp"});
  WriteRecord(kReportUnit, "(A7,F8.3,A22)", {"TOH =", transomOverhang, " transom overhang    "});
  WriteRecord(kReportUnit, "(A7,F8.3,A22)", {"TCL =", transomClearance, " transom clearance   "});
  WriteRecord(kReportUnit, "(A7,F8.3,A44)",
              {"KM  =", km, "Metacentric height above keel-point       "});
  WriteFreeForm(kReportUnit, {});
  WriteFreeForm(kReportUnit, {" fpp = forward end of design waterline"});
  WriteFreeForm(kReportUnit, {});
  WriteRecord(kReportUnit, "(A23,F11.5,A10)", {"Volume of displacement", volume, "(unit^3)"});
  WriteFreeForm(kReportUnit, {});
  WriteFreeForm(kReportUnit, {"Wetted surface in (unit^2):"});
  WriteRecord(kReportUnit, "(A32,F10.4,A29)",
              {"integration of surface panels =", results.WettedSurface});
  WriteRecord(
      kReportUnit, "(A32,F10.4,A29)",
      {"friction surface              =", results.FrictionSurface, "component parallel to X-axis"});
  if (hull.Lwl / hull.Bwl < 5.5) {
    // Wetted surface of the Delft series, from the input length.
    const double delft = (1.97 + 0.171 * hull.Bwl / hull.Tcb) * std::cbrt(0.65 / hull.CM) *
                         maths::Sqrt(volume * hull.Lwl);
    WriteRecord(kReportUnit, "(A32,F10.4,A29)", {"estimated with Delft-equation =", delft});
  }
  WriteFreeForm(kReportUnit, {});
  // The exponent is the double nearest to 2/3.
  const double waterplaneArea = hull.AwlCoef * maths::Pow(volume, 2.0 / 3.0);
  WriteRecord(kReportUnit, "(A32,F10.4,A29)", {"Waterplane area      (unit^2) =", waterplaneArea});
  WriteFreeForm(kReportUnit, {});
  WriteRecord(kReportUnit, "(A32,F10.4,A29)",
              {"Maximum section area (unit^2) =", 2.0 * areaCurve.HalfMaxArea});
  WriteFreeForm(kReportUnit, {});
  WriteFreeForm(kReportUnit, {"* Hull sections created with Morvenda *"});
}

}  // namespace morvenda
