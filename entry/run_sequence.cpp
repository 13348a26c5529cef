#include "entry/run_sequence.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "entry/input_file.h"
#include "entry/run_files.h"
#include "hullform/hull_form.h"
#include "model/constants.h"
#include "model/records.h"
#include "output/export_walk.h"
#include "output/writers.h"
#include "platform/error_numbers.h"
#include "platform/platform.h"
#include "text/fatal.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

constexpr char kAbortLine[] = "Error! execution aborted";

// The export file that the selector chose, into its open file. The offsets
// table first moves station 42 half-way to station 41 and re-shapes its
// topsides; the records keep the change, which no later writer reads: the
// section file takes stations 40 down to 4 only.
void WriteExportFile(const ExportFile& exportFile, RunRecords& records) {
  const int unit = exportFile.file.unit;
  switch (exportFile.format) {
    case ExportFormat::kRhinoScript:
      WriteRhinoScript(unit, HullLines(records));
      return;
    case ExportFormat::kDelftShip:
      WriteDelftShipFile(unit, HullLines(records));
      return;
    case ExportFormat::kProSurf:
      WriteProSurfFile(unit, HullLines(records));
      return;
    case ExportFormat::kOffsets: {
      const std::int32_t station42FirstPoint =
          ReshapeStation42ForOffsets(records.StationTable, records.FineSections);
      WriteOffsetsFile(unit, HullLines(records), station42FirstPoint);
      return;
    }
  }
}

}  // namespace

void RunHullGeneration() {
  SetUpFloatingPointAndEvents(FlushOutputForEnd);
  // The run's records, zeroed.
  const RunRecordsPointer owned = MakeRunRecords();
  RunRecords& records = *owned;
  HullParametersRecord& hull = records.HullParameters;

  WriteFreeForm(kConsoleUnit, {"*********************************************"});
  WriteFreeForm(kConsoleUnit, {"*          Morvenda Version 3.4             *"});
  WriteFreeForm(kConsoleUnit, {"*********************************************"});
  WriteFreeForm(kConsoleUnit, {});
  WriteFreeForm(kConsoleUnit, {"type 2 digits ## of input file MV##IN.TXT and", " press ENTER"});

  // An answer without a value (a lone comma or slash) leaves two blanks.
  std::string caseDigits = "  ";
  ReadFreeForm(kConsoleUnit, {ReadTarget::Text(caseDigits, 2)});
  WriteFreeForm(kConsoleUnit, {});

  const std::string inputName = kInputFile.Name(caseDigits);
  // The case characters go into every file name: a path separator there
  // (a quoted answer such as '/x') would put the files outside this folder,
  // and some file systems refuse further characters.
  if (std::any_of(caseDigits.begin(), caseDigits.end(), platform::ForbiddenInFileName)) {
    FatalIoError(io_error::kBadFileName, kInputUnit, inputName);
  }

  OpenFile(kInputUnit, inputName, FileUse::kRead);
  const CaseFile input = ReadInputFile();
  hull = input.hull;
  hull.RoundoffEps = kRoundoffEps;
  const std::string& runTitle = input.runTitle;
  const std::int32_t exportSelector = input.exportSelector;
  InitSpacingTables(records.SpacingTables, hull.Tcb, hull.Pi);

  const ExportFile* exportFile = SelectedExport(exportSelector);

  OpenFile(kAsecUnit, kAreaCurveFile.Name(caseDigits));
  OpenFile(kReportUnit, kReportFile.Name(caseDigits));

  records.AbortFlag = GenerateHullForm(records, kReportUnit);
  WriteFreeForm(kConsoleUnit, {});

  if (records.AbortFlag == HullStatus::kSuccess) {
    WriteFreeForm(kConsoleUnit, {"execution successful,", " see output files for results"});
    WriteMainReport(kReportUnit, hull, records.SectionalAreaCurve, records.StationTable,
                    records.SectionOffsets, records.HydrostaticResults, runTitle);
    WriteSectionalAreaCurve(kAsecUnit, records.StationTable, runTitle);
    if (exportFile != nullptr) {
      OpenFile(exportFile->file.unit, exportFile->file.Name(caseDigits));
      WriteExportFile(*exportFile, records);
    }
    // Slender hulls also get the section file; the quotient of the stored
    // fields decides, not the ratio as read.
    const double slenderness = hull.Lwl / hull.Bwl;
    if (slenderness > 7.0) {
      OpenFile(kSplOffUnit, kSectionFile.Name(caseDigits));
      WriteSplOffFile(kSplOffUnit, hull, HullLines(records), runTitle);
    }
  } else {
    if (exportFile != nullptr) {
      OpenFile(exportFile->file.unit, exportFile->file.Name(caseDigits));
      WriteFreeForm(exportFile->file.unit, {kAbortLine});
    }
    WriteFreeForm(kConsoleUnit, {kAbortLine});
    WriteFreeForm(kReportUnit, {kAbortLine});
  }

  WriteFreeForm(kConsoleUnit, {});
  WriteFreeForm(kConsoleUnit, {"press ENTER to exit"});
  ReadFreeForm(kConsoleUnit, {});
  CloseAllFiles();
}

}  // namespace morvenda
