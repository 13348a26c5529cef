#pragma once

// Helpers for the tests: a scratch folder per test, file access, the
// reference cases' input files, runs of the real binary with given console
// input, in-process captures of the console and of the files one step
// writes, and the input of a hand-set main section.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "entry/run_files.h"
#include "model/constants.h"
#include "model/records.h"
#include "model/status.h"
#include "tests/support/process.h"
#include "text/text_records.h"

namespace morvenda {

// A status in a test's message: its number.
inline void PrintTo(HullStatus status, std::ostream* os) { *os << static_cast<int>(status); }

}  // namespace morvenda

namespace morvenda::testing {

// A fresh empty folder below the system's temporary folder, removed afterwards.
//
// One made for death tests (SharedWithDeathTests) is shared with their
// child processes: where a child runs the test again from its start
// (Windows), it takes this folder instead of making its own, so the test
// finds there what the child wrote.
struct SharedWithDeathTests {};

class ScratchDir {
 public:
  ScratchDir() : path_(MakeScratchFolder()) {}
  explicit ScratchDir(SharedWithDeathTests) {
    const char* shared = std::getenv(kSharedVariable);
    if (shared != nullptr && *shared != '\0') {
      path_ = shared;
      adopted_ = true;
    } else {
      path_ = MakeScratchFolder();
      SetEnvironment(kSharedVariable, path_.string());
      exported_ = true;
    }
  }
  ~ScratchDir() {
    if (exported_) SetEnvironment(kSharedVariable, "");
    if (adopted_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  static constexpr char kSharedVariable[] = "MORVENDA_TEST_SHARED_FOLDER";
  std::filesystem::path path_;
  bool adopted_ = false;
  bool exported_ = false;
};

// Makes `dir` the current folder until the guard goes.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& dir)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CurrentFolder() { std::filesystem::current_path(previous_); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

inline std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Splits at LF; a CR before the LF stays part of the line.
inline std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(bytes);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Splits at LF and drops the CR before it. allCrLf, when given, is cleared
// when a line, the last one included, does not end with CR LF.
inline std::vector<std::string> LinesWithoutCrLf(const std::string& bytes,
                                                 bool* allCrLf = nullptr) {
  std::vector<std::string> lines = SplitLines(bytes);
  bool crLf = bytes.empty() || bytes.back() == '\n';
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    } else {
      crLf = false;
    }
  }
  if (allCrLf != nullptr && !crLf) *allCrLf = false;
  return lines;
}

// A case file with some of its lines (1-based) replaced by new text; every
// line keeps CR LF.
inline std::string ReplaceLines(const std::string& bytes, const std::map<int, std::string>& edits) {
  const std::vector<std::string> lines = SplitLines(bytes);
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto edit = edits.find(static_cast<int>(i + 1));
    text += (edit != edits.end() ? edit->second + "\r" : lines[i]) + "\n";
  }
  return text;
}

struct RunResult {
  int exitStatus = -1;  // exit status, or 128 + signal number
  std::string out;      // standard output
  std::string err;      // standard error
};

