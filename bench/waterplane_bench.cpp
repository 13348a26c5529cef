// Speed of one section-family evaluation and of a whole waterplane fit, on
// the first example hull (plain cut sections) and on a reference case.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "entry/run_files.h"
#include "hullform/section_family.h"
#include "hullform/test_hooks.h"
#include "hullform/waterplane_fit.h"
#include "model/records.h"
#include "tests/support/case_loader.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

const std::string kExampleHull = std::string(MORVENDA_EXAMPLES_DIR) + "/MV01IN.TXT";
const std::string kUSectionHull = std::string(MORVENDA_CASES_DIR) + "/case01/MV59IN.TXT";

// Reads the hull into records and runs the steps before the waterplane
// fit, with the report in a scratch folder. Returns false when the hull is
// not there or a step fails.
bool PrepareHull(RunRecords& records, const std::string& path) {
  if (!std::filesystem::exists(path)) return false;
  static bool reportOpen = false;
  if (!reportOpen) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "morvenda-bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    OpenFile(kReportUnit, "MVOut_bench.TXT");
    reportOpen = true;
  }
  testing::LoadCaseRecords(records, path);
  HullFormProgress progress;
  return GenerateHullFormThrough(records, HullFormStep::kWaterplaneScales, progress, kReportUnit) ==
         HullStatus::kSuccess;
}

void BM_BuildSectionFamily(benchmark::State& state, const std::string& path) {
  const RunRecordsPointer records = MakeRunRecords();
  if (!PrepareHull(*records, path)) {
    state.SkipWithError("hull not available");
    return;
  }
  const SectionFamilyRecords family(*records);
  WaterplaneFitRecord& fit = records->WaterplaneFit;
  FitWaterplane(family, fit);  // entry fields, and parameters of the solution
  for (auto _ : state) {
    benchmark::DoNotOptimize(BuildSectionFamily(family, fit));
    benchmark::DoNotOptimize(fit.AwlResidual);
  }
}

void BM_FitWaterplane(benchmark::State& state, const std::string& path) {
  const RunRecordsPointer records = MakeRunRecords();
  if (!PrepareHull(*records, path)) {
    state.SkipWithError("hull not available");
    return;
  }
  const SectionFamilyRecords family(*records);
  for (auto _ : state) {
    benchmark::DoNotOptimize(FitWaterplane(family, records->WaterplaneFit));
  }
}

BENCHMARK_CAPTURE(BM_BuildSectionFamily, example_hull, kExampleHull)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildSectionFamily, u_section_hull, kUSectionHull)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FitWaterplane, example_hull, kExampleHull)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FitWaterplane, u_section_hull, kUSectionHull)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morvenda

BENCHMARK_MAIN();
