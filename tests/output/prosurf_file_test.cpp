/*
 * Tests the ProSurf section writer: a " 43, 1" file header, then one block per station from 42
 * down to 0, each made of a header line with the station's x, its point count and a code, followed
 * by that many point lines of half-breadth, height and code. ReadBlocks cuts the captured lines
 * into blocks by the counts in their headers, and the tests check block layout, point codes, which
 * record each point comes from, and agreement with the DelftShip file for the same real hulls.
 */
#include <gtest/gtest.h>

#include <cstdlib>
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
using testing::Fields;

// One station block: its header line and the point lines counted by that header.
struct Block {
  std::string header;
  std::vector<std::string> points;
};

// Cuts the lines after the file header into blocks by the counts in their
// headers; a count that overruns the file fails the test.
std::vector<Block> ReadBlocks(const std::vector<std::string>& lines) {
  std::vector<Block> blocks;
  std::size_t n = 1;
  while (n < lines.size()) {
    Block b;
    b.header = lines[n++];
    // The count sits in columns 19..21, after the 18-column x field and its comma, so "
    // 0.0000000000,  4, b" gives 4; a header without digits there gives 0 and an empty block.
    const int count = std::atoi(b.header.substr(19, 3).c_str());
    for (int k = 0; k < count; ++k) {
      if (n >= lines.size()) {
        ADD_FAILURE() << "block overruns the file: " << b.header;
        // The blocks read so far are returned so that the caller's size check also fails.
        return blocks;
      }
      b.points.push_back(lines[n++]);
    }
    blocks.push_back(b);
  }
  return blocks;
}

TEST(ProSurfFile, HoldsFortyThreeBlocksFromTheBowToTheTransomEnd) {
  const auto hull = CodedHull();
  CapturedFile file =
      CaptureUnit(kProSurfUnit, [&] { WriteProSurfFile(kProSurfUnit, HullLines(*hull)); });
  ASSERT_FALSE(file.lines.empty());
  EXPECT_TRUE(file.everyLineEndsWithCrLf);
  EXPECT_EQ(file.lines[0], " 43, 1");

  std::vector<Block> blocks = ReadBlocks(file.lines);
  ASSERT_EQ(blocks.size(), 43u);
  EXPECT_EQ(blocks[0].header, "      0.0000000000,  4, b");
  for (int n = 0; n < 43; ++n) {
    const int s = 42 - n;
    SCOPED_TRACE("station " + std::to_string(s));
    const Block& b = blocks[static_cast<std::size_t>(n)];
    ASSERT_EQ(b.header.size(), 25u);
    EXPECT_EQ(b.header.substr(18, 1), ",");
    // The header x is measured aft from station 42, so station 20 sits at 420 - 200 = 220.
    EXPECT_EQ(Fields(b.header, {18})[0], s == 42 ? 0.0 : 420.0 - 10.0 * s);  // aft of 42
    // Only the end blocks, stations 42 and 0, carry code b; all others carry c.
    EXPECT_EQ(b.header.substr(22), (s == 42 || s == 0) ? ", b" : ", c");

    ASSERT_GE(b.points.size(), 3u);
    for (std::size_t k = 0; k < b.points.size(); ++k) {
      ASSERT_EQ(b.points[k].size(), 40u);
      EXPECT_EQ(b.points[k].substr(18, 1), ",");
      // The first point is b, the second-last s, the last e and all between c; with 4 points k =
      // 0..3 gives b, c, s, e.
      const char* code = k == 0                     ? ", b"
                         : k + 2 < b.points.size()  ? ", c"
                         : k + 2 == b.points.size() ? ", s"
                                                    : ", e";
      EXPECT_EQ(b.points[k].substr(37), code) << "point " << k;
    }
    // Closed on the centre plane at the deck edge's height.
    const std::string& last = b.points.back();
    const std::string& secondLast = b.points[b.points.size() - 2];
    EXPECT_EQ(last.substr(0, 18), "      0.0000000000");
    EXPECT_EQ(last.substr(19, 18), secondLast.substr(19, 18));
  }
}

// Expected count and point lines of one block; second and secondLast are the same line when the
// block holds only three points, as station 3 does.
struct StationBlock {
  int station;
  int count;
  std::string first;
  std::string second;  // the point after the first
  std::string secondLast;
};

