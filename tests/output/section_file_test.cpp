#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "entry/run_files.h"
#include "model/records.h"
#include "output/writers.h"
#include "tests/support/coded_hull.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

using testing::CapturedFile;
using testing::CaptureUnit;
using testing::CaseBwl;
using testing::CaseInputValue;
using testing::CaseRun;
using testing::CaseTcb;
using testing::CodedHull;
using testing::Fields;

const std::vector<int> kPointFields = {16, 1, 16};

// The coded hull with the main section's depths shifted half a point: depth
// 100.5 - i for i >= 1 (the keel stays at 100), so every height of the file
// lies half-way between two fine points. Aft stations are the main section
// halved about a centre 10 above the DWL and widened twice: v = 2 z + 10.
RunRecordsPointer HalfPointHull() {
  RunRecordsPointer hull = CodedHull();
  for (int i = 1; i <= 150; ++i) hull->FineSections.FineZ(i, 20) = 100.5 - i;
  hull->StationTable.TransomHeight = 10.0;
  for (int s = 4; s <= 19; ++s) {
    hull->StationTable.SectionScale(s) = 0.5;
    hull->StationTable.BreadthFactor(s) = 2.0;
  }
  return hull;
}

CapturedFile WriteSectionFile(const RunRecords& hull, const char* title) {
  return CaptureUnit(kSplOffUnit, [&] {
    WriteSplOffFile(kSplOffUnit, hull.HullParameters, HullLines(hull), title);
  });
}

// The 21 (height, half-breadth) pairs of the block of station s.
std::vector<std::vector<double>> BlockPoints(const CapturedFile& file, int s) {
  const std::size_t begin = 4 + 24 * static_cast<std::size_t>(40 - s);
  std::vector<std::vector<double>> points;
  for (std::size_t n = begin + 2; n < begin + 23; ++n) {
    const std::vector<double> v = Fields(file.lines[n], kPointFields);
    points.push_back({v[0], v[2]});
  }
  return points;
}

TEST(SectionFile, HasFourHeaderLinesThirtySevenBlocksAndTheEndMark) {
  const auto hull = HalfPointHull();
  CapturedFile file = WriteSectionFile(*hull, "SLIM HULL");
  ASSERT_EQ(file.lines.size(), 893u);
  EXPECT_TRUE(file.everyLineEndsWithCrLf);
  EXPECT_EQ(file.lines[0], "#SLIM HULL" + std::string(61, ' '));
  EXPECT_EQ(file.lines[1], "#Hull sections created with Morvenda" + std::string(24, ' '));
  EXPECT_EQ(file.lines[2], "#");
  EXPECT_EQ(file.lines[3], "3");
  for (int s = 40; s >= 4; --s) {
    SCOPED_TRACE("station " + std::to_string(s));
    const std::size_t begin = 4 + 24 * static_cast<std::size_t>(40 - s);
    EXPECT_EQ(file.lines[begin], "BEGIN");
    ASSERT_EQ(file.lines[begin + 1].size(), 16u);
    EXPECT_EQ(Fields(file.lines[begin + 1], {16})[0], 400.0 - 10.0 * s);  // aft of station 40
    for (std::size_t n = begin + 2; n < begin + 23; ++n) {
      ASSERT_EQ(file.lines[n].size(), 33u);
      EXPECT_EQ(file.lines[n].substr(16, 1), ",");
    }
    EXPECT_EQ(file.lines[begin + 23], "END");
  }
  EXPECT_EQ(file.lines.back(), "EOF");
  // Station 20 at its keel and half-way up, exponent form without plus signs.
  EXPECT_EQ(file.lines[4 + 24 * 20 + 1], "0.2000000000E+03");
  EXPECT_EQ(file.lines[4 + 24 * 20 + 2], "0.0000000000E+00,0.2000000000E+05");
  EXPECT_EQ(file.lines[4 + 24 * 20 + 12], "0.5000000000E+02,0.2005050000E+05");
}

// Fore stations interpolate their own half-breadths at the main section's
// fractions; below a station's first point they take that point's breadth.
TEST(SectionFile, ForeStationsUseTheirOwnPointsAtTheMainSectionsFractions) {
  const auto hull = HalfPointHull();
  CapturedFile file = WriteSectionFile(*hull, "T");
  ASSERT_EQ(file.lines.size(), 893u);
  for (int s : {20, 30, 39}) {
    SCOPED_TRACE("station " + std::to_string(s));
    const std::vector<std::vector<double>> points = BlockPoints(file, s);
    const int start = 5 * s - 100;
    for (int n = 0; n <= 20; ++n) {
      const int off = 5 * n;
      EXPECT_EQ(points[static_cast<std::size_t>(n)][0], off);
      double want = 1000.0 * s + off + 0.5;
      if (off == 0) want = 1000.0 * s;  // exactly at the keel point
      if (off < start) want = 1000.0 * s + start;
      EXPECT_EQ(points[static_cast<std::size_t>(n)][1], want) << "height " << off;
    }
  }
}

