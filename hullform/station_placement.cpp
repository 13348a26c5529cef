// Placement of the stations along the hull and the two waterplane residuals.
// Each station k = 5..39 goes where the sectional area curve has the half
// area of its section; the waterline breadths at these positions span the
// waterplane whose area coefficient and centre of flotation are checked.

#include "hullform/station_placement.h"

#include <cmath>
#include <cstdint>

#include "hullform/station_breadths.h"
#include "model/point_grid.h"
#include "model/records.h"
#include "model/status.h"
#include "numerics/bracketed_newton.h"
#include "numerics/checked_maths.h"
#include "platform/floating_point_check.h"

namespace morvenda {

namespace {

// Places station k between its neighbour x1 and the end of the waterline x2.
HullStatus PlaceStation(const SectionalAreaCurveRecord& areaCurve, StationTableRecord& stations,
                        std::int32_t k, double x1, double x2, bool fore, double xacc) {
  const double area = stations.SectionArea(k);
  double c3 = 0.0;
  double c2 = 0.0;
  double c1 = 0.0;
  double c0 = 0.0;
  double target = 0.0;
  if ((areaCurve.FullFormInUse & 1) == 0) {
    // Root function of the polynomial curve: its square is the half area.
    c3 = fore ? areaCurve.SacCubicFwd : areaCurve.SacCubicAft;
    c2 = areaCurve.SacQuad;
    c1 = 0.0;
    c0 = areaCurve.SacRoot;
    target = maths::Sqrt(area);
  } else {
    // Full-form curve y(u) = r with u = x/R, multiplied out by R^3.
    const double R = fore ? areaCurve.X0 : areaCurve.XAft;
    const double a = areaCurve.FullFormA;
    const double r = maths::Sqrt(area) / areaCurve.SacRoot;
    c3 = 1.0;
    c2 = 0.0;
    c1 = a * (R * R) * (1.0 - r);
    c0 = -(a + 1.0) * ((R * R) * R) * (1.0 - r);
    target = 0.0;
  }
  // Without a root the station stays at the last far end or iterate.
  const CubicRoot root = SolveCubicInBracket(x1, x2, c3, c2, c1, c0, target, xacc);
  stations.StationX(k) = root.x;
  return root.found ? HullStatus::kSuccess : HullStatus::kStationPlacementFailed;
}

}  // namespace

WaterplaneResiduals PlaceStationsAndResiduals(const HullParametersRecord& hull,
                                              const SectionalAreaCurveRecord& areaCurve,
                                              StationTableRecord& stations,
                                              StationBreadths& waterlineBreadth) {
  // A station is placed to a billionth of the waterline's length.
  const double xacc = 1e-9 * hull.Lwl;
  const double x0 = areaCurve.X0;
  const double xAft = areaCurve.XAft;
  auto& stationX = stations.StationX;

  waterlineBreadth(4) = 0.0;
  stationX(kMainSectionStation) = 0.0;
  stationX(kBowStation) = x0;
  for (std::int32_t k = 21; k <= 39; ++k) {
    const HullStatus status = PlaceStation(areaCurve, stations, k, stationX(k - 1), x0, true, xacc);
    if (status != HullStatus::kSuccess) return {.status = status};
  }
  for (std::int32_t k = 19; k >= 5; --k) {
    const HullStatus status =
        PlaceStation(areaCurve, stations, k, stationX(k + 1), xAft, false, xacc);
    if (status != HullStatus::kSuccess) return {.status = status};
  }

  stationX(4) = xAft;
  double awl = 0.0;
  double moment = 0.0;
  for (std::int32_t k = 4; k <= 39; ++k) {
    const double strip =
        0.5 * (waterlineBreadth(k) + waterlineBreadth(k + 1)) * (stationX(k + 1) - stationX(k));
    awl = awl + strip;
    moment = moment + 0.5 * (stationX(k) + stationX(k + 1)) * strip;
  }
  // Both against the target volume, not the volume of the built stations.
  WaterplaneResiduals residuals;
  residuals.awl = awl / maths::Pow(2.0 * areaCurve.HalfVolume, 2.0 / 3.0) - hull.AwlCoef;
  residuals.lcf = (moment / awl - xAft - 0.5 * hull.Lwl - hull.LCF) / hull.Lwl;
  // The fit decides on the residuals.
  CheckFloatingPoint();
  return residuals;
}

}  // namespace morvenda
