// Lines go through buffers: whatever ends the run, every line written
// before its end is in its file, whole, and nothing of a line that was being
// formatted. Each fatal path is taken in a child process after lines were
// written to two files and the console.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/floating_point_check.h"
#include "platform/test_hooks.h"
#include "tests/support/process.h"
#include "tests/support/test_support.h"
#include "text/fatal.h"
#include "text/text_records.h"

namespace morvenda::testing {
namespace {

constexpr int kFirstUnit = 92;
constexpr int kSecondUnit = 93;

// One way for the run to end. end performs it, exit judges how the child ended, and report is the
// regular expression that standard error must match.
struct FatalPath {
  const char* name;
  std::function<void(const std::filesystem::path& dir)> end;
  std::function<bool(int)> exit;
  const char* report;
};

// Lines in two files (the second still the one being written) and on the
// console, then the end.
void WriteLinesThenEnd(const std::filesystem::path& dir, const FatalPath& path) {
  // The lines written below must be in their files after every end, including the outside events,
  // so this setup comes before any file is opened.
  SetUpFloatingPointAndEvents(FlushOutputForEnd);
  OpenFile(kFirstUnit, (dir / "first.txt").string());
  OpenFile(kSecondUnit, (dir / "second.txt").string());
  WriteFreeForm(kFirstUnit, {"first file"});
  WriteRecord(kFirstUnit, "(A4,F8.3)", {"x =", 1.5});
  WriteFreeForm(kSecondUnit, {"second file"});
  // These three records keep the second file as the one being written when the end comes.
  for (int i = 0; i < 3; ++i) WriteRecord(kSecondUnit, "(I4)", {std::int32_t{i}});
  WriteFreeForm(kConsoleUnit, {"on the console"});
  path.end(dir);
}

// Free-form lines start with one blank, and every line ends in CR LF. A4 right-aligns "x =" and
// F8.3 writes 1.5 as "   1.500".
const std::string kFirst = " first file\r\n x =   1.500\r\n";
const std::string kSecond = " second file\r\n   0\r\n   1\r\n   2\r\n";

std::vector<FatalPath> Paths() {
  return {
      {"IoError",
       [](const std::filesystem::path& dir) {
         WriteFileBytes(dir / "empty.txt", "");
         // A third, empty file on its own unit makes the read hit end of file, which ends the run
         // with 24.
         OpenFile(kSecondUnit + 1, (dir / "empty.txt").string());
         double value = 0.0;
         ReadFreeForm(kSecondUnit + 1, {ReadTarget::Real(value)});
       },
       ::testing::ExitedWithCode(24), "severe \\(24\\): end-of-file during read"},
      {"FloatingPointTrap",
       [](const std::filesystem::path&) {
         volatile double zero = 0.0;
         // volatile keeps 0/0 from being worked out at compile time. Where traps are armed the
         // division itself ends the run, otherwise the flag check does, and both end with 65.
         volatile double invalid = zero / zero;
         (void)invalid;
         CheckFloatingPoint();  // where the processor cannot trap
       },
       ::testing::ExitedWithCode(65), "error \\(65\\): floating invalid"},
      {"ControlC",
       [](const std::filesystem::path&) {
         platform::DeliverOutsideEvent(platform::OutsideEvent::kControlC);
       },
       ::testing::ExitedWithCode(200), "due to control-C event"},
      {"ControlBreak",
       [](const std::filesystem::path&) {
         platform::DeliverOutsideEvent(platform::OutsideEvent::kControlBreak);
       },
       ::testing::ExitedWithCode(200), "due to control-BREAK event"},
      {"WindowClose",
       [](const std::filesystem::path&) {
         platform::DeliverOutsideEvent(platform::OutsideEvent::kWindowClose);
       },
       ::testing::ExitedWithCode(200), "due to window-CLOSE event"},
      {"Termination",
       [](const std::filesystem::path&) {
         // Termination has no report line and is judged only by EndedAsTerminated.
         platform::DeliverOutsideEvent(platform::OutsideEvent::kTermination);
       },
       EndedAsTerminated(), ""},
  };
}

TEST(OutputBuffersDeathTest, EveryFatalEndKeepsTheLinesWrittenBeforeIt) {
  for (const FatalPath& path : Paths()) {
    SCOPED_TRACE(path.name);
    ScratchDir dir{SharedWithDeathTests{}};
    // The parent reads the files after the child has ended, so they show only what the child's end
    // wrote out.
    EXPECT_EXIT(WriteLinesThenEnd(dir.path(), path), path.exit, path.report);
    EXPECT_EQ(ReadFileBytes(dir / "first.txt"), kFirst);
    EXPECT_EQ(ReadFileBytes(dir / "second.txt"), kSecond);
  }
}

TEST(OutputBuffers, ALineLongerThanTheBufferIsWrittenWhole) {
  ScratchDir dir;
  // The long line must reach the file unsplit, between the two short lines around it.
  const std::string text(90000, 'w');
  OpenFile(kFirstUnit, (dir / "long.txt").string());
  WriteFreeForm(kFirstUnit, {"short"});
  WriteRecord(kFirstUnit, "(A1,A90000,A1)", {"[", text, "]"});
  WriteFreeForm(kFirstUnit, {"short"});
  CloseAllFiles();
  EXPECT_EQ(ReadFileBytes(dir / "long.txt"), " short\r\n[" + text + "]\r\n short\r\n");
}

TEST(OutputBuffers, AFileIsWrittenOutWhenTheRunMovesToTheNextOne) {
  ScratchDir dir;
  OpenFile(kFirstUnit, (dir / "first.txt").string());
  OpenFile(kSecondUnit, (dir / "second.txt").string());
  WriteFreeForm(kFirstUnit, {"first file"});
  // Nothing is on disk yet, because the first line still sits in its buffer.
  EXPECT_EQ(ReadFileBytes(dir / "first.txt"), "");
  WriteFreeForm(kSecondUnit, {"second file"});
  // Writing to a second unit writes out the first file's buffer. The second line stays buffered
  // until CloseAllFiles.
  EXPECT_EQ(ReadFileBytes(dir / "first.txt"), " first file\r\n");
  EXPECT_EQ(ReadFileBytes(dir / "second.txt"), "");
  CloseAllFiles();
  EXPECT_EQ(ReadFileBytes(dir / "second.txt"), " second file\r\n");
}

}  // namespace
}  // namespace morvenda::testing
