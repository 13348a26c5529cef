#pragma once

// Fatal ends of the run: the floating-point environment with its traps, the
// console events (control-C, control-BREAK, window-CLOSE), a termination
// request and an allocation the system refuses.
//
// A fatal end writes the buffered lines of the console and the files out,
// one line to standard error,
//   morvenda: <severity> (<number>): <message>
// and a stack trace, from the code the trap or the event stopped, and ends
// the process with the error number as exit status: 65 invalid, 72
// overflow, 73 divide by zero, 200 a console event; and 41 for an
// allocation the system refuses, with the message alone as theirs.
// A termination request ends it as the request would have without a
// handler, after the lines are out.

namespace morvenda {

// Flush-to-zero, denormals-are-zero, traps on invalid, divide-by-zero and
// overflow (where the processor cannot trap, the test of the flags,
// platform/floating_point_check.h); the handlers of the traps, the console
// events and termination, and of an allocation refused (std::new_handler).
// flushOutput writes the buffered lines out once an end has begun (the text
// files' FlushOutputForEnd).
void SetUpFloatingPointAndEvents(void (*flushOutput)());

}  // namespace morvenda
