#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
using testing::CaseRun;
using testing::CodedHull;
using testing::CodedWalkPoints;
using testing::CodedWalkStations;
using testing::Fields;

const std::vector<int> kPointFields = {18, 18, 18};

// Station 42 of the coded hull as the bow builds it: on the centre plane,
// points 149 and 150 with a little breadth.
RunRecordsPointer CodedBow() {
  RunRecordsPointer hull = CodedHull();
  for (int i = 100; i <= 148; ++i) hull->FineSections.FineY(i, 42) = 0.0;
  hull->FineSections.FineY(149, 42) = 4.5;
  hull->FineSections.FineY(150, 42) = 4.5;
  return hull;
}

// The offsets table as the run sequence writes it: station 42 re-shaped,
// then the table.
void WriteCodedOffsets(RunRecords& hull) {
  const std::int32_t first = ReshapeStation42ForOffsets(hull.StationTable, hull.FineSections);
  WriteOffsetsFile(kOffsetsUnit, HullLines(hull), first);
}

// Topsides of stations 35..41 falling by 100 a station at every point, so
// that the extrapolation to the moved station 42 (half-way between 41 and
// 42, at StationX 215) gives exactly `at42` there.
void SetStraightTopside(RunRecords& hull, int i, double at42) {
  for (int s = 35; s <= 41; ++s) hull.FineSections.FineY(i, s) = at42 + 100.0 * (41.5 - s);
}

// Which extrapolations come out positive: one lone point (0 for none) and
// the run from `runFrom` to the deck edge (151 for none).
struct Reshaping {
  const char* name;
  int lonePoint;
  int runFrom;
  int firstWritten;
};

const Reshaping kReshapings[] = {
    {"everywhere", 0, 101, 100},
    {"nowhere", 0, 151, 100},
    {"from 120 on", 0, 120, 119},
    {"at 110 and from 130 on", 110, 130, 109},
};

TEST(OffsetsFile, Station42TakesThePositiveExtrapolationsAndStartsBelowTheFirst) {
  for (const Reshaping& c : kReshapings) {
    SCOPED_TRACE(c.name);
    const auto hull = CodedBow();
    auto positive = [&c](int i) { return i == c.lonePoint || i >= c.runFrom; };
    for (int i = 101; i <= 150; ++i) SetStraightTopside(*hull, i, positive(i) ? 0.25 : -0.25);

    CapturedFile file = CaptureUnit(kOffsetsUnit, [&] { WriteCodedOffsets(*hull); });
    EXPECT_TRUE(file.everyLineEndsWithCrLf);
    const int count42 = 151 - c.firstWritten;
    ASSERT_GE(static_cast<int>(file.lines.size()), count42);
    EXPECT_EQ(hull->StationTable.StationX(42), 215.0);
    for (int n = 0; n < count42; ++n) {
      const int i = c.firstWritten + n;
      SCOPED_TRACE("point " + std::to_string(i));
      const std::string& line = file.lines[static_cast<std::size_t>(n)];
      ASSERT_EQ(line.size(), 54u);
      const std::vector<double> v = Fields(line, kPointFields);
      EXPECT_EQ(v[0], 415.0);  // the moved station, forward of the aft end
      const double built = i >= 149 ? 4.5 : 0.0;
      EXPECT_EQ(v[1], positive(i) ? 0.25 : built);
      EXPECT_EQ(v[2], static_cast<double>(i));
    }
    // Station 41 follows at once: no separator.
    EXPECT_EQ(Fields(file.lines[static_cast<std::size_t>(count42)], kPointFields)[0], 410.0);
  }
}

TEST(OffsetsFile, StationsOutOfOrderKeepStation42AsBuilt) {
  const auto hull = CodedBow();
  for (int i = 101; i <= 150; ++i) SetStraightTopside(*hull, i, 0.25);
  hull->StationTable.StationX(41) =
      hull->StationTable.StationX(40);  // station 42 not forward of 40
  CapturedFile file = CaptureUnit(kOffsetsUnit, [&] { WriteCodedOffsets(*hull); });
  ASSERT_GE(file.lines.size(), 51u);
  EXPECT_EQ(hull->StationTable.StationX(42), 210.0);
  for (int i = 100; i <= 150; ++i) {
    const std::vector<double> v =
        Fields(file.lines[static_cast<std::size_t>(i - 100)], kPointFields);
    EXPECT_EQ(v[0], 410.0);
    EXPECT_EQ(v[1], i >= 149 ? 4.5 : 0.0) << "point " << i;
  }
}

TEST(OffsetsFile, TheWalkFollowsStation42WithoutSeparatorsOrEndMark) {
  const auto hull = CodedBow();
  for (int i = 101; i <= 150; ++i) SetStraightTopside(*hull, i, 0.25);
  CapturedFile file = CaptureUnit(kOffsetsUnit, [&] { WriteCodedOffsets(*hull); });

  std::size_t n = 51;  // station 42 from point 100
  for (int s : CodedWalkStations()) {
    SCOPED_TRACE("station " + std::to_string(s));
    for (int k = 0; k < CodedWalkPoints(hull->StationTable, s); ++k, ++n) {
      ASSERT_LT(n, file.lines.size());
      ASSERT_EQ(file.lines[n].size(), 54u);
      EXPECT_EQ(Fields(file.lines[n], kPointFields)[0], 10.0 * s);
    }
  }
  EXPECT_EQ(n, file.lines.size());
  EXPECT_EQ(file.lines.back(), "     10.0000000000   1530.0000000000    150.0000000000");
}

// Real hulls exported as offsets and as DelftShip text: after the moved
// station 42 the offsets table is the DelftShip walk without its empty lines.
class OffsetsRun : public ::testing::TestWithParam<const char*> {};

TEST_P(OffsetsRun, MovedBowStationThenTheSameWalkAsTheDelftShipFile) {
  CaseRun offsets(GetParam(), 4);
  CaseRun delftship(GetParam(), 2);
  ASSERT_EQ(offsets.result.exitStatus, 0);
  const std::vector<std::string> lines = offsets.Lines("OFFS" + offsets.digits + ".TXT");
  const std::vector<std::string> delft = delftship.Lines("DelftS_" + delftship.digits + ".TXT");
  ASSERT_GE(delft.size(), 7u);
  for (const std::string& line : lines) ASSERT_EQ(line.size(), 54u);

  std::vector<std::string> walk;
  for (std::size_t n = 4; n + 2 < delft.size(); ++n) {
    if (!delft[n].empty()) walk.push_back(delft[n]);
  }
  ASSERT_GT(lines.size(), walk.size());
  const std::size_t count42 = lines.size() - walk.size();
  ASSERT_LE(count42, 51u);
  EXPECT_TRUE(std::equal(walk.begin(), walk.end(), lines.begin() + static_cast<long>(count42)));

  // Station 42 half-way between station 41 and station 42 as built, from a
  // point without breadth (or point 149) up to the same deck edge.
  const double built42 = Fields(delft[2], kPointFields)[0];
  const double x41 = Fields(walk[0], kPointFields)[0];
  for (std::size_t n = 0; n < count42; ++n) {
    EXPECT_NEAR(Fields(lines[n], kPointFields)[0], (x41 + built42) * 0.5, 1e-9);
  }
  if (count42 > 2) {
    EXPECT_EQ(Fields(lines[0], kPointFields)[1], 0.0);
  }
  EXPECT_EQ(lines[count42 - 1].substr(36), delft[2].substr(36));
}

INSTANTIATE_TEST_SUITE_P(Cases, OffsetsRun, ::testing::Values("case04", "case05", "case11"));

}  // namespace
}  // namespace morvenda
