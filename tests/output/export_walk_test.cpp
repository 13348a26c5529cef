/*
 * Tests WalkExportPoints, which visits the export stations 41, 40, 39..20 and then the aft
 * stations in that order and hands each point to an ExportWalkVisitor, together with ExportX and
 * ExportHeight, which place those points. A Recorder stands in for a file writer and keeps what it
 * is given station by station. TaggedHull fills every fine and coarse point with values that
 * encode its station and index, so a point taken from the wrong record or index shows up in the
 * expected-value checks.
 */
#include "output/export_walk.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/records.h"

namespace morvenda {
namespace {

// One entry per BeginStation call; x, y and height are parallel vectors with one element per Point
// call, and ended is set only by the matching EndStation.
struct VisitedStation {
  int station = 0;
  std::vector<double> x, y, height;
  bool ended = false;
};

// Records what the walk hands a writer, station by station.
class Recorder : public ExportWalkVisitor {
 public:
  // A new station may begin only after the previous one was ended, so a missing EndStation is
  // reported at the next BeginStation.
  void BeginStation(int station) override {
    if (!stations.empty()) {
      EXPECT_TRUE(stations.back().ended) << "station not closed";
    }
    stations.push_back({station, {}, {}, {}, false});
  }
  // ASSERT_ in a void method only returns from this call, so a stray point is reported and dropped
  // rather than stopping the test.
  void Point(double x, double halfBreadth, double height) override {
    ASSERT_FALSE(stations.empty());
    ASSERT_FALSE(stations.back().ended) << "point outside a station";
    stations.back().x.push_back(x);
    stations.back().y.push_back(halfBreadth);
    stations.back().height.push_back(height);
  }
  // Ending a station other than the one begun is reported, but the current entry is still marked
  // ended.
  void EndStation(int station) override {
    ASSERT_FALSE(stations.empty());
    EXPECT_EQ(stations.back().station, station);
    stations.back().ended = true;
  }
  std::vector<VisitedStation> stations;
};

// Every point carries its station and index: y = 1000 s + i, depth = -(s + i / 1000).
RunRecordsPointer TaggedHull() {
  // Stations 20..42 get fine points 0..150 and stations 0..19 coarse points 0..30, each with y =
  // 1000 s + i and a negative depth, so that station 39 point 95 has y 39095 and depth -39.095.
  RunRecordsPointer hull = MakeRunRecords();
  hull->MainSection.SectionTcb = 2.0;
  hull->SectionalAreaCurve.X0 = 10.0;
  hull->SectionalAreaCurve.XAft = -12.0;
  // StationX runs from -10 at station 0 to 11 at station 42, so station 40 sits at X0 (10) and
  // station 0 lies 2 forward of XAft.
  for (int s = 0; s <= 42; ++s) hull->StationTable.StationX(s) = 0.5 * s - 10.0;
  for (int s = 20; s <= 42; ++s) {
    for (int i = 0; i <= 150; ++i) {
      hull->FineSections.FineY(i, s) = 1000.0 * s + i;
      hull->FineSections.FineZ(i, s) = -(s + i / 1000.0);
    }
  }
  for (int s = 0; s <= 19; ++s) {
    for (int k = 0; k <= 30; ++k) {
      hull->SectionOffsets.SectionY(k, s) = 1000.0 * s + k;
      hull->SectionOffsets.SectionZ(k, s) = -(s + k / 1000.0);
    }
    hull->StationTable.LastPoint(s) = 30;
  }
  hull->StationTable.BowFirstPoint = 100;
  hull->StationTable.FirstAftStation = 0;
  return hull;
}

std::vector<int> StationOrder(const Recorder& r) {
  std::vector<int> order;
  for (const VisitedStation& v : r.stations) order.push_back(v.station);
  return order;
}

TEST(ExportWalk, VisitsBowFineAndAftStationsInOrderFromTheLowestPointUp) {
  const auto hull = TaggedHull();
  hull->StationTable.BowFirstPoint = 97;
  hull->StationTable.LastPoint(12) = 17;  // cut at the deck
  Recorder r;
  WalkExportPoints(HullLines(*hull), ExportOrigin::kForwardEnd, r);

  std::vector<int> expectedOrder = {41, 40};
  for (int s = 39; s >= 0; --s) expectedOrder.push_back(s);
  ASSERT_EQ(StationOrder(r), expectedOrder);

  for (const VisitedStation& v : r.stations) {
    const int s = v.station;
    int first = 0;
    int last = 150;
    if (s == 41) first = 97;
    if (s == 40) first = 100;
    // Fore stations start at 5 s - 100: station 39 at point 95 (56 points up to 150), station 20
    // at point 0 (151 points); station 42 is never walked.
    if (s >= 20 && s <= 39) first = 5 * s - 100;
    if (s <= 19) last = s == 12 ? 17 : 30;
    ASSERT_EQ(v.y.size(), static_cast<std::size_t>(last - first + 1)) << "station " << s;
    for (int i = first; i <= last; ++i) {
      const std::size_t n = static_cast<std::size_t>(i - first);
      EXPECT_EQ(v.y[n], 1000.0 * s + i) << "station " << s << " point " << i;
      // Height is SectionTcb minus depth, e.g. station 39 point 95 gives 2.0 + 39.095 = 41.095.
      EXPECT_EQ(v.height[n], 2.0 - -(s + i / 1000.0)) << "station " << s << " point " << i;
    }
  }
  EXPECT_TRUE(r.stations.back().ended);
  // 251 - 5s points on the fore stations: 56 at station 39, 151 at station 20.
  EXPECT_EQ(r.stations[2].y.size(), 56u);
  EXPECT_EQ(r.stations[21].y.size(), 151u);
}

TEST(ExportWalk, SkipsAftStationsBeforeTheFirstOrWithoutASection) {
  struct Case {
    const char* what;
    int firstAftStation;
    int lastPoint0;
    int lastPoint7;
    std::vector<int> aftOrder;
  };
  std::vector<int> all;
  for (int s = 19; s >= 0; --s) all.push_back(s);
  std::vector<int> without7;
  for (int s : all) {
    if (s != 7) without7.push_back(s);
  }
  // Every aft station except station 0, which is the last one in the aft order.
  std::vector<int> from1(all.begin(), all.end() - 1);
  const Case cases[] = {
      {"all aft stations", 0, 30, 30, all},
      {"station 0 of one point", 0, 0, 30, from1},
      {"station 0 of two points", 0, 1, 30, all},
      {"first aft station 1", 1, 30, 30, from1},
      {"station 7 without points", 0, 30, 0, without7},
      {"negative last point", 0, 30, -1, without7},
      {"no aft station", 20, 30, 30, {}},
  };
  for (const Case& c : cases) {
    const auto hull = TaggedHull();
    hull->StationTable.FirstAftStation = c.firstAftStation;
    hull->StationTable.LastPoint(0) = c.lastPoint0;
    hull->StationTable.LastPoint(7) = c.lastPoint7;
    Recorder r;
    WalkExportPoints(HullLines(*hull), ExportOrigin::kAftEnd, r);
    std::vector<int> expected = {41, 40};
    for (int s = 39; s >= 20; --s) expected.push_back(s);
    expected.insert(expected.end(), c.aftOrder.begin(), c.aftOrder.end());
    EXPECT_EQ(StationOrder(r), expected) << c.what;
    // Only the two-point station 0 case lands here; that station is walked last, so the final
    // entry must hold both points.
    if (c.lastPoint0 == 1 && c.firstAftStation == 0) {
      EXPECT_EQ(r.stations.back().y.size(), 2u) << c.what;
    }
  }
}

TEST(ExportWalk, BowStationWithoutPointsStillBeginsAndEnds) {
  const auto hull = TaggedHull();
  // One past the last fine index 150, so station 41 has no points yet must still be begun and
  // ended.
  hull->StationTable.BowFirstPoint = 151;
  Recorder r;
  WalkExportPoints(HullLines(*hull), ExportOrigin::kForwardEnd, r);
  ASSERT_FALSE(r.stations.empty());
  EXPECT_EQ(r.stations[0].station, 41);
  EXPECT_TRUE(r.stations[0].y.empty());
  EXPECT_TRUE(r.stations[0].ended);
  EXPECT_EQ(r.stations[1].station, 40);
}

// kForwardEnd gives X0 - StationX, kAftEnd StationX - XAft and kStation42 StationX(42) - StationX;
// e.g. station 4 aft is -11.5 - -12.0 = 0.5.
TEST(ExportWalk, EachFileHasItsOwnLongitudinalOrigin) {
  const auto hull = TaggedHull();
  hull->StationTable.StationX(42) = 11.25;
  hull->StationTable.StationX(41) = 10.75;
  hull->StationTable.StationX(4) = -11.5;  // moved off XAft by the stern profile
  struct Case {
    ExportOrigin origin;
    int station;
    double x;
  };
  const Case cases[] = {
      {ExportOrigin::kForwardEnd, 41, 10.0 - 10.75},  // negative over the bow overhang
      {ExportOrigin::kForwardEnd, 40, 10.0 - 10.0},  {ExportOrigin::kForwardEnd, 4, 10.0 - -11.5},
      {ExportOrigin::kAftEnd, 41, 10.75 - -12.0},    {ExportOrigin::kAftEnd, 4, -11.5 - -12.0},
      {ExportOrigin::kAftEnd, 0, -10.0 - -12.0},     {ExportOrigin::kStation42, 42, 0.0},
      {ExportOrigin::kStation42, 20, 11.25 - 0.0},   {ExportOrigin::kStation42, 4, 11.25 - -11.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExportX(HullLines(*hull), c.origin, c.station), c.x) << "station " << c.station;
  }
  // Every point of a walked station carries the station's x in that origin.
  Recorder r;
  WalkExportPoints(HullLines(*hull), ExportOrigin::kAftEnd, r);
  for (const VisitedStation& v : r.stations) {
    for (double x : v.x) {
      ASSERT_EQ(x, ExportX(HullLines(*hull), ExportOrigin::kAftEnd, v.station))
          << "station " << v.station;
    }
  }
  // The first walked station is 41, so its x is 10.75 - -12.0 = 22.75.
  EXPECT_EQ(r.stations[0].x[0], 22.75);
}

TEST(ExportWalk, HeightIsMeasuredUpFromTheMainSectionKeel) {
  const auto hull = MakeRunRecords();
  hull->MainSection.SectionTcb = 1.25;
  // ExportHeight returns SectionTcb minus the given depth, so a depth equal to SectionTcb gives 0
  // and a negative depth gives more than SectionTcb.
  EXPECT_EQ(ExportHeight(HullLines(*hull), 1.25), 0.0);   // keel point
  EXPECT_EQ(ExportHeight(HullLines(*hull), 0.0), 1.25);   // on the DWL
  EXPECT_EQ(ExportHeight(HullLines(*hull), -0.5), 1.75);  // topsides, above the DWL
}

}  // namespace
}  // namespace morvenda
