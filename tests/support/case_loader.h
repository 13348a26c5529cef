#pragma once

// Loads a case file into a run's records the way a run does before the
// hull generation, for tests of the hull-form rooms and the writers.

#include <cstdint>
#include <string>

#include "entry/input_file.h"
#include "entry/run_files.h"
#include "model/constants.h"
#include "model/records.h"
#include "text/text_records.h"

namespace morvenda::testing {

struct LoadedCase {
  std::string runTitle;
  std::int32_t exportSelector = 0;
};

// Into fresh records.
inline LoadedCase LoadCaseRecords(RunRecords& records, const std::string& inputPath) {
  OpenFile(kInputUnit, inputPath, FileUse::kRead);
  const CaseFile read = ReadInputFile();
  HullParametersRecord& hull = records.HullParameters;
  hull = read.hull;
  hull.RoundoffEps = kRoundoffEps;
  InitSpacingTables(records.SpacingTables, hull.Tcb, hull.Pi);
  return {read.runTitle, read.exportSelector};
}

}  // namespace morvenda::testing
