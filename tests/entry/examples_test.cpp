// End-to-end runs of the real binary on the bundled example cases: each must
// build a complete hull and write its report, area curve and export files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "model/records.h"
#include "tests/support/case_loader.h"
#include "tests/support/test_support.h"

namespace morvenda::testing {
namespace {

namespace fs = std::filesystem;

// One bundled case; its digits name the input MV<digits>IN.TXT and every output file, and they are
// also the console answer that picks the case.
struct Example {
  const char* digits;
  const char* exportFile;  // written for its selector, "" for none
  bool sectionFile;        // ##_sploff1.csv for Lwl/Bwl above 7
};

// Makes gtest print a case as MV01, MV02 or MV03.
void PrintTo(const Example& example, std::ostream* os) { *os << "MV" << example.digits; }

// Each case writes a different export file, and only case 03 also expects the section table.
const Example kExamples[] = {
    {"01", "Rhino_01.TXT", false},
    {"02", "DelftS_02.TXT", false},
    {"03", "OFFS03.TXT", true},
};

// The values read in-process, the binary's exit status and streams, the lines of three output
// files without CR LF, and the sorted names in the work folder.
struct ExampleRun {
  LoadedCase input;
  HullParametersRecord hull{};
  RunResult run;
  std::vector<std::string> report, asec, rhino;
  std::vector<std::string> files;
};

// Loads the input in-process first, so the tests can compare the binary's output with values that
// do not depend on it, then runs the binary in a fresh scratch folder that holds only a copy of
// the input.
ExampleRun RunExample(const Example& example) {
  const std::string inputName = std::string("MV") + example.digits + "IN.TXT";
  const fs::path source = fs::path(MORVENDA_EXAMPLES_DIR) / inputName;
  ExampleRun result;
  const RunRecordsPointer records = MakeRunRecords();
  result.input = LoadCaseRecords(*records, source.string());
  // Closes the input unit that LoadCaseRecords opened, so no file of the in-process load stays
  // open during the run.
  CloseAllFiles();
  // Copies the hull record so that it outlives the records object.
  result.hull = records->HullParameters;

  ScratchDir work;
  fs::copy_file(source, work / inputName);
  // Standard input gets the case digits and then one empty line.
  result.run = RunMorvenda(work.path(), std::string(example.digits) + "\n\n");
  // All three reads share this flag, so a single line without CR LF in any of the files fails the
  // check.
  bool allCrLf = true;
  result.report = LinesWithoutCrLf(
      ReadFileBytes(work / (std::string("MVOut_") + example.digits + ".TXT")), &allCrLf);
  result.asec = LinesWithoutCrLf(
      ReadFileBytes(work / (std::string("ASEC_") + example.digits + ".CSV")), &allCrLf);
  result.rhino = LinesWithoutCrLf(
      ReadFileBytes(work / (std::string("Rhino_") + example.digits + ".TXT")), &allCrLf);
  EXPECT_TRUE(allCrLf) << "a line without CR LF in example " << example.digits;
  for (const auto& entry : fs::directory_iterator(work.path())) {
    result.files.push_back(entry.path().filename().string());
  }
  // Sorted so that the comparison with the expected names does not depend on directory order.
  std::sort(result.files.begin(), result.files.end());
  return result;
}

// The F8.3 value of a report record "  Lwl =  42.943 ...".
double ReportValue(const std::string& line) { return std::stod(line.substr(7, 8)); }

// A point line has exactly 50 characters: three 16-character fields such as "+.0000000000E+00"
// with commas at columns 16 and 33. Each field is a sign, a point, ten digits, 'E', an exponent
// sign and two digits.
bool IsPointLine(const std::string& line) {
  if (line.size() != 50u) return false;
  for (int field = 0; field < 3; ++field) {
    const std::string f = line.substr(static_cast<std::size_t>(17 * field), 16);
    if ((f[0] != '+' && f[0] != '-') || f[1] != '.' || f[12] != 'E' ||
        (f[13] != '+' && f[13] != '-')) {
      return false;
    }
    for (int d : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15}) {
      if (!std::isdigit(static_cast<unsigned char>(f[static_cast<std::size_t>(d)]))) return false;
    }
    // A comma is required only between fields; no comma may follow the third field.
    if (field < 2 && line[static_cast<std::size_t>(17 * field + 16)] != ',') return false;
  }
  return true;
}

class ExampleCase : public ::testing::TestWithParam<Example> {};

TEST_P(ExampleCase, BuildsTheHullAndWritesItsFiles) {
  const Example& example = GetParam();
  const ExampleRun r = RunExample(example);
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.err;
  EXPECT_NE(r.run.out.find(" execution successful, see output files for results\r\n"),
            std::string::npos)
      << r.run.out;

  // The input, report and area-curve files are always present; the export and section files are
  // added for each case, so any extra or missing file fails.
  std::vector<std::string> expectedFiles = {std::string("ASEC_") + example.digits + ".CSV",
                                            std::string("MV") + example.digits + "IN.TXT",
                                            std::string("MVOut_") + example.digits + ".TXT"};
  if (*example.exportFile) expectedFiles.push_back(example.exportFile);
  if (example.sectionFile) expectedFiles.push_back(std::string(example.digits) + "_sploff1.csv");
  std::sort(expectedFiles.begin(), expectedFiles.end());
  EXPECT_EQ(r.files, expectedFiles);
  // Ties the table's sectionFile flag to the read Lwl/Bwl, so a changed input cannot silently
  // disagree with it.
  EXPECT_EQ(example.sectionFile, r.hull.Lwl / r.hull.Bwl > 7.0);
}

TEST_P(ExampleCase, ReportRecordsAgreeWithTheHullAndTheAreaCurve) {
  const Example& example = GetParam();
  const ExampleRun r = RunExample(example);
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.err;

  // The report proper starts with an empty line before the title; warnings may precede it.
  const auto title = std::find(r.report.begin(), r.report.end(), " " + r.input.runTitle);
  ASSERT_NE(title, r.report.end());
  ASSERT_NE(title, r.report.begin());
  // Starts one line before the title, at the empty line, and drops any warnings that come before
  // it.
  const std::vector<std::string> report(title - 1, r.report.end());
  // Below Lwl/Bwl 5.5 the report has one more record (28 rather than 27), and the 42-character
  // record moves from index 19 to 21.
  const bool delft = r.hull.Lwl / r.hull.Bwl < 5.5;
  ASSERT_EQ(report.size(), delft ? 28u : 27u);
  EXPECT_EQ(report[0], "");
  EXPECT_EQ(report[1].size(), 71u);
  EXPECT_EQ(report[3], " Dimensions after fairing (units as Lwl on input):");
  const char* labels[] = {"  Lwl =", "  Bwl =", "  Tcb =", "  X0  =", "  LCB =",
                          "  LCF =", "  TOH =", "  TCL =", "  KM  ="};
  // Record lengths in the order of the labels above; records of 59 characters carry more fields
  // than those of 37.
  const std::size_t lengths[] = {37, 37, 37, 59, 59, 59, 37, 37, 59};
  for (std::size_t n = 0; n < 9; ++n) {
    EXPECT_EQ(report[4 + n].substr(0, 7), labels[n]);
    EXPECT_EQ(report[4 + n].size(), lengths[n]) << report[4 + n];
  }
  EXPECT_EQ(report[16].size(), 44u);
  EXPECT_EQ(report[16].substr(0, 23), " Volume of displacement");
  EXPECT_EQ(report[19].size(), 42u);
  EXPECT_EQ(report[20].size(), 71u);
  // For the shorter report, index 20 is the 71-character record checked just above.
  EXPECT_EQ(report[delft ? 21 : 20].size(), delft ? 42u : 71u);
  EXPECT_EQ(report.back(), " * Hull sections created with Morvenda *");

  // Input values as printed: beam, draft and the centres from the input length.
  EXPECT_NEAR(ReportValue(report[5]), r.hull.Bwl, 0.0005);
  EXPECT_NEAR(ReportValue(report[6]), r.hull.Tcb, 0.0005);
  EXPECT_NEAR(ReportValue(report[8]), 0.5 * r.hull.Lwl - r.hull.LCB, 0.0005);
  EXPECT_NEAR(ReportValue(report[9]), 0.5 * r.hull.Lwl - r.hull.LCF, 0.0005);
  // Station 0 lies TOH Lwl aft of station 4.
  EXPECT_NEAR(ReportValue(report[10]), r.hull.TOH * r.hull.Lwl, 0.0011);
  // The faired length is close to the input length and is the last area-curve distance.
  const double lwlFaired = ReportValue(report[4]);
  EXPECT_NEAR(lwlFaired, r.hull.Lwl, 0.05 * r.hull.Lwl);
  // Three header lines and 37 point lines; the last X is the faired length, printed with four
  // decimals against the report's three, hence the 0.0006 tolerance.
  ASSERT_EQ(r.asec.size(), 40u);
  EXPECT_NEAR(std::stod(r.asec.back().substr(0, 8)), lwlFaired, 0.0006);
  // The volume is the 11-character field that follows the 23-character label in the 44-character
  // record.
  const double volume = std::stod(report[16].substr(23, 11));
  const double expectedVolume = r.hull.Lwl * r.hull.CM * r.hull.Bwl * r.hull.Tcb * r.hull.CP;
  // A relative tolerance with a small absolute floor, so a tiny volume is not held to zero error.
  EXPECT_NEAR(volume, expectedVolume, 1e-5 * expectedVolume + 1e-5);
}

TEST_P(ExampleCase, AreaCurveRunsFromTheBowToTheAftEndOfTheWaterline) {
  const Example& example = GetParam();
  const ExampleRun r = RunExample(example);
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.err;
  ASSERT_EQ(r.asec.size(), 40u);
  EXPECT_EQ(r.asec[0], " " + r.input.runTitle + ",");
  EXPECT_EQ(r.asec[1], " Curve of sectional areas created with Morvenda - bow at X=0,");
  EXPECT_EQ(r.asec[2], "   X  ,  AREA  ,");
  EXPECT_EQ(r.asec[3], "  0.0000,  0.000000,");
  double previousX = -1.0;
  double maxArea = 0.0;
  // Each point line is "XXXXXXXX,AAAAAAAAAA,": X in columns 0 to 7 and the area in columns 9 to
  // 18, each followed by a comma.
  for (std::size_t n = 3; n < 40; ++n) {
    const std::string& line = r.asec[n];
    ASSERT_EQ(line.size(), 20u) << line;
    EXPECT_EQ(line[8], ',');
    EXPECT_EQ(line[19], ',');
    const double x = std::stod(line.substr(0, 8));
    const double area = std::stod(line.substr(9, 10));
    // X must rise strictly along the curve; the start value of -1 lets the first point, X = 0,
    // pass.
    EXPECT_GT(x, previousX) << line;
    EXPECT_GE(area, 0.0) << line;
    previousX = x;
    maxArea = std::max(maxArea, area);
  }
  // The largest section is the maximum section, CM Bwl Tcb.
  EXPECT_NEAR(maxArea, r.hull.CM * r.hull.Bwl * r.hull.Tcb, 1e-6);
}

// Names each instance MV01, MV02 or MV03 after the case digits.
INSTANTIATE_TEST_SUITE_P(Bundled, ExampleCase, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<Example>& row) {
                           return std::string("MV") + row.param.digits;
                         });

