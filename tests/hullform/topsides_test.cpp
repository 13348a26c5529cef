/*
 * Tests the fit of the two topsides curves, row 2 of SectionCoef for the main section and row 3
 * for the bow, above a curve 1 whose coefficients are solved here from chosen end slopes. Helpers
 * re-evaluate the stored offset formula on their own, to check that each curve leaves the DWL
 * point with curve 1's slope and curvature and ends at its deck point. Failing fits are checked
 * for status, exact console line, empty report and an untouched row 3.
 */
#include "hullform/topsides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "model/records.h"
#include "model/status.h"
#include "tests/support/test_support.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

using testing::CaptureConsoleAndReport;
using testing::StepOutput;

struct Geometry {
  double k;          // shape parameter of curve 1
  double keelSlope;  // end slopes of curve 1 against the diagonal
  double dwlSlope;
  double halfBdeck;
  double deckDepth;
  double scale40;  // breadth factor of station 40
  double foreshipFactor;
};

// Main section b = 1, T = 0.4 with curve 1 solved from its two end slopes.
RunRecordsPointer TopsidesRecords(const Geometry& g) {
  RunRecordsPointer r = MakeRunRecords();
  MainSectionRecord& section = r->MainSection;
  section.HalfBwl = 1.0;
  section.SectionTcb = 0.4;
  // Solves c1 + d·c2 = keelSlope and d·c1 + c2 = dwlSlope, the magnitudes of Offset's slope at h =
  // 0 and h = 1. Example: k = 2, slopes 0.2 and 0.3 give d = 4, c1 = 1/15, c2 = 1/30.
  const double d = 2.0 + g.k;
  const double c1 = (g.keelSlope - d * g.dwlSlope) / (1.0 - d * d);
  const double c2 = (g.keelSlope - c1) / d;
  auto& coef = section.SectionCoef;
  coef(1, 1) = c1;
  coef(1, 2) = c2;
  // c3 = −c1 and c4 = −c2 make Offset zero at both h = 0 and h = 1, so curve 1 starts and ends on
  // its chord.
  coef(1, 3) = -c1;
  coef(1, 4) = -c2;
  coef(1, 5) = g.k;
  section.HalfBdeck = g.halfBdeck;
  section.DeckDepth = g.deckDepth;
  r->StationTable.SectionScale(40) = g.scale40;
  r->HullParameters.ForeshipFactor = g.foreshipFactor;
  return r;
}

HullStatus Fit(RunRecords& r) {
  return FitTopsides(r.HullParameters, r.StationTable, r.MainSection, kReportUnit);
}

struct Point {
  double y;
  double z;
};

// Column 5 is the shape parameter p. With p = 0 both fractional terms become plain cubics. The
// difference helpers also evaluate it just below h = 0, where p·h + 1 stays positive for the p
// values used here.
double Offset(const MainSectionRecord& section, int row, double h) {
  const auto& c = section.SectionCoef;
  const double p = c(row, 5);
  return c(row, 1) * h + c(row, 2) * (1.0 - h) + c(row, 3) * h * h * h / (p * (1.0 - h) + 1.0) +
         c(row, 4) * (1.0 - h) * (1.0 - h) * (1.0 - h) / (p * h + 1.0);
}

// The point of parameter h on a topsides curve, back in (y, z).
Point CurvePoint(const MainSectionRecord& section, int row, double m, double h) {
  const double b = section.HalfBwl;
  const double T = section.SectionTcb;
  const double v = Offset(section, row, h);
  // Moves m·h along the chord from the DWL point (b, 0) towards (0, T), then adds v along (T, b),
  // which is perpendicular to that chord.
  return {T * v + b * (1.0 - m * h), b * v + T * m * h};
}

// Slope and second derivative of the offset at the DWL, by differences.
double OffsetSlopeAtDwl(const MainSectionRecord& section, int row) {
  const double h = 1e-5;
  return (Offset(section, row, h) - Offset(section, row, -h)) / (2.0 * h);
}
double OffsetCurvatureAtDwl(const MainSectionRecord& section, int row) {
  // Rounding in the three offsets is divided by h² = 1e-10, hence the looser 1e-5 tolerance than
  // the slope's 1e-8.
  const double h = 1e-5;
  return (Offset(section, row, h) - 2.0 * Offset(section, row, 0.0) + Offset(section, row, -h)) /
         (h * h);
}

