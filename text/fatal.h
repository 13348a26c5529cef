#pragma once

// Fatal ends of the run: the floating-point environment with its traps, the
// console events (control-C, control-BREAK, window-CLOSE) and a termination
// request.
//
// A fatal end writes the buffered lines of the console and the files out,
// one line to standard error,
//   morvenda: <severity> (<number>): <message>
// and a stack trace, and ends the process with the error number as exit
// status: 65 invalid, 72 overflow, 73 divide by zero, 200 a console event.
// A termination request ends it as the request would have without a
// handler, after the lines are out.

#include <string_view>

namespace morvenda {

// Flush-to-zero, denormals-are-zero, traps on invalid, divide-by-zero and
// overflow; the handlers of the traps, the console events and termination.
void SetUpFloatingPointAndEvents();

// Where the traps are off (a processor that cannot trap), ends the run as
// the trap would have when a floating-point flag is set; nothing where the
// traps are on. Called where a faulted value would first become visible or
// change the course of the run: after the input's conversions, after each
// step of the hull generation, before the status decisions that end a step
// and before every line written.
inline void CheckFloatingPoint();
// For tests: the run from here on as on a processor that cannot trap.
void CheckFlagsInsteadOfTraps();

// Writes "prefix: severity (number): message" and a stack trace to standard
// error. Safe in a signal handler.
void WriteFatalReport(std::string_view severity, int number, std::string_view message);

namespace detail {
// Whether the flags are tested: set once the modes are set up, where the
// traps are off.
inline bool& FloatingPointFlagsTested() {
  static bool tested = false;
  return tested;
}
void EndAtRaisedFloatingPointFlag();
}  // namespace detail

// Inline: it stands before every line written, and costs a test of one flag
// where the traps are on.
inline void CheckFloatingPoint() {
  if (detail::FloatingPointFlagsTested()) detail::EndAtRaisedFloatingPointFlag();
}

}  // namespace morvenda
