#pragma once

// Generates the hull of a reference case in-process: the case's input into
// the records, an optional change of the input values, then the hull
// generation with the report unit open in a scratch folder (some cases write
// their warnings there).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "hullform/hull_form.h"
#include "run/records.h"
#include "run/text_records.h"
#include "tests/case_loader.h"
#include "tests/test_support.h"

namespace morvenda::testing {

// The MV##IN.TXT of a reference case folder (case01, ...), empty when none.
inline std::filesystem::path CaseInputFile(const std::string& caseName) {
  const std::filesystem::path dir = std::filesystem::path(MORVENDA_CASES_DIR) / caseName;
  if (!std::filesystem::is_directory(dir)) return {};
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.rfind("MV", 0) == 0) return entry.path();
  }
  return {};
}

// Returns the status of the hull generation.
inline std::int32_t GenerateCaseHull(const std::string& caseName,
                                     const std::function<void()>& adjustInput = {}) {
  LoadCaseRecords(CaseInputFile(caseName).string());
  if (adjustInput) adjustInput();
  ScratchDir dir;
  OpenFile(kReportUnit, (dir / "MVOut.TXT").string());
  std::int32_t status = 0;
  GenerateHullForm(status);
  CloseAllFiles();
  return status;
}

}  // namespace morvenda::testing