// Counts, and where the first points and the deck edge come from: fine or
// coarse record (the coded half-breadths tell them apart).
const StationBlock kStationBlocks[] = {
    {42, 4, "      0.0000000000,    148.0000000000, b", "  42149.0000000000,    149.0000000000, c",
     "  42150.0000000000,    150.0000000000, s"},
    {41, 32, "      0.0000000000,    120.0000000000, b", "  41121.0000000000,    121.0000000000, c",
     "  41150.0000000000,    150.0000000000, s"},
    {40, 52, "      0.0000000000,    100.0000000000, b", "  40101.0000000000,    101.0000000000, c",
     "  40150.0000000000,    150.0000000000, s"},
    {39, 57, "  39519.0000000000,     95.0000000000, b", "  39096.0000000000,     96.0000000000, c",
     "  39530.0000000000,    150.0000000000, s"},
    {20, 152, "  20500.0000000000,      0.0000000000, b",
     "  20001.0000000000,      1.0000000000, c", "  20530.0000000000,    150.0000000000, s"},
    {12, 14, "  12500.0000000000,      0.0000000000, b", "  12501.0000000000,      5.0000000000, c",
     "  12512.0000000000,     60.0000000000, s"},
    {3, 3, "   3500.0000000000,      0.0000000000, b", "   3500.0000000000,      0.0000000000, s",
     "   3500.0000000000,      0.0000000000, s"},
    {0, 32, "    500.0000000000,      0.0000000000, b", "    501.0000000000,      5.0000000000, c",
     "    530.0000000000,    150.0000000000, s"},
};

// Counts are the walked points plus one closing point: 51 + 1 at station 40, 56 + 1 at station 39
// and 151 + 1 at station 20.
TEST(ProSurfFile, BlocksTakeTheirPointsFromTheRightRecords) {
  const auto hull = CodedHull();
  CapturedFile file =
      CaptureUnit(kProSurfUnit, [&] { WriteProSurfFile(kProSurfUnit, HullLines(*hull)); });
  std::vector<Block> blocks = ReadBlocks(file.lines);
  ASSERT_EQ(blocks.size(), 43u);
  for (const StationBlock& want : kStationBlocks) {
    SCOPED_TRACE("station " + std::to_string(want.station));
    const Block& b = blocks[static_cast<std::size_t>(42 - want.station)];
    ASSERT_EQ(static_cast<int>(b.points.size()), want.count);
    EXPECT_EQ(b.points[0], want.first);
    EXPECT_EQ(b.points[1], want.second);
    EXPECT_EQ(b.points[b.points.size() - 2], want.secondLast);
  }
}

// Real hulls exported both as ProSurf sections and as DelftShip text: the
// stations 41..20 must hold the same points in both, in the same order.
class ProSurfRun : public ::testing::TestWithParam<const char*> {};

TEST_P(ProSurfRun, BlocksAreCompleteAndAgreeWithTheDelftShipPoints) {
  const std::string caseName = GetParam();
  CaseRun prosurf(caseName, 3);
  CaseRun delftship(caseName, 2);
  ASSERT_EQ(prosurf.result.exitStatus, 0);
  const std::vector<std::string> lines = prosurf.Lines("ProSurf_" + prosurf.digits + ".NWS");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], " 43, 1");
  const std::vector<Block> blocks = ReadBlocks(lines);
  ASSERT_EQ(blocks.size(), 43u);
  for (const Block& b : blocks) {
    ASSERT_EQ(b.header.size(), 25u);
    for (const std::string& p : b.points) ASSERT_EQ(p.size(), 40u);
    EXPECT_EQ(b.points.back().substr(0, 18), "      0.0000000000");
  }
  // blocks[22] is station 20, whose first point is its keel on the centre plane at height 0.
  EXPECT_EQ(blocks[22].points[0], "      0.0000000000,      0.0000000000, b");  // keel of 20
  // blocks[2] is station 40, whose first point lies on the DWL, so its height equals the case's
  // SectionTcb; the 1-column field skips the comma.
  EXPECT_NEAR(Fields(blocks[2].points[0], {18, 1, 18})[2], CaseTcb(caseName), 1e-9);

  // DelftShip groups after the stem block: station 41 first, one per empty line.
  const std::vector<std::string> delft = delftship.Lines("DelftS_" + delftship.digits + ".TXT");
  // Starts with one empty group so that the lines before the first empty line, those of station
  // 41, land in groups[0] and each empty line opens the next group.
  std::vector<std::vector<std::string>> groups(1);
  for (std::size_t n = 4; n < delft.size(); ++n) {
    if (delft[n].empty()) {
      groups.emplace_back();
    } else {
      groups.back().push_back(delft[n]);
    }
  }
  ASSERT_GE(groups.size(), 22u);
  for (int s = 41; s >= 20; --s) {
    SCOPED_TRACE("station " + std::to_string(s));
    const Block& b = blocks[static_cast<std::size_t>(42 - s)];
    const std::vector<std::string>& g = groups[static_cast<std::size_t>(41 - s)];
    ASSERT_EQ(b.points.size(), g.size() + 1);  // and the closing centre-plane point
    for (std::size_t k = 0; k < g.size(); ++k) {
      // A ProSurf point's half-breadth and height are the DelftShip line's second and third
      // 18-column fields, since ProSurf drops the station x.
      EXPECT_EQ(b.points[k].substr(0, 18), g[k].substr(18, 18)) << "point " << k;
      EXPECT_EQ(b.points[k].substr(19, 18), g[k].substr(36, 18)) << "point " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProSurfRun, ::testing::Values("case02", "case03", "case05"));

}  // namespace
}  // namespace morvenda
