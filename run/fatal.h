#pragma once

// Fatal ends of the run: the floating-point environment with its traps, and
// the console events (control-C, control-BREAK, window-CLOSE).
//
// A fatal end writes one line to standard error,
//   morvenda: <severity> (<number>): <message>
// followed by a stack trace, and ends the process: after an I/O error and
// after a console event with the error number as exit status; after a
// floating-point trap with its number too (65 invalid, 72 overflow, 73
// divide by zero).

#include <string_view>

namespace morvenda {

// Message 200, "program aborting due to %s event", and its exit status.
inline constexpr int kConsoleEventError = 200;

// Flush-to-zero, denormals-are-zero, traps on invalid, divide-by-zero and
// overflow; installs the handlers of the traps and the console events
// (SIGINT control-C, SIGQUIT control-BREAK, SIGHUP window-CLOSE).
void SetUpFloatingPointAndEvents();

// Writes "prefix: severity (number): message" and a stack trace to standard
// error. Used by the I/O errors and the traps; safe in a signal handler.
void WriteFatalReport(std::string_view severity, int number, std::string_view message);

}  // namespace morvenda
