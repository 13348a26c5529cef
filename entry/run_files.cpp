/*
 * Builds each run file's name by putting the case characters between its two fixed parts, and
 * finds the export file that a selector value picks from a four-entry table.
 */
#include "entry/run_files.h"

namespace morvenda {

namespace {

constexpr ExportFile kExportFiles[] = {
    {1, {kRhinoUnit, "Rhino_", ".TXT"}, ExportFormat::kRhinoScript},
    {2, {kDelftShipUnit, "DelftS_", ".TXT"}, ExportFormat::kDelftShip},
    {3, {kProSurfUnit, "ProSurf_", ".NWS"}, ExportFormat::kProSurf},
    {4, {kOffsetsUnit, "OFFS", ".TXT"}, ExportFormat::kOffsets},
};

}  // namespace

std::string RunFile::Name(std::string_view caseDigits) const {
  std::string name(before);
  name += caseDigits;
  name += after;
  return name;
}

// Selectors other than 1 to 4 find no entry and return nullptr.
const ExportFile* SelectedExport(std::int32_t selector) {
  for (const ExportFile& file : kExportFiles) {
    if (file.selector == selector) return &file;
  }
  return nullptr;
}

}  // namespace morvenda