TEST(SectionFile, TinyForeBreadthsBecomeZeroButAftOnesStay) {
  struct Case {
    double breadth;
    double written;
  };
  // Bwl is 1000: up to 1e-5 counts as no breadth, also below zero.
  const Case cases[] = {{-3.0, 0.0}, {5e-6, 0.0}, {1e-5, 0.0}, {2e-5, 2e-5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.breadth);
    const auto hull = HalfPointHull();
    for (int i = 0; i <= 150; ++i) hull->FineSections.FineY(i, 40) = c.breadth;
    hull->StationTable.BreadthFactor(19) = 1e-12;
    CapturedFile file = WriteSectionFile(*hull, "T");
    ASSERT_EQ(file.lines.size(), 893u);
    for (const std::vector<double>& p : BlockPoints(file, 40)) EXPECT_EQ(p[1], c.written);
    EXPECT_GT(BlockPoints(file, 19)[20][1], 0.0);
    EXPECT_LT(BlockPoints(file, 19)[20][1], 1e-5);
  }
}

// v = 2 z + 10 = 210 - 10 i: up to i = 11 it lies at or below the main
// section's keel (no breadth), above that half-way between points 100 - v
// and 101 - v.
TEST(SectionFile, AftStationsAreTheScaledMainSection) {
  const auto hull = HalfPointHull();
  CapturedFile file = WriteSectionFile(*hull, "T");
  ASSERT_EQ(file.lines.size(), 893u);
  for (int s : {19, 4}) {
    SCOPED_TRACE("station " + std::to_string(s));
    const std::vector<std::vector<double>> points = BlockPoints(file, s);
    for (int i = 0; i <= 20; ++i) {
      EXPECT_EQ(points[static_cast<std::size_t>(i)][0], 5.0 * i);
      const int v = 210 - 10 * i;
      const double want = v >= 100 ? 0.0 : 0.5 * 2.0 * (20000.0 + (100 - v) + 0.5);
      EXPECT_EQ(points[static_cast<std::size_t>(i)][1], want) << "i " << i;
    }
  }
}

// Slender real hulls, run with the DelftShip export beside the section file.
class SectionFileRun : public ::testing::TestWithParam<const char*> {};

TEST_P(SectionFileRun, SamplesStations40To4FromTheKeelToTheDwl) {
  const std::string caseName = GetParam();
  CaseRun run(caseName, 2);
  ASSERT_EQ(run.result.exitStatus, 0);
  const std::vector<std::string> lines = run.Lines(run.digits + "_sploff1.csv");
  ASSERT_EQ(lines.size(), 893u);
  EXPECT_EQ(lines[0].size(), 71u);
  EXPECT_EQ(lines[0][0], '#');
  EXPECT_EQ(lines.back(), "EOF");

  const double tcb = CaseTcb(caseName);
  double previousX = -1.0;
  for (int s = 40; s >= 4; --s) {
    SCOPED_TRACE("station " + std::to_string(s));
    const std::size_t begin = 4 + 24 * static_cast<std::size_t>(40 - s);
    ASSERT_EQ(lines[begin], "BEGIN");
    ASSERT_EQ(lines[begin + 23], "END");
    const double x = Fields(lines[begin + 1], {16})[0];
    EXPECT_GT(x, previousX);  // each station aft of the one before
    previousX = x;
    for (int n = 0; n <= 20; ++n) {
      const std::string& point = lines[begin + 2 + static_cast<std::size_t>(n)];
      ASSERT_EQ(point.size(), 33u);
      EXPECT_NEAR(Fields(point, kPointFields)[0], tcb * n / 20.0, 1e-9);
      if (s == 40) {
        EXPECT_EQ(point.substr(16), ",0.0000000000E+00");  // nothing below the DWL
      }
    }
  }
  EXPECT_EQ(lines[5], "0.0000000000E+00");  // station 40 is the origin
  const std::size_t main = 4 + 24 * 20;
  EXPECT_EQ(lines[main + 2], "0.0000000000E+00,0.0000000000E+00");
  EXPECT_NEAR(Fields(lines[main + 22], kPointFields)[2], CaseBwl(caseName) / 2.0, 1e-9);

  // The main section lies X0 aft of station 40 here and -XAft forward of the
  // aft end in the DelftShip file: together the waterline length.
  const std::vector<std::string> delft = run.Lines("DelftS_" + run.digits + ".TXT");
  std::size_t groupStart = 4;
  for (int empty = 0; empty < 21; ++groupStart) {
    ASSERT_LT(groupStart, delft.size());
    if (delft[groupStart].empty()) ++empty;
  }
  const double mainFromAft = Fields(delft[groupStart], {18})[0];
  const double mainFromFore = Fields(lines[main + 1], {16})[0];
  EXPECT_NEAR(mainFromAft + mainFromFore, CaseInputValue(caseName, 1), 1e-8);
}

INSTANTIATE_TEST_SUITE_P(Cases, SectionFileRun, ::testing::Values("case03", "case05", "case11"));

// Only a hull slenderer than 7 gets the file: Lwl / Bwl of exactly 7.0, as
// the stored fields give it, is not enough.
TEST(SectionFileChoice, IsWrittenOnlyAboveASlendernessOfSeven) {
  const double lwl = CaseInputValue("case03", 1);
  ASSERT_EQ(lwl / (lwl / 7.0), 7.0);
  struct Case {
    const char* ratio;
    bool written;
  };
  for (const Case& c : {Case{"7", false}, Case{"7.000001", true}}) {
    CaseRun run("case03", {{6, c.ratio}});
    ASSERT_EQ(run.result.exitStatus, 0) << c.ratio;
    EXPECT_NE(run.result.out.find("execution successful"), std::string::npos) << c.ratio;
    EXPECT_EQ(run.Exists(run.digits + "_sploff1.csv"), c.written) << c.ratio;
  }
}

}  // namespace
}  // namespace morvenda
