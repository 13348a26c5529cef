// Hydrostatic sums and aft stations on a hand-built hull: a main section with
// a shallow vee bottom and straight sides, fore stations that carry its
// integrals, and aft stations that are one uniform image of it. Every value
// the steps should produce follows from the polygon in closed form.

#include "hullform/aft_stations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "hullform/station_breadths.h"
#include "model/records.h"
#include "tests/support/case_hull.h"

namespace morvenda {
namespace {

constexpr double kT = 1.0;        // draft of the main section
constexpr double kB = 2.0;        // its half-breadth at the DWL
constexpr double kDeck = -1.0;    // deck edge depth of the main section
constexpr double kChine = 0.99;   // depth of the chine, fine point 1
constexpr double kSpacing = 0.5;  // station spacing

struct AftImage {
  const char* name;
  double H;           // TransomHeight
  double S;           // SectionScale of stations 5..19
  double B;           // BreadthFactor of stations 5..19
  double sternInput;  // SternInput
  double flare;       // rise of the half-breadth from the DWL to the deck
};

// Exact integrals of the main-section polygon from the keel up to depth z (at
// or above the chine); the girth with the half-breadths stretched by factor f.
double AreaTo(double z) { return (kT - kChine) * kB / 2 + kB * (kChine - z); }
double MomentTo(double z) {
  return (kT - kChine) * ((kB * (kT + kChine)) + kB * kChine) / 6 +
         kB * (kChine * kChine - z * z) / 2;
}
double GirthTo(double z, double f) {
  return std::sqrt((kT - kChine) * (kT - kChine) + (f * kB) * (f * kB)) + (kChine - z);
}

double MainSectionDepth(int i) {
  if (i == 0) return kT;
  if (i <= 100) return kChine * (100 - i) / 99.0;
  return kDeck * (i - 100) / 50.0;
}

StationBreadths BuildHull(RunRecords& r, const AftImage& aft) {
  r.MainSection.SectionTcb = kT;
  r.MainSection.HalfBwl = kB;
  r.MainSection.DeckDepth = kDeck;
  r.HullParameters.SternInput = aft.sternInput;
  r.StationTable.TransomHeight = aft.H;
  r.WaterplaneFit.WaterplaneParam2 = 0.3;

  // Main section: keel, chine, straight side up to the deck (flared above the
  // DWL when asked).
  for (int i = 0; i <= 150; ++i) {
    const double z = MainSectionDepth(i);
    double y = kB;
    if (i == 0) y = 0.0;
    if (i > 100) y = kB + aft.flare * (i - 100) / 50.0;
    r.FineSections.FineZ(i, 20) = z;
    r.FineSections.FineY(i, 20) = y;
    if (i > 0) {
      r.SectionIntegrals.FineArea(i, 20) = AreaTo(z);
      r.SectionIntegrals.FineMomentZ(i, 20) = MomentTo(z);
      r.SectionIntegrals.FineGirth(i, 20) = GirthTo(z, 1.0);
    }
  }
  for (int k = 0; k <= 30; ++k) {
    r.SectionOffsets.SectionY(k, 20) = r.FineSections.FineY(5 * k, 20);
    r.SectionOffsets.SectionZ(k, 20) = r.FineSections.FineZ(5 * k, 20);
  }

  // Fore stations carry the main section's integrals on a keel that rises
  // to the DWL at station 40, which has none.
  StationBreadths breadth;
  for (int s = 20; s <= 40; ++s) {
    r.StationTable.StationX(s) = (s - 20) * kSpacing;
    r.SectionOffsets.SectionZ(0, s) = kT;
    if (s == 20 || s == 40) continue;
    r.SectionOffsets.SectionZ(s - 20, s) = kT * (1.0 - (s - 20) / 20.0);
    r.SectionIntegrals.FineGirth(100, s) = GirthTo(0.0, 1.0);
    r.SectionIntegrals.FineArea(100, s) = AreaTo(0.0);
    r.SectionIntegrals.FineMomentZ(100, s) = MomentTo(0.0);
    breadth(s) = 2 * kB;
  }
  breadth(20) = 2 * kB;

  // Aft stations 5..19: one image of the main section.
  const double keel = (kT + aft.H) * aft.S - aft.H;
  for (int s = 4; s <= 19; ++s) {
    r.StationTable.StationX(s) = (s - 20) * kSpacing;
    r.SpacingTables.KeelDepth(s) = s == 4 ? 0.0 : keel;
    if (s == 4) continue;
    r.StationTable.SectionScale(s) = aft.S;
    r.StationTable.SectionScaleSq(s) = aft.S * aft.S;
    r.StationTable.BreadthFactor(s) = aft.B;
    breadth(s) = 2 * aft.S * aft.B * kB;
  }
  r.SpacingTables.KeelDepth(20) = kT;
  return breadth;
}

double Interval(double dx, double c) { return std::sqrt(dx * dx + c * c); }

void ExpectRelative(double expected, double actual, const char* what) {
  EXPECT_NEAR(expected, actual, 1e-12 * std::fabs(expected)) << what;
}

// Two images: the DWL image at fine point 75 of the side, and (H < 0) at
// fine point 105, in the topsides.
void PrintTo(const AftImage& aft, std::ostream* os) { *os << aft.name; }

class HydrostaticSums : public ::testing::TestWithParam<AftImage> {};

TEST_P(HydrostaticSums, MatchTheClosedFormsOfTheBuiltHull) {
  const AftImage aft = GetParam();
  const auto records = MakeRunRecords();
  RunRecords& r = *records;
  const StationBreadths breadth = BuildHull(r, aft);
  BuildAftStationsAndHydrostatics(r, breadth);

  const double d = kSpacing;
  const double G = GirthTo(0.0, 1.0);
  const double A = AreaTo(0.0);
  const double Mm = MomentTo(0.0);
  const double L = aft.H / aft.S - aft.H;  // DWL image in the main section
  const double ga = aft.S * GirthTo(L, aft.B);
  const double aa = aft.S * aft.S * aft.B * AreaTo(L);
  const double ma = aft.S * aft.S * aft.S * aft.B * MomentTo(L);
  const double keel = (kT + aft.H) * aft.S - aft.H;
  const double ya = aft.S * aft.B * kB;
  const double b3 = kB * kB * kB;
  const double ya3 = ya * ya * ya;

  // Intervals: 19 full fore ones on a keel rising T/20 a station, 39/40 to
  // the bare stem, 19/20 from the image to the main section, 14 between
  // images, 4/5 to the dry station 4.
  const double fore = Interval(d, kT / 20 / 3);
  const double bow = Interval(d, (kT / 20 + 2 * kB) / 3);
  const double join = Interval(d, ((keel - kT) + (2 * ya - 2 * kB)) / 3);
  const double aftEnd = Interval(d, ((0.0 - keel) + (0.0 - 2 * ya)) / 3);
  const double W = 19 * 2 * G * fore + G * bow + (G + ga) * join + 14 * 2 * ga * d + ga * aftEnd;
  const double F = 19 * 2 * G * d + G * d + (G + ga) * d + 14 * 2 * ga * d + ga * d;
  const double V = 19 * 2 * A * d + A * d + (A + aa) * d + 14 * 2 * aa * d + aa * d;
  const double M = 19 * 2 * Mm * d + Mm * d + (Mm + ma) * d + 14 * 2 * ma * d + ma * d;
  const double I = 19 * b3 * d + b3 / 2 * d + (b3 + ya3) / 2 * d + 14 * ya3 * d + ya3 / 2 * d;

  ExpectRelative(W, r.HydrostaticResults.WettedSurface, "wetted surface");
  ExpectRelative(F, r.HydrostaticResults.FrictionSurface, "friction surface");
  ExpectRelative(M / V, r.HydrostaticResults.VCB, "VCB");
  ExpectRelative((2 * I / 3) / V, r.HydrostaticResults.BM, "BM");
  for (int s = 5; s <= 19; ++s) ExpectRelative(aa, r.StationTable.SectionArea(s), "aft area");
  EXPECT_EQ(r.StationTable.SectionArea(20), A);
  // Station 4 is dry: no area, and its keel lies on the DWL.
  EXPECT_NEAR(r.StationTable.SectionArea(4), 0.0, 1e-12);
  EXPECT_NEAR(r.SectionOffsets.SectionZ(0, 4), 0.0, 1e-12);
  EXPECT_EQ(r.StationTable.BreadthFactor(4), 1.3);
}

INSTANTIATE_TEST_SUITE_P(AftImages, HydrostaticSums,
                         ::testing::Values(AftImage{"DwlImageOnTheSide", 1.0, 0.8, 1.5, 1.0, 0.0},
                                           AftImage{"DwlImageInTheTopsides", -0.4, 0.8, 1.5, 1.0,
                                                    0.0}),
                         testing::RowName());

// The deck cut of the aft sections. The main section's topsides flare
// linearly, so the cut half-breadth is exact also when extrapolated.
struct DeckCut {
  const char* name;
  AftImage aft;
  std::int32_t lastPoint;
  double cutDepth;   // depth in the main section of the last point
  double lastDepth;  // depth of the last point: the deck when cut
};

void PrintTo(const DeckCut& row, std::ostream* os) { *os << row.name; }

class AftDeckCut : public ::testing::TestWithParam<DeckCut> {};

TEST_P(AftDeckCut, EndsTheSectionAtTheDeck) {
  const DeckCut& row = GetParam();
  const AftImage& aft = row.aft;
  const auto records = MakeRunRecords();
  RunRecords& r = *records;
  const StationBreadths breadth = BuildHull(r, aft);
  BuildAftStationsAndHydrostatics(r, breadth);

  const auto& Y = r.SectionOffsets.SectionY;
  const auto& Z = r.SectionOffsets.SectionZ;
  for (int s = 5; s <= 19; ++s) {
    const std::int32_t last = r.StationTable.LastPoint(s);
    ASSERT_EQ(last, row.lastPoint) << "station " << s;
    EXPECT_NEAR(Z(0, s), r.SpacingTables.KeelDepth(s), 1e-12);
    for (int k = 0; k < last; ++k) {
      EXPECT_EQ(Y(k, s), aft.S * aft.B * Y(k, 20)) << k;
      EXPECT_GE(Z(k, s), kDeck) << "point " << k << " above the deck";
    }
    EXPECT_NEAR(Z(last, s), row.lastDepth, 1e-12);
    const double yCut = kB + aft.flare * (row.cutDepth / kDeck);
    EXPECT_NEAR(Y(last, s), aft.S * aft.B * yCut, 1e-12);
    for (int k = last + 1; k <= 30; ++k) {
      EXPECT_EQ(Y(k, s), Y(last, s));
      EXPECT_EQ(Z(k, s), Z(last, s));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, AftDeckCut,
    ::testing::Values(
        // Stern control 1 exactly: no cut; point 30 is the image of the deck
        // edge, below the deck.
        DeckCut{"NoCutAtSternOne", {"", 0.5, 0.8, 1.5, 1.0, 0.5}, 30, kDeck, -0.9},
        // Cut in fine segment 144/145: coarse point 29 is the deck point.
        DeckCut{"CutInsideTopsides", {"", 1.5, 0.82, 1.5, 1.5, 0.5}, 29, 0.5 / 0.82 - 1.5, kDeck},
        // Cut in segment 147/148: point 30 itself is the deck point.
        DeckCut{"CutInLastCoarseStep", {"", 1.5, 0.9, 1.5, 1.5, 0.5}, 30, 0.5 / 0.9 - 1.5, kDeck},
        // Deck image above the main section's deck edge: the last segment
        // extrapolates.
        DeckCut{"CutAboveDeckEdge", {"", 0.5, 0.8, 1.5, 1.5, 0.5}, 30, -0.5 / 0.8 - 0.5, kDeck}),
    testing::RowName());

// Generated hulls: the stations the sums run over hold the target volume,
// and the results come from that same volume.
class GeneratedHydrostatics : public ::testing::TestWithParam<const char*> {};

TEST_P(GeneratedHydrostatics, StationsHoldTheTargetVolume) {
  ASSERT_FALSE(testing::CaseInputFile(GetParam()).empty());
  testing::CaseHull hull(GetParam());
  const RunRecords& r = hull.records();
  ASSERT_EQ(hull.Generate(), HullStatus::kSuccess);

  // Volume and cubed half-breadths of the stations, with station 4 where the
  // sums found it, at the aft end of the area curve.
  const auto x = [&r](int s) {
    return s == 4 ? r.SectionalAreaCurve.XAft : r.StationTable.StationX(s);
  };
  double volume = 0.0;
  double cubes = 0.0;
  for (int s = 4; s < 40; ++s) {
    const double dx = x(s + 1) - x(s);
    volume += (r.StationTable.SectionArea(s) + r.StationTable.SectionArea(s + 1)) * dx;
    const double y0 = r.WaterplaneFit.WaterlineBreadth(s) / 2;
    const double y1 = r.WaterplaneFit.WaterlineBreadth(s + 1) / 2;
    cubes += (y0 * y0 * y0 + y1 * y1 * y1) / 2 * dx;
  }
  const double target = 2 * r.SectionalAreaCurve.HalfVolume;
  EXPECT_NEAR(volume, target, 0.01 * target);
  ExpectRelative((2 * cubes / 3) / volume, r.HydrostaticResults.BM, "BM over the stations' volume");
  EXPECT_GT(r.HydrostaticResults.VCB, 0.0);
  EXPECT_LT(r.HydrostaticResults.VCB, r.HullParameters.Tcb);
  EXPECT_GT(r.HydrostaticResults.WettedSurface, r.HydrostaticResults.FrictionSurface);
}

INSTANTIATE_TEST_SUITE_P(Cases, GeneratedHydrostatics,
                         ::testing::Values("case01", "case02", "case03", "case04", "case05",
                                           "case11"));

}  // namespace
}  // namespace morvenda
