/*
 * Checks the text that WriteMainReport and WriteSectionalAreaCurve put on their units, captured
 * line by line through CaptureUnit, against a hull whose round numbers make each printed value
 * traceable by hand. RoundHull sets only the fields these writers read, and a test changes one or
 * two of them before writing. A moved line or a changed column width therefore fails as a mismatch
 * in exact strings and line lengths. The tests also pin down when the optional Delft line appears
 * and how the title is padded or cut.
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

// A hull of round numbers: input Lwl 10, faired 10 with station 4 at -5,
// station 0 half a unit further aft, CM 0.65 so that the Delft root is 1.
RunRecordsPointer RoundHull() {
  // Each call builds a fresh record set, so the loops below can change fields without one case
  // carrying into the next.
  RunRecordsPointer hull = MakeRunRecords();
  hull->HullParameters.Lwl = 10.0;
  hull->HullParameters.Bwl = 2.5;
  hull->HullParameters.Tcb = 1.0;
  hull->HullParameters.CM = 0.65;
  // LCB and LCF are printed as distances from the fpp based on the input Lwl: 10/2 - (-0.2) =
  // 5.200 and 10/2 - 0.1 = 4.900.
  hull->HullParameters.LCB = -0.2;
  hull->HullParameters.LCF = 0.1;
  hull->HullParameters.AwlCoef = 5.0;
  // Station 40 minus station 4 gives the faired Lwl of 10, and station 4 minus station 0 gives the
  // transom overhang of 0.5.
  hull->StationTable.StationX(40) = 5.0;
  hull->StationTable.StationX(4) = -5.0;
  hull->StationTable.StationX(0) = -5.5;
  hull->SectionalAreaCurve.X0 = 5.25;
  // HalfVolume and HalfMaxArea are printed doubled, as volume 12.00000 and maximum section area
  // 2.0000.
  hull->SectionalAreaCurve.HalfVolume = 6.0;
  hull->SectionalAreaCurve.HalfMaxArea = 1.0;
  // The report prints this height negated as the transom clearance, so -0.125 becomes TCL 0.125.
  hull->SectionOffsets.SectionZ(0, 0) = -0.125;
  // The printed KM of 2.100 fits Tcb - VCB + BM = 1.0 - 0.4 + 1.5.
  hull->HydrostaticResults.BM = 1.5;
  hull->HydrostaticResults.VCB = 0.4;
  hull->HydrostaticResults.WettedSurface = 20.5;
  hull->HydrostaticResults.FrictionSurface = 19.25;
  return hull;
}

const std::string kTitle = "Round test hull";  // padded to 70 by the report

// Writes to kReportUnit inside CaptureUnit so that the lines and their CR LF endings can be
// inspected; the title defaults to kTitle.
CapturedFile WriteReport(const RunRecords& hull, const std::string& title = kTitle) {
  return CaptureUnit(kReportUnit, [&] {
    WriteMainReport(kReportUnit, hull.HullParameters, hull.SectionalAreaCurve, hull.StationTable,
                    hull.SectionOffsets, hull.HydrostaticResults, title);
  });
}

TEST(MainReport, WritesEveryRecordInItsLayout) {
  const auto hull = RoundHull();
  const CapturedFile report = WriteReport(*hull);
  // The exact strings include the trailing blanks of the fixed-width labels, so a change in
  // padding fails here.
  const std::vector<std::string> expected = {
      "",
      " Round test hull" + std::string(55, ' '),
      "",
      " Dimensions after fairing (units as Lwl on input):",
      "  Lwl =  10.000  length of water line",
      "  Bwl =   2.500  beam of water line  ",
      "  Tcb =   1.000  draft of canoe body ",
      "  X0  =   5.250  distance of max. area section from fpp    ",
      "  LCB =   5.200  dist. longitd. center of buoyancy from fpp",
      "  LCF =   4.900  dist. longit. center of flotation from fpp",
      "  TOH =   0.500  transom overhang    ",
      "  TCL =   0.125  transom clearance   ",
      "  KM  =   2.100  Metacentric height above keel-point       ",
      "",
      "  fpp = forward end of design waterline",
      "",
      " Volume of displacement   12.00000  (unit^3)",
      "",
      " Wetted surface in (unit^2):",
      " integration of surface panels =   20.5000",
      " friction surface              =   19.2500 component parallel to X-axis",
      " estimated with Delft-equation =   26.2633",
      "",
      " Waterplane area      (unit^2) =   26.2074",
      "",
      " Maximum section area (unit^2) =    2.0000",
      "",
      " * Hull sections created with Morvenda *",
  };
  EXPECT_EQ(report.lines, expected);
  EXPECT_TRUE(report.everyLineEndsWithCrLf);
  // The ASSERT stops the test before the indexed size checks below, which would read past the end
  // if the line count were wrong.
  ASSERT_EQ(report.lines.size(), 28u);
  // The line lengths that the record layouts fix.
  EXPECT_EQ(report.lines[1].size(), 71u);
  EXPECT_EQ(report.lines[4].size(), 37u);
  EXPECT_EQ(report.lines[7].size(), 59u);
  EXPECT_EQ(report.lines[16].size(), 44u);
  EXPECT_EQ(report.lines[19].size(), 42u);
  EXPECT_EQ(report.lines[20].size(), 71u);
}

TEST(MainReport, DelftLineOnlyForLengthOverBeamBelowFiveAndAHalf) {
  struct Case {
    double lwl, bwl;
    bool delft;
  };
  // These ratios lie on each side of 5.5; the boundary itself gets no Delft line, so the
  // comparison is strict.
  const Case cases[] = {
      {10.0, 2.5, true},    // 4
      {10.99, 2.0, true},   // 5.495
      {11.0, 2.0, false},   // exactly 5.5
      {11.02, 2.0, false},  // 5.51
      {43.0, 6.2, false},
  };
  for (const Case& c : cases) {
    const auto hull = RoundHull();
    hull->HullParameters.Lwl = c.lwl;
    hull->HullParameters.Bwl = c.bwl;
    const CapturedFile report = WriteReport(*hull);
    // The report has one line fewer without the Delft line; the ratio is streamed so that a
    // failing case can be identified.
    ASSERT_EQ(report.lines.size(), c.delft ? 28u : 27u) << c.lwl << "/" << c.bwl;
    // The friction line keeps index 20 either way; only the lines after it shift.
    EXPECT_EQ(report.lines[20].substr(0, 17), " friction surface");
    if (c.delft) {
      EXPECT_EQ(report.lines[21].substr(0, 32), " estimated with Delft-equation =");
      EXPECT_EQ(report.lines[21].size(), 42u);
      EXPECT_EQ(report.lines[22], "");
    } else {
      EXPECT_EQ(report.lines[21], "");
      EXPECT_EQ(report.lines[22].substr(0, 16), " Waterplane area");
    }
  }
}

TEST(MainReport, CentresUseTheInputLengthAndTheFairedLengthComesFromTheStations) {
  const auto hull = RoundHull();
  hull->StationTable.StationX(4) = -4.75;      // the stern profile moved station 4 forward
  hull->SectionOffsets.SectionZ(0, 0) = 0.07;  // lowest transom point below the DWL
  const CapturedFile report = WriteReport(*hull);
  ASSERT_GE(report.lines.size(), 13u);
  // The faired Lwl follows station 4: 5 - (-4.75) = 9.750, while LCB is still based on the input
  // Lwl of 10.
  EXPECT_EQ(report.lines[4], "  Lwl =   9.750  length of water line");
  EXPECT_EQ(report.lines[8], "  LCB =   5.200  dist. longitd. center of buoyancy from fpp");
  // The overhang is -4.75 - (-5.5) = 0.750, and a positive transom z gives a negative clearance.
  EXPECT_EQ(report.lines[10], "  TOH =   0.750  transom overhang    ");
  EXPECT_EQ(report.lines[11], "  TCL =  -0.070  transom clearance   ");
}

TEST(MainReport, TitleKeepsAllSeventyCharacters) {
  const auto hull = RoundHull();
  // 11 + 58 + 1 characters make exactly 70.
  const std::string seventy = "Sloop 9.1 m" + std::string(58, '.') + "Z";
  EXPECT_EQ(WriteReport(*hull, seventy).lines[1], " " + seventy);
  // Anything past 70 characters is dropped, and an empty title is padded with blanks to the full
  // 71.
  EXPECT_EQ(WriteReport(*hull, seventy + "cut off").lines[1], " " + seventy);
  EXPECT_EQ(WriteReport(*hull, "").lines[1], std::string(71, ' '));
}

TEST(SectionalAreaCurveFile, HeadingsThenStationsFortyDownToFour) {
  const auto hull = MakeRunRecords();
  for (int s = 0; s <= 40; ++s) {
    // Station s gets area 0.0625 (40 - s), so each written X is 5 minus the station's X and each
    // written area is doubled.
    hull->StationTable.StationX(s) = 0.25 * s - 5.0;  // station 40 at 5, station 4 at -4
    hull->StationTable.SectionArea(s) = s == 40 ? 0.0 : 0.0625 * (40 - s);
  }
  hull->StationTable.StationX(4) = -4.0313;   // set by the stern profile
  hull->StationTable.SectionArea(4) = 1e-17;  // zero up to rounding
  // Only stations 40 down to 4 are written, which gives 37 data lines after the three headings.
  const CapturedFile asec = CaptureUnit(kAsecUnit, [&] {
    WriteSectionalAreaCurve(kAsecUnit, hull->StationTable, "Round test hull");
  });
  ASSERT_EQ(asec.lines.size(), 40u);
  EXPECT_TRUE(asec.everyLineEndsWithCrLf);
  EXPECT_EQ(asec.lines[0], " Round test hull" + std::string(55, ' ') + ",");
  EXPECT_EQ(asec.lines[1], " Curve of sectional areas created with Morvenda - bow at X=0,");
  EXPECT_EQ(asec.lines[2], "   X  ,  AREA  ,");
  EXPECT_EQ(asec.lines[3], "  0.0000,  0.000000,");
  EXPECT_EQ(asec.lines[4], "  0.2500,  0.125000,");   // station 39: full area, both sides
  EXPECT_EQ(asec.lines[23], "  5.0000,  2.500000,");  // station 20
  EXPECT_EQ(asec.lines[38], "  8.7500,  4.375000,");  // station 5
  // 9.0313 = 5 - (-4.0313), and the 1e-17 area rounds to zero at six decimals.
  EXPECT_EQ(asec.lines[39], "  9.0313,  0.000000,");  // station 4: the faired length
  // Every data line, unlike the headings, has the fixed width 20.
  for (std::size_t n = 3; n < asec.lines.size(); ++n) {
    EXPECT_EQ(asec.lines[n].size(), 20u) << asec.lines[n];
  }
}

}  // namespace
}  // namespace morvenda
