#include "hullform/bow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

#include "hullform/test_hooks.h"
#include "model/records.h"
#include "tests/support/case_hull.h"
#include "tests/support/test_support.h"

namespace morvenda {
namespace {

constexpr double kX39 = 0.95;
constexpr double kX40 = 1.0;
// The deck edge narrows from 0.3 to 0.2, so it reaches the centre plane at
// x = 1.1 and station 41 stands at 3.1 / 3.
constexpr double kX42 = 1.1;
constexpr double kX41 = (2.0 * kX40 + kX42) / 3.0;

double H(int i) { return (i - 100) / 50.0; }
double Y39(int i) { return 0.1 + 0.2 * H(i); }
double Y40(int i) { return -0.05 + 0.25 * H(i); }
double Z39(int i) { return -0.5 * H(i) - 0.1 * H(i) * H(i); }
double Z40(int i) { return -0.55 * H(i) - 0.1 * H(i) * H(i); }
// Station 41 on the lines through stations 39 and 40, 5/3 of the way from
// 39 to 40: it crosses the centre plane between points 126 and 127.
double Y41(int i) { return -0.15 + (0.85 / 3.0) * H(i); }
double Z41(int i) { return -(0.5 + 0.25 / 3.0) * H(i) - 0.1 * H(i) * H(i); }

// The topsides of stations 39 and 40 as the fore-station sections leave them.
RunRecordsPointer ForeEnd() {
  RunRecordsPointer r = MakeRunRecords();
  r->StationTable.StationX(39) = kX39;
  r->StationTable.StationX(40) = kX40;
  for (int i = 101; i <= 150; ++i) {
    r->FineSections.FineY(i, 39) = Y39(i);
    r->FineSections.FineY(i, 40) = Y40(i);
    r->FineSections.FineZ(i, 39) = Z39(i);
    r->FineSections.FineZ(i, 40) = Z40(i);
  }
  r->SectionOffsets.SectionY(30, 39) = Y39(150);
  r->SectionOffsets.SectionY(30, 40) = Y40(150);
  return r;
}

void BuildBow(RunRecords& r) {
  BuildBowOverhangAndStem(r.SectionOffsets, r.StationTable, r.FineSections);
}

// Depth at which the line through point i of stations 39 and 40 meets the
// centre plane.
double CrossingDepth(int i) {
  const double t = Y39(i) / (Y39(i) - Y40(i));
  return Z39(i) + t * (Z40(i) - Z39(i));
}

TEST(Bow, OverhangStationsFollowStations39And40) {
  const auto r = ForeEnd();
  BuildBow(*r);
  const auto& fineY = r->FineSections.FineY;
  const auto& fineZ = r->FineSections.FineZ;

  EXPECT_NEAR(r->StationTable.StationX(42), kX42, 1e-14);
  EXPECT_NEAR(r->StationTable.StationX(41), kX41, 1e-14);
  EXPECT_NEAR(fineY(150, 41), 2.0 / 3.0 * fineY(150, 40), 1e-14);

  for (int i = 101; i <= 150; ++i) {
    if (i <= 126) {
      EXPECT_EQ(fineY(i, 41), 0.0) << i;
      if (i != 126) {
        EXPECT_NEAR(fineZ(i, 41), CrossingDepth(i), 1e-14) << i;
      }
    } else {
      EXPECT_NEAR(fineY(i, 41), Y41(i), 1e-14) << i;
      EXPECT_NEAR(fineZ(i, 41), Z41(i), 1e-14) << i;
    }
    // Station 42 keeps station 41's depths from before the stem spline.
    const double z41 = i <= 126 ? CrossingDepth(i) : Z41(i);
    EXPECT_NEAR(fineZ(i, 42), z41, 1e-14) << i;
    if (i < 149) {
      EXPECT_EQ(fineY(i, 42), 0.0) << i;
    }
  }
  EXPECT_EQ(fineY(149, 42), 0.1 * fineY(149, 41));
  EXPECT_EQ(fineY(150, 42), 0.1 * fineY(150, 41));

  EXPECT_EQ(r->StationTable.StemX(2), r->StationTable.StationX(42));
  EXPECT_EQ(r->StationTable.StemZ(2), fineZ(150, 42));
  EXPECT_EQ(r->StationTable.StemZ(1), fineZ(149, 42));
  // Point 149 through stations 40 and 41 reaches the centre plane here.
  const double x = kX40 - (kX41 - kX40) * Y40(149) / (Y41(149) - Y40(149));
  EXPECT_NEAR(r->StationTable.StemX(1), x, 1e-13);
  EXPECT_LE(r->StationTable.StemX(1), r->StationTable.StationX(42));
}

TEST(Bow, StemSplineExtrapolatesStation41ToTheCentrePlane) {
  const auto r = ForeEnd();
  BuildBow(*r);
  EXPECT_EQ(r->StationTable.BowFirstPoint, 126);
  // Station 41's own curve meets the centre plane at this depth.
  const double h = 0.15 * 3.0 / 0.85;
  const double stemDepth = -(0.5 + 0.25 / 3.0) * h - 0.1 * h * h;
  EXPECT_NEAR(r->FineSections.FineZ(126, 41), stemDepth, 1e-4);
  EXPECT_NEAR(r->FineSections.FineZ(126, 42), CrossingDepth(126), 1e-14);
}

TEST(Bow, WithoutCrossingTheSplineGivesTheDwlPointItsDepth) {
  const auto r = ForeEnd();
  // Station 40 wider low down: station 41 then keeps off the centre plane,
  // y = 1/60 + 7h/60 at depth -(0.5 + 0.25/3) h - 0.1 h^2.
  for (int i = 101; i <= 150; ++i) r->FineSections.FineY(i, 40) = 0.05 + 0.15 * H(i);
  BuildBow(*r);
  EXPECT_EQ(r->StationTable.BowFirstPoint, 100);
  for (int i = 101; i <= 150; ++i) EXPECT_GT(r->FineSections.FineY(i, 41), 0.0) << i;
  // That curve meets the centre plane at h = -1/7, below the DWL; the
  // spline through the five lowest points, extrapolated two of their spans,
  // comes close to it.
  const double h = -1.0 / 7.0;
  const double stemDepth = -(0.5 + 0.25 / 3.0) * h - 0.1 * h * h;
  EXPECT_NEAR(r->FineSections.FineZ(100, 41), stemDepth, 0.015);
  EXPECT_EQ(r->FineSections.FineY(100, 41), 0.0);
}

// The five stem points of station 41 above its crossing at point 126,
// 127..131, made unfit for the stem spline.
struct StemFitFailure {
  const char* name;
  void (*spoil)(RunRecords& r);
};

void PrintTo(const StemFitFailure& c, std::ostream* os) { *os << c.name; }

// Points 127 and 128 at the same half-breadth.
void SameHalfBreadth(RunRecords& r) {
  r.FineSections.FineY(128, 39) = Y39(127);
  r.FineSections.FineY(128, 40) = Y40(127);
}

// All five on one straight line, stations 39 and 40 alike there and every
// value a binary fraction: the second differences are exactly 0, and the
// fit comes out complete but not good.
void OnAStraightLine(RunRecords& r) {
  for (int j = 1; j <= 5; ++j) {
    for (int s = 39; s <= 40; ++s) {
      r.FineSections.FineY(126 + j, s) = j / 16.0;
      r.FineSections.FineZ(126 + j, s) = -0.25 - j / 8.0;
    }
  }
}

class FailedStemFit : public ::testing::TestWithParam<StemFitFailure> {};

TEST_P(FailedStemFit, StartsStation41AtTheDwlPoint) {
  const auto r = ForeEnd();
  GetParam().spoil(*r);
  BuildBow(*r);
  EXPECT_EQ(r->StationTable.BowFirstPoint, 100);
  EXPECT_EQ(r->FineSections.FineZ(100, 41), 0.0);
  EXPECT_EQ(r->FineSections.FineY(100, 41), 0.0);
  EXPECT_NEAR(r->FineSections.FineZ(126, 41), CrossingDepth(126), 1e-14);
}

INSTANTIATE_TEST_SUITE_P(
    Stems, FailedStemFit,
    ::testing::Values(StemFitFailure{"AbscissaeNotIncreasing", SameHalfBreadth},
                      StemFitFailure{"PointsOnAStraightLine", OnAStraightLine}),
    testing::RowName());

TEST(Bow, CrossingAtPoint146GivesThatPointsOwnDepth) {
  const auto r = ForeEnd();
  // Station 41 on the centre plane up to point 146, off it above.
  for (int i = 101; i <= 146; ++i) {
    r->FineSections.FineY(i, 39) = 0.1;
    r->FineSections.FineY(i, 40) = 0.0;
  }
  BuildBow(*r);
  EXPECT_EQ(r->StationTable.BowFirstPoint, 146);
  const double crossing = r->FineSections.FineZ(146, 42);
  EXPECT_NEAR(r->FineSections.FineZ(146, 41), crossing, 1e-14);
}

TEST(Bow, StemTopPointNeverLiesBeyondStation42) {
  struct Case {
    double y39;  // half-breadths of point 149 at stations 39 and 40
    double y40;
    double stemX1;
  };
  const Case cases[] = {
      {0.2, 0.2, kX42},    // point 149 no narrower at station 41
      {0.05, 0.01, kX41},  // point 149 on the centre plane at station 41
      {0.2, 0.199, kX42},  // narrowing so slowly that it would pass station 42
  };
  for (const Case& c : cases) {
    const auto r = ForeEnd();
    r->FineSections.FineY(149, 39) = c.y39;
    r->FineSections.FineY(149, 40) = c.y40;
    BuildBow(*r);
    EXPECT_NEAR(r->StationTable.StemX(1), c.stemX1, 1e-14) << c.y39 << " " << c.y40;
    EXPECT_LE(r->StationTable.StemX(1), r->StationTable.StationX(42));
  }
}

class GeneratedBow : public ::testing::TestWithParam<const char*> {};

TEST_P(GeneratedBow, OverhangAndStemOfAReferenceHull) {
  testing::CaseHull hull(GetParam());
  const RunRecords& r = hull.records();
  ASSERT_EQ(hull.RunThrough(HullFormStep::kStationsAndStern), HullStatus::kSuccess);
  const auto& x = r.StationTable.StationX;
  const auto& fineY = r.FineSections.FineY;

  // Where the deck edge widens from station 39 to 40 (case11) station 42
  // lies aft of station 40; its deck line reaches the centre plane there all
  // the same.
  EXPECT_NEAR(fineY(150, 41), 2.0 / 3.0 * fineY(150, 40), 1e-12);
  EXPECT_LE(r.StationTable.StemX(1), x(42));
  for (int i = 101; i <= 148; ++i) EXPECT_EQ(fineY(i, 42), 0.0) << i;
  EXPECT_EQ(fineY(149, 42), 0.1 * fineY(149, 41));
  EXPECT_EQ(fineY(150, 42), 0.1 * fineY(150, 41));
  // Station 41 starts at a point on the centre plane, or at the DWL point.
  const int first = r.StationTable.BowFirstPoint;
  ASSERT_GE(first, 100);
  ASSERT_LE(first, 146);
  EXPECT_EQ(fineY(first, 41), 0.0);
  for (int i = first + 1; i <= 150; ++i) EXPECT_GT(fineY(i, 41), 0.0) << i;
}

INSTANTIATE_TEST_SUITE_P(ReferenceCases, GeneratedBow,
                         ::testing::Values("case01", "case02", "case03", "case04", "case05",
                                           "case11"));

}  // namespace
}  // namespace morvenda