// A topsides curve must leave curve 1 at the DWL point with its slope and
// curvature, scaled to the curve's frame value m.
void ExpectJoinsMainSection(const MainSectionRecord& section, int row, double m) {
  const auto& c = section.SectionCoef;
  const double k = c(1, 5);
  // m times curve 1's DWL-end slope d·c1 + c2, which TopsidesRecords made equal to dwlSlope; the
  // curvature is scaled by m² in the same way.
  const double slope = m * ((2.0 + k) * c(1, 1) + c(1, 2));
  const double curvature = 2.0 * m * m * c(1, 3) * ((3.0 + k) * k + 3.0);
  EXPECT_EQ(c(row, 2), -c(row, 4)) << "curve " << row << " must start at the DWL point";
  EXPECT_NEAR(OffsetSlopeAtDwl(section, row), slope, 1e-8) << "curve " << row;
  EXPECT_NEAR(OffsetCurvatureAtDwl(section, row), curvature, 1e-5) << "curve " << row;
  EXPECT_GE(c(row, 5), 0.0);
  // A fitted curve must have no h³ term or p = 0.
  EXPECT_TRUE(c(row, 3) == 0.0 || c(row, 5) == 0.0) << "neither rational nor cubic";
}

struct FitCase {
  const char* what;
  Geometry g;
  double bowHalfBreadth;  // U
  bool mainCubic;
  bool bowCubic;
};

std::ostream& operator<<(std::ostream& out, const FitCase& c) { return out << c.what; }

class TopsidesFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(TopsidesFit, CurvesJoinTheMainSectionAndReachTheirDeckPoints) {
  const FitCase& c = GetParam();
  const auto r = TopsidesRecords(c.g);
  const MainSectionRecord& section = r->MainSection;
  // kNoBracket is not among the statuses expected here, so the assertion fails if Fit never wrote
  // status.
  HullStatus status = HullStatus::kNoBracket;
  CaptureConsoleAndReport([&] { status = Fit(*r); });
  ASSERT_EQ(status, HullStatus::kSuccess);

  const double m2 = section.MainTopsideFrame;
  const double m3 = section.BowTopsideFrame;
  ExpectJoinsMainSection(section, 2, m2);
  ExpectJoinsMainSection(section, 3, m3);
  const auto& coef = section.SectionCoef;
  EXPECT_EQ(coef(2, 5) == 0.0, c.mainCubic);
  EXPECT_EQ(coef(3, 5) == 0.0, c.bowCubic);

  // h = 1 is the deck end of each curve, and 1e-13 demands the deck point to rounding.
  const Point deck = CurvePoint(section, 2, m2, 1.0);
  EXPECT_NEAR(deck.y, c.g.halfBdeck, 1e-13);
  EXPECT_NEAR(deck.z, c.g.deckDepth, 1e-13);
  const Point bowDeck = CurvePoint(section, 3, m3, 1.0);
  EXPECT_NEAR(bowDeck.y, c.bowHalfBreadth, 1e-13);
  EXPECT_NEAR(bowDeck.z, c.g.deckDepth, 1e-13);
}

// Where the deck is wider than the waterline, the expected U matches ForeshipFactor·(1 +
// (halfBdeck − 1)/scale40), e.g. 1.5·(1 + 0.2/0.3) = 2.5.
INSTANTIATE_TEST_SUITE_P(
    Decks, TopsidesFit,
    ::testing::Values(
        FitCase{"wide deck, both cubic", {2.0, 0.2, 0.3, 1.1, -0.5, 0.8, 1.0}, 1.125, true, true},
        FitCase{"wide deck, cubic rejected, rational",
                {2.0, 0.2, 0.3, 1.3, -0.3, 0.8, 1.0},
                1.375,
                false,
                false},
        FitCase{"deck edge inboard of the diagonal",
                {6.0, -0.6, 0.6, 0.4, -0.2, 0.3, 1.0},
                1.0,
                false,
                true},
        FitCase{
            "deck as wide as the waterline", {2.0, 0.2, 0.3, 1.0, -0.5, 0.8, 1.0}, 1.0, true, true},
        FitCase{"bow deck widened", {0.5, 0.4, -0.5, 1.2, -0.5, 0.3, 1.5}, 2.5, true, true}));

TEST(Topsides, InflectionPointStopsWithStatus4AndItsLine) {
  const Geometry cases[] = {
      {2.0, 0.2, 0.3, 0.5, -0.5, 0.8, 1.0},  // narrow deck: only the rational form is tried
      {2.0, 0.2, 0.3, 1.6, -0.2, 0.8, 1.0},  // wide deck, cubic rejected, rational impossible
  };
  for (const Geometry& g : cases) {
    const auto r = TopsidesRecords(g);
    const MainSectionRecord& section = r->MainSection;
    HullStatus status = HullStatus::kNoBracket;
    const StepOutput w = CaptureConsoleAndReport([&] { status = Fit(*r); });
    EXPECT_EQ(status, HullStatus::kTopsidesInflection);
    EXPECT_EQ(w.console, " inflection point in topsides for given max. beam\r\n");
    EXPECT_EQ(w.report, "");
    // Since the records start zeroed, a zero bow frame and row 3 show the fit stopped before curve
    // 3.
    EXPECT_EQ(section.BowTopsideFrame, 0.0);
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(section.SectionCoef(3, j), 0.0);
  }
}

