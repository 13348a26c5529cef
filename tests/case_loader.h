#pragma once

// Loads a case file into the shared records the way a run does before the
// hull generation, for tests of the hull-form rooms and the writers.

#include <cstdint>
#include <string>

#include "run/constants.h"
#include "run/input_file.h"
#include "run/records.h"
#include "run/text_records.h"

namespace morvenda::testing {

struct LoadedCase {
  std::string runTitle;
  std::int32_t exportSelector = 0;
};

inline LoadedCase LoadCaseRecords(const std::string& inputPath) {
  ResetRecordsForTest();
  HullParameters.RoundoffEps = kRoundoffEps;
  LoadedCase loaded;
  OpenFile(kInputUnit, inputPath);
  ReadInputFile(loaded.runTitle, loaded.exportSelector);
  InitSpacingTables(HullParameters.Tcb, HullParameters.Pi);
  return loaded;
}

}  // namespace morvenda::testing
