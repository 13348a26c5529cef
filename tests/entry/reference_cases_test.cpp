// Runs every reference case of tests/cases through the real binary and
// compares each file the run writes, the console and the exit status, byte
// for byte, with what the case expects.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace morvenda::testing {
namespace {

namespace fs = std::filesystem;

// The eleven cases of the repository; a clone that lost some of them must
// fail here rather than pass with fewer comparisons.
constexpr std::size_t kReferenceCaseCount = 11;

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(MORVENDA_CASES_DIR, missing)) {
    if (fs::is_directory(entry.path() / "expected"))
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReferenceCases, AllElevenAreInTheRepository) {
  EXPECT_EQ(CaseNames().size(), kReferenceCaseCount) << "in " << MORVENDA_CASES_DIR;
}

// The first line where two files part, for a readable failure.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> want = SplitLines(expected);
  const std::vector<std::string> got = SplitLines(actual);
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "<no line>";
    const std::string g = i < got.size() ? got[i] : "<no line>";
    if (w != g) {
      return "line " + std::to_string(i + 1) + "\n  expected: [" + w + "]\n  actual:   [" + g + "]";
    }
  }
  return "same lines, different bytes (line ends?)";
}

class ReferenceCase : public ::testing::TestWithParam<std::string> {};

TEST_P(ReferenceCase, WritesExactlyTheExpectedFiles) {
  const fs::path caseDir = fs::path(MORVENDA_CASES_DIR) / GetParam();
  ScratchDir work;
  std::string inputName;
  for (const auto& entry : fs::directory_iterator(caseDir)) {
    if (entry.is_regular_file()) {
      inputName = entry.path().filename().string();
      fs::copy_file(entry.path(), work / inputName);
    }
  }
  ASSERT_EQ(inputName.size(), 10u) << "no MV##IN.TXT in " << caseDir;
  const std::string digits = inputName.substr(2, 2);

  const RunResult run = RunMorvenda(work.path(), digits + "\n\n");

  const fs::path expectedDir = caseDir / "expected";
  EXPECT_EQ("exit " + std::to_string(run.exitStatus) + "\n",
            ReadFileBytes(expectedDir / "exit-status.txt"))
      << run.err;
  const std::string console = ReadFileBytes(expectedDir / "console.txt");
  EXPECT_EQ(console, run.out) << FirstDifference(console, run.out);

  std::set<std::string> expectedFiles = {inputName};
  for (const auto& entry : fs::directory_iterator(expectedDir)) {
    const std::string name = entry.path().filename().string();
    if (name == "console.txt" || name == "exit-status.txt") continue;
    expectedFiles.insert(name);
    ASSERT_TRUE(fs::exists(work / name)) << name << " was not written";
    const std::string want = ReadFileBytes(entry.path());
    const std::string got = ReadFileBytes(work / name);
    EXPECT_TRUE(want == got) << name << ": " << FirstDifference(want, got);
  }
  for (const auto& entry : fs::directory_iterator(work.path())) {
    EXPECT_TRUE(expectedFiles.count(entry.path().filename().string()))
        << "unexpected file " << entry.path().filename();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceCase, ::testing::ValuesIn(CaseNames()),
                         [](const auto& row) { return row.param; });

}  // namespace
}  // namespace morvenda::testing
