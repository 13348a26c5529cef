/*
 * Writes the run's main report: the dimensions after fairing, the volume of displacement, the
 * wetted surface, the waterplane area and the maximum section area, one fixed-layout line each.
 * All derived values are worked out from the records before anything is written, so the writes
 * only format numbers. Areas and volumes come from half-hull records and are doubled.
 */
#include <cmath>
#include <string>

#include "model/point_grid.h"
#include "numerics/checked_maths.h"
#include "output/fixed_width_title.h"
#include "output/writers.h"
#include "text/text_records.h"

namespace morvenda {

void WriteMainReport(int unit, const HullParametersRecord& hull,
                     const SectionalAreaCurveRecord& areaCurve, const StationTableRecord& stations,
                     const SectionOffsetsRecord& offsets, const HydrostaticResultsRecord& results,
                     std::string_view runTitle) {
  // The faired length runs from station 4 to the bow station, so it can differ from the input
  // hull.Lwl.
  const double lwlFaired = stations.StationX(kBowStation) - stations.StationX(4);
  // LCB and LCF are held from the middle of the input Lwl; 0.5 * Lwl minus them gives the distance
  // from the fpp, e.g. Lwl 10 and LCB 0.3 give 4.7.
  const double lcbFromFpp = 0.5 * hull.Lwl - hull.LCB;
  const double lcfFromFpp = 0.5 * hull.Lwl - hull.LCF;
  const double transomOverhang = stations.StationX(4) - stations.StationX(0);
  // Depths are positive downwards, so the negated depth of station 0's point 0 is the transom's
  // height above the DWL.
  const double transomClearance = -offsets.SectionZ(0, 0);
  // KM is BM plus the centre of buoyancy's height above the keel, Tcb - VCB.
  const double km = results.BM - results.VCB + hull.Tcb;
  // The area curve holds one side only, so the displacement doubles HalfVolume; the maximum
  // section area below is doubled the same way.
  const double volume = 2.0 * areaCurve.HalfVolume;

  WriteFreeForm(unit, {});
  WriteFreeForm(unit, {FixedWidthTitle(runTitle, kRunTitleWidth)});
  WriteFreeForm(unit, {});
  WriteFreeForm(unit, {"Dimensions after fairing (units as Lwl on input):"});
  WriteRecord(unit, "(A7,F8.3,A22)", {"Lwl =", lwlFaired, " length of water line"});
  WriteRecord(unit, "(A7,F8.3,A22)", {"Bwl =", hull.Bwl, " beam of water line  "});
  WriteRecord(unit, "(A7,F8.3,A22)", {"Tcb =", hull.Tcb, " draft of canoe body "});
  WriteRecord(unit, "(A7,F8.3,A44)",
              {"X0  =", areaCurve.X0, "distance of max. area section from fpp    "});
  WriteRecord(unit, "(A7,F8.3,A44)",
              {"LCB =", lcbFromFpp, "dist. longitd. center of buoyancy from fpp"});
  WriteRecord(unit, "(A7,F8.3,A44)",
              {"LCF =", lcfFromFpp, "dist. longit. center of flotation from fpp"});
  WriteRecord(unit, "(A7,F8.3,A22)", {"TOH =", transomOverhang, " transom overhang    "});
  WriteRecord(unit, "(A7,F8.3,A22)", {"TCL =", transomClearance, " transom clearance   "});
  WriteRecord(unit, "(A7,F8.3,A44)", {"KM  =", km, "Metacentric height above keel-point       "});
  WriteFreeForm(unit, {});
  WriteFreeForm(unit, {" fpp = forward end of design waterline"});
  WriteFreeForm(unit, {});
  WriteRecord(unit, "(A23,F11.5,A10)", {"Volume of displacement", volume, "(unit^3)"});
  WriteFreeForm(unit, {});
  WriteFreeForm(unit, {"Wetted surface in (unit^2):"});
  WriteRecord(unit, "(A32,F10.4,A29)", {"integration of surface panels =", results.WettedSurface});
  WriteRecord(
      unit, "(A32,F10.4,A29)",
      {"friction surface              =", results.FrictionSurface, "component parallel to X-axis"});
  // The Delft estimate is written only for Lwl/Bwl under 5.5, e.g. Lwl 10 and Bwl 2 give 5 and
  // print it.
  if (hull.Lwl / hull.Bwl < 5.5) {
    // Wetted surface of the Delft series, from the input length.
    const double delft = (1.97 + 0.171 * hull.Bwl / hull.Tcb) * std::cbrt(0.65 / hull.CM) *
                         maths::Sqrt(volume * hull.Lwl);
    WriteRecord(unit, "(A32,F10.4,A29)", {"estimated with Delft-equation =", delft});
  }
  WriteFreeForm(unit, {});
  // The exponent is the double nearest to 2/3.
  const double waterplaneArea = hull.AwlCoef * maths::Pow(volume, 2.0 / 3.0);
  WriteRecord(unit, "(A32,F10.4,A29)", {"Waterplane area      (unit^2) =", waterplaneArea});
  WriteFreeForm(unit, {});
  WriteRecord(unit, "(A32,F10.4,A29)",
              {"Maximum section area (unit^2) =", 2.0 * areaCurve.HalfMaxArea});
  WriteFreeForm(unit, {});
  WriteFreeForm(unit, {"* Hull sections created with Morvenda *"});
}

}  // namespace morvenda
