#pragma once

// A reference case brought through the hull generation in-process, step by
// step: the case file (with some lines replaced, if asked) is read into the
// records, and the test runs the driver's steps as far as it needs. The
// report is open in a scratch folder, which is the current folder while the
// case is alive; the console of every step run through it is kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hullform/hull_form.h"
#include "hullform/hull_form_steps.h"
#include "hullform/section_family.h"
#include "hullform/waterplane_fit.h"
#include "run/records.h"
#include "run/text_records.h"
#include "tests/case_loader.h"
#include "tests/test_support.h"

namespace morvenda::testing {

class CaseHull {
 public:
  // edits: input line number (1-based) -> new text of that line.
  explicit CaseHull(const std::string& caseName, const std::map<int, std::string>& edits = {})
      : inside_(scratch_.path()) {
    const std::filesystem::path input = scratch_ / "MV00IN.TXT";
    WriteFileBytes(input, ReplaceLines(ReadFileBytes(CaseInputFile(caseName)), edits));
    LoadCaseRecords(input.string());
    OpenFile(kReportUnit, "MVOut_00.TXT");
  }

  ~CaseHull() { CloseAllFiles(); }

  CaseHull(const CaseHull&) = delete;
  CaseHull& operator=(const CaseHull&) = delete;

  // Runs a step with the console captured; its lines are kept for TakeConsole.
  template <typename Step>
  void Run(Step&& step) {
    for (const std::string& line : LinesWithoutCrLf(CaptureConsole(step))) {
      console_.push_back(line);
    }
  }

  // The console lines of the steps run since the last call, CR LF removed.
  std::vector<std::string> TakeConsole() {
    std::vector<std::string> lines;
    lines.swap(console_);
    return lines;
  }

  // The whole hull generation; returns its status.
  std::int32_t Generate() {
    std::int32_t status = 0;
    Run([&] { GenerateHullForm(status); });
    return status;
  }

  // The generation from where it stands through step `last`; returns the
  // status, 0 when every step run so far succeeded.
  std::int32_t RunThrough(HullFormStep last) {
    Run([&] { GenerateHullFormThrough(last, progress_, status_); });
    return status_;
  }

  // The generation up to the waterplane fit, and the fit's entry values, so
  // that BuildSectionFamily can run directly. Returns 0 when the steps
  // before passed.
  std::int32_t PrepareWaterplaneFit() {
    const std::int32_t status = RunThrough(HullFormStep::kWaterplaneScales);
    if (status == 0) SetWaterplaneFitEntry();
    return status;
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

  // What the transom step handed on to the last step.
  bool AutoTransom() const { return progress_.autoTransom; }

 private:
  ScratchDir scratch_;
  CurrentFolder inside_;
  std::vector<std::string> console_;
  HullFormProgress progress_;
  std::int32_t status_ = 0;
};

}  // namespace morvenda::testing
