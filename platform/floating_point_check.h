#pragma once

// The test of the floating-point flags that stands in for the traps where
// the processor cannot trap (trapping is optional on aarch64, for one).

#include <cstdint>

namespace morvenda {

namespace platform {

// The end of a floating-point fault (65, 72 or 73) that the test calls,
// with the return address of the code that tested.
using FloatingPointFaultEnd = void (*)(int number, std::uintptr_t caller);

// From here on the flags are tested, a raised one ending the run through
// `end`; nullptr where the traps are on, and nothing is tested. Not in a
// signal handler or a console-event thread.
void TestFloatingPointFlags(FloatingPointFaultEnd end);

// Whether the flags are tested: read by the inline test below, set by
// TestFloatingPointFlags alone.
class FlagTest {
 public:
  static bool On() { return on_; }

 private:
  friend void TestFloatingPointFlags(FloatingPointFaultEnd end);
  static bool on_;
};

namespace detail {
void EndAtRaisedFloatingPointFlag();
}  // namespace detail

}  // namespace platform

// Where the flags are tested, ends the run as the trap would have when a
// floating-point flag is set; nothing where the traps are on. Called where
// a faulted value would first become visible or change the course of the
// run: after the input's conversions, after each step of the hull
// generation, before the status decisions that end a step and before every
// line written. Inline, in every build: it stands before every line
// written, costs a test of one flag where the traps are on, and a stack
// trace of its end starts at the code that tested. Not in a handler.
[[gnu::always_inline]] inline void CheckFloatingPoint() {
  if (platform::FlagTest::On()) platform::detail::EndAtRaisedFloatingPointFlag();
}

}  // namespace morvenda
