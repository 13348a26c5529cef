#pragma once

// Shared by the tests of the DelftShip, offsets, ProSurf and section files: a
// hull of coded values whose every exported number tells where it came from,
// and the numbers of a fixed-layout line. The captures of a writer's file and
// the runs of the binary on a reference case come with tests/support/test_support.h.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/records.h"
#include "tests/support/test_support.h"

namespace morvenda::testing {

// The numbers of a fixed-layout line cut into fields of the given widths.
inline std::vector<double> Fields(const std::string& line, const std::vector<int>& widths) {
  std::vector<double> values;
  std::size_t at = 0;
  for (int w : widths) {
    values.push_back(std::strtod(line.substr(at, static_cast<std::size_t>(w)).c_str(), nullptr));
    at += static_cast<std::size_t>(w);
  }
  return values;
}

// Coded hull: the draft is 100 and a depth of 100 - i gives height i.
// Fine point i of station s: half-breadth 1000 s + i, height i.
// Coarse point k of station s: half-breadth 1000 s + 500 + k, height 5 k.
// StationX(s) = 10 (s - 20), X0 = 200, XAft = -200: x from the aft end is
// 10 s, from the forward end 400 - 10 s, aft of station 42 420 - 10 s.
// Station 41 starts at point 120, station 12 is cut at the deck (point 12),
// station 3 has no section, and station 0 lies before FirstAftStation.
inline RunRecordsPointer CodedHull() {
  RunRecordsPointer r = MakeRunRecords();
  r->HullParameters.Lwl = 400.0;
  r->HullParameters.Bwl = 1000.0;
  r->MainSection.SectionTcb = 100.0;
  r->SectionalAreaCurve.X0 = 200.0;
  r->SectionalAreaCurve.XAft = -200.0;
  StationTableRecord& stations = r->StationTable;
  for (int s = 0; s <= 42; ++s) stations.StationX(s) = 10.0 * (s - 20);
  for (int s = 20; s <= 42; ++s) {
    for (int i = 0; i <= 150; ++i) {
      r->FineSections.FineY(i, s) = 1000.0 * s + i;
      r->FineSections.FineZ(i, s) = 100.0 - i;
    }
  }
  for (int s = 0; s <= 40; ++s) {
    for (int k = 0; k <= 30; ++k) {
      r->SectionOffsets.SectionY(k, s) = 1000.0 * s + 500.0 + k;
      r->SectionOffsets.SectionZ(k, s) = 100.0 - 5.0 * k;
    }
  }
  for (int s = 0; s <= 19; ++s) stations.LastPoint(s) = 30;
  stations.LastPoint(12) = 12;
  stations.LastPoint(3) = 0;
  stations.FirstAftStation = 1;
  stations.BowFirstPoint = 120;
  stations.StemX(1) = 215.0;
  stations.StemX(2) = 220.0;
  stations.StemZ(1) = -49.0;
  stations.StemZ(2) = -50.0;
  return r;
}

// The stations the export walk visits in the coded hull, in its order.
inline std::vector<int> CodedWalkStations() {
  std::vector<int> order = {41, 40};
  for (int s = 39; s >= 1; --s) {
    if (s != 3) order.push_back(s);
  }
  return order;
}

// Number of points the walk gives station s of the coded hull.
inline int CodedWalkPoints(const StationTableRecord& stations, int s) {
  if (s == 41) return 151 - stations.BowFirstPoint;
  if (s == 40) return 51;
  if (s >= 20) return 251 - 5 * s;
  return stations.LastPoint(s) + 1;
}

}  // namespace morvenda::testing
