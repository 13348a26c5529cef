
/*
 * Tests PlaceStationsAndResiduals. It reads each station's half area from the station table and
 * places the station where the sectional area curve has that area, fixing station 20 at 0, station
 * 40 at X0 and station 4 at XAft. It returns a status with the waterplane area and LCF residuals.
 * AreaCurveRecords gives every station 5..39 the area CurveArea has at WantedX, so correct
 * placement reproduces WantedX; each placement test runs on the polynomial and on the full-form
 * curve.
 */
#include "hullform/station_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "model/records.h"
#include "model/status.h"
#include "tests/support/test_support.h"

namespace morvenda {
namespace {

using testing::Widened;

constexpr double kLwl = 10.0;
constexpr double kX0 = 5.5;
// XAft = 5.5 - 10 = -4.5. WantedX spaces fore stations in 20 equal steps from 0 to X0 and aft
// stations in 16 equal steps from 0 down to XAft, putting station 4 at XAft.
constexpr double kXAft = kX0 - kLwl;
constexpr double kS0 = 1.2;
constexpr double kV = -0.05;
constexpr double kA = 1.2;  // full-form parameter

// Where station k should come out.
double WantedX(int k) { return k >= 20 ? kX0 * (k - 20) / 20.0 : kXAft * (20 - k) / 16.0; }

// Half area of the curve at x, written out independently of the code.
double CurveArea(double x, bool fullForm) {
  if (fullForm) {
    const double u = x / (x >= 0.0 ? kX0 : kXAft);
    // The root is 1 at u = 0 and 0 at u = 1, whatever A is.
    const double y = 1.0 - u * u * u / ((1.0 - u) * kA + 1.0);
    return kS0 * kS0 * y * y;
  }
  const double end = x >= 0.0 ? kX0 : kXAft;
  // c makes y vanish at the end e: S0 + V*e^2 + c*e^3 = 0.
  const double c = -kS0 / (end * end * end) - kV / end;
  const double y = kS0 + kV * x * x + c * x * x * x;
  return y * y;
}

RunRecordsPointer AreaCurveRecords(bool fullForm) {
  RunRecordsPointer r = MakeRunRecords();
  r->HullParameters.Lwl = kLwl;
  r->HullParameters.AwlCoef = 6.0;
  r->HullParameters.LCF = -0.2;
  r->SectionalAreaCurve.X0 = kX0;
  r->SectionalAreaCurve.XAft = kXAft;
  r->SectionalAreaCurve.SacRoot = kS0;
  r->SectionalAreaCurve.HalfMaxArea = kS0 * kS0;
  r->SectionalAreaCurve.HalfVolume = 9.0;
  r->SectionalAreaCurve.SacQuad = kV;
  r->SectionalAreaCurve.SacCubicFwd = -kS0 / (kX0 * kX0 * kX0) - kV / kX0;
  r->SectionalAreaCurve.SacCubicAft = -kS0 / (kXAft * kXAft * kXAft) - kV / kXAft;
  r->SectionalAreaCurve.FullFormInUse = fullForm ? kTrue : kFalse;
  r->SectionalAreaCurve.FullFormA = kA;
  for (int k = 5; k <= 39; ++k) r->StationTable.SectionArea(k) = CurveArea(WantedX(k), fullForm);
  // Station 20 gets exactly the maximum area, the curve's peak at x = 0.
  r->StationTable.SectionArea(20) = kS0 * kS0;
  return r;
}

WaterplaneResiduals Place(RunRecords& r) {
  return PlaceStationsAndResiduals(r.HullParameters, r.SectionalAreaCurve, r.StationTable,
                                   r.WaterplaneFit.WaterlineBreadth);
}

class Placement : public ::testing::TestWithParam<bool> {};

TEST_P(Placement, PutsEachStationWhereTheCurveHasItsArea) {
  const auto r = AreaCurveRecords(GetParam());
  const auto [status, awl, lcf] = Place(*r);
  EXPECT_EQ(status, HullStatus::kSuccess);
  EXPECT_EQ(r->StationTable.StationX(20), 0.0);
  EXPECT_EQ(r->StationTable.StationX(40), kX0);
  EXPECT_EQ(r->StationTable.StationX(4), kXAft);
  for (int k = 5; k <= 39; ++k) {
    if (k == 20) continue;
    EXPECT_NEAR(r->StationTable.StationX(k), WantedX(k), 2e-9 * kLwl) << k;
  }
}

TEST_P(Placement, StationWithTheMaximumAreaLandsOnItsNeighbour) {
  const auto r = AreaCurveRecords(GetParam());
  r->StationTable.SectionArea(21) = kS0 * kS0;
  const auto [status, awl, lcf] = Place(*r);
  EXPECT_EQ(status, HullStatus::kSuccess);
  // The maximum area maps to x = 0 even for a station other than 20.
  EXPECT_EQ(r->StationTable.StationX(21), 0.0);
  EXPECT_NEAR(r->StationTable.StationX(22), WantedX(22), 2e-9 * kLwl);
}

TEST_P(Placement, StationThatCannotBePlacedStopsTheCall) {
  const auto r = AreaCurveRecords(GetParam());
  r->StationTable.SectionArea(25) = 1.1 * kS0 * kS0;  // fuller than the maximum section
  for (int k = 0; k <= 42; ++k) r->StationTable.StationX(k) = -7.0;
  r->WaterplaneFit.WaterlineBreadth(4) = 3.0;
  const auto [status, awl, lcf] = Place(*r);
  EXPECT_EQ(status, HullStatus::kStationPlacementFailed);
  // Station 24 is placed and 25 holds Widened(kX0), while 26, 19 and 4 keep the sentinel -7; the
  // breadth at station 4 is zeroed even so.
  EXPECT_EQ(r->StationTable.StationX(25), Widened(kX0));
  EXPECT_NEAR(r->StationTable.StationX(24), WantedX(24), 2e-9 * kLwl);
  EXPECT_EQ(r->StationTable.StationX(26), -7.0);
  EXPECT_EQ(r->StationTable.StationX(19), -7.0);
  EXPECT_EQ(r->StationTable.StationX(4), -7.0);
  EXPECT_EQ(r->WaterplaneFit.WaterlineBreadth(4), 0.0);
  // No residuals of a half-placed hull.
  EXPECT_EQ(awl, 0.0);
  EXPECT_EQ(lcf, 0.0);
}

INSTANTIATE_TEST_SUITE_P(AreaCurves, Placement, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "FullForm" : "Polynomial"; });

TEST(WaterplaneResiduals, TriangleWaterplaneGivesItsAreaAndCentroid) {
  // Only the maximum section has breadth: the waterplane is the triangle
  // pair between stations 19 and 21, of area x21 - x19 and centroid
  // (x19 + x21) / 2.
  const auto r = AreaCurveRecords(false);
  r->WaterplaneFit.WaterlineBreadth(20) = 2.0;
  const auto [status, awl, lcf] = Place(*r);
  ASSERT_EQ(status, HullStatus::kSuccess);
  const double x19 = r->StationTable.StationX(19);
  const double x21 = r->StationTable.StationX(21);
  const double area = x21 - x19;
  const double volume = 2.0 * 9.0;
  // Area over volume to the power 2/3, with volume 2 * 9 = 18, minus AwlCoef 6.
  EXPECT_NEAR(awl, area / std::cbrt(volume * volume) - 6.0, 1e-13);
  // The middle of the waterline is XAft + Lwl/2 = -4.5 + 5 = 0.5.
  const double centroid = 0.5 * (x19 + x21);
  // Achieved and target centres both forward of the middle of the waterline.
  EXPECT_NEAR(lcf, ((centroid - (kXAft + 0.5 * kLwl)) - -0.2) / kLwl, 1e-14);
}

}  // namespace
}  // namespace morvenda
