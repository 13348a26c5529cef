#include "entry/run_sequence.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "entry/input_file.h"
#include "hullform/hull_form.h"
#include "model/constants.h"
#include "model/records.h"
#include "output/writers.h"
#include "platform/error_numbers.h"
#include "platform/platform.h"
#include "text/fatal.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

constexpr char kAbortLine[] = "Error! execution aborted";

// The export file of a selector value, or none (unit 0).
struct ExportFile {
  int unit;
  std::string name;
};

ExportFile SelectedExport(std::int32_t selector, const std::string& caseDigits) {
  switch (selector) {
    case 1:
      return {kRhinoUnit, "Rhino_" + caseDigits + ".TXT"};
    case 2:
      return {kDelftShipUnit, "DelftS_" + caseDigits + ".TXT"};
    case 3:
      return {kProSurfUnit, "ProSurf_" + caseDigits + ".NWS"};
    case 4:
      return {kOffsetsUnit, "OFFS" + caseDigits + ".TXT"};
    default:
      return {0, ""};
  }
}

}  // namespace

void RunHullGeneration() {
  SetUpFloatingPointAndEvents(FlushOutputForEnd);
  // The run's records, zeroed.
  const RunRecordsPointer owned = MakeRunRecords();
  RunRecords& records = *owned;
  HullParametersRecord& hull = records.HullParameters;
  hull.RoundoffEps = kRoundoffEps;

  WriteFreeForm(kConsoleUnit, {"*********************************************"});
  WriteFreeForm(kConsoleUnit, {"*          Morvenda Version 3.4             *"});
  WriteFreeForm(kConsoleUnit, {"*********************************************"});
  WriteFreeForm(kConsoleUnit, {});
  WriteFreeForm(kConsoleUnit, {"type 2 digits ## of input file MV##IN.TXT and", " press ENTER"});

  // An answer without a value (a lone comma or slash) leaves two blanks.
  std::string caseDigits = "  ";
  ReadFreeForm(kConsoleUnit, {ReadTarget::Text(caseDigits, 2)});
  WriteFreeForm(kConsoleUnit, {});

  const std::string inputName = "MV" + caseDigits + "IN.TXT";
  // The case characters go into every file name: a path separator there
  // (a quoted answer such as '/x') would put the files outside this folder,
  // and some file systems refuse further characters.
  if (std::any_of(caseDigits.begin(), caseDigits.end(), platform::ForbiddenInFileName)) {
    FatalIoError(io_error::kBadFileName, kInputUnit, inputName);
  }

  std::string runTitle(70, ' ');
  std::int32_t exportSelector = 0;
  OpenFile(kInputUnit, inputName);
  ReadInputFile(hull, runTitle, exportSelector);
  InitSpacingTables(records.SpacingTables, hull.Tcb, hull.Pi);

  const std::string asecName = "ASEC_" + caseDigits + ".CSV";
  const std::string reportName = "MVOut_" + caseDigits + ".TXT";
  const std::string splOffName = caseDigits + "_sploff1.csv";
  const ExportFile exportFile = SelectedExport(exportSelector, caseDigits);

  OpenFile(kAsecUnit, asecName);
  OpenFile(kReportUnit, reportName);

  records.AbortFlag = GenerateHullForm(records);
  WriteFreeForm(kConsoleUnit, {});

  if (records.AbortFlag == HullStatus::kSuccess) {
    WriteFreeForm(kConsoleUnit, {"execution successful,", " see output files for results"});
    WriteMainReport(hull, records.SectionalAreaCurve, records.StationTable, records.SectionOffsets,
                    records.HydrostaticResults, runTitle, 70);
    WriteSectionalAreaCurve(records.StationTable, runTitle);
    if (exportFile.unit != 0) {
      OpenFile(exportFile.unit, exportFile.name);
      switch (exportFile.unit) {
        case kRhinoUnit:
          WriteRhinoScript(HullLines(records));
          break;
        case kDelftShipUnit:
          WriteDelftShipFile(HullLines(records));
          break;
        case kProSurfUnit:
          WriteProSurfFile(HullLines(records));
          break;
        default:
          WriteOffsetsFile(records.MainSection, records.SectionalAreaCurve, records.SectionOffsets,
                           records.StationTable, records.FineSections);
          break;
      }
    }
    // Slender hulls also get the section file; the quotient of the stored
    // fields decides, not the ratio as read.
    const double slenderness = hull.Lwl / hull.Bwl;
    if (slenderness > 7.0) {
      OpenFile(kSplOffUnit, splOffName);
      WriteSplOffFile(hull, HullLines(records), runTitle);
    }
  } else {
    if (exportFile.unit != 0) {
      OpenFile(exportFile.unit, exportFile.name);
      WriteFreeForm(exportFile.unit, {kAbortLine});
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
