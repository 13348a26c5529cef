#include "entry/run_files.h"

#include "output/export_walk.h"
#include "output/writers.h"

namespace morvenda {

namespace {

constexpr ExportFile kExportFiles[] = {
    {1,
     {kRhinoUnit, "Rhino_", ".TXT"},
     [](int unit, RunRecords& records) { WriteRhinoScript(unit, HullLines(records)); }},
    {2,
     {kDelftShipUnit, "DelftS_", ".TXT"},
     [](int unit, RunRecords& records) { WriteDelftShipFile(unit, HullLines(records)); }},
    {3,
     {kProSurfUnit, "ProSurf_", ".NWS"},
     [](int unit, RunRecords& records) { WriteProSurfFile(unit, HullLines(records)); }},
    // The offsets table moves station 42 before it writes.
    {4,
     {kOffsetsUnit, "OFFS", ".TXT"},
     [](int unit, RunRecords& records) {
       WriteOffsetsFile(unit, records.MainSection, records.SectionalAreaCurve,
                        records.SectionOffsets, records.StationTable, records.FineSections);
     }},
};

}  // namespace

std::string RunFile::Name(std::string_view caseDigits) const {
  std::string name(before);
  name += caseDigits;
  name += after;
  return name;
}

const ExportFile* SelectedExport(std::int32_t selector) {
  for (const ExportFile& file : kExportFiles) {
    if (file.selector == selector) return &file;
  }
  return nullptr;
}

}  // namespace morvenda
