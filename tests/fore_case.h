#pragma once

// A reference case brought through the hull generation up to its topsides
// curves, for the tests of the fore stations and the bow: the case file is
// read, the driver's steps S1 to S8 run, and the last step is left to the
// test. The report is open in a scratch folder while the case is alive; the
// console lines of the steps are kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "hullform/hull_form.h"
#include "run/records.h"
#include "run/text_records.h"
#include "tests/case_loader.h"
#include "tests/test_support.h"

namespace morvenda::testing {

class ForeCase {
 public:
  explicit ForeCase(const std::string& caseName) {
    const std::filesystem::path dir = std::filesystem::path(MORVENDA_CASES_DIR) / caseName;
    std::filesystem::path input;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().filename().string().rfind("MV", 0) == 0) input = entry.path();
    }
    LoadCaseRecords(input.string());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.path());
    OpenFile(kReportUnit, "MVOut_fc.TXT");
    ::testing::internal::CaptureStdout();

    FitMainSection(status_);
    if (status_ == 0) FitSectionalAreaCurve(HullParameters.RoundoffEps, status_);
    if (status_ == 0) SetDeckValues(status_);
    if (status_ != 0) {
      console_ += ::testing::internal::GetCapturedStdout();
      return;
    }
    autoTransom_ = SetTransomHeight();
    WaterplaneFit.WaterplaneScale1 = 0.4;
    WaterplaneFit.WaterplaneScale2 = 1.0 / (3.5 + HullParameters.SternInput);
    bool noMatch = false;
    FitWaterplane(status_, noMatch);
    if (status_ == 0 && noMatch) status_ = -1;
    if (status_ == 0) FitTopsides(status_);
    console_ += ::testing::internal::GetCapturedStdout();
  }

  ~ForeCase() {
    CloseAllFiles();
    std::filesystem::current_path(previous_);
  }

  ForeCase(const ForeCase&) = delete;
  ForeCase& operator=(const ForeCase&) = delete;

  // The status after S8: 0 when the last step can run.
  std::int32_t status() const { return status_; }
  // What the steps wrote to the console.
  const std::string& console() const { return console_; }

  // The last step of the hull generation, entered with `status`.
  std::int32_t BuildStations(std::int32_t status) {
    ::testing::internal::CaptureStdout();
    BuildStationsAndStern(WaterplaneFit.WaterlineBreadth, autoTransom_, status);
    console_ += ::testing::internal::GetCapturedStdout();
    return status;
  }

 private:
  ScratchDir scratch_;
  std::filesystem::path previous_;
  std::int32_t status_ = 0;
  bool autoTransom_ = false;
  std::string console_;
};

}  // namespace morvenda::testing
