#include "hullform/fore_stations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "hullform/stations_and_stern.h"
#include "hullform/test_hooks.h"
#include "model/records.h"
#include "tests/support/case_hull.h"

namespace morvenda {
namespace {

constexpr double kB = 1.0;    // half beam
constexpr double kT = 0.4;    // draft
constexpr double kDD = -0.6;  // deck depth
constexpr double kE = 0.3;    // bow deck edge outboard of the DWL point
constexpr double kGarbage = 7.0;

double Scale(int s) { return 1.0 - 0.03 * (s - 20); }
double X(int s) { return 0.25 * (s - 20); }
double MainY(int i) { return kB * i / 100.0; }
double MainZ(int i) { return kT * (1.0 - i / 100.0); }

// A family of straight V sections: station 20 runs straight from the keel
// (0, T) to the DWL point (b, 0); fore station s is that line cut at its point
// 5(s-20), shifted onto the centre plane and scaled by Scale(s). The topsides
// curves are straight too: the main one a vertical side at half-breadth b up
// to the deck, the bow one flaring out by kE at the deck. Every segment is a
// straight line, so the integrals have closed forms.
RunRecordsPointer StraightFamily() {
  RunRecordsPointer r = MakeRunRecords();
  r->MainSection.HalfBwl = kB;
  r->MainSection.SectionTcb = kT;
  r->MainSection.HalfBdeck = kB;
  r->MainSection.DeckDepth = kDD;
  const double n = kB * kB + kT * kT;
  auto& coef = r->MainSection.SectionCoef;
  r->MainSection.MainTopsideFrame = kDD * kT / n;
  coef(2, 1) = kB * r->MainSection.MainTopsideFrame / kT;
  r->MainSection.BowTopsideFrame = (kDD * kT - kE * kB) / n;
  coef(3, 1) = (kE * kT + kDD * kB) / n;

  for (int s = 20; s <= 40; ++s) {
    const int j0 = 5 * (s - 20);
    r->StationTable.StationX(s) = X(s);
    r->StationTable.SectionScale(s) = Scale(s);
    for (int i = 0; i <= 100; ++i) {
      r->FineSections.FineZ(i, s) = MainZ(i);
      r->FineSections.FineY(i, s) = i < j0 || s == 40 ? 0.0 : (MainY(i) - MainY(j0)) * Scale(s);
    }
    r->SectionIntegrals.FineArea(100, s) = 0.1 * (40 - s);
    for (int i = 0; i <= 150; ++i) {
      r->SectionIntegrals.FineGirth(i, s) = kGarbage;
      r->SectionIntegrals.FineMomentZ(i, s) = kGarbage;
    }
    for (int k = 0; k <= 30; ++k) {
      r->SectionOffsets.SectionY(k, s) = kGarbage;
      r->SectionOffsets.SectionZ(k, s) = kGarbage;
    }
  }
  return r;
}

void BuildTopsides(RunRecords& r) { BuildEndStationTopsides(r.MainSection, r.FineSections); }
void BuildSections(RunRecords& r) {
  BuildForeStationSections(r.MainSection, r.StationTable, r.FineSections, r.SectionIntegrals,
                           r.SectionOffsets);
}

TEST(ForeStations, EndStationTopsidesFollowTheirCurves) {
  const auto r = StraightFamily();
  BuildTopsides(*r);
  for (int i = 101; i <= 150; ++i) {
    const double h = (i - 100) / 50.0;
    EXPECT_NEAR(r->FineSections.FineY(i, 20), kB, 1e-14) << i;
    EXPECT_NEAR(r->FineSections.FineZ(i, 20), kDD * h, 1e-14) << i;
    EXPECT_NEAR(r->FineSections.FineY(i, 40), kB + kE * h, 1e-14) << i;
    EXPECT_NEAR(r->FineSections.FineZ(i, 40), kDD * h, 1e-14) << i;
  }
}

TEST(ForeStations, IntegralsOfStraightSectionsHaveTheirClosedForms) {
  const auto r = StraightFamily();
  r->FineSections.FineY(50, 30) = 0.3;  // the girth still starts on the centre plane
  BuildTopsides(*r);
  BuildSections(*r);

  for (int s = 20; s <= 40; ++s) {
    SCOPED_TRACE(s);
    const int j0 = 5 * (s - 20);
    const double S = Scale(s);
    const double W = (X(s) / X(40)) * (X(s) / X(40));
    // Underwater: one straight line from (0, zj0) to (Y, 0).
    const double zj0 = MainZ(j0);
    const double Y = s == 40 ? 0.0 : S * (kB - MainY(j0));
    const double& girth100 = r->SectionIntegrals.FineGirth(100, s);
    const double& moment100 = r->SectionIntegrals.FineMomentZ(100, s);
    EXPECT_NEAR(girth100, std::sqrt(zj0 * zj0 + Y * Y), 1e-13);
    EXPECT_NEAR(moment100, Y * zj0 * zj0 / 6.0, 1e-14);
    EXPECT_EQ(r->SectionIntegrals.FineArea(100, s), 0.1 * (40 - s));

    // Topsides: y = S (b - yj0 + kE W h), z = DD h, h from 0 to 1.
    const double c0 = s == 40 ? 0.0 : kB - MainY(j0);
    for (int i = 101; i <= 150; ++i) {
      const double h = (i - 100) / 50.0;
      EXPECT_NEAR(r->FineSections.FineY(i, s), S * (c0 + kE * W * h), 1e-14) << i;
      EXPECT_NEAR(r->FineSections.FineZ(i, s), kDD * h, 1e-14) << i;
    }
    const double area = -kDD * S * (c0 + kE * W / 2.0);
    const double moment = -kDD * kDD * S * (c0 / 2.0 + kE * W / 3.0);
    const double side = std::sqrt(kDD * kDD + (S * kE * W) * (S * kE * W));
    EXPECT_NEAR(r->SectionIntegrals.FineArea(150, s), 0.1 * (40 - s) + area, 1e-13);
    EXPECT_NEAR(r->SectionIntegrals.FineMomentZ(150, s), moment100 + moment, 1e-13);
    EXPECT_NEAR(r->SectionIntegrals.FineGirth(150, s), girth100 + side, 1e-13);

    // Nothing below the station's first point.
    for (int i = 0; i <= j0; ++i) {
      EXPECT_EQ(r->SectionIntegrals.FineGirth(i, s), 0.0) << i;
      EXPECT_EQ(r->SectionIntegrals.FineMomentZ(i, s), 0.0) << i;
    }
  }
}

TEST(ForeStations, SegmentsOnTheCentrePlaneAddOnlyGirth) {
  // Without the deck flare station 40's topsides lie on the centre plane.
  const auto r = StraightFamily();
  r->MainSection.BowTopsideFrame = r->MainSection.MainTopsideFrame;
  r->MainSection.SectionCoef(3, 1) = r->MainSection.SectionCoef(2, 1);
  BuildTopsides(*r);
  BuildSections(*r);
  EXPECT_NEAR(r->SectionIntegrals.FineArea(150, 40), 0.0, 1e-15);
  EXPECT_NEAR(r->SectionIntegrals.FineMomentZ(150, 40), 0.0, 1e-15);
  EXPECT_NEAR(r->SectionIntegrals.FineGirth(150, 40), -kDD, 1e-14);
}

class GeneratedForeStations : public ::testing::TestWithParam<const char*> {};

TEST_P(GeneratedForeStations, KeepTheirTopsidesAndSections) {
  testing::CaseHull hull(GetParam());
  RunRecords& r = hull.records();
  ASSERT_EQ(hull.RunThrough(HullFormStep::kTopsides), HullStatus::kSuccess);
  const auto& fineY = r.FineSections.FineY;
  const auto& fineZ = r.FineSections.FineZ;

  BuildTopsides(r);
  double y20[151];
  double z20[151];
  for (int i = 101; i <= 150; ++i) {
    y20[i] = fineY(i, 20);
    z20[i] = fineZ(i, 20);
  }
  HullStatus status = HullStatus::kNoBracket;
  hull.Run([&] { status = BuildStationsAndStern(r, hull.AutoTransom()); });
  EXPECT_EQ(status, HullStatus::kSuccess);

  // Station 20 leaves the blend exactly as curve 2 made it, up to the deck edge.
  for (int i = 101; i <= 150; ++i) {
    EXPECT_EQ(fineY(i, 20), y20[i]) << i;
    EXPECT_EQ(fineZ(i, 20), z20[i]) << i;
  }
  EXPECT_NEAR(fineY(150, 20), r.MainSection.HalfBdeck, 1e-12);
  EXPECT_NEAR(fineZ(150, 20), r.MainSection.DeckDepth, 1e-12);

  for (int s = 20; s <= 40; ++s) {
    EXPECT_EQ(r.SectionOffsets.SectionY(0, s), 0.0);
    EXPECT_EQ(r.SectionOffsets.SectionZ(0, s), r.MainSection.SectionTcb);
    for (int k = 1; k <= 30; ++k) {
      EXPECT_EQ(r.SectionOffsets.SectionY(k, s), fineY(5 * k, s)) << k << ", " << s;
      EXPECT_EQ(r.SectionOffsets.SectionZ(k, s), fineZ(5 * k, s)) << k << ", " << s;
    }
    // The girth grows from the station's first point up to the deck.
    for (int i = 5 * (s - 20) + 1; i <= 150; ++i) {
      EXPECT_GT(r.SectionIntegrals.FineGirth(i, s), r.SectionIntegrals.FineGirth(i - 1, s));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ReferenceCases, GeneratedForeStations,
                         ::testing::Values("case01", "case02", "case03", "case04", "case05",
                                           "case11"));

}  // namespace
}  // namespace morvenda
