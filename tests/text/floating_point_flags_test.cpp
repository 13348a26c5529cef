// Where the processor cannot trap, the floating-point faults still end the
// run with 65, 72 or 73: the sticky flags are tested before every line is
// written and after the steps of the run. Here the traps are turned off on
// a processor that has them; on one that has none the tests run the same.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/floating_point_check.h"
#include "tests/support/floating_point_faults.h"
#include "tests/support/test_support.h"
#include "text/fatal.h"
#include "text/test_hooks.h"
#include "text/text_records.h"

namespace morvenda::testing {
namespace {

constexpr int kUnit = 95;

// The trace of a fault the flags show starts in the code that tested them,
// the write of the next line: named where the test program names its
// functions (on Linux, as the linker has them: the test program's shared
// C++ runtime has no demangler that a handler may call).
#ifdef _WIN32
constexpr const char* kTestedIn = "  ";
#else
constexpr const char* kTestedIn = "  _ZN8morvenda11WriteRecord";
#endif

// A line, then the fault, then another line that must not be written.
void FaultBetweenTwoLines(const std::filesystem::path& file, const FloatingPointFault& fault) {
  SetUpFloatingPointAndEvents(FlushOutputForEnd);
  CheckFlagsInsteadOfTraps();
  OpenFile(kUnit, file.string());
  WriteFreeForm(kUnit, {"before the fault"});
  volatile double a = fault.a;
  volatile double b = fault.b;
  volatile double result = fault.operation(a, b);
  WriteRecord(kUnit, "(F8.3)", {static_cast<double>(result)});
}

TEST(FloatingPointFlagsDeathTest, AFaultEndsTheRunBeforeTheNextLine) {
  std::vector<FloatingPointFault> faults = kArithmeticFaults;
  faults.insert(faults.end(), kMathsFunctionFaults.begin(), kMathsFunctionFaults.end());
  for (const FloatingPointFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    ScratchDir dir{SharedWithDeathTests{}};
    EXPECT_EXIT(FaultBetweenTwoLines(dir / "lines.txt", fault),
                ::testing::ExitedWithCode(fault.number),
                std::string("^morvenda: error \\(") + std::to_string(fault.number) +
                    "\\): " + fault.message + "\nstack trace:\n" + kTestedIn);
    EXPECT_EQ(ReadFileBytes(dir / "lines.txt"), " before the fault\r\n");
  }
}

// An overflow or a division by zero makes an infinity, which turns into an
// invalid operation further on: the division or the overflow came first.
TEST(FloatingPointFlagsDeathTest, AnInfinityTurnedInvalidIsTheFirstFault) {
  const auto run = [](double (*make)(double)) {
    SetUpFloatingPointAndEvents(FlushOutputForEnd);
    CheckFlagsInsteadOfTraps();
    volatile double x = 0.0;
    volatile double infinity = make(x);
    volatile double invalid = infinity - infinity;
    (void)invalid;
    CheckFloatingPoint();
  };
  EXPECT_EXIT(run([](double x) { return 1.0 / x; }), ::testing::ExitedWithCode(73),
              "divide by zero");
  EXPECT_EXIT(run([](double x) { return (x + 1e308) * 10.0; }), ::testing::ExitedWithCode(72),
              "overflow");
}

TEST(FloatingPointFlagsDeathTest, UnderflowAndInexactResultsEndNothing) {
  EXPECT_EXIT(
      {
        SetUpFloatingPointAndEvents(FlushOutputForEnd);
        CheckFlagsInsteadOfTraps();
        volatile double tiny = 1e-300;
        volatile double underflow = tiny * 1e-20;
        volatile double third = 1.0 / 3.0;
        (void)third;
        CheckFloatingPoint();
        std::_Exit(underflow == 0.0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace morvenda::testing
