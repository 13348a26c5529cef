#pragma once

// A reference case brought up to the waterplane fit, for the tests of the
// section family, the station placement and the fit: the case file is read
// into the records, the main section and the area curve are fitted, the
// driver's deck values, transom constant and solver scales are set, and the
// fit's entry fields written, so that BuildSectionFamily can run directly.
// The report is open in a scratch folder while the case is alive; the
// console of the steps run through it is captured.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "hullform/hull_form.h"
#include "run/records.h"
#include "run/text_records.h"
#include "tests/case_loader.h"
#include "tests/test_support.h"

namespace morvenda::testing {

// The input file of a reference case folder.
inline std::filesystem::path CaseInput(const std::string& caseName) {
  const std::filesystem::path dir = std::filesystem::path(MORVENDA_CASES_DIR) / caseName;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind("MV", 0) == 0) return entry.path();
  }
  return {};
}

class WaterplaneCase {
 public:
  // edits: input line number (1-based) -> new text of that line.
  explicit WaterplaneCase(const std::string& caseName,
                          const std::map<int, std::string>& edits = {}) {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.path());
    const std::filesystem::path input = scratch_ / "MV00IN.TXT";
    std::vector<std::string> lines = SplitLines(ReadFileBytes(CaseInput(caseName)));
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto edit = edits.find(static_cast<int>(i + 1));
      text += (edit != edits.end() ? edit->second + "\r" : lines[i]) + "\n";
    }
    WriteFileBytes(input, text);
    LoadCaseRecords(input.string());
    OpenFile(kReportUnit, "MVOut_00.TXT");

    std::int32_t status = 0;
    Run([&] {
      FitMainSection(status);
      if (status == 0) FitSectionalAreaCurve(HullParameters.RoundoffEps, status);
      if (status == 0) SetDeckValues(status);
    });
    prepared_ = status == 0;
    if (!prepared_) return;
    SetTransomHeight();
    WaterplaneFit.WaterplaneScale1 = 0.4;
    WaterplaneFit.WaterplaneScale2 = 1.0 / (3.5 + HullParameters.SternInput);
    // The entry fields of the fit.
    const double b = MainSection.HalfBwl;
    const double T = MainSection.SectionTcb;
    MainSection.DiagonalSq = b * b + T * T;
    StationTable.SectionScale(20) = 1.0;
    WaterplaneFit.WaterlineBreadth(20) = 2.0 * b;
    WaterplaneFit.WaterlineBreadth(40) = 0.0;
    FineSections.FineZ(0, 20) = T;
    FineSections.FineY(0, 20) = 0.0;
    SectionIntegrals.FineArea(0, 20) = 0.0;
  }

  ~WaterplaneCase() {
    CloseAllFiles();
    std::filesystem::current_path(previous_);
  }

  WaterplaneCase(const WaterplaneCase&) = delete;
  WaterplaneCase& operator=(const WaterplaneCase&) = delete;

  // True when the main section, the area curve and the depth check passed.
  bool prepared() const { return prepared_; }

  // Runs a step with the console captured; its lines are kept for TakeConsole.
  template <typename Step>
  void Run(Step&& step) {
    ::testing::internal::CaptureStdout();
    step();
    const std::string out = ::testing::internal::GetCapturedStdout();
    for (std::string line : SplitLines(out)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      console_.push_back(line);
    }
  }

  // The console lines of the steps run since the last call, CR LF removed.
  std::vector<std::string> TakeConsole() {
    std::vector<std::string> lines;
    lines.swap(console_);
    return lines;
  }

  // One section-family evaluation at the given parameters.
  std::int32_t Evaluate(double param1, double param2) {
    WaterplaneFit.WaterplaneParam1 = param1;
    WaterplaneFit.WaterplaneParam2 = param2;
    std::int32_t status = 0;
    Run([&] {
      BuildSectionFamily(WaterplaneFit.AwlResidual, WaterplaneFit.LcfResidual,
                         WaterplaneFit.WaterlineBreadth, status);
    });
    return status;
  }

 private:
  ScratchDir scratch_;
  std::filesystem::path previous_;
  std::vector<std::string> console_;
  bool prepared_ = false;
};

}  // namespace morvenda::testing
