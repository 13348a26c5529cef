#pragma once

// Shared by the tests of the DelftShip, offsets, ProSurf and section files: a
// hull of coded values whose every exported number tells where it came from,
// and an in-process run of one writer into a scratch file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "run/records.h"
#include "run/text_records.h"
#include "tests/test_support.h"

namespace morvenda::testing {

// The lines one writer left in its file, without their line ends.
struct WrittenFile {
  std::vector<std::string> lines;
  bool crLfEverywhere = true;
};

inline WrittenFile WriteUnit(int unit, const std::function<void()>& writer) {
  ScratchDir dir;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  OpenFile(unit, "export.txt");
  writer();
  CloseAllFiles();
  std::filesystem::current_path(previous);
  const std::string bytes = ReadFileBytes(dir / "export.txt");
  WrittenFile file;
  file.crLfEverywhere = bytes.empty() || bytes.back() == '\n';
  for (std::string line : SplitLines(bytes)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    } else {
      file.crLfEverywhere = false;
    }
    file.lines.push_back(line);
  }
  return file;
}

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

// A run of the real binary on a reference case's input with its export
// selector (the last value of the file) replaced, in a scratch folder.
class CaseRun {
 public:
  CaseRun(const std::string& caseName, int selector) {
    const std::filesystem::path caseDir = std::filesystem::path(MORVENDA_CASES_DIR) / caseName;
    std::string inputName;
    for (const auto& entry : std::filesystem::directory_iterator(caseDir)) {
      if (entry.is_regular_file()) inputName = entry.path().filename().string();
    }
    EXPECT_EQ(inputName.size(), 10u) << "no input file in " << caseDir;
    if (inputName.size() != 10u) return;
    digits = inputName.substr(2, 2);
    std::vector<std::string> lines = SplitLines(ReadFileBytes(caseDir / inputName));
    EXPECT_GE(lines.size(), 38u);
    if (lines.size() < 38u) return;
    lines[37] = std::to_string(selector) + "\r";  // line 38: the selector
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\n";
    WriteFileBytes(dir_ / inputName, bytes);
    result = RunMorvenda(dir_.path(), digits + "\n\n");
  }

  bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
  std::string Bytes(const std::string& name) const { return ReadFileBytes(dir_ / name); }
  // The lines of a written file without their CR LF.
  std::vector<std::string> Lines(const std::string& name) const {
    std::vector<std::string> lines = SplitLines(Bytes(name));
    for (std::string& line : lines) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    return lines;
  }

  std::string digits;
  RunResult result;

 private:
  ScratchDir dir_;
};

// Value n (1, 2, ...) of a reference case's input file, from line 2 n + 2.
inline double CaseInputValue(const std::string& caseName, int n) {
  const std::filesystem::path caseDir = std::filesystem::path(MORVENDA_CASES_DIR) / caseName;
  for (const auto& entry : std::filesystem::directory_iterator(caseDir)) {
    if (!entry.is_regular_file()) continue;
    const std::vector<std::string> lines = SplitLines(ReadFileBytes(entry.path()));
    const std::size_t at = static_cast<std::size_t>(2 * n + 1);
    if (at < lines.size()) return std::strtod(lines[at].c_str(), nullptr);
  }
  ADD_FAILURE() << "no value " << n << " in " << caseDir;
  return 0.0;
}

// Draft and beam of a reference case from its Lwl, Lwl/Bwl and Bwl/Tcb.
inline double CaseBwl(const std::string& caseName) {
  return CaseInputValue(caseName, 1) / CaseInputValue(caseName, 2);
}
inline double CaseTcb(const std::string& caseName) {
  return CaseBwl(caseName) / CaseInputValue(caseName, 3);
}

// Coded hull: the draft is 100 and a depth of 100 - i gives height i.
// Fine point i of station s: half-breadth 1000 s + i, height i.
// Coarse point k of station s: half-breadth 1000 s + 500 + k, height 5 k.
// StationX(s) = 10 (s - 20), X0 = 200, XAft = -200: x from the aft end is
// 10 s, from the forward end 400 - 10 s, aft of station 42 420 - 10 s.
// Station 41 starts at point 120, station 12 is cut at the deck (point 12),
// station 3 has no section, and station 0 lies before FirstAftStation.
inline void FillCodedHull() {
  ResetRecordsForTest();
  HullParameters.Lwl = 400.0;
  HullParameters.Bwl = 1000.0;
  MainSection.SectionTcb = 100.0;
  SectionalAreaCurve.X0 = 200.0;
  SectionalAreaCurve.XAft = -200.0;
  for (int s = 0; s <= 42; ++s) StationTable.StationX(s) = 10.0 * (s - 20);
  for (int s = 20; s <= 42; ++s) {
    for (int i = 0; i <= 150; ++i) {
      FineSections.FineY(i, s) = 1000.0 * s + i;
      FineSections.FineZ(i, s) = 100.0 - i;
    }
  }
  for (int s = 0; s <= 40; ++s) {
    for (int k = 0; k <= 30; ++k) {
      SectionOffsets.SectionY(k, s) = 1000.0 * s + 500.0 + k;
      SectionOffsets.SectionZ(k, s) = 100.0 - 5.0 * k;
    }
  }
  for (int s = 0; s <= 19; ++s) StationTable.LastPoint(s) = 30;
  StationTable.LastPoint(12) = 12;
  StationTable.LastPoint(3) = 0;
  StationTable.FirstAftStation = 1;
  StationTable.BowFirstPoint = 120;
  StationTable.StemX(1) = 215.0;
  StationTable.StemX(2) = 220.0;
  StationTable.StemZ(1) = -49.0;
  StationTable.StemZ(2) = -50.0;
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
inline int CodedWalkPoints(int s) {
  if (s == 41) return 151 - StationTable.BowFirstPoint;
  if (s == 40) return 51;
  if (s >= 20) return 251 - 5 * s;
  return StationTable.LastPoint(s) + 1;
}

}  // namespace morvenda::testing