TEST(Topsides, ForeshipWiderThanThreeDeckBeamsStopsWithStatus5) {
  struct Case {
    Geometry g;
    HullStatus status;
  };
  constexpr HullStatus kOk = HullStatus::kSuccess;
  constexpr HullStatus kNarrow = HullStatus::kForeshipTooNarrow;
  // Status 5 exactly when U exceeds 3·halfBdeck: 3 against 3.0 passes; with halfBdeck 1.1, U = 3
  // and 3.5 against 3.3 pass and fail.
  const Case cases[] = {
      {{2.0, 0.2, 0.3, 1.0, -0.5, 0.8, 3.0}, kOk},            // U = 3 HalfBdeck exactly
      {{2.0, 0.2, 0.3, 1.0, -0.5, 0.8, 3.0000001}, kNarrow},  // just above
      {{2.0, 0.2, 0.3, 1.1, -0.5, 0.05, 1.0}, kOk},           // fine bow, U = 3
      {{2.0, 0.2, 0.3, 1.1, -0.5, 0.04, 1.0}, kNarrow},       // finer bow, U = 3.5
  };
  for (const Case& c : cases) {
    const auto r = TopsidesRecords(c.g);
    const MainSectionRecord& section = r->MainSection;
    HullStatus status = HullStatus::kNoBracket;
    const StepOutput w = CaptureConsoleAndReport([&] { status = Fit(*r); });
    EXPECT_EQ(status, c.status) << c.g.foreshipFactor << " " << c.g.scale40;
    if (c.status == HullStatus::kForeshipTooNarrow) {
      EXPECT_EQ(w.console, " Foreship too narrow because of given AWL and LCF\r\n");
      EXPECT_EQ(w.report, "");
      EXPECT_EQ(section.BowTopsideFrame, 0.0);
      for (int j = 1; j <= 5; ++j) EXPECT_EQ(section.SectionCoef(3, j), 0.0);
      // Curve 2 is complete all the same.
      const Point deck = CurvePoint(section, 2, section.MainTopsideFrame, 1.0);
      EXPECT_NEAR(deck.y, c.g.halfBdeck, 1e-13);
    }
  }
}

// Sign changes of the bow curve's offset slope strictly inside (0, 1).
int StationaryOffsetsOfBowCurve(const MainSectionRecord& section) {
  int changes = 0;
  double previous = Offset(section, 3, 0.001) - Offset(section, 3, 0.0);
  for (int i = 1; i < 1000; ++i) {
    const double h = i / 1000.0;
    const double slope = Offset(section, 3, h + 0.001) - Offset(section, 3, h);
    // Forward differences of step 0.001 from h = 0. A zero difference counts as non-positive.
    if ((slope > 0.0) != (previous > 0.0)) ++changes;
    previous = slope;
  }
  return changes;
}

TEST(Topsides, BowCurveThatBendsBackIsWarnedOnTwoLinesOnConsoleAndInReport) {
  const auto r = TopsidesRecords({0.5, 0.6, 0.1, 1.2, -0.2, 0.3, 1.0});
  const MainSectionRecord& section = r->MainSection;
  HullStatus status = HullStatus::kNoBracket;
  const StepOutput w = CaptureConsoleAndReport([&] { status = Fit(*r); });
  EXPECT_EQ(status, HullStatus::kSuccess);
  ASSERT_EQ(section.SectionCoef(3, 5), 0.0);
  EXPECT_EQ(StationaryOffsetsOfBowCurve(section), 1);
  const std::string warning =
      " * Warning! unrealistic curvature in topsides at bow *\r\n"
      " *          for given U_SEC, Bdeck and LCF           *\r\n";
  EXPECT_EQ(w.console, warning);
  EXPECT_EQ(w.report, "\r\n" + warning);
}

TEST(Topsides, CubicBowCurveIsWarnedOnlyForTheRootOnTheDwlSide) {
  // The test looks at one root of the offset's slope, u = 1 - h = sqrt(w) - r;
  // in the second case that root lies beyond the DWL point (u = 1.23) and
  // the other one, u = 0.74, inside the curve goes unwarned.
  struct Case {
    Geometry g;
    int stationary;
  };
  const Case cases[] = {
      {{2.0, 0.2, 0.3, 1.1, -0.5, 0.8, 1.0}, 0},
      {{0.5, -0.6, -0.6, 1.0, -0.5, 0.8, 1.0}, 1},
  };
  for (const Case& c : cases) {
    const auto r = TopsidesRecords(c.g);
    const MainSectionRecord& section = r->MainSection;
    HullStatus status = HullStatus::kNoBracket;
    const StepOutput w = CaptureConsoleAndReport([&] { status = Fit(*r); });
    EXPECT_EQ(status, HullStatus::kSuccess);
    ASSERT_EQ(section.SectionCoef(3, 5), 0.0);
    EXPECT_EQ(StationaryOffsetsOfBowCurve(section), c.stationary);
    EXPECT_EQ(w.console, "");
    EXPECT_EQ(w.report, "");
  }
}

}  // namespace
}  // namespace morvenda
