#include <gtest/gtest.h>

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
using testing::CaseRun;
using testing::CaseTcb;
using testing::CodedHull;
using testing::CodedWalkPoints;
using testing::CodedWalkStations;
using testing::Fields;

const std::vector<int> kPointFields = {18, 18, 18};

// Splits the lines after the stem block at the empty lines: one group of
// point lines per visited station, and what follows the last empty line.
struct Groups {
  std::vector<std::vector<std::string>> stations;
  std::vector<std::string> tail;
};

Groups SplitAtEmptyLines(const std::vector<std::string>& lines, std::size_t from) {
  Groups g;
  std::vector<std::string> current;
  for (std::size_t n = from; n < lines.size(); ++n) {
    if (lines[n].empty()) {
      g.stations.push_back(current);
      current.clear();
    } else {
      current.push_back(lines[n]);
    }
  }
  g.tail = current;
  return g;
}

TEST(DelftShipFile, StartsWithTheZeroAndTheTwoStemTopPoints) {
  const auto hull = CodedHull();
  CapturedFile file =
      CaptureUnit(kDelftShipUnit, [&] { WriteDelftShipFile(kDelftShipUnit, HullLines(*hull)); });
  ASSERT_GE(file.lines.size(), 4u);
  EXPECT_TRUE(file.everyLineEndsWithCrLf);
  EXPECT_EQ(file.lines[0], "  0");
  // Lower stem top at StemX(1), then station 42's deck edge on the centre plane.
  EXPECT_EQ(file.lines[1], "    415.0000000000      0.0000000000    149.0000000000");
  EXPECT_EQ(file.lines[2], "    420.0000000000      0.0000000000    150.0000000000");
  EXPECT_EQ(file.lines[3], "");
}

TEST(DelftShipFile, EachVisitedStationIsClosedByAnEmptyLineAndTheFileByItsMarks) {
  const auto hull = CodedHull();
  CapturedFile file =
      CaptureUnit(kDelftShipUnit, [&] { WriteDelftShipFile(kDelftShipUnit, HullLines(*hull)); });
  Groups g = SplitAtEmptyLines(file.lines, 4);

  const std::vector<int> order = CodedWalkStations();
  ASSERT_EQ(g.stations.size(), order.size());
  for (std::size_t n = 0; n < order.size(); ++n) {
    const int s = order[n];
    SCOPED_TRACE("station " + std::to_string(s));
    ASSERT_EQ(static_cast<int>(g.stations[n].size()), CodedWalkPoints(hull->StationTable, s));
    for (const std::string& line : g.stations[n]) {
      ASSERT_EQ(line.size(), 54u);
      EXPECT_EQ(Fields(line, kPointFields)[0], 10.0 * s);  // forward of the aft end
    }
  }
  // The lowest and highest point of the main section and of a cut aft station.
  EXPECT_EQ(g.stations[21].front(), "    200.0000000000  20000.0000000000      0.0000000000");
  EXPECT_EQ(g.stations[21].back(), "    200.0000000000  20150.0000000000    150.0000000000");
  EXPECT_EQ(g.stations[29].back(), "    120.0000000000  12512.0000000000     60.0000000000");

  ASSERT_EQ(g.tail.size(), 2u);
  EXPECT_EQ(g.tail[0], "  EOF");
  EXPECT_EQ(g.tail[1], " Hull sections created with Morvenda                        ");
}

TEST(DelftShipFile, AStationWithoutPointsStillGetsItsEmptyLine) {
  const auto hull = CodedHull();
  hull->StationTable.BowFirstPoint = 151;
  CapturedFile file =
      CaptureUnit(kDelftShipUnit, [&] { WriteDelftShipFile(kDelftShipUnit, HullLines(*hull)); });
  ASSERT_GE(file.lines.size(), 6u);
  EXPECT_EQ(file.lines[3], "");
  EXPECT_EQ(file.lines[4], "");
  EXPECT_EQ(Fields(file.lines[5], kPointFields)[0], 400.0);  // station 40 follows
}

// Real hulls: a cut stern, U-sections and a slender hull, each exported as
// DelftShip text.
class DelftShipRun : public ::testing::TestWithParam<const char*> {};

TEST_P(DelftShipRun, ListsEveryVisitedStationOnceFromTheBowAftward) {
  const std::string caseName = GetParam();
  CaseRun run(caseName, 2);
  ASSERT_EQ(run.result.exitStatus, 0);
  const std::vector<std::string> lines = run.Lines("DelftS_" + run.digits + ".TXT");
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "  0");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(Fields(lines[1], kPointFields)[1], 0.0);
  EXPECT_EQ(Fields(lines[2], kPointFields)[1], 0.0);

  Groups g = SplitAtEmptyLines(lines, 4);
  // 41, 40, 39..20 and at most the twenty aft stations.
  ASSERT_GE(g.stations.size(), 22u);
  ASSERT_LE(g.stations.size(), 42u);
  double previousX = Fields(lines[2], kPointFields)[0];
  for (std::size_t n = 0; n < g.stations.size(); ++n) {
    SCOPED_TRACE("group " + std::to_string(n));
    ASSERT_FALSE(g.stations[n].empty());
    const double x = Fields(g.stations[n][0], kPointFields)[0];
    EXPECT_LT(x, previousX);  // each station aft of the one before
    previousX = x;
    for (const std::string& line : g.stations[n]) {
      ASSERT_EQ(line.size(), 54u);
      EXPECT_EQ(line.substr(0, 18), g.stations[n][0].substr(0, 18));
    }
    if (n >= 1 && n <= 21) {
      const int s = 41 - static_cast<int>(n);
      EXPECT_EQ(static_cast<int>(g.stations[n].size()), s == 40 ? 51 : 251 - 5 * s);
    }
  }
  // Station 40 starts on the centre plane at the DWL, station 20 at its keel.
  const std::vector<double> dwl = Fields(g.stations[1][0], kPointFields);
  EXPECT_EQ(dwl[1], 0.0);
  EXPECT_NEAR(dwl[2], CaseTcb(caseName), 1e-9);
  EXPECT_EQ(g.stations[21][0].substr(18), "      0.0000000000      0.0000000000");
  ASSERT_EQ(g.tail.size(), 2u);
  EXPECT_EQ(g.tail[0], "  EOF");
  EXPECT_EQ(g.tail[1], " Hull sections created with Morvenda                        ");
}

INSTANTIATE_TEST_SUITE_P(Cases, DelftShipRun, ::testing::Values("case02", "case04", "case05"));

// A failed hull leaves each selected export file with the abort line alone
// (the slender case also writes no section file then).
TEST(ExportFilesAfterAbort, HoldOnlyTheAbortLine) {
  const struct {
    int selector;
    const char* prefix;
    const char* suffix;
  } files[] = {{2, "DelftS_", ".TXT"}, {3, "ProSurf_", ".NWS"}, {4, "OFFS", ".TXT"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.selector);
    CaseRun run("case09", f.selector);
    ASSERT_EQ(run.result.exitStatus, 0);
    EXPECT_EQ(run.Bytes(f.prefix + run.digits + f.suffix), " Error! execution aborted\r\n");
    EXPECT_FALSE(run.Exists(run.digits + "_sploff1.csv"));
  }
}

}  // namespace
}  // namespace morvenda
