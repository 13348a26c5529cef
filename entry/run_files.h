#pragma once

// The files of a run in one table: their unit numbers (which name a file in
// the fatal I/O messages), their names around the two case characters, and
// the export files that the selector chooses, each with its format.

#include <cstdint>
#include <string>
#include <string_view>

namespace morvenda {

inline constexpr int kInputUnit = 1;       // MV##IN.TXT
inline constexpr int kAsecUnit = 11;       // ASEC_##.CSV
inline constexpr int kReportUnit = 12;     // MVOut_##.TXT
inline constexpr int kProSurfUnit = 13;    // ProSurf_##.NWS
inline constexpr int kSplOffUnit = 14;     // ##_sploff1.csv
inline constexpr int kDelftShipUnit = 15;  // DelftS_##.TXT
inline constexpr int kRhinoUnit = 16;      // Rhino_##.TXT
inline constexpr int kOffsetsUnit = 17;    // OFFS##.TXT

// A file of the run: its unit, and its name with the case characters
// between `before` and `after`.
struct RunFile {
  int unit;
  std::string_view before;
  std::string_view after;

  std::string Name(std::string_view caseDigits) const;
};

inline constexpr RunFile kInputFile{kInputUnit, "MV", "IN.TXT"};
inline constexpr RunFile kAreaCurveFile{kAsecUnit, "ASEC_", ".CSV"};
inline constexpr RunFile kReportFile{kReportUnit, "MVOut_", ".TXT"};
inline constexpr RunFile kSectionFile{kSplOffUnit, "", "_sploff1.csv"};

// The formats of the export files.
enum class ExportFormat {
  kRhinoScript,
  kDelftShip,
  kProSurf,
  kOffsets,
};

// An export file, the selector value that chooses it, and its format.
struct ExportFile {
  std::int32_t selector;
  RunFile file;
  ExportFormat format;
};

// The export file of a selector value; nullptr for a value that chooses
// none.
const ExportFile* SelectedExport(std::int32_t selector);

}  // namespace morvenda
