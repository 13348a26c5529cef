/*
 * Checks the Rhino command script that WriteRhinoScript builds from HullLines, captured through
 * CaptureUnit. The script holds comment lines, a stem curve, one _InterpCrv … _Enter block for
 * each exported station from 41 aft, and closing zoom and loft commands. SmallHull gives every
 * point half-breadth 0.25 and height SectionTcb, so each coordinate is predictable: x is X0 minus
 * the station's X, and z is SectionTcb minus the point's z. The tests count curves and
 * 50-character point lines to show which stations get points and which are skipped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "entry/run_files.h"
#include "model/records.h"
#include "output/writers.h"
#include "tests/support/test_support.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

using testing::CapturedFile;
using testing::CaptureUnit;

// Stations half a unit apart with station 40 at the fpp (X0 = 10); every
// point at half-breadth 0.25 and on the DWL, so its height is SectionTcb = 2.
RunRecordsPointer SmallHull() {
  RunRecordsPointer hull = MakeRunRecords();
  hull->MainSection.SectionTcb = 2.0;
  hull->SectionalAreaCurve.X0 = 10.0;
  hull->SectionalAreaCurve.XAft = -10.0;
  // Station s lies at 0.5 s - 10, so station 40 sits at X0 and is written with x 0.
  for (int s = 0; s <= 42; ++s) hull->StationTable.StationX(s) = 0.5 * s - 10.0;
  for (int s = 20; s <= 42; ++s) {
    for (int i = 0; i <= 150; ++i) hull->FineSections.FineY(i, s) = 0.25;
  }
  for (int s = 0; s <= 19; ++s) {
    for (int k = 0; k <= 30; ++k) hull->SectionOffsets.SectionY(k, s) = 0.25;
    hull->StationTable.LastPoint(s) = 30;
  }
  // Station 41's points start at fine point 100, which gives 51 points through index 150.
  hull->StationTable.BowFirstPoint = 100;
  hull->StationTable.FirstAftStation = 1;
  // The stem points are written upper point first: StemX(2) = 11 gives x -1.0 and z 2 - (-1.5) =
  // 3.5.
  hull->StationTable.StemX(1) = 10.75;
  hull->StationTable.StemZ(1) = -1.0;
  hull->StationTable.StemX(2) = 11.0;
  hull->StationTable.StemZ(2) = -1.5;
  // Station 41's stem point: keel of the overhang, 0.5 forward of the fpp.
  hull->FineSections.FineY(100, 41) = 0.0;
  hull->FineSections.FineZ(100, 41) = 0.125;
  return hull;
}

CapturedFile WriteScript(const RunRecords& hull) {
  return CaptureUnit(kRhinoUnit, [&] { WriteRhinoScript(kRhinoUnit, HullLines(hull)); });
}

TEST(RhinoScript, CommentsStemCurveStationsAndClosingCommands) {
  const auto hull = SmallHull();
  const CapturedFile script = WriteScript(*hull);
  const std::vector<std::string>& lines = script.lines;
  EXPECT_TRUE(script.everyLineEndsWithCrLf);
  // 3 comments, 4 stem lines, 41 and 40 (51 points each), 39..20, 19..1, 5 closing.
  std::size_t expectedCount = 3 + 4 + (51 + 2) + (51 + 2) + 5;
  // Station s from 39 to 20 is written from fine point 5 s - 100 up to 150, which is 251 - 5 s
  // points: 56 at station 39 and 151 at station 20.
  for (int s = 39; s >= 20; --s) expectedCount += static_cast<std::size_t>(251 - 5 * s) + 2;
  // There are nineteen aft stations with LastPoint 30, so each has 31 points.
  expectedCount += 19 * (31 + 2);
  // The ASSERT stops the test before the indexing below if the count is wrong.
  ASSERT_EQ(lines.size(), expectedCount);

  EXPECT_EQ(lines[0], "! ");
  EXPECT_EQ(lines[1], ";Hull sections created with Morvenda" + std::string(24, ' '));
  EXPECT_EQ(lines[2], "; ");
  EXPECT_EQ(lines[3], "_InterpCrv");
  EXPECT_EQ(lines[4], "-.1000000000E+01,+.0000000000E+00,+.3500000000E+01");  // upper stem point
  EXPECT_EQ(lines[5], "-.7500000000E+00,+.0000000000E+00,+.3000000000E+01");
  EXPECT_EQ(lines[6], "_Enter");
  EXPECT_EQ(lines[7], "_InterpCrv");
  // Station 41 starts at its stem point, aft of which nothing is exported.
  EXPECT_EQ(lines[8], "-.5000000000E+00,+.0000000000E+00,+.1875000000E+01");
  EXPECT_EQ(lines[9], "-.5000000000E+00,+.2500000000E+00,+.2000000000E+01");
  EXPECT_EQ(lines[59], "_Enter");
  EXPECT_EQ(lines[60], "_InterpCrv");
  EXPECT_EQ(lines[61], "+.0000000000E+00,+.2500000000E+00,+.2000000000E+01");  // station 40
  // The last five lines are the closing commands that follow the final _Enter.
  const std::vector<std::string> closing(lines.end() - 5, lines.end());
  EXPECT_EQ(closing,
            (std::vector<std::string>{" _Zoom", "  _Extents", " _Loft", "   _SelAll", "_Enter"}));
  // Station 1 is the last curve: 19.5 aft of the fpp.
  EXPECT_EQ(lines[lines.size() - 7], "+.1950000000E+02,+.2500000000E+00,+.2000000000E+01");

  int curves = 0;
  int enters = 0;
  // This skips the comments and the closing block; every other line is either a command or a
  // 50-character point line.
  for (std::size_t n = 3; n + 5 < lines.size(); ++n) {
    if (lines[n] == "_InterpCrv") {
      ++curves;
    } else if (lines[n] == "_Enter") {
      ++enters;
    } else {
      EXPECT_EQ(lines[n].size(), 50u) << "line " << n + 1;
    }
  }
  EXPECT_EQ(curves, 1 + 22 + 19);
  EXPECT_EQ(enters, curves);
}

TEST(RhinoScript, StationsWithoutAnAftSectionGetNoCurve) {
  struct Case {
    const char* what;
    int firstAftStation;
    int lastPoint0;
    int lastPoint9;
    int aftCurves;
  };
  // A LastPoint of 0 gives a single point and no curve, and a FirstAftStation of 0 adds station 0
  // to the aft stations.
  const Case cases[] = {
      {"stations 19..0", 0, 30, 30, 20},
      {"station 0 of one point", 0, 0, 30, 19},
      {"station 9 without points", 1, 30, 0, 18},
      {"station 9 cut at the deck", 1, 30, 12, 19},
  };
  for (const Case& c : cases) {
    const auto hull = SmallHull();
    hull->StationTable.FirstAftStation = c.firstAftStation;
    hull->StationTable.LastPoint(0) = c.lastPoint0;
    hull->StationTable.LastPoint(9) = c.lastPoint9;
    const CapturedFile script = WriteScript(*hull);
    int curves = 0;
    std::size_t points = 0;
    for (const std::string& line : script.lines) {
      if (line == "_InterpCrv") ++curves;
      if (line.size() == 50u) ++points;
    }
    EXPECT_EQ(curves, 1 + 22 + c.aftCurves) << c.what;
    std::size_t expectedPoints = 2 + 51 + 51;
    for (int s = 39; s >= 20; --s) expectedPoints += static_cast<std::size_t>(251 - 5 * s);
    for (int s = 19; s >= c.firstAftStation; --s) {
      const int last = s == 0 ? c.lastPoint0 : s == 9 ? c.lastPoint9 : 30;
      // Points count only for stations that get a curve, and each such station has LastPoint + 1
      // of them.
      if (last >= 1) expectedPoints += static_cast<std::size_t>(last + 1);
    }
    EXPECT_EQ(points, expectedPoints) << c.what;
  }
}

TEST(RhinoScript, BowStationWithoutPointsStillHasItsCurveCommands) {
  const auto hull = SmallHull();
  // Index 151 lies past the last fine index of 150, so station 41 gets no points, yet its
  // _InterpCrv and _Enter are still written; station 40 still starts at point 100.
  hull->StationTable.BowFirstPoint = 151;
  const CapturedFile script = WriteScript(*hull);
  ASSERT_GE(script.lines.size(), 10u);
  EXPECT_EQ(script.lines[7], "_InterpCrv");
  EXPECT_EQ(script.lines[8], "_Enter");
  EXPECT_EQ(script.lines[9], "_InterpCrv");
  EXPECT_EQ(script.lines[10], "+.0000000000E+00,+.2500000000E+00,+.2000000000E+01");
}

}  // namespace
}  // namespace morvenda
