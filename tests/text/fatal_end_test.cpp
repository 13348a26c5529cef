// The replaceable end of a fatal error of the text-record layer, on which the
// fuzz targets go on from one input to the next.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"
#include "text/test_hooks.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

using testing::ScratchDir;
using testing::WriteFileBytes;

// Throw carries this out of the failing read, so the test can inspect the number and message the
// process would otherwise have ended with.
struct Ended {
  int number;
  std::string message;
};

// This handler turns the fatal end into an exception that the test body catches.
void Throw(int number, std::string_view message) { throw Ended{number, std::string(message)}; }

constexpr int kTestUnit = 91;

TEST(FatalEnd, AHandlerGetsTheNumberAndMessageInsteadOfTheExit) {
  ScratchDir dir;
  const std::filesystem::path file = dir / "values.txt";
  WriteFileBytes(file, "10.5m\n");
  SetFatalEndHandler(Throw);
  double value = 1.0;
  OpenFile(kTestUnit, file.string());
  try {
    ReadFreeForm(kTestUnit, {ReadTarget::Real(value)});
    ADD_FAILURE() << "a number with text glued to it was read";
  } catch (const Ended& ended) {
    EXPECT_EQ(ended.number, 59);
    EXPECT_EQ(ended.message, "list-directed I/O syntax error, unit 91, file " + file.string());
  }
  CloseAllFiles();
  // The handler is cleared after the files are closed, so later tests end the process again.
  SetFatalEndHandler(nullptr);
  // The read failed before it stored anything, so the target still holds 1.0.
  EXPECT_EQ(value, 1.0);
}

TEST(FatalEndDeathTest, WithoutAHandlerTheProcessEndsWithTheNumber) {
  ScratchDir dir;
  const std::filesystem::path file = dir / "empty.txt";
  WriteFileBytes(file, "");
  SetFatalEndHandler(Throw);
  // Installing a handler and then clearing it checks that nullptr brings back the exiting default,
  // seen in the exit with 24.
  SetFatalEndHandler(nullptr);
  double value = 0.0;
  OpenFile(kTestUnit, file.string());
  EXPECT_EXIT(ReadFreeForm(kTestUnit, {ReadTarget::Real(value)}), ::testing::ExitedWithCode(24),
              "severe \\(24\\): end-of-file during read, unit 91");
  CloseAllFiles();
}

}  // namespace
}  // namespace morvenda