// Runs the morvenda binary in `dir` with `console` on standard input (and a
// stack of stackKiB, POSIX only, where that is not 0).
inline RunResult RunMorvenda(const std::filesystem::path& dir, const std::string& console,
                             int stackKiB = 0) {
  const std::filesystem::path inFile = dir / ".console-in";
  const std::filesystem::path outFile = dir / ".console-out";
  const std::filesystem::path errFile = dir / ".console-err";
  WriteFileBytes(inFile, console);
  ChildStreams streams;
  streams.stackKiB = stackKiB;
  ChildProcess run(dir, MORVENDA_BINARY, streams);
  EXPECT_TRUE(run.started()) << "cannot start " << MORVENDA_BINARY << ": " << run.whyNotStarted();
  RunResult result;
  result.exitStatus = run.Wait(600).status;
  result.out = ReadFileBytes(outFile);
  result.err = ReadFileBytes(errFile);
  std::filesystem::remove(inFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return result;
}

// `text` as a regular expression that matches it alone (a file's path in a
// death test's message, with its dots and, on Windows, backslashes).
inline std::string RegexQuote(const std::string& text) {
  std::string pattern;
  for (char c : text) {
    if (std::string_view(".[]{}()\\*+?|^$").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// Names of parameterized tests from the `name` of each row of their table.
struct RowName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return info.param.name;
  }
};

// The far end of a cubic's bracket after its five widenings by 1.001, where
// the bracketed Newton gives up.
inline double Widened(double x2) {
  for (int i = 0; i < 5; ++i) x2 = 1.001 * x2;
  return x2;
}

// --- Reference cases -----------------------------------------------------------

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

// Value n (1, 2, ...) of a reference case's input file, from line 2 n + 2.
inline double CaseInputValue(const std::string& caseName, int n) {
  const std::vector<std::string> lines = SplitLines(ReadFileBytes(CaseInputFile(caseName)));
  const std::size_t at = static_cast<std::size_t>(2 * n + 1);
  if (at < lines.size()) return std::strtod(lines[at].c_str(), nullptr);
  ADD_FAILURE() << "no value " << n << " in " << caseName;
  return 0.0;
}

// Draft and beam of a reference case from its Lwl, Lwl/Bwl and Bwl/Tcb.
inline double CaseBwl(const std::string& caseName) {
  return CaseInputValue(caseName, 1) / CaseInputValue(caseName, 2);
}
inline double CaseTcb(const std::string& caseName) {
  return CaseBwl(caseName) / CaseInputValue(caseName, 3);
}

// Input line of the export selector, the last value of a case file.
inline constexpr int kSelectorLine = 38;

// A run of the real binary on a reference case's input in a scratch folder,
// with some input lines (1-based) replaced.
class CaseRun {
 public:
  explicit CaseRun(const std::string& caseName, const std::map<int, std::string>& edits = {}) {
    const std::filesystem::path input = CaseInputFile(caseName);
    const std::string inputName = input.filename().string();
    EXPECT_EQ(inputName.size(), 10u) << "no input file in case " << caseName;
    if (inputName.size() != 10u) return;
    digits = inputName.substr(2, 2);
    const std::string bytes = ReadFileBytes(input);
    const std::size_t lineCount = SplitLines(bytes).size();
    EXPECT_GE(lineCount, static_cast<std::size_t>(kSelectorLine));
    if (lineCount < static_cast<std::size_t>(kSelectorLine)) return;
    WriteFileBytes(dir_ / inputName, ReplaceLines(bytes, edits));
    result = RunMorvenda(dir_.path(), digits + "\n\n");
  }
  // The case with its export selector replaced.
  CaseRun(const std::string& caseName, int selector)
      : CaseRun(caseName, {{kSelectorLine, std::to_string(selector)}}) {}

  bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
  std::string Bytes(const std::string& name) const { return ReadFileBytes(dir_ / name); }
  // The lines of a written file without their CR LF.
  std::vector<std::string> Lines(const std::string& name) const {
    return LinesWithoutCrLf(Bytes(name));
  }

  std::string digits;
  RunResult result;

 private:
  ScratchDir dir_;
};

// --- Hand-set input -----------------------------------------------------------

inline constexpr double kPi = 3.141592653589793;

// The input a main section is built from: beam, draft, the angles at the DWL
// and at the keel in degrees, and CM.
struct MainSectionInput {
  double bwl;
  double tcb;
  double dwlDeg;
  double keelDeg;
  double cm;
};

// Fresh records holding that input and the round-off of a run.
inline RunRecordsPointer MainSectionRecords(const MainSectionInput& input) {
  RunRecordsPointer records = MakeRunRecords();
  HullParametersRecord& hull = records->HullParameters;
  hull.Bwl = input.bwl;
  hull.Tcb = input.tcb;
  hull.DwlAngle = (input.dwlDeg / 180.0) * kPi;
  hull.KeelAngle = (input.keelDeg / 180.0) * kPi;
  hull.CM = input.cm;
  hull.RoundoffEps = kRoundoffEps;
  return records;
}

// --- In-process captures ---------------------------------------------------------

// What a step wrote to the console, line ends included.
inline std::string CaptureConsole(const std::function<void()>& step) {
  ::testing::internal::CaptureStdout();
  step();
  FlushOutput();
  return ::testing::internal::GetCapturedStdout();
}

// The file a writer left on `unit`, opened for it in a scratch folder.
struct CapturedFile {
  std::string bytes;
  std::vector<std::string> lines;  // CR LF removed
  bool everyLineEndsWithCrLf = true;
};

inline CapturedFile CaptureUnit(int unit, const std::function<void()>& writer,
                                const std::string& name = "unit.txt") {
  ScratchDir dir;
  {
    const CurrentFolder inside(dir.path());
    OpenFile(unit, name);
    writer();
    CloseAllFiles();
  }
  CapturedFile captured;
  captured.bytes = ReadFileBytes(dir / name);
  captured.lines = LinesWithoutCrLf(captured.bytes, &captured.everyLineEndsWithCrLf);
  return captured;
}

// The console and the report of a step, both as written, line ends included.
struct StepOutput {
  std::string console;
  std::string report;
};

inline StepOutput CaptureConsoleAndReport(const std::function<void()>& step) {
  StepOutput output;
  const auto capturedStep = [&] { output.console = CaptureConsole(step); };
  output.report = CaptureUnit(kReportUnit, capturedStep, "MVOut_00.TXT").bytes;
  return output;
}

}  // namespace morvenda::testing
