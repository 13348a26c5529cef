#pragma once

// A reference case brought through the hull generation in-process, step by
// step: the case file (with some lines replaced, if asked) is read into
// records of its own, and the test runs the driver's steps as far as it
// needs. The
// report is open in a scratch folder, which is the current folder while the
// case is alive; the console of every step run through it is kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "entry/run_files.h"
#include "hullform/hull_form.h"
#include "hullform/section_family.h"
#include "hullform/test_hooks.h"
#include "model/records.h"
#include "tests/support/case_loader.h"
#include "tests/support/test_support.h"
#include "text/text_records.h"

namespace morvenda::testing {

class CaseHull {
 public:
  // edits: input line number (1-based) -> new text of that line.
  explicit CaseHull(const std::string& caseName, const std::map<int, std::string>& edits = {})
      : inside_(scratch_.path()) {
    const std::filesystem::path input = scratch_ / "MV00IN.TXT";
    WriteFileBytes(input, ReplaceLines(ReadFileBytes(CaseInputFile(caseName)), edits));
    LoadCaseRecords(*records_, input.string());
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

  // The case's records.
  RunRecords& records() { return *records_; }

  // The whole hull generation; returns its status.
  HullStatus Generate() {
    HullStatus status = HullStatus::kSuccess;
    Run([&] { status = GenerateHullForm(*records_, kReportUnit); });
    return status;
  }

  // The generation from where it stands through step `last`; returns the
  // status, 0 when every step run so far succeeded.
  HullStatus RunThrough(HullFormStep last) {
    Run([&] { GenerateHullFormThrough(*records_, last, progress_, kReportUnit); });
    return progress_.status;
  }

  // The generation up to the waterplane fit, and the fit's entry values, so
  // that BuildSectionFamily can run directly. Returns 0 when the steps
  // before passed.
  HullStatus PrepareWaterplaneFit() {
    const HullStatus status = RunThrough(HullFormStep::kWaterplaneScales);
    if (status == HullStatus::kSuccess) {
      SetWaterplaneFitEntry(SectionFamilyRecords(*records_), records_->WaterplaneFit);
    }
    return status;
  }

  // One section-family evaluation at the given parameters.
  HullStatus Evaluate(double param1, double param2) {
    records_->WaterplaneFit.WaterplaneParam1 = param1;
    records_->WaterplaneFit.WaterplaneParam2 = param2;
    HullStatus status = HullStatus::kSuccess;
    Run([&] {
      status = BuildSectionFamily(SectionFamilyRecords(*records_), records_->WaterplaneFit);
    });
    return status;
  }

  // What the transom step handed on to the last step.
  bool AutoTransom() const { return progress_.autoTransom; }

 private:
  RunRecordsPointer records_ = MakeRunRecords();
  ScratchDir scratch_;
  CurrentFolder inside_;
  std::vector<std::string> console_;
  HullFormProgress progress_;
};

}  // namespace morvenda::testing