TEST(ExampleRhinoScript, HasCommentsStemStationCurvesAndClosingCommands) {
  // Only case 01 writes the Rhino script, as its table entry shows.
  const ExampleRun r = RunExample(kExamples[0]);
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.err;
  const std::vector<std::string>& lines = r.rhino;
  ASSERT_GT(lines.size(), 12u);
  EXPECT_EQ(lines[0], "! ");
  EXPECT_EQ(lines[1], ";Hull sections created with Morvenda" + std::string(24, ' '));
  EXPECT_EQ(lines[2], "; ");
  EXPECT_EQ(lines[3], "_InterpCrv");
  EXPECT_TRUE(IsPointLine(lines[4]) && IsPointLine(lines[5]));
  EXPECT_EQ(lines[4].substr(17, 16), "+.0000000000E+00");  // stem points on the centre plane
  EXPECT_EQ(lines[5].substr(17, 16), "+.0000000000E+00");
  EXPECT_EQ(lines[6], "_Enter");
  // The last five lines are the closing commands, and the curve loop below stops before them.
  const std::vector<std::string> closing(lines.end() - 5, lines.end());
  EXPECT_EQ(closing,
            (std::vector<std::string>{" _Zoom", "  _Extents", " _Loft", "   _SelAll", "_Enter"}));

  // Curves of stations 41, 40, 39..20 and the visited aft stations.
  std::vector<std::vector<std::string>> curves;
  // Each "_InterpCrv" opens a new curve and "_Enter" only closes one; every other line must be a
  // point line inside an open curve.
  for (std::size_t n = 7; n + 5 < lines.size(); ++n) {
    if (lines[n] == "_InterpCrv") {
      curves.emplace_back();
    } else if (lines[n] == "_Enter") {
      ASSERT_FALSE(curves.empty());
    } else {
      ASSERT_FALSE(curves.empty()) << "line " << n + 1;
      EXPECT_TRUE(IsPointLine(lines[n])) << "line " << n + 1 << ": " << lines[n];
      curves.back().push_back(lines[n]);
    }
  }
  // Stations 41, 40 and 39 down to 20 make 22 curves, plus at least one and at most 20 aft
  // stations.
  ASSERT_GE(curves.size(), 22u + 1u);
  for (const auto& curve : curves) ASSERT_FALSE(curve.empty());
  EXPECT_LE(curves.size(), 22u + 20u);
  EXPECT_EQ(curves[0][0].substr(0, 1), "-");  // station 41 forward of the fpp
  EXPECT_EQ(curves[1].size(), 51u);           // station 40 from the DWL
  EXPECT_EQ(curves[1][0].substr(0, 16), "+.0000000000E+00");
  // Station s is curve 41 - s and has 251 - 5s points; for example, station 39 has 56 points and
  // station 20 has 151.
  for (int s = 39; s >= 20; --s) {
    EXPECT_EQ(curves[static_cast<std::size_t>(41 - s)].size(),
              static_cast<std::size_t>(251 - 5 * s))
        << "station " << s;
  }
  // Station 20 starts at the keel point: half-breadth 0, height 0.
  EXPECT_EQ(curves[21][0].substr(17), "+.0000000000E+00,+.0000000000E+00");
  // Every point of a curve has the X field of its first point, so each curve lies at one station
  // position.
  for (const auto& curve : curves) {
    for (const std::string& point : curve) {
      EXPECT_EQ(point.substr(0, 16), curve[0].substr(0, 16)) << "x differs within a curve";
    }
  }
}

}  // namespace
}  // namespace morvenda::testing
