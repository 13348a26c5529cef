// The stern: keel profile, transom and the overhang stations 4..0, on a
// hand-built run of aft stations and on the reference hulls.

#include "hullform/stern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "model/records.h"
#include "tests/support/case_hull.h"
#include "tests/support/test_support.h"

namespace morvenda {
namespace {

constexpr double kT = 1.0;      // draft of the main section
constexpr double kB = 2.0;      // its half-breadth at the DWL
constexpr double kDeck = -1.0;  // deck depth
constexpr double kH = 3.0;      // TransomHeight
constexpr double kXAft = -11.0;

// Main section with a shallow vee bottom, straight sides and flared topsides;
// stations 5..9 one unit apart from x = -10 with keels rising aft, and a
// breadth scale SS*BF that grows forward by about breadthRise per station.
RunRecordsPointer AftRun(double sternInput, double transomInput, double toh,
                         double breadthRise = 0.05) {
  RunRecordsPointer r = MakeRunRecords();
  r->MainSection.SectionTcb = kT;
  r->MainSection.HalfBwl = kB;
  r->MainSection.DeckDepth = kDeck;
  r->HullParameters.SternInput = sternInput;
  r->HullParameters.TransomInput = transomInput;
  r->HullParameters.TOH = toh;
  r->HullParameters.Lwl = 20.0;
  r->StationTable.TransomHeight = kH;
  r->SectionalAreaCurve.XAft = kXAft;
  for (int i = 0; i <= 150; ++i) {
    double z = kT;
    double y = 0.0;
    if (i > 0 && i <= 100) {
      z = 0.99 * (100 - i) / 99.0;
      y = kB;
    } else if (i > 100) {
      z = kDeck * (i - 100) / 50.0;
      y = kB + 0.5 * (i - 100) / 50.0;
    }
    r->FineSections.FineZ(i, 20) = z;
    r->FineSections.FineY(i, 20) = y;
  }
  for (int k = 0; k <= 30; ++k) {
    r->SectionOffsets.SectionY(k, 20) = r->FineSections.FineY(5 * k, 20);
    r->SectionOffsets.SectionZ(k, 20) = r->FineSections.FineZ(5 * k, 20);
  }
  const double keel[] = {0.1, 0.25, 0.45, 0.7, 0.85};
  for (int s = 5; s <= 9; ++s) {
    const double scale = (keel[s - 5] + kH) / (kT + kH);
    const double product = 0.93 + breadthRise * (s - 5) + 0.01 * (s - 5) * (s - 5);
    r->StationTable.StationX(s) = -10.0 + (s - 5);
    r->StationTable.SectionScale(s) = scale;
    r->StationTable.BreadthFactor(s) = product / scale;
    // Coarse point 20 is a DWL point, not cut at the deck.
    r->SectionOffsets.SectionY(20, s) = product * kB;
  }
  return r;
}

HullStatus BuildStern(RunRecords& r, bool autoTransom) {
  return BuildSternAndOverhangStations(r.HullParameters, r.MainSection, r.SectionalAreaCurve,
                                       r.FineSections, r.StationTable, r.SectionOffsets,
                                       autoTransom);
}

double BreadthScale(const RunRecords& r, int s) {
  return r.StationTable.SectionScale(s) * r.StationTable.BreadthFactor(s);
}

struct SternRow {
  const char* name;
  bool autoTransom;
  double sternInput;
  double transomInput;
  std::int32_t keelsAboveDeck;  // overhang stations cut to keel and deck point
};

void PrintTo(const SternRow& row, std::ostream* os) { *os << row.name; }

class OverhangStations : public ::testing::TestWithParam<SternRow> {};

TEST_P(OverhangStations, FollowTheKeelProfileToTheTransom) {
  const SternRow& row = GetParam();
  const auto r = AftRun(row.sternInput, row.transomInput, 0.1);
  ASSERT_EQ(BuildStern(*r, row.autoTransom), HullStatus::kSuccess);

  const auto& X = r->StationTable.StationX;
  const auto& Y = r->SectionOffsets.SectionY;
  const auto& Z = r->SectionOffsets.SectionZ;
  const double Lo = 0.1 * 20.0;
  EXPECT_EQ(r->StationTable.FirstAftStation, 0);
  if (row.autoTransom) {
    EXPECT_NE(X(4), kXAft) << "the second fit moves station 4";
  }
  // Station 4 sits where the keel profile crosses the DWL and is dry.
  EXPECT_NEAR(Z(0, 4), 0.0, 1e-12);
  for (int p = 0; p <= 30; ++p) EXPECT_LE(Z(p, 4), 1e-12) << "point " << p;

  std::int32_t cutToKeel = 0;
  for (int k = 0; k <= 4; ++k) {
    EXPECT_NEAR(X(k), X(4) - (4 - k) * 0.25 * Lo, 1e-12) << k;
    if (k < 4) {
      EXPECT_LT(Z(0, k), Z(0, k + 1)) << "keel rises towards the transom";
    }
    EXPECT_GT(r->StationTable.BreadthFactor(k), 0.0);
    const std::int32_t last = r->StationTable.LastPoint(k);
    if (!(row.sternInput > 1.0)) {
      EXPECT_EQ(last, 30) << k;
      continue;
    }
    if (Z(0, k) <= kDeck) {
      // Keel at or above the deck: the keel point, then the deck point on
      // the centre plane.
      ++cutToKeel;
      EXPECT_EQ(last, 0) << k;
      for (int p = 1; p <= 30; ++p) {
        EXPECT_EQ(Y(p, k), 0.0);
        EXPECT_EQ(Z(p, k), kDeck);
      }
      continue;
    }
    ASSERT_GE(last, 1) << k;
    for (int p = 0; p < last; ++p) EXPECT_GT(Z(p, k), kDeck) << k << " point " << p;
    EXPECT_EQ(Z(last, k), kDeck) << k;
    EXPECT_GT(Y(last, k), 0.0) << k;
    for (int p = last + 1; p <= 30; ++p) {
      EXPECT_EQ(Y(p, k), Y(last, k));
      EXPECT_EQ(Z(p, k), kDeck);
    }
  }
  EXPECT_EQ(cutToKeel, row.keelsAboveDeck);

  // The breadth scale SS*BF runs on linearly from station 5 through the
  // overhang stations, along the tangent of the run of stations 5..9.
  const double slope = (BreadthScale(*r, 4) - BreadthScale(*r, 0)) / (X(4) - X(0));
  for (int k = 0; k <= 3; ++k) {
    EXPECT_NEAR((BreadthScale(*r, k + 1) - BreadthScale(*r, k)) / (X(k + 1) - X(k)), slope, 1e-9)
        << k;
  }
  EXPECT_NEAR(BreadthScale(*r, 4) + (X(5) - X(4)) * slope, BreadthScale(*r, 5), 1e-12);
  const double chord = (BreadthScale(*r, 6) - BreadthScale(*r, 5)) / (X(6) - X(5));
  EXPECT_NEAR(slope, chord, 0.2 * chord);
}

INSTANTIATE_TEST_SUITE_P(
    Transoms, OverhangStations,
    ::testing::Values(SternRow{"GivenTransomKeelAboveDeckAtStation0", false, 1.5, 0.75, 1},
                      SternRow{"GivenHighTransomKeelAboveDeckAtStations0And1", false, 1.5, 1.8, 2},
                      SternRow{"GivenTransomFullSectionsAtSternOne", false, 1.0, 0.75, 0},
                      SternRow{"AutomaticTransomCutAtDeck", true, 1.5, 0.0, 0},
                      SternRow{"AutomaticTransomFullSections", true, 0.8, 0.0, 0}),
    testing::RowName());

// Where the linear run of the breadth scale reaches 0 the station keeps the
// breadth factor of the station before it.
TEST(OverhangStationsSteepBreadth, KeepThePreviousBreadthFactorWhereTheRunEnds) {
  const auto r = AftRun(1.0, 0.75, 0.1, 0.5);
  ASSERT_EQ(BuildStern(*r, false), HullStatus::kSuccess);
  const auto& X = r->StationTable.StationX;
  const double slope = (BreadthScale(*r, 4) - BreadthScale(*r, 3)) / (X(4) - X(3));
  std::int32_t kept = 0;
  for (int k = 2; k >= 0; --k) {
    const double run = BreadthScale(*r, 4) + (X(k) - X(4)) * slope;
    if (run > 0.0) {
      EXPECT_NEAR(BreadthScale(*r, k), run, 1e-12) << k;
    } else {
      ++kept;
      EXPECT_EQ(r->StationTable.BreadthFactor(k), r->StationTable.BreadthFactor(k + 1)) << k;
    }
  }
  EXPECT_EQ(kept, 2);
}

TEST(OverhangFailure, KeelAboveTheScalingCentreStopsWithStatus100AndItsLines) {
  const auto r = AftRun(1.5, 3.0, 0.1);
  HullStatus status = HullStatus::kSuccess;
  const std::string console = testing::CaptureConsole([&] { status = BuildStern(*r, false); });
  EXPECT_EQ(status, HullStatus::kTransomTooSmall);
  EXPECT_EQ(console, "\r\n TRANSOM too small or Transom Overhang too large\r\n");
  // Station 1 fails; station 0 is never built.
  EXPECT_LT(r->StationTable.SectionScale(1), 0.0);
  EXPECT_GT(r->StationTable.SectionScale(2), 0.0);
  EXPECT_EQ(r->StationTable.StationX(0), 0.0);
  EXPECT_EQ(r->SectionOffsets.SectionZ(0, 0), 0.0);
}

TEST(OverhangFailure, NoOverhangStopsSilentlyWithStatus1) {
  const auto r = AftRun(1.5, 0.75, 0.0);
  HullStatus status = HullStatus::kSuccess;
  EXPECT_EQ(testing::CaptureConsole([&] { status = BuildStern(*r, false); }), "");
  EXPECT_EQ(status, HullStatus::kSternSplineNotIncreasing);
  EXPECT_EQ(r->StationTable.StationX(4), kXAft);
  for (int k = 0; k <= 3; ++k) EXPECT_EQ(r->StationTable.StationX(k), 0.0);
}

// The reference hulls, and two with changed stern input.
struct CaseRow {
  const char* name;
  const char* caseName;
  double sternInput;  // 0: as the case file gives it
};

void PrintTo(const CaseRow& row, std::ostream* os) { *os << row.name; }

class GeneratedStern : public ::testing::TestWithParam<CaseRow> {};

TEST_P(GeneratedStern, Station4IsDryAndTheOverhangEndsAtTheTransom) {
  const CaseRow& row = GetParam();
  ASSERT_FALSE(testing::CaseInputFile(row.caseName).empty());
  testing::CaseHull hull(row.caseName);
  RunRecords& r = hull.records();
  if (row.sternInput != 0.0) r.HullParameters.SternInput = row.sternInput;
  ASSERT_EQ(hull.Generate(), HullStatus::kSuccess);

  const auto& X = r.StationTable.StationX;
  const auto& Z = r.SectionOffsets.SectionZ;
  const double T = r.MainSection.SectionTcb;
  EXPECT_NEAR(Z(0, 4), 0.0, 1e-9 * T);
  for (int p = 0; p <= 30; ++p) EXPECT_LE(Z(p, 4), 1e-9 * T) << "point " << p;
  const double Lo = r.HullParameters.TOH * r.HullParameters.Lwl;
  EXPECT_NEAR(X(0), X(4) - Lo, 1e-12 * r.HullParameters.Lwl);
  EXPECT_LT(X(4), X(5));
  EXPECT_EQ(r.StationTable.FirstAftStation, 0);
  for (int k = 0; k <= 3; ++k) EXPECT_LT(Z(0, k), Z(0, k + 1)) << k;
  for (int s = 0; s <= 19; ++s) {
    const std::int32_t last = r.StationTable.LastPoint(s);
    if (r.HullParameters.SternInput > 1.0) {
      EXPECT_EQ(Z(last, s), r.MainSection.DeckDepth) << "station " << s;
    } else {
      EXPECT_EQ(last, 30) << "station " << s;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GeneratedStern,
                         ::testing::Values(CaseRow{"AutomaticTransom", "case01", 0.0},
                                           CaseRow{"AutomaticTransomSternAboveOne", "case01", 1.3},
                                           CaseRow{"GivenTransomSternAboveOne", "case02", 0.0},
                                           CaseRow{"GivenTransomSternBelowOne", "case03", 0.0},
                                           CaseRow{"GivenTransomCutBelowDeckEdge", "case04", 0.0},
                                           CaseRow{"AutomaticTransomSlenderHull", "case11", 0.0}),
                         testing::RowName());

TEST(GeneratedSternFailure, NoTransomOverhangStopsWithStatus1) {
  // case09 has no overhang in its file; case01 is an automatic transom.
  {
    testing::CaseHull hull("case09");
    const RunRecords& r = hull.records();
    EXPECT_EQ(hull.Generate(), HullStatus::kSternSplineNotIncreasing);
    EXPECT_EQ(r.StationTable.StationX(4), r.SectionalAreaCurve.XAft);
  }
  testing::CaseHull hull("case01");
  hull.records().HullParameters.TOH = 0.0;
  EXPECT_EQ(hull.Generate(), HullStatus::kSternSplineNotIncreasing);
}

// The console of a run of the binary that fails at the stern.
struct FailingRun {
  const char* caseName;
  const char* lines;  // what the console holds from the stern's failure on
};

void PrintTo(const FailingRun& row, std::ostream* os) { *os << row.caseName; }

class SternFailureRun : public ::testing::TestWithParam<FailingRun> {};

TEST_P(SternFailureRun, PrintsTheSternLinesBeforeTheAbort) {
  const FailingRun& row = GetParam();
  ASSERT_FALSE(testing::CaseInputFile(row.caseName).empty());
  const testing::RunResult run = testing::CaseRun(row.caseName).result;
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  const std::string tail = std::string(row.lines) + "\r\n Error! execution aborted\r\n";
  EXPECT_NE(run.out.find(tail), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SternFailureRun,
    ::testing::Values(
        // A stern spline fails: only the driver's line.
        FailingRun{"case09", "\r\n\r\n Fairing at stern impossible\r\n"},
        // Negative overhang scale: empty line, the transom line, the driver's line.
        FailingRun{"case10",
                   "keel\r\n\r\n TRANSOM too small or Transom Overhang too large\r\n"
                   " Fairing at stern impossible\r\n"}),
    [](const auto& row) { return std::string(row.param.caseName); });

}  // namespace
}  // namespace morvenda
