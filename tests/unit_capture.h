#pragma once

// Runs a writer in-process against a file unit opened in a scratch folder and
// returns the lines it wrote, without their CR LF.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "run/text_records.h"
#include "tests/test_support.h"

namespace morvenda::testing {

struct CapturedFile {
  std::string bytes;
  std::vector<std::string> lines;  // CR LF removed
  bool everyLineEndsWithCrLf = true;
};

inline CapturedFile CaptureUnit(int unit, const std::string& name,
                                const std::function<void()>& writer) {
  ScratchDir dir;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  OpenFile(unit, name);
  writer();
  CloseAllFiles();
  std::filesystem::current_path(previous);
  CapturedFile captured;
  captured.bytes = ReadFileBytes(dir / name);
  for (std::string line : SplitLines(captured.bytes)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    } else {
      captured.everyLineEndsWithCrLf = false;
    }
    captured.lines.push_back(line);
  }
  if (!captured.bytes.empty() && captured.bytes.back() != '\n') {
    captured.everyLineEndsWithCrLf = false;
  }
  return captured;
}

}  // namespace morvenda::testing
